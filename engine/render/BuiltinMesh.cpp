/*
 * Builds the meshes for a fixed set of names and caches them in a table held by the current Engine
 * run. BuiltinMesh() looks in that table first and calls Build() on a miss; AddFace() appends the
 * geometry one square at a time. BuiltinMeshName() goes the other way by comparing addresses, so
 * it recognises only meshes already cached in the current run.
 */
#include "engine/render/BuiltinMesh.h"

#include <array>
#include <map>
#include <string>

#include "engine/core/Engine.h"

namespace engine {

namespace {

// Must list the names Build() accepts: a name missing here still builds, but BuiltinMeshName()
// returns an empty name for its mesh.
constexpr std::array<std::string_view, 3> kNames = {"quad", "plane", "cube"};

// One face: four corners in order around it and its normal; two triangles (0 1 2, 0 2 3).
void AddFace(Mesh& m, const std::array<Vec3, 4>& corners, Vec3 normal) {
    // Indices are offset by the vertices already present: a cube's second face has base 4 and adds
    // 4 5 6, 4 6 7.
    const auto base = static_cast<uint32_t>(m.vertices.size());
    constexpr std::array<Vec2, 4> kUv = {Vec2{0, 0}, Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}};
    for (size_t i = 0; i < 4; ++i) {
        m.vertices.push_back(corners[i]);
        m.normals.push_back(normal);
        m.uv.push_back(kUv[i]);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.triangles.push_back(base + i);
}

std::shared_ptr<Mesh> Build(std::string_view name) {
    auto m = std::make_shared<Mesh>();
    constexpr float h = 0.5f;
    if (name == "quad") {
        AddFace(*m, {Vec3{-h, -h, 0}, Vec3{-h, h, 0}, Vec3{h, h, 0}, Vec3{h, -h, 0}}, {0, 0, -1});
    } else if (name == "plane") {
        AddFace(*m, {Vec3{-h, 0, -h}, Vec3{-h, 0, h}, Vec3{h, 0, h}, Vec3{h, 0, -h}}, {0, 1, 0});
    } else if (name == "cube") {
        // Each face's corners run clockwise as seen from outside, like the voxel builder's.
        AddFace(*m, {Vec3{-h, -h, -h}, Vec3{-h, h, -h}, Vec3{h, h, -h}, Vec3{h, -h, -h}}, {0, 0, -1});
        AddFace(*m, {Vec3{h, -h, h}, Vec3{h, h, h}, Vec3{-h, h, h}, Vec3{-h, -h, h}}, {0, 0, 1});
        AddFace(*m, {Vec3{-h, -h, h}, Vec3{-h, h, h}, Vec3{-h, h, -h}, Vec3{-h, -h, -h}}, {-1, 0, 0});
        AddFace(*m, {Vec3{h, -h, -h}, Vec3{h, h, -h}, Vec3{h, h, h}, Vec3{h, -h, h}}, {1, 0, 0});
        AddFace(*m, {Vec3{-h, h, -h}, Vec3{-h, h, h}, Vec3{h, h, h}, Vec3{h, h, -h}}, {0, 1, 0});
        AddFace(*m, {Vec3{-h, -h, h}, Vec3{-h, -h, -h}, Vec3{h, -h, -h}, Vec3{h, -h, h}}, {0, -1, 0});
    } else {
        return nullptr;
    }
    m->RecalculateTangents();
    m->RecalculateBounds();
    m->Submit();
    return m;
}

// The run's built meshes, by name.
struct BuiltinMeshes {
    std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes;
};

} // namespace

std::shared_ptr<Mesh> BuiltinMesh(std::string_view name) {
    Engine* run = Engine::TryCurrent();
    if (!run) return Build(name);
    auto* table = run->Find<BuiltinMeshes>();
    if (!table) table = &run->Provide(std::make_unique<BuiltinMeshes>());
    if (auto it = table->meshes.find(name); it != table->meshes.end()) return it->second;
    std::shared_ptr<Mesh> mesh = Build(name);
    // Unknown names are not stored, so the table never holds a null mesh.
    if (mesh) table->meshes.emplace(std::string(name), mesh);
    return mesh;
}

std::string_view BuiltinMeshName(const Mesh* mesh) {
    Engine* run = Engine::TryCurrent();
    auto* table = run ? run->Find<BuiltinMeshes>() : nullptr;
    if (!mesh || !table) return {};
    // Returning the kNames entry rather than the map's key gives a view that stays valid after the
    // run and its table are gone.
    for (std::string_view name : kNames)
        if (auto it = table->meshes.find(name); it != table->meshes.end() && it->second.get() == mesh)
            return name;
    return {};
}

} // namespace engine
