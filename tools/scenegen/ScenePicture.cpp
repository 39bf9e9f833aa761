#include "tools/scenegen/ScenePicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/core/Math.h"

using engine::Quat;
using engine::Vec3;

namespace {

constexpr int kSupersample = 2;
constexpr float kPitch = 34;          // degrees down from the horizon, like the scenery's camera
constexpr float kAmbient = 0.62f;     // the run's ambient light
constexpr float kCornerShade = 0.25f; // the 3D model's corner shading strength
constexpr float kFill = 0.96f;        // share of the picture the terrain spans

struct Rgb {
    float r = 0, g = 0, b = 0;
};

Rgb ToRgb(Rgba8 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
}

// How a voxel grid stands in the terrain: world = origin + turn * ((cell - pivot) * scale).
struct Placement {
    const VoxelModel* grid = nullptr;
    Vec3 pivot, origin;
    float scale = 1;
    Quat turn = Quat::Identity();
};

class Rasteriser {
public:
    Rasteriser(int w, int h, Quat view, Vec3 sunDir, Rgb sun)
        : w_(w), h_(h), right_(view * Vec3(1, 0, 0)), up_(view * Vec3(0, 1, 0)),
          forward_(view * Vec3(0, 0, 1)), sunDir_(sunDir), sun_(sun), colour_(size_t(w) * h),
          depth_(size_t(w) * h, std::numeric_limits<float>::max()) {}

    // Scales the view so that the box [lo, hi] fills the picture, centred.
    void Fit(Vec3 lo, Vec3 hi) {
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (int i = 0; i < 8; ++i) {
            Vec3 p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
            float x = Vec3::Dot(p, right_), y = Vec3::Dot(p, up_);
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        k_ = std::min(w_ * kFill / (x1 - x0), h_ * kFill / (y1 - y0));
        cx_ = (x0 + x1) / 2, cy_ = (y0 + y1) / 2;
    }

    void Sky(Rgb top, Rgb bottom) {
        for (int y = 0; y < h_; ++y) {
            float t = float(y) / float(h_ - 1); // 0 at the top row
            Rgb c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                  top.b + (bottom.b - top.b) * t};
            std::fill(colour_.begin() + ptrdiff_t(y) * w_, colour_.begin() + ptrdiff_t(y + 1) * w_, c);
        }
    }

    void Draw(const Placement& p) {
        const VoxelModel& m = *p.grid;
        auto filled = [&m](int x, int y, int z) { return m.Contains(x, y, z) && m.At(x, y, z) != 0; };
        for (int z = 0; z < m.SizeZ(); ++z)
            for (int y = 0; y < m.SizeY(); ++y)
                for (int x = 0; x < m.SizeX(); ++x) {
                    const std::uint8_t c = m.At(x, y, z);
                    if (c == 0) continue;
                    for (int face = 0; face < 6; ++face) {
                        const int axis = face / 2, dir = (face % 2) ? 1 : -1;
                        int n[3] = {0, 0, 0};
                        n[axis] = dir;
                        if (filled(x + n[0], y + n[1], z + n[2])) continue;
                        const Vec3 normal = p.turn * Vec3(float(n[0]), float(n[1]), float(n[2]));
                        if (Vec3::Dot(normal, forward_) >= 0) continue; // faces away
                        Face(p, x, y, z, axis, dir, normal, ToRgb(m.ColourOf(c)), filled);
                    }
                }
    }

    // Averages kSupersample² pixels into one, bottom-up rows.
    ScenePictureImage Resolve() const {
        ScenePictureImage img;
        img.width = w_ / kSupersample, img.height = h_ / kSupersample;
        img.rgba.resize(size_t(img.width) * img.height * 4);
        const float n = kSupersample * kSupersample;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                Rgb sum;
                for (int j = 0; j < kSupersample; ++j)
                    for (int i = 0; i < kSupersample; ++i) {
                        const Rgb& c = colour_[size_t(y * kSupersample + j) * w_ + x * kSupersample + i];
                        sum.r += c.r, sum.g += c.g, sum.b += c.b;
                    }
                std::uint8_t* px = &img.rgba[(size_t(img.height - 1 - y) * img.width + x) * 4];
                px[0] = std::uint8_t(std::clamp(sum.r / n, 0.0f, 1.0f) * 255 + 0.5f);
                px[1] = std::uint8_t(std::clamp(sum.g / n, 0.0f, 1.0f) * 255 + 0.5f);
                px[2] = std::uint8_t(std::clamp(sum.b / n, 0.0f, 1.0f) * 255 + 0.5f);
                px[3] = 255;
            }
        return img;
    }

private:
    struct Vertex {
        float x, y, depth;
        Rgb colour;
    };

    template <class Filled>
    void Face(const Placement& p, int x, int y, int z, int axis, int dir, Vec3 normal, Rgb base,
              Filled& filled) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const float lit[3] = {kAmbient + sun_.r * std::max(0.0f, -Vec3::Dot(normal, sunDir_)),
                              kAmbient + sun_.g * std::max(0.0f, -Vec3::Dot(normal, sunDir_)),
                              kAmbient + sun_.b * std::max(0.0f, -Vec3::Dot(normal, sunDir_))};
        int cell[3] = {x, y, z};
        int layer[3] = {x, y, z};
        layer[axis] += dir;
        std::array<Vertex, 4> quad;
        const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k) {
            float at[3] = {float(cell[0]), float(cell[1]), float(cell[2])};
            at[axis] += dir > 0 ? 1.0f : 0.0f;
            at[u] += float(corners[k][0]);
            at[v] += float(corners[k][1]);
            // Corner shading: the cells beside and diagonal to this corner in front of the face.
            const int su = corners[k][0] ? 1 : -1, sv = corners[k][1] ? 1 : -1;
            int a[3] = {layer[0], layer[1], layer[2]}, b[3] = {layer[0], layer[1], layer[2]},
                d[3] = {layer[0], layer[1], layer[2]};
            a[u] += su;
            b[v] += sv;
            d[u] += su;
            d[v] += sv;
            const bool s1 = filled(a[0], a[1], a[2]), s2 = filled(b[0], b[1], b[2]),
                       s3 = filled(d[0], d[1], d[2]);
            const int level = (s1 && s2) ? 3 : int(s1) + int(s2) + int(s3);
            const float shade = 1 - kCornerShade * float(level) / 3.0f;
            const Vec3 world = p.origin + p.turn * ((Vec3(at[0], at[1], at[2]) - p.pivot) * p.scale);
            quad[size_t(k)] = {(Vec3::Dot(world, right_) - cx_) * k_ + w_ * 0.5f,
                               h_ * 0.5f - (Vec3::Dot(world, up_) - cy_) * k_,
                               Vec3::Dot(world, forward_),
                               {base.r * lit[0] * shade, base.g * lit[1] * shade, base.b * lit[2] * shade}};
        }
        Triangle(quad[0], quad[1], quad[2]);
        Triangle(quad[0], quad[2], quad[3]);
    }

    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::fabs(area) < 1e-8f) return;
        const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(w_ - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(h_ - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                const float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float d = w0 * a.depth + w1 * b.depth + w2 * c.depth;
                const size_t i = size_t(y) * w_ + x;
                if (d >= depth_[i]) continue;
                depth_[i] = d;
                colour_[i] = {w0 * a.colour.r + w1 * b.colour.r + w2 * c.colour.r,
                              w0 * a.colour.g + w1 * b.colour.g + w2 * c.colour.g,
                              w0 * a.colour.b + w1 * b.colour.b + w2 * c.colour.b};
            }
    }

    int w_, h_;
    Vec3 right_, up_, forward_, sunDir_;
    Rgb sun_;
    float k_ = 1, cx_ = 0, cy_ = 0;
    std::vector<Rgb> colour_;
    std::vector<float> depth_;
};

} // namespace

ScenePictureImage RenderScenePicture(const SceneSource& scene, const SceneLayout& layout, int width,
                                     int height) {
    const VoxelModel& t = scene.terrain.model;
    const Quat sunTurn = Quat::Euler(scene.sunPitch, scene.sunYaw, 0);
    const Rgb sunColour = ToRgb(scene.sunColour);
    const Rgb sun{sunColour.r * scene.sunIntensity, sunColour.g * scene.sunIntensity,
                  sunColour.b * scene.sunIntensity};
    Rasteriser r(width * kSupersample, height * kSupersample, Quat::Euler(kPitch, 0, 0),
                 (sunTurn * Vec3(0, 0, 1)).Normalized(), sun);
    Placement ground;
    ground.grid = &t;
    ground.pivot = Vec3(t.SizeX() * 0.5f, float(scene.ground), t.SizeZ() * 0.5f);
    ground.scale = scene.scale;
    const Vec3 half = Vec3(t.SizeX() * 0.5f, 0, t.SizeZ() * 0.5f) * scene.scale;
    r.Fit(Vec3(-half.x, -scene.ground * scene.scale, -half.z),
          Vec3(half.x, (t.SizeY() - scene.ground) * scene.scale, half.z));
    r.Sky(ToRgb(scene.skyTop), ToRgb(scene.skyBottom));
    r.Draw(ground);
    for (const PlacedModel& m : layout.models) {
        Placement p;
        p.grid = m.model;
        p.pivot = Vec3((m.minX + m.maxX + 1) * 0.5f, float(m.minY), (m.minZ + m.maxZ + 1) * 0.5f);
        p.origin = Vec3(m.x, m.y, m.z);
        p.scale = scene.modelScale;
        p.turn = Quat::Euler(0, m.yaw, 0);
        r.Draw(p);
    }
    return r.Resolve();
}
