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

// The parsed tree, or nullopt with the reason in `error` (when given): a syntax error, or nesting
// deeper than kMaxResourceJsonDepth.
std::optional<nlohmann::json> ParseResourceJson(std::span<const uint8_t> bytes, std::string* error = nullptr);
std::optional<nlohmann::json> ParseResourceJson(std::string_view text, std::string* error = nullptr);

// A preview of a value for log lines: at most maxDepth levels (deeper containers show as "[…]" and
// "{…}") and about maxBytes bytes of UTF-8 (longer text ends in "…").
std::string JsonForLog(const nlohmann::json& value, size_t maxBytes = 160, int maxDepth = 3);

} // namespace engine
