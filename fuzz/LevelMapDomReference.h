// The simdjson DOM level-map parser that the On-Demand one replaced, kept as the reference: the
// fuzzer checks that both agree on every text, and the benchmark measures both side by side.
// The DOM parser validates the whole text (syntax, nesting depth, trailing bytes) before anything
// is read from it, so whatever it refuses the game's parser must refuse too.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <simdjson.h>

#include "savedata/LevelMapParser.h"

namespace levelmap_reference {

namespace dom = simdjson::dom;

inline bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Whole numbers only; 3.0 is accepted as 3 since some writers emit integers as floats.
inline bool ReadInt(dom::element v, int64_t& out) {
    if (v.get_int64().get(out) == simdjson::SUCCESS) return true;
    double d;
    if (v.get_double().get(d) != simdjson::SUCCESS) return false;
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 2147483647.0) return false;
    out = static_cast<int64_t>(d);
    return true;
}

// The member a key names: an int field, a colour byte, or nothing. Decided by length and first
// letter, since this runs for every member of every cell.
struct Target {
    int32_t* field = nullptr;
    uint8_t* byte = nullptr;
};

inline Target Find(std::string_view key, VoxelInfo& v) {
    switch (key.size()) {
    case 1:
        switch (key[0]) {
        case 'x':
            return {&v.x, nullptr};
        case 'y':
            return {&v.y, nullptr};
        case 'z':
            return {&v.z, nullptr};
        case 'r':
            return {nullptr, &v.r};
        case 'g':
            return {nullptr, &v.g};
        case 'b':
            return {nullptr, &v.b};
        }
        break;
    case 2:
        if (key == "id") return {&v.id, nullptr};
        break;
    case 5:
        if (key == "Index") return {&v.Index, nullptr};
        break;
    case 8:
        if (key == "ISdyeing") return {&v.ISdyeing, nullptr};
        break;
    }
    return {};
}

inline bool ReadCell(dom::object cell, VoxelInfo& v, std::string* error) {
    for (dom::key_value_pair field : cell) {
        Target t = Find(field.key, v);
        if (!t.field && !t.byte) continue; // unknown members are ignored
        int64_t n;
        if (!ReadInt(field.value, n))
            return Fail(error, fmt::format("cell member \"{}\" is not a whole number", field.key));
        if (t.byte) {
            if (n < 0 || n > 255)
                return Fail(error, fmt::format("cell colour \"{}\" = {} is outside 0..255", field.key, n));
            *t.byte = static_cast<uint8_t>(n);
        } else {
            if (n < INT32_MIN || n > INT32_MAX)
                return Fail(error, fmt::format("cell member \"{}\" is out of range", field.key));
            *t.field = static_cast<int32_t>(n);
        }
    }
    return true;
}

inline bool ParseWithDom(std::string_view text, LevelMap& map, std::string* error) {
    // The DOM parser picks the fastest kernel for this CPU at run time and validates the whole
    // text (syntax, nesting depth, trailing bytes) before anything is read from it.
    thread_local dom::parser parser;
    dom::element doc;
    if (auto e = parser.parse(text.data(), text.size()).get(doc))
        return Fail(error, simdjson::error_message(e));
    dom::object root;
    if (doc.get_object().get(root)) return Fail(error, "the level map is not a JSON object");
    for (dom::key_value_pair level : root) {
        dom::array cells;
        if (level.value.get_array().get(cells))
            return Fail(error, fmt::format("level \"{}\" is not an array", level.key));
        std::vector<VoxelInfo> list;
        list.reserve(cells.size());
        for (dom::element element : cells) {
            dom::object cell;
            if (element.get_object().get(cell))
                return Fail(error, fmt::format("a cell of level \"{}\" is not an object", level.key));
            VoxelInfo v;
            if (!ReadCell(cell, v, error)) return false;
            list.push_back(v);
        }
        map[std::string(level.key)] = std::move(list);
    }
    return true;
}

} // namespace levelmap_reference
