/*
 * Turns a parsed terrain source and the scenery's models into placements, then into the JSON that
 * the game loads. LayOut measures each spot's model, finds the ground under its turned footprint
 * and records either a PlacedModel or an error. TerrainTemplate turns the placements into nodes,
 * so the caller checks ok() first: a spot that failed is simply absent from the list. SkyMaterial
 * needs only the source. Lengths start as voxels or terrain cells and become world units through
 * modelScale and scale.
 */
#include "tools/scenegen/SceneLayout.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

using nlohmann::ordered_json;

namespace {

// The blob shadow is a little larger than the model's footprint and lies just above the ground.
constexpr float kShadowMargin = 1.7f;
constexpr float kShadowLift = 0.02f;
// World units by which a model's outer pick collider stands off its box.
constexpr float kPickShell = 0.05f;

// Numbers in the template are rounded to 1/1000 unit, so the files read well and compare stably.
double R(double v) {
    // A float widened to double brings stray digits along: 0.2f is about 0.200000003, which
    // becomes 200.000003, rounds to 200 and is written as 0.2.
    return std::round(v * 1000.0) / 1000.0;
}

ordered_json V3(double x, double y, double z) {
    return ordered_json::array({R(x), R(y), R(z)});
}

// The alpha is written as FF whatever c.a holds.
std::string Hex(Rgba8 c) {
    return fmt::format("#{:02X}{:02X}{:02X}FF", c.r, c.g, c.b);
}

// The minima start past the last voxel and the maxima at -1, so the first filled voxel sets both.
// In an empty model nothing moves them, maxX stays -1 and the result is false; the minima then
// hold the grid's sizes and mean nothing.
bool Bounds(const VoxelModel& m, PlacedModel& p) {
    p.minX = m.SizeX(), p.minY = m.SizeY(), p.minZ = m.SizeZ();
    p.maxX = p.maxY = p.maxZ = -1;
    for (int z = 0; z < m.SizeZ(); ++z)
        for (int y = 0; y < m.SizeY(); ++y)
            for (int x = 0; x < m.SizeX(); ++x)
                if (m.At(x, y, z) != 0) {
                    p.minX = std::min(p.minX, x), p.maxX = std::max(p.maxX, x);
                    p.minY = std::min(p.minY, y), p.maxY = std::max(p.maxY, y);
                    p.minZ = std::min(p.minZ, z), p.maxZ = std::max(p.maxZ, z);
                }
    return p.maxX >= 0;
}

// The top of the highest filled cell in the column (x, z) of the terrain, 0 for an empty column.
int ColumnTop(const VoxelModel& t, int x, int z) {
    // The scan runs downwards, so hollows below the highest filled cell don't count: cells filled
    // at y = 0 and y = 3 give 4.
    for (int y = t.SizeY() - 1; y >= 0; --y)
        if (t.At(x, y, z) != 0) return y + 1;
    return 0;
}

} // namespace

// The template's Ground node and the code that saves the voxels both take the path from here, so
// the reference and the file agree. It is relative to the resources root.
std::string TerrainVoxPath(const SceneSource& scene) {
    return "ScenePrefab/" + scene.terrain.name + ".vox";
}

// The first check that a spot fails ends that spot but not the loop, so one run reports a fault
// for each bad spot.
SceneLayout LayOut(const SceneSource& scene, const std::vector<std::string>& sceneryModels,
                   const std::map<std::string, const ModelSource*>& models) {
    SceneLayout out;
    const VoxelModel& t = scene.terrain.model;
    const std::string& scenery = scene.terrain.scenery;
    std::map<std::string, int> seen; // name -> line of its spot
    for (const SceneSpot& s : scene.spots) {
        auto fail = [&](const std::string& message) {
            out.errors.push_back(fmt::format("{}:{}: {}", scene.file, s.line, message));
        };
        if (auto it = seen.find(s.name); it != seen.end()) {
            fail(fmt::format("\"{}\" has a spot already (line {}); a terrain holds one node per model",
                             s.name, it->second));
            continue;
        }
        // Noted before the remaining checks, so a spot that fails one of them isn't reported again
        // below as missing.
        seen.emplace(s.name, s.line);
        if (std::find(sceneryModels.begin(), sceneryModels.end(), s.name) == sceneryModels.end()) {
            fail(fmt::format("\"{}\" is not a model of the scenery \"{}\"", s.name, scenery));
            continue;
        }
        auto src = models.find(s.name);
        if (src == models.end()) {
            fail(fmt::format("no model source is named \"{}\"", s.name));
            continue;
        }
        PlacedModel p;
        p.name = s.name;
        // Points into the caller's ModelSource, which therefore has to outlive the layout.
        p.model = &src->second->model;
        if (!Bounds(*p.model, p)) {
            fail(fmt::format("the model \"{}\" has no blocks", s.name));
            continue;
        }
        const float ms = scene.modelScale;
        // The bounds are inclusive, hence the + 1: filled voxels 2..5 are 4 wide, 0.18 units at a
        // model scale of 0.045.
        p.width = float(p.maxX - p.minX + 1) * ms;
        p.height = float(p.maxY - p.minY + 1) * ms;
        p.depth = float(p.maxZ - p.minZ + 1) * ms;
        p.yaw = s.yaw;
        // The footprint turned by yaw, in terrain cells, and the highest ground under it.
        const float rad = s.yaw * float(M_PI) / 180.0f;
        const float c = std::fabs(std::cos(rad)), sn = std::fabs(std::sin(rad));
        // Half the sides of the upright box round the turned rectangle, converted from world units
        // to cells. At yaw 0 it is width by depth; at 90 the cosine is near 0 and the two swap.
        const float halfX = (p.width * c + p.depth * sn) / 2 / scene.scale;
        const float halfZ = (p.width * sn + p.depth * c) / 2 / scene.scale;
        // The cells that the footprint overlaps, both ends inclusive. At x = 5 a half width of 1.5
        // spans 3.5..6.5 and gives cells 3..6; a half width of 2 spans 3..7 and also gives 3..6,
        // as only touching cell 7 doesn't count.
        const int x0 = int(std::floor(s.x - halfX)), x1 = int(std::ceil(s.x + halfX)) - 1;
        const int z0 = int(std::floor(s.z - halfZ)), z1 = int(std::ceil(s.z + halfZ)) - 1;
        // This comes before the height scan, which reads the grid at these cells and must stay
        // inside it.
        if (x0 < 0 || z0 < 0 || x1 >= t.SizeX() || z1 >= t.SizeZ()) {
            fail(fmt::format("\"{}\" at ({}, {}) reaches past the terrain's edge (cells {}..{} x {}..{})",
                             s.name, s.x, s.z, x0, x1, z0, z1));
            continue;
        }
        int top = 0;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                top = std::max(top, ColumnTop(t, x, z));
        // Spots count cells from the grid's corner, nodes count units from its centre: x = 30 on a
        // terrain 40 cells wide at scale 0.2 becomes (30 - 20) * 0.2 = 2.
        p.x = (s.x - t.SizeX() * 0.5f) * scene.scale;
        p.z = (s.z - t.SizeZ() * 0.5f) * scene.scale;
        // With ground 4 and scale 0.2, a top of 6 puts the model at 0.4. Ground lower than the
        // main surface gives a negative height.
        p.y = float(top - scene.ground) * scene.scale;
        out.models.push_back(p);
    }
    // The opposite check to the one in the loop above: there each spot needs a model of the
    // scenery, here each model needs a spot.
    for (const std::string& name : sceneryModels)
        if (!seen.count(name))
            out.errors.push_back(
                fmt::format("{}: no spot for the model \"{}\" of the scenery \"{}\"; add \"spot {} "
                            "X Z\"",
                            scene.file, name, scenery, name));
    return out;
}

// ordered_json keeps keys in the order they are inserted, so the same source gives the same text.
ordered_json TerrainTemplate(const SceneSource& scene, const SceneLayout& layout) {
    const VoxelModel& t = scene.terrain.model;
    const float s = scene.scale;
    // Made an array explicitly, so that a layout without models writes [] and not null.
    ordered_json models = ordered_json::array();
    for (const PlacedModel& p : layout.models) {
        const float ms = scene.modelScale;
        ordered_json shadow = {
            {"name", "Shadow"},
            {"position", V3(0, kShadowLift, 0)},
            {"scale", V3(p.width * kShadowMargin, 1, p.depth * kShadowMargin)},
            {"components", ordered_json::array(
                               {{{"type", "MeshRenderer"}, {"mesh", "plane"}, {"material", "box/Shadow"}}})}};
        // The pivot is in voxels, before scaling. Filled voxels 2..5 reach from edge 2 to edge 6,
        // so their middle is (2 + 5 + 1) * 0.5 = 4; with minY as its height, the node stands at
        // the centre of the model's base.
        ordered_json voxels = {
            {"type", "SceneryVoxels"},
            {"file", "Voxels/" + p.name},
            {"scale", R(ms)},
            {"pivot", V3((p.minX + p.maxX + 1) * 0.5, p.minY, (p.minZ + p.maxZ + 1) * 0.5)}};
        // The pick casts a second ray from where the first entered, which passes the collider it
        // starts in: a shell round the model's box lets that second ray find the box inside it.
        auto box = [&](float margin) {
            // The margin is added on both sides while the centre stays at half the height, so the
            // shell also reaches 0.05 below the base.
            return ordered_json{
                {"type", "BoxCollider"},
                {"center", V3(0, p.height / 2, 0)},
                {"size", V3(p.width + 2 * margin, p.height + 2 * margin, p.depth + 2 * margin)}};
        };
        ordered_json body = {{"name", "Body"}, {"components", ordered_json::array({box(0)})}};
        models.push_back({{"name", p.name},
                          {"active", false},
                          {"position", V3(p.x, p.y, p.z)},
                          {"rotation", V3(0, p.yaw, 0)},
                          {"components", ordered_json::array({voxels, box(kPickShell)})},
                          {"children", ordered_json::array({body, shadow})}});
    }
    // The collider's top face lies at y = 0: ground 4 at scale 0.2 gives a depth of 0.8 centred at
    // -0.4. The minimum of one cell keeps the box from being flat when ground is 0. Terrain that
    // rises above the main surface lies outside it.
    const float groundDepth = std::max(1, scene.ground) * s;
    // Tagged so that the scenery camera can tell the ground from a model it may drag.
    ordered_json ground = {
        {"name", "Ground"},
        {"tag", "Ground"},
        {"components", ordered_json::array({{{"type", "SceneryVoxels"},
                                             {"file", TerrainVoxPath(scene)},
                                             {"scale", R(s)},
                                             {"pivot", V3(t.SizeX() * 0.5, scene.ground, t.SizeZ() * 0.5)}},
                                            {{"type", "BoxCollider"},
                                             {"center", V3(0, -groundDepth / 2, 0)},
                                             {"size", V3(t.SizeX() * s, groundDepth, t.SizeZ() * s)}}})}};
    ordered_json sun = {{"name", "Sun"},
                        {"rotation", V3(scene.sunPitch, scene.sunYaw, 0)},
                        {"components", ordered_json::array({{{"type", "Light"},
                                                             {"lightType", "Directional"},
                                                             {"color", Hex(scene.sunColour)},
                                                             {"intensity", R(scene.sunIntensity)}}})}};
    return {{"name", scene.terrain.name},
            {"children", ordered_json::array({{{"name", "Models"}, {"children", models}}, ground, sun})}};
}

// The fog's colour and distances travel with the sky; the terrain template doesn't carry them.
ordered_json SkyMaterial(const SceneSource& scene) {
    return {{"shader", "Skybox/Gradient"},
            {"colors",
             {{"_TopColor", Hex(scene.skyTop)},
              {"_BottomColor", Hex(scene.skyBottom)},
              {"_FogColor", Hex(scene.fogColour)}}},
            {"floats", {{"_FogStart", R(scene.fogStart)}, {"_FogEnd", R(scene.fogEnd)}}}};
}
