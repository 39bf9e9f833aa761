// The level data of a model: its painting face as numbered cells, and the file the game loads.
//
// One cell per non-empty column (x, y), taken from the frontmost block (smallest z), with that
// block's depth as z. Cells are numbered by colour: at most kMaxNumbers numbers, because the
// colour bar has that many buttons. A model with more distinct front colours has them merged by
// perceptual distance (the closest pair first, each group keeping its most used colour), so every
// number stands for exactly one colour and every colour for one number. Numbers are then ordered
// so that neighbouring numbers, which sit side by side in the colour bar, differ clearly.
// A cell's id is y × sizeX + x: unique within the model and stable while the silhouette stays.
// Everything goes into level "0". Left out: several levels, painted-at-start cells.
#pragma once

#include <string>
#include <vector>

#include "tools/voxwrite/VoxelModel.h"

constexpr int kMaxNumbers = 20;

struct LevelCell {
    int x = 0, y = 0, z = 0;
    int number = 0;
    Rgba8 colour;
    int id = 0;
};

struct LevelData {
    int sizeX = 0, sizeY = 0, sizeZ = 0;
    std::vector<LevelCell> cells;     // y ascending, then x ascending
    std::vector<Rgba8> numberColours; // colour of each number 0..n−1
    int sourceColours = 0;            // distinct front colours before merging
};

LevelData BuildLevelData(const VoxelModel& model, int maxNumbers = kMaxNumbers);

// The level data file: {"0":[{"x":..,"y":..,"z":..,"Index":..,"ISdyeing":0,"r":..,"g":..,"b":..,
// "id":..},...]}, one cell per line.
std::string LevelDataJson(const LevelData& data);
