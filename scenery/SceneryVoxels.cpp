/*
 * Turns a voxel file into mesh nodes under the component's own node, the first time the component
 * is enabled. Build loads the bytes, parses them into a grid, checks the face budget and meshes
 * the grid into lists with one entry per chunk; each chunk that has vertices becomes a child node.
 * Children are created only after all the meshing is done, so a logged failure leaves none behind.
 * The fields read from the template must be set before that first enable, because Build reads them
 * once.
 */
#include "scenery/SceneryVoxels.h"

#include <memory>
#include <new>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Resources.h"
#include "voxel/VoxelHelper.h"
#include "voxel/VoxelParse.h"

using engine::Log;
using engine::Vec3;

namespace {

// The corner shading of the finished 3D model (the voxel controller's template), so that placed
// models look as they did when the player finished them.
constexpr float kAOStrength = 0.25f;
const engine::Color kAOColour{0x3A / 255.0f, 0x3F / 255.0f, 0x47 / 255.0f, 1};

std::string Where(const engine::Node* node) {
    return node ? "\"" + node->name() + "\"" : "(no node)";
}

} // namespace

void SceneryVoxels::OnEnable() {
    if (!built_) Build();
}

void SceneryVoxels::Build() {
    if (built_) return;
    // Set before the work rather than after it, so a file that fails is logged once and not tried
    // again at each enable.
    built_ = true;
    engine::Engine& run = engine::Engine::Current();
    auto* resources = run.Find<engine::Resources>();
    std::optional<std::vector<uint8_t>> bytes;
    if (resources && !file.empty()) bytes = resources->LoadBytes(file);
    if (!bytes) {
        Log::Error(fmt::format("SceneryVoxels: no voxel file \"{}\" for the node {}; it shows nothing", file,
                               Where(node())));
        return;
    }
    VoxelParse parse;
    VoxelPalettePtr palette;
    std::string failure;
    VoxelGridPtr grid = parse.ParseExternal(&*bytes, palette, &failure);
    if (failure.empty() && grid) failure = VoxelHelper::CheckFaceBudget(grid);
    // A grid without blocks, or none at all with no reason given, counts as a failure too and is
    // logged as "no blocks".
    if (!failure.empty() || !grid || grid->Count() == 0) {
        Log::Error(fmt::format("SceneryVoxels: the voxel file \"{}\" for the node {} does not read ({}); it "
                               "shows nothing",
                               file, Where(node()), failure.empty() ? "no blocks" : failure));
        return;
    }

    VoxelPositionLists positions;
    VoxelIndexLists indices;
    VoxelColorLists colors;
    VoxelUVLists uvs;
    VoxelNormalLists normals;
    try {
        // Comes before the meshing because the build call itself takes no shading arguments.
        VoxelHelper::setDebugInfo(false, true, kAOColour, kAOStrength);
        VoxelHelper::BuildChunkUnlimit(grid, palette, positions, indices, colors, uvs, &normals);
    } catch (const std::bad_alloc&) {
        Log::Error(fmt::format("SceneryVoxels: out of memory while meshing \"{}\"", file));
        return;
    }

    // `resources` cannot be null here: without it there would be no bytes, and Build would have
    // returned.
    engine::MaterialPtr mat = resources->LoadMaterial(material);
    if (!mat) mat = std::make_shared<engine::Material>("Game/CustomVoxel");
    // In voxel units: by default the middle of the grid's floor. A 20 by 30 grid gives (10, 0,
    // 15); at scale 0.5 the child sits at (-5, 0, -7.5), which brings that point onto the node's
    // origin.
    const Vec3 at = hasPivot ? pivot : Vec3(grid->sizeX() * 0.5f, 0, grid->sizeZ() * 0.5f);
    for (size_t i = 0; i < positions.size(); ++i) {
        // Tested before the lists are moved from; a skipped chunk leaves a gap in the child names.
        if (positions[i].empty()) continue;
        engine::Node* sub = run.scene().CreateNode("Voxels" + std::to_string(i), node());
        sub->SetLocalPosition(at * -scale);
        sub->SetLocalScale(Vec3(scale, scale, scale));
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->vertices = std::move(positions[i]);
        mesh->triangles = std::move(indices[i]);
        mesh->colors = std::move(colors[i]);
        mesh->uv = std::move(uvs[i]);
        mesh->normals = std::move(normals[i]);
        mesh->RecalculateBounds();
        // Three indices make a triangle; counted before the mesh is handed to the renderer.
        triangles_ += mesh->triangles.size() / 3;
        auto* renderer = sub->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(mat);
        renderer->sharedMesh = std::move(mesh);
    }
}

void RegisterSceneryComponents() {
    engine::ComponentRegistry::Register<SceneryVoxels>(
        "SceneryVoxels",
        [](SceneryVoxels& c, const nlohmann::json& f, engine::TemplateContext& ctx) {
            c.file = ctx.GetString(f, "file", c.file);
            c.scale = ctx.GetFloat(f, "scale", c.scale);
            c.hasPivot = f.contains("pivot");
            c.pivot = ctx.GetVec3(f, "pivot", c.pivot);
            c.material = ctx.GetString(f, "material", c.material);
            if (c.scale <= 0) {
                ctx.Warn(fmt::format("SceneryVoxels: scale {} is not above 0; 1 is used", c.scale));
                c.scale = 1;
            }
        },
        [](const SceneryVoxels& c, nlohmann::json& f, const engine::SnapshotContext&) {
            f["file"] = c.file;
            f["scale"] = c.scale;
            // Written only when one was given, since the key's mere presence turns off the default
            // centring on loading.
            if (c.hasPivot) f["pivot"] = {c.pivot.x, c.pivot.y, c.pivot.z};
            f["material"] = c.material;
        });
}
