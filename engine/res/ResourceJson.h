// ResourceJson: the one way JSON that a resource provides is read, and the one way such a tree is
// shown in a log line.
//
// Templates, materials, the model table "VoxelAsset" and every other JSON resource come from files
// that a player's install (or a hostile one) may hold in any shape. Reading the tree and later
// walking it (copying, comparing, serialising) recurse once per level of nesting, so the nesting is
// refused at parse time, before anything recurses: no resource of the game comes near the bound.
// JSON comments (// and /* */) are allowed. Nothing throws.
//
// JsonForLog writes a bounded preview of a tree (a few levels, a few hundred bytes), so that a log
// line naming a bad entry can never serialise a huge or deep value in full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Deepest nesting of arrays and objects a resource may have. Templates allow 64 levels of nodes,
// each of which takes two levels (the node object and its "children" array) plus a few for fields.
inline constexpr int kMaxResourceJsonDepth = 256;

// nlohmann's own tree builder for sax_parse, with the nesting counted on the way in: a start past
// maxDepth (or a container declaring more than maxItems, which only binary formats declare) ends
// the parse before the tree grows any further. error() holds the reason of a refused text.
class BoundedJsonBuilder {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    BoundedJsonBuilder(nlohmann::json& out, int maxDepth, std::size_t maxItems = static_cast<std::size_t>(-1))
        : dom_(out, /*allow_exceptions=*/false), maxDepth_(maxDepth), maxItems_(maxItems) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
    bool string(string_t& v) { return dom_.string(v); }
    bool binary(binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return Enter(n) && dom_.start_object(n); }
    bool key(string_t& k) { return dom_.key(k); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return Enter(n) && dom_.start_array(n); }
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
    bool Enter(std::size_t items);

    nlohmann::detail::json_sax_dom_parser<nlohmann::json> dom_;
    int maxDepth_;
    std::size_t maxItems_;
    int depth_ = 0;
    std::string error_;
};

// The parsed tree, or nullopt with the reason in `error` (when given): a syntax error, or nesting
// deeper than kMaxResourceJsonDepth.
std::optional<nlohmann::json> ParseResourceJson(std::span<const uint8_t> bytes, std::string* error = nullptr);
std::optional<nlohmann::json> ParseResourceJson(std::string_view text, std::string* error = nullptr);

// A preview of a value for log lines: at most maxDepth levels (deeper containers show as "[…]" and
// "{…}") and about maxBytes bytes of UTF-8 (longer text ends in "…").
std::string JsonForLog(const nlohmann::json& value, size_t maxBytes = 160, int maxDepth = 3);

} // namespace engine
