// VoxelInfo: one cell of a model's level data file ("2d_X/" + model name).
//
// x and y name the cell of the painting face; the colouring game places the cell's hit box at
// (x, y, z). Index is the colour number shown (the painting face draws 0..63), ISdyeing 1 when the
// cell is painted, r/g/b its true colour, id its identifier, unique within the model (its decimal
// text keys the cell's saved state). The file is one JSON object: level number (decimal text) →
// array of cells with these nine members.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct VoxelInfo {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t Index = 0;
    int32_t ISdyeing = 0;
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    int32_t id = 0;
};

// Level number text → the cells of that level in file order, keyed by comparing the names as text
// (so "10" comes before "2").
using LevelMap = std::map<std::string, std::vector<VoxelInfo>>;
