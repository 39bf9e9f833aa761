// The text form in which the game's models are authored, and its reader.
//
// A model source names the model (display name, English key, scenery, gallery category), gives its
// size in game axes and a legend of one-character colour keys, then builds the voxels with a short
// list of operations: boxes, spheres, ellipsoids, tubes and cones, lines, gables and pyramids, rolling
// hills, layered slabs drawn as character rows, pictures painted onto the front, mirroring and
// repetition. assets/models/README.md is the authors' manual. Reading runs every operation into a
// VoxelModel; a bad line logs "file:line: message" and fails the whole source (no half models).
// Deliberately left out: expressions, variables, includes, rotations.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modelmaker/VoxelModel.h"

struct ModelColour {
    char key = 0;
    Rgba8 colour;
    std::string note;
};

struct ModelSource {
    std::string name;                 // the game's identity and display name ("螺旋桨飞机")
    std::string key;                  // English key, ASCII ("propeller_plane")
    std::string scenery;              // "Dream Town", "Dream Island", "Dream Home" or empty
    std::string category;             // gallery category, English ("Vehicles")
    std::vector<ModelColour> colours; // legend order; colour byte = position + 1
    VoxelModel model;
};

std::optional<ModelSource> ParseModelSource(std::string_view text, std::string_view fileName);
std::optional<ModelSource> LoadModelSource(const std::string& path);
