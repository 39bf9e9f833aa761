// SceneSource: the text form of a scenery's terrain, and its reader.
//
// A terrain source is a model source (tools/voxwrite/ModelSource.h: header, colour legend, shapes)
// that builds the ground in terrain cells, plus lines that only a terrain has:
//
//     scale 0.2                  world units per terrain cell
//     modelscale 0.045           world units per voxel of the scenery's models (their real size)
//     ground 4                   the cell height of the main ground surface: world y = 0
//     sun #FFE2B8 0.55 50 -30    the terrain's warm light: colour, intensity, pitch and yaw
//     sky #BFE0FF #FFF1DC        the sky's top and bottom colours
//     fog #F4EEE4 18 60          the haze: colour, start and end distance from the camera
//     spot NAME x z [yaw]        the model NAME stands with the centre of its base over cell
//                                (x, z), on the highest ground under it, turned by yaw degrees
//
// The `scenery` header line names the scenery whose models the spots place. A bad line logs
// "file:line: message" and fails the whole source. Left out: spots at a given height (models
// always stand on the ground under them).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/voxwrite/ModelSource.h"

struct SceneSpot {
    int line = 0;
    std::string name;
    float x = 0, z = 0; // terrain cells
    float yaw = 0;      // degrees about y
};

struct SceneSource {
    std::string file;
    ModelSource terrain; // name, key, scenery, legend and the ground's cells
    float scale = 0.2f;
    float modelScale = 0.045f;
    int ground = 0;
    Rgba8 sunColour{255, 236, 210, 255};
    float sunIntensity = 0.5f, sunPitch = 50, sunYaw = -30;
    Rgba8 skyTop{191, 224, 255, 255}, skyBottom{255, 233, 241, 255};
    Rgba8 fogColour{255, 233, 241, 255};
    float fogStart = 20, fogEnd = 70;
    std::vector<SceneSpot> spots;
};

std::optional<SceneSource> ParseSceneSource(std::string_view text, std::string_view fileName);
std::optional<SceneSource> LoadSceneSource(const std::string& path);
