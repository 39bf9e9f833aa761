// SceneLayout: a terrain's spots checked against its scenery's models, the models placed at their
// real size, and the files the game loads: the terrain template and the scenery's sky.
//
// Terrain space: the terrain node's origin is the centre of the grid at the main ground surface
// (`ground`), x right, y up, z away from the viewer, in world units (cells × `scale`). A model's
// node stands at the centre of its base (its filled voxels' x and z middle, lowest y) on the
// highest terrain cell under its footprint, so nothing sinks into the ground.
//
// The template ("ScenePrefab/<name>") is the root named after the scenery with, in order:
// - "Models": one inactive node per model, named after it, with its SceneryVoxels, colliders for
//   the pick ray (a shell on the node, the model's box on its child "Body") and a blob shadow
//   (child "Shadow");
// - "Ground", tagged "Ground": the terrain's SceneryVoxels and a box collider over the ground;
// - "Sun": the terrain's warm light, which stands in for the colouring view's light while the
//   scenery is open.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/scenegen/SceneSource.h"
#include "tools/voxwrite/ModelSource.h"

struct PlacedModel {
    std::string name;
    const VoxelModel* model = nullptr;
    int minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0; // filled voxels, inclusive
    float x = 0, y = 0, z = 0, yaw = 0;                             // the node, terrain space
    float width = 0, height = 0, depth = 0;                         // world units, unturned
};

struct SceneLayout {
    std::vector<PlacedModel> models; // in spot order
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
};

// `sceneryModels` are the names of the scenery's row in their order; `models` the sources by name.
SceneLayout LayOut(const SceneSource& scene, const std::vector<std::string>& sceneryModels,
                   const std::map<std::string, const ModelSource*>& models);

// The resource path of the terrain's own .vox beside its template.
std::string TerrainVoxPath(const SceneSource& scene);
nlohmann::ordered_json TerrainTemplate(const SceneSource& scene, const SceneLayout& layout);
nlohmann::ordered_json SkyMaterial(const SceneSource& scene);
