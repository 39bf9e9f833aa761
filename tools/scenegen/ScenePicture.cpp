/*
 * Draws the laid-out scenery into an image on the CPU. RenderScenePicture sets up light and
 * camera, fits the view to the terrain, then draws sky, ground and models into one rasteriser
 * before resolving it to pixels. Placements come from the SceneLayout and use the same pivots as
 * the template, so picture and game agree.
 */
#include "tools/scenegen/ScenePicture.h"

#include <array>
#include <utility>

#include "engine/core/Math.h"
#include "voxelart/VoxelArt.h"

using engine::Quat;
using engine::Vec3;

namespace {

constexpr int kSupersample = 2;
constexpr float kPitch = 34;          // degrees down from the horizon, like the scenery's camera
constexpr float kAmbient = 0.62f;     // the run's ambient light
constexpr float kCornerShade = 0.25f; // the 3D model's corner shading strength
constexpr float kFill = 0.96f;        // share of the picture the terrain spans

voxelart::Rgb ToRgb(Rgba8 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
}

voxelart::Mesh MeshOf(const VoxelModel& m) {
    std::array<voxelart::Rgb, 256> palette{};
    // Entry 0 is skipped because voxel value 0 means empty, which the callback below reports as
    // -1.
    for (int c = 1; c < 256; ++c)
        palette[size_t(c)] = ToRgb(m.ColourOf(std::uint8_t(c)));
    return voxelart::BuildMesh(m.SizeX(), m.SizeY(), m.SizeZ(), palette, [&m](int x, int y, int z) {
        const std::uint8_t c = m.At(x, y, z);
        return c == 0 ? -1 : int(c);
    });
}

} // namespace

ScenePictureImage RenderScenePicture(const SceneSource& scene, const SceneLayout& layout, int width,
                                     int height) {
    const VoxelModel& t = scene.terrain.model;
    const Quat sunTurn = Quat::Euler(scene.sunPitch, scene.sunYaw, 0);
    const voxelart::Rgb sunColour = ToRgb(scene.sunColour);
    voxelart::Lighting light;
    light.ambient = {kAmbient, kAmbient, kAmbient};
    // The light shines along the turned z axis, so pitch and yaw mean the same here as in the Sun
    // node's rotation.
    light.direction = (sunTurn * Vec3(0, 0, 1)).Normalized();
    light.light = {sunColour.r * scene.sunIntensity, sunColour.g * scene.sunIntensity,
                   sunColour.b * scene.sunIntensity};
    // Brightness falls evenly over the four levels: 1, about 0.917, about 0.833 and 0.75.
    for (int level = 0; level < 4; ++level)
        light.cornerShade[size_t(level)] = 1 - kCornerShade * float(level) / 3.0f;
    voxelart::Rasteriser r(width, height, kSupersample, Quat::Euler(kPitch, 0, 0), light);
    voxelart::Placement ground;
    ground.pivot = Vec3(t.SizeX() * 0.5f, float(scene.ground), t.SizeZ() * 0.5f);
    ground.scale = scene.scale;
    const Vec3 half = Vec3(t.SizeX() * 0.5f, 0, t.SizeZ() * 0.5f) * scene.scale;
    // The box runs from the grid's bottom to its top with the ground surface at y = 0: 10 cells
    // high with ground 4 and scale 0.2 spans -0.8..1.2. Placed models don't enter into the fit.
    r.Fit(Vec3(-half.x, -scene.ground * scene.scale, -half.z),
          Vec3(half.x, (t.SizeY() - scene.ground) * scene.scale, half.z), kFill);
    r.Sky(ToRgb(scene.skyTop), ToRgb(scene.skyBottom));
    r.Draw(MeshOf(t), ground);
    for (const PlacedModel& m : layout.models) {
        voxelart::Placement p;
        p.pivot = Vec3((m.minX + m.maxX + 1) * 0.5f, float(m.minY), (m.minZ + m.maxZ + 1) * 0.5f);
        p.origin = Vec3(m.x, m.y, m.z);
        p.scale = scene.modelScale;
        p.turn = Quat::Euler(0, m.yaw, 0);
        r.Draw(MeshOf(*m.model), p);
    }
    voxelart::Image img = r.Resolve();
    return {img.width, img.height, std::move(img.rgba)};
}
