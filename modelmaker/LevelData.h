// The level data of a model: its painting face as numbered cells, and the file the game loads.
//
// One cell per non-empty column (x, y), taken from the frontmost block (smallest z), with that
// block's depth as z. Cells are numbered by colour from kFirstNumber, as players count: 0 is the
// game's "no colour selected", and the colour bar's buttons 1 to 19 hold the numbers, so a model
// has at most kMaxNumbers. BuildLevelData merges a model with more distinct front colours by
// perceptual distance (the closest pair first, each group keeping its most used colour), so every
// number stands for exactly one colour and every colour for one number; the build refuses such a
// model instead (levelgen without --merge), because merging blurs the picture. Numbers are then
// ordered so that neighbouring numbers, which sit side by side in the colour bar, differ clearly.
// A cell's id is y × sizeX + x: unique within the model and stable while the silhouette stays.
// Everything goes into level "0". Left out: several levels, painted-at-start cells.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "modelmaker/VoxelModel.h"

constexpr int kFirstNumber = 1;
constexpr int kMaxNumbers = 19; // numbers kFirstNumber .. kFirstNumber + kMaxNumbers − 1

struct LevelCell {
    int x = 0, y = 0, z = 0;
    int number = 0;
    Rgba8 colour;
    int id = 0;
};

struct LevelData {
    int sizeX = 0, sizeY = 0, sizeZ = 0;
    std::vector<LevelCell> cells;     // y ascending, then x ascending
    std::vector<Rgba8> numberColours; // colour of number kFirstNumber + i at i
    int sourceColours = 0;            // distinct front colours before merging
};

LevelData BuildLevelData(const VoxelModel& model, int maxNumbers = kMaxNumbers);

// Why the colour bar cannot number the front without merging colours, or none when it can.
std::optional<std::string> TooManyColours(const LevelData& data);

// The level data file: {"0":[{"x":..,"y":..,"z":..,"Index":..,"ISdyeing":0,"r":..,"g":..,"b":..,
// "id":..},...]}, one cell per line.
std::string LevelDataJson(const LevelData& data);
