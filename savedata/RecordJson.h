// JSON forms of the saved records, built from each record's Visit() list.
//
// Writing: integers as JSON integers, floats as numbers that read back to the same float,
// booleans, texts as strings (an absent optional text as null), enumerations as integers, lists
// as arrays, maps as objects. Reading is strict about types and never throws: a member of the
// wrong type (or an integer out of range) fails the whole record, so a damaged text never leaves a
// half-read record; a missing member keeps its default. Stored text is untrusted, so nesting
// deeper than kMaxJsonDepth is refused before parsing.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace recordjson {

constexpr int kMaxJsonDepth = 64;

// True when brackets nest no deeper than maxDepth (strings are skipped). Cheap, and it keeps a
// hostile text from reaching the parser's recursion.
bool NestingWithin(std::string_view text, int maxDepth = kMaxJsonDepth);
// Parses untrusted text; none on bad syntax or excessive nesting.
std::optional<nlohmann::json> ParseUntrusted(std::string_view text);
// The same for untrusted CBOR bytes.
std::optional<nlohmann::json> ParseUntrustedCbor(const std::vector<uint8_t>& bytes);

template <class T>
nlohmann::json ToValue(const T& v);
template <class T>
bool FromValue(const nlohmann::json& j, T& out);

struct Writer {
    nlohmann::json* obj;
    template <class T>
    void operator()(const char* name, const T& v) {
        (*obj)[name] = ToValue(v);
    }
};

struct Reader {
    const nlohmann::json* obj;
    bool ok = true;
    template <class T>
    void operator()(const char* name, T& v) {
        auto it = obj->find(name);
        if (it == obj->end()) return;
        if (!FromValue(*it, v)) ok = false;
    }
};

template <class T>
nlohmann::json ToValue(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return v;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<int64_t>(v);
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<int64_t>(v);
    } else if constexpr (std::is_same_v<T, float>) {
        // The shortest decimal that reads back to this float, not the float widened to double.
        char buf[32];
        for (int p = 6; p <= 9; ++p) {
            std::snprintf(buf, sizeof buf, "%.*g", p, static_cast<double>(v));
            if (std::strtof(buf, nullptr) == v) break;
        }
        return std::strtod(buf, nullptr);
    } else if constexpr (std::is_same_v<T, double>) {
        return v;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    } else if constexpr (requires { typename T::value_type::first_type; }) { // map
        nlohmann::json o = nlohmann::json::object();
        for (const auto& [k, val] : v)
            o[k] = ToValue(val);
        return o;
    } else if constexpr (requires {
                             v.begin();
                             v.size();
                         }) { // list
        nlohmann::json a = nlohmann::json::array();
        for (const auto& e : v)
            a.push_back(ToValue(e));
        return a;
    } else {
        nlohmann::json o = nlohmann::json::object();
        Writer w{&o};
        const_cast<T&>(v).Visit(w);
        return o;
    }
}

template <class Int>
bool IntFrom(const nlohmann::json& j, Int& out) {
    int64_t wide;
    if (j.is_number_integer()) {
        wide = j.is_number_unsigned()
                   ? (j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? -1 : j.get<int64_t>())
                   : j.get<int64_t>();
        if (j.is_number_unsigned() && wide < 0) return false;
    } else if (j.is_number_float()) {
        double d = j.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) return false;
        if (d < -9.2e18 || d > 9.2e18) return false;
        wide = static_cast<int64_t>(d);
    } else {
        return false;
    }
    if (wide < static_cast<int64_t>(std::numeric_limits<Int>::min()) ||
        wide > static_cast<int64_t>(std::numeric_limits<Int>::max()))
        return false;
    out = static_cast<Int>(wide);
    return true;
}

template <class T>
bool FromValue(const nlohmann::json& j, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        int32_t i;
        if (!IntFrom(j, i)) return false;
        out = static_cast<T>(i);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return IntFrom(j, out);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return false;
        out = static_cast<T>(j.get<double>());
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_null()) {
            out.clear();
            return true;
        }
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    } else if constexpr (requires { typename T::value_type::first_type; }) { // map
        if (!j.is_object()) return false;
        T m;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename T::mapped_type val{};
            if (!FromValue(it.value(), val)) return false;
            m[it.key()] = std::move(val);
        }
        out = std::move(m);
        return true;
    } else if constexpr (requires { out.push_back(std::declval<typename T::value_type>()); }) { // list
        if (!j.is_array()) return false;
        T list;
        for (const auto& e : j) {
            typename T::value_type val{};
            if (!FromValue(e, val)) return false;
            list.push_back(std::move(val));
        }
        out = std::move(list);
        return true;
    } else {
        if (!j.is_object()) return false;
        T rec = out;
        Reader r{&j};
        rec.Visit(r);
        if (!r.ok) return false;
        out = std::move(rec);
        return true;
    }
}

// A record to its JSON text, and back over the record's current values (defaults for missing
// members). Read returns false and leaves `out` untouched when the text is not this record.
template <class T>
std::string Write(const T& rec) {
    return ToValue(rec).dump();
}

template <class T>
bool Read(std::string_view text, T& out) {
    auto j = ParseUntrusted(text);
    if (!j || !j->is_object()) return false;
    return FromValue(*j, out);
}

} // namespace recordjson
