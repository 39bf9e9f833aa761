// The level-map parser: a model's level data text into its LevelMap.
//
// Runs on a worker thread (it touches nothing shared). The text is untrusted: a value of the wrong
// type, a colour out of 0..255, a truncated file or trailing bytes fail the whole parse with a
// message naming what was wrong, never a partial map. Unknown members of a cell are ignored. A
// level that appears twice keeps its last list. The layout the game's writers emit is read in one
// pass of its own; any other text is walked once by simdjson's On-Demand API, straight into the
// map, so large maps (every cell of a 256 x 256 front) parse while the loading window runs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "voxel/VoxelInfo.h"

std::optional<LevelMap> ParseLevelMap(std::string_view text, std::string* error = nullptr);
// The zero bytes a text must have behind it in memory for ParseLevelMapInPlace.
inline constexpr size_t kLevelMapPadding = 64;
// The same parse of a text followed by kLevelMapPadding zero bytes, read where it lies instead of
// being copied first (a loader that reads the file can leave the room).
std::optional<LevelMap> ParseLevelMapInPlace(std::string_view text, std::string* error = nullptr);
// The colour numbers a cell may carry: the colour bar has a button for each, and 0 means none.
inline constexpr int kFirstColourNumber = 1;
inline constexpr int kLastColourNumber = 19;
// A cell lies on its model's grid, which is at most this many cells on a side.
inline constexpr int kGridSide = 256;
// Why a map that parses can never be played to its finish (no level, a level without cells, a
// number outside the bar, a cell off the grid, a level whose every cell is painted already), or
// "" when it can be.
std::string UnfinishableReason(const LevelMap& map);
// The level data text of a map, in the file's layout (tests and tools).
std::string WriteLevelMap(const LevelMap& map);
