/*
 * Guards the two ways stored data becomes a JSON value. Text is scanned for nesting depth before
 * the parser sees it, while CBOR is checked during parsing by a handler that can stop the reader.
 * Both report failure as an empty optional.
 */
#include "savedata/RecordJson.h"

namespace recordjson {

// With maxDepth 2, "[[1]]" passes and "[[[" fails at the third bracket. Bracket kinds are not
// matched and an extra closer just lowers the count; the parser refuses such text later.
bool NestingWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // An escaped quote must not end the string, or brackets in the rest of it would be
            // counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<nlohmann::json> ParseUntrusted(std::string_view text) {
    if (!NestingWithin(text)) return std::nullopt;
    try {
        nlohmann::json j =
            nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        if (j.is_discarded()) return std::nullopt;
        return j;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // some limits throw even when parse errors do not
    }
}

namespace {

// Builds the value like nlohmann's own DOM builder but refuses nesting past kMaxJsonDepth. The CBOR
// reader recurses once per level, so the depth has to be refused before it descends.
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
    // Returning false stops the reader. The outermost container counts as depth 1, so 64 levels
    // pass and the 65th is refused. The reader reports an indefinite-length container with the
    // largest size_t, so the kMaxItems test refuses those as well.
    bool start_object(std::size_t n) {
        return ++depth_ <= kMaxJsonDepth && n <= kMaxItems && dom_.start_object(n);
    }
    bool key(string_t& k) { return dom_.key(k); }
    // Lowering the depth here keeps siblings from adding up: a thousand objects side by side in
    // one array reach depth 2.
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        return ++depth_ <= kMaxJsonDepth && n <= kMaxItems && dom_.start_array(n);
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
    nlohmann::detail::json_sax_dom_parser<nlohmann::json> dom_;
    int depth_ = 0;
    bool failed_ = false;
};

} // namespace

std::optional<nlohmann::json> ParseUntrustedCbor(const std::vector<uint8_t>& bytes) {
    nlohmann::json out;
    BoundedDom sax(out);
    try {
        bool ok =
            nlohmann::json::sax_parse(bytes, &sax, nlohmann::json::input_format_t::cbor, /*strict=*/true);
        // On failure out may hold a half-built value, so it is returned only after a complete
        // parse. Strict mode makes leftover bytes after the value a failure too.
        if (!ok || sax.failed()) return std::nullopt;
        return out;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace recordjson
