// The unqualified name of a type as written in code ("GameManager"), for node names and logs.
#pragma once

#include <string>
#include <string_view>

namespace engine {

template <class T>
std::string TypeName() {
    std::string_view f = __PRETTY_FUNCTION__; // "... [with T = ns::GameManager; ...]"
    size_t start = f.find("T = ");
    if (start == std::string_view::npos) return "Unknown";
    start += 4;
    size_t end = f.find_first_of(";]", start);
    std::string_view full = f.substr(start, end - start);
    size_t colon = full.rfind("::");
    return std::string(colon == std::string_view::npos ? full : full.substr(colon + 2));
}

} // namespace engine
