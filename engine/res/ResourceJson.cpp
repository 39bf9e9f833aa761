#include "engine/res/ResourceJson.h"

#include <fmt/format.h>

namespace engine {

namespace {

// nlohmann's own tree builder, with the nesting counted on the way in: a start past the bound ends
// the parse before the tree grows any deeper.
class BoundedBuilder {
public:
    explicit BoundedBuilder(nlohmann::json& out) : dom_(out, /*allow_exceptions=*/false) {}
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
    bool start_object(std::size_t n) { return Enter() && dom_.start_object(n); }
    bool key(string_t& k) { return dom_.key(k); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return Enter() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        if (error_.empty()) error_ = e.what();
        return false;
    }
    const std::string& error() const { return error_; }

private:
    bool Enter() {
        if (++depth_ <= kMaxResourceJsonDepth) return true;
        error_ = fmt::format("nested deeper than {} levels", kMaxResourceJsonDepth);
        return false;
    }
    nlohmann::detail::json_sax_dom_parser<nlohmann::json> dom_;
    int depth_ = 0;
    std::string error_;
};

template <class Iterator>
std::optional<nlohmann::json> Parse(Iterator first, Iterator last, std::string* error) {
    nlohmann::json out;
    BoundedBuilder builder(out);
    bool ok = false;
    std::string why;
    try {
        ok = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json,
                                       /*strict=*/true, /*ignore_comments=*/true);
        why = builder.error();
    } catch (const nlohmann::json::exception& e) {
        why = e.what(); // a few limits throw even with exceptions off
    }
    if (ok && why.empty()) {
        if (error) error->clear();
        return out;
    }
    if (error) *error = why.empty() ? std::string("not valid JSON") : why;
    return std::nullopt;
}

// Where a cut at `limit` bytes may fall without splitting a UTF-8 sequence.
size_t CutPoint(const std::string& text, size_t limit) {
    size_t cut = std::min(limit, text.size());
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

std::string Scalar(const nlohmann::json& value, size_t room) {
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        // Only the part that can show is quoted, so a huge text is never copied whole.
        if (s.size() > room) {
            nlohmann::json part = s.substr(0, CutPoint(s, room));
            return part.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "…";
        }
    }
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Render(const nlohmann::json& value, int depth, int maxDepth, size_t limit, std::string& out) {
    if (!value.is_structured()) {
        out += Scalar(value, limit > out.size() ? limit - out.size() : 0);
        return;
    }
    const bool object = value.is_object();
    if (value.empty()) {
        out += object ? "{}" : "[]";
        return;
    }
    if (depth >= maxDepth) {
        out += object ? "{…}" : "[…]";
        return;
    }
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (out.size() >= limit) {
            out += "…";
            break;
        }
        if (!first) out += ',';
        first = false;
        if (object)
            out += Scalar(nlohmann::json(it.key()), limit > out.size() ? limit - out.size() : 0) + ':';
        Render(*it, depth + 1, maxDepth, limit, out);
    }
    out += object ? '}' : ']';
}

} // namespace

std::optional<nlohmann::json> ParseResourceJson(std::span<const uint8_t> bytes, std::string* error) {
    return Parse(bytes.begin(), bytes.end(), error);
}

std::optional<nlohmann::json> ParseResourceJson(std::string_view text, std::string* error) {
    return Parse(text.begin(), text.end(), error);
}

std::string JsonForLog(const nlohmann::json& value, size_t maxBytes, int maxDepth) {
    std::string out;
    Render(value, 0, maxDepth, maxBytes, out);
    if (out.size() > maxBytes + 8) out = out.substr(0, CutPoint(out, maxBytes)) + "…";
    return out;
}

} // namespace engine
