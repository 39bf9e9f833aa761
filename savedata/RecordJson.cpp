#include "savedata/RecordJson.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace recordjson {

namespace {

// Builds the value like nlohmann's own DOM builder but refuses nesting past kMaxJsonDepth, in JSON
// text and CBOR alike. The CBOR reader recurses once per level, so the depth has to be refused
// before it descends.
class BoundedDom {
public:
    explicit BoundedDom(nlohmann::json& out) : dom_(out, false) {}
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;
    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
    bool string(string_t& v) { return dom_.string(v); }
    bool binary(binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) {
        return ++depth_ <= kMaxJsonDepth && SizeBelievable(n) && dom_.start_object(n);
    }
    bool key(string_t& k) { return dom_.key(k); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        return ++depth_ <= kMaxJsonDepth && SizeBelievable(n) && dom_.start_array(n);
    }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        failed_ = true;
        return false;
    }
    bool failed() const { return failed_; }

private:
    // A declared size beyond this is a lie: the bytes could not hold it.
    static constexpr std::size_t kMaxItems = 1u << 24;
    // JSON text does not declare sizes (-1); CBOR does.
    static bool SizeBelievable(std::size_t n) { return n == static_cast<std::size_t>(-1) || n <= kMaxItems; }
    nlohmann::detail::json_sax_dom_parser<nlohmann::json> dom_;
    int depth_ = 0;
    bool failed_ = false;
};

} // namespace

std::optional<nlohmann::json> ParseUntrusted(std::string_view text) {
    nlohmann::json out;
    BoundedDom sax(out);
    try {
        bool ok =
            nlohmann::json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json,
                                      /*strict=*/true);
        if (!ok || sax.failed()) return std::nullopt;
        return out;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // some limits throw even when parse errors do not
    }
}

std::optional<nlohmann::json> ParseUntrustedCbor(const std::vector<uint8_t>& bytes) {
    nlohmann::json out;
    BoundedDom sax(out);
    try {
        bool ok =
            nlohmann::json::sax_parse(bytes, &sax, nlohmann::json::input_format_t::cbor, /*strict=*/true);
        if (!ok || sax.failed()) return std::nullopt;
        return out;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

void Problems::Add(std::string_view parent, std::string_view name) {
    if (count++ >= kMaxNamed) return;
    std::string member(parent);
    if (!member.empty()) member += '.';
    // A name from stored text: shown short, and never as bytes that would break the log line.
    member += name.substr(0, 40);
    members.push_back(nlohmann::json(member).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string Problems::Describe() const {
    std::string out;
    for (const std::string& m : members) {
        if (!out.empty()) out += ", ";
        out += m;
    }
    if (count > members.size()) out += fmt::format(" and {} more", count - members.size());
    return out;
}

double FiniteForWriting(double v, std::string_view member) {
    engine::Log::Error(
        fmt::format("saved record member \"{}\" is {}, which JSON cannot hold; it is saved as 0",
                    member.substr(0, 40), std::isnan(v) ? "not a number" : "infinite"));
    return 0.0;
}

std::string Dump(const nlohmann::json& value) {
    try {
        return value.dump();
    } catch (const nlohmann::json::type_error&) {
        engine::Log::Error(
            "a saved record holds text that is not valid UTF-8; the bad bytes are saved as U+FFFD");
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

} // namespace recordjson
