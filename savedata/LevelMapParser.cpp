#include "savedata/LevelMapParser.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace dom = simdjson::dom;

namespace {

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Whole numbers only; 3.0 is accepted as 3 since some writers emit integers as floats.
bool ReadInt(dom::element v, int64_t& out) {
    if (v.get_int64().get(out) == simdjson::SUCCESS) return true;
    double d;
    if (v.get_double().get(d) != simdjson::SUCCESS) return false;
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 2147483647.0) return false;
    out = static_cast<int64_t>(d);
    return true;
}

bool ReadCell(dom::object cell, VoxelInfo& v, std::string* error) {
    for (dom::key_value_pair field : cell) {
        std::string_view key = field.key;
        int32_t* target = nullptr;
        uint8_t* byte = nullptr;
        if (key == "x")
            target = &v.x;
        else if (key == "y")
            target = &v.y;
        else if (key == "z")
            target = &v.z;
        else if (key == "Index")
            target = &v.Index;
        else if (key == "ISdyeing")
            target = &v.ISdyeing;
        else if (key == "id")
            target = &v.id;
        else if (key == "r")
            byte = &v.r;
        else if (key == "g")
            byte = &v.g;
        else if (key == "b")
            byte = &v.b;
        else
            continue;
        int64_t n;
        if (!ReadInt(field.value, n))
            return Fail(error, fmt::format("cell member \"{}\" is not a whole number", key));
        if (byte) {
            if (n < 0 || n > 255)
                return Fail(error, fmt::format("cell colour \"{}\" = {} is outside 0..255", key, n));
            *byte = static_cast<uint8_t>(n);
        } else {
            if (n < INT32_MIN || n > INT32_MAX)
                return Fail(error, fmt::format("cell member \"{}\" is out of range", key));
            *target = static_cast<int32_t>(n);
        }
    }
    return true;
}

bool Parse(std::string_view text, LevelMap& map, std::string* error) {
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

} // namespace

std::optional<LevelMap> ParseLevelMap(std::string_view text, std::string* error) {
    LevelMap map;
    if (!Parse(text, map, error)) return std::nullopt;
    return map;
}

std::string WriteLevelMap(const LevelMap& map) {
    nlohmann::json root = nlohmann::json::object();
    for (const auto& [level, cells] : map) {
        nlohmann::json list = nlohmann::json::array();
        for (const VoxelInfo& v : cells)
            list.push_back({{"x", v.x},
                            {"y", v.y},
                            {"z", v.z},
                            {"Index", v.Index},
                            {"ISdyeing", v.ISdyeing},
                            {"r", v.r},
                            {"g", v.g},
                            {"b", v.b},
                            {"id", v.id}});
        root[level] = std::move(list);
    }
    return root.dump();
}
