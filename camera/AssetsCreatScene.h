// AssetsCreatScene: the scenery configuration asset, the fixed camera view of each scenery.
//
// Loaded once from the resource "CreateScene/AssetsCreatScene" (a JSON file of four parallel lists
// indexed by scenery index: "SkyBox" material paths, "Postion" and "Rotation" 3-vectors, and
// "ClearModes" names "Skybox" or "SolidColor"). A list shorter than the others, or an entry of the
// wrong form, is one error line: the missing entries are the defaults below, so a scenery always
// opens with some view. GetCreataScene with an index outside the lists logs an error and answers
// entry 0. Not here: editing or saving the asset.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace engine {
class Resources;
}

struct CreatScnenConfig {
    engine::MaterialPtr material; // the sky box; none leaves the camera's background colour
    engine::Vec3 Pos;             // the camera's local position
    engine::Vec3 Rota;            // the camera's rotation, Euler degrees
    engine::CameraClearFlags Flag = engine::CameraClearFlags::SolidColor;
};

class AssetsCreatScene {
public:
    static constexpr std::string_view kPath = "CreateScene/AssetsCreatScene";

    std::vector<engine::MaterialPtr> SkyBox;
    std::vector<engine::Vec3> Postion;
    std::vector<engine::Vec3> Rotation;
    std::vector<engine::CameraClearFlags> ClearModes;

    // The number of sceneries the asset describes (its longest list).
    int Count() const;
    CreatScnenConfig GetCreataScene(int index) const;

    // The asset at `path`, or none after an error line when the file is missing or not an object.
    static std::shared_ptr<AssetsCreatScene> Load(engine::Resources& resources,
                                                  std::string_view path = kPath);
};
