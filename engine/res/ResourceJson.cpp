/*
 * Parses resource JSON under a nesting bound and prints short previews of a tree. Both
 * ParseResourceJson overloads feed one Parse, which drives nlohmann's SAX parser into a
 * BoundedJsonBuilder, where Enter can stop the parse before a container is added. JsonForLog goes
 * the other way: Render walks the tree and Scalar quotes the leaves, with the space left measured
 * against the one growing output string.
 */
#include "engine/res/ResourceJson.h"

#include <fmt/format.h>

namespace engine {

bool BoundedJsonBuilder::Enter(std::size_t items) {
    // The outermost container is level 1, so with a bound of 256 the 257th open container is
    // refused. Returning false ends the parse, so the raised count is not used again.
    if (++depth_ > maxDepth_) {
        if (error_.empty()) error_ = fmt::format("nested deeper than {} levels", maxDepth_);
        return false;
    }
    // Text declares no sizes (-1); a binary format that declares more than its bytes could hold lies.
    if (items != static_cast<std::size_t>(-1) && items > maxItems_) {
        if (error_.empty()) error_ = fmt::format("declares {} items", items);
        return false;
    }
    return true;
}

namespace {

template <class Iterator>
std::optional<nlohmann::json> Parse(Iterator first, Iterator last, std::string* error) {
    nlohmann::json out;
    BoundedJsonBuilder builder(out, kMaxResourceJsonDepth);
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
    // UTF-8 continuation bytes have the form 10xxxxxx. Cutting "é" (C3 A9) at 1 would land on A9,
    // so the cut moves back to 0.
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
    // Without the replace handler, dump throws on text that is not valid UTF-8.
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
    // With maxDepth 3, [[[[1]]]] prints as [[[[…]]]]. Empty containers were handled above and show
    // as they are at any depth.
    if (depth >= maxDepth) {
        out += object ? "{…}" : "[…]";
        return;
    }
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        // Breaking instead of returning lets the closing bracket still be written.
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
    // Closing brackets, quotes and ellipses may overrun the limit a little. With 160, up to 168
    // bytes pass unchanged; 169 are cut to at most 160 plus the ellipsis.
    if (out.size() > maxBytes + 8) out = out.substr(0, CutPoint(out, maxBytes)) + "…";
    return out;
}

} // namespace engine
