// links: tessera_savedata
// The level-map parser against the simdjson DOM parser it replaced (the reference): for every
// text both must agree on whether it is a level map and, when it is, on every cell. Any text the
// reference refuses (a broken value in a member nobody reads, deep nesting, trailing bytes) must
// be refused by the game's parser too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/LevelMapDomReference.h"
#include "savedata/LevelMapParser.h"

namespace {

using levelmap_reference::ParseWithDom;

bool Same(const VoxelInfo& a, const VoxelInfo& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.Index == b.Index && a.ISdyeing == b.ISdyeing &&
           a.r == b.r && a.g == b.g && a.b == b.b && a.id == b.id;
}

bool Same(const LevelMap& a, const LevelMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [level, cells] : a) {
        auto it = b.find(level);
        if (it == b.end() || it->second.size() != cells.size()) return false;
        for (size_t i = 0; i < cells.size(); ++i)
            if (!Same(cells[i], it->second[i])) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    LevelMap expected;
    std::string referenceError, error;
    const bool referenceOk = ParseWithDom(text, expected, &referenceError);
    auto map = ParseLevelMap(text, &error);
    if (referenceOk != map.has_value()) __builtin_trap();
    // The loader's way, the text read where it lies with zeros behind it, reads the same.
    const std::string padded = std::string(text) + std::string(kLevelMapPadding, '\0');
    auto inPlace = ParseLevelMapInPlace(std::string_view(padded.data(), text.size()));
    if (inPlace.has_value() != map.has_value() || (inPlace && !Same(*inPlace, *map))) __builtin_trap();
    if (!map) {
        if (error.empty()) __builtin_trap(); // a refusal always says why
        return 0;
    }
    if (map->size() != expected.size()) __builtin_trap();
    for (const auto& [level, cells] : expected) {
        auto it = map->find(level);
        if (it == map->end() || it->second.size() != cells.size()) __builtin_trap();
        for (size_t i = 0; i < cells.size(); ++i)
            if (!Same(cells[i], it->second[i])) __builtin_trap();
    }
    return 0;
}
