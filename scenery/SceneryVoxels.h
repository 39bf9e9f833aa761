// SceneryVoxels: shows a voxel model file (".vox") on its node, meshed on first activation.
//
// Terrains hold one hidden node per model of their scenery, so a mesh is built only when its node
// first becomes active: a terrain opens without paying for the models not yet placed. The mesh is
// the voxel engine's (VoxelHelper, with the 3D model's corner shading) drawn with the voxel model
// material, one child node per sub-mesh, scaled to `scale` world units per voxel and placed so that
// the voxel point `pivot` (by default the centre of the grid's base) sits on the node's origin.
// A missing or unreadable file logs one error and the node shows nothing; it is not retried.
// Not here: rebuilding after the file changes, painting, colliders (the template gives those).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Node;
}

class SceneryVoxels : public engine::Component {
public:
    std::string file;      // resource path of the .vox ("Voxels/小房子")
    float scale = 1;       // world units per voxel
    bool hasPivot = false; // false: the centre of the grid's base
    engine::Vec3 pivot;    // in voxels, grid coordinates (game axes)
    std::string material = "Materials/VoxelModel";

    void OnEnable() override;

    // Whether the mesh build has run (it runs once, also when the file was missing).
    bool built() const { return built_; }
    // Triangles of the built mesh, 0 before the build or after a failure.
    size_t triangleCount() const { return triangles_; }
    // Runs the build now if it has not run yet.
    void Build();

private:
    bool built_ = false;
    size_t triangles_ = 0;
};

// Registers "SceneryVoxels" (fields file, scale, pivot, material) with the ComponentRegistry.
void RegisterSceneryComponents();
