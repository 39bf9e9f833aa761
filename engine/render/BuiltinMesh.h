// BuiltinMesh: the few simple meshes that templates name instead of building ("quad", "plane",
// "cube"), made once per run and shared by every renderer and collider that asks.
//
//   "quad"   a unit square in the xy plane around the origin, facing -z (towards a camera that
//            looks along +z), uv 0..1 from its lower-left corner
//   "plane"  a unit square in the xz plane around the origin, facing +y (ground)
//   "cube"   the unit cube around the origin, four vertices per face with the face's normal
//
// The meshes belong to the current run and go with it; outside a run each call builds a fresh
// one. They are shared, so nobody should edit them; a renderer that needs its own shape builds
// its own Mesh. Not here: spheres, cylinders, subdivided planes, mesh files.
#pragma once

#include <memory>
#include <string_view>

#include "engine/render/Mesh.h"

namespace engine {

// The run's mesh of that name, or nullptr for a name that is not built in.
std::shared_ptr<Mesh> BuiltinMesh(std::string_view name);
// The built-in name of a mesh of the current run ("cube"), or "" for any other mesh.
std::string_view BuiltinMeshName(const Mesh* mesh);

} // namespace engine
