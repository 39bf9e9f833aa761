/*
 * Draws palette-coloured block faces in software into colour and depth buffers and averages the
 * samples down to an RGBA image. A Rasteriser works in supersampled units, projects without
 * perspective along its view axes, and may hold just a band of the picture's rows. Fit sets the
 * scale and centre that Draw projects with, and Sky wipes both buffers, so the order is Fit, Sky,
 * Draw, Resolve. RenderTurn runs that sequence band by band and stacks the results into one
 * picture.
 */
#include "voxelart/VoxelArt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

using engine::Quat;
using engine::Vec3;

namespace voxelart {

namespace {

// Packs red into the low byte, then green and blue, the layout Resolve unpacks. Clamping comes
// first because light plus ambient can exceed 1; adding 0.5 rounds, so 0.5 becomes 128.
std::uint32_t Pack(float r, float g, float b) {
    auto q = [](float v) { return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return q(r) | q(g) << 8 | q(b) << 16;
}

} // namespace

Lighting GameLighting() {
    Lighting l;
    l.ambient = {0.62f, 0.62f, 0.66f};
    // The direction is the way the light travels, so Draw negates its dot product with a normal.
    // Unit length keeps that product a plain cosine.
    l.direction = (Quat::Euler(40, 30, 0) * Vec3(0, 0, 1)).Normalized();
    l.light = {1, 1, 1};
    // A corner with any filled neighbour keeps three quarters of its colour's value.
    l.cornerShade = {1, 0.75f, 0.75f, 0.75f};
    return l;
}

// Width and height stay those of the whole picture, and only the buffers shrink to the band, so
// every band projects alike. A band past the bottom is cut: height 300, first row 256 and 128 rows
// leave 44.
Rasteriser::Rasteriser(int width, int height, int supersample, Quat view, const Lighting& lighting,
                       int firstRow, int rows)
    : w_(width * supersample), h_(height * supersample), supersample_(supersample),
      row0_(std::clamp(firstRow, 0, height) * supersample),
      rows_((rows > 0 ? std::clamp(rows, 0, height - std::clamp(firstRow, 0, height)) : height) *
            supersample),
      right_(view * Vec3(1, 0, 0)), up_(view * Vec3(0, 1, 0)), forward_(view * Vec3(0, 0, 1)),
      lighting_(lighting), colour_(size_t(w_) * rows_),
      depth_(size_t(w_) * rows_, std::numeric_limits<float>::max()) {}

// Projects the box's eight corners, the bits of i choosing lo or hi per axis, and takes the
// smaller of the two scales so that both directions fit. The 1e-6 floor avoids dividing by zero
// for a flat box.
void Rasteriser::Fit(Vec3 lo, Vec3 hi, float fill) {
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (int i = 0; i < 8; ++i) {
        Vec3 p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        float x = Vec3::Dot(p, right_), y = Vec3::Dot(p, up_);
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    k_ = std::min(w_ * fill / std::max(x1 - x0, 1e-6f), h_ * fill / std::max(y1 - y0, 1e-6f));
    cx_ = (x0 + x1) / 2, cy_ = (y0 + y1) / 2;
}

void Rasteriser::Sky(Rgb top, Rgb bottom) {
    for (int y = 0; y < rows_; ++y) {
        // The gradient runs over the whole picture's rows, not the band's, so neighbouring bands
        // join without a step.
        float t = h_ > 1 ? float(row0_ + y) / float(h_ - 1) : 0; // 0 at the picture's top row
        Rgb c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t};
        std::fill(colour_.begin() + std::ptrdiff_t(y) * w_, colour_.begin() + std::ptrdiff_t(y + 1) * w_,
                  Pack(c.r, c.g, c.b));
    }
    // Resetting the depth lets later faces cover the sky; calling this after Draw would erase the
    // drawing.
    std::fill(depth_.begin(), depth_.end(), std::numeric_limits<float>::max());
}

void Rasteriser::Draw(const Mesh& mesh, const Placement& p) {
    // Projection is linear: a cell corner's screen position is a base plus steps along x, y, z.
    const Vec3 base = p.origin - p.turn * (p.pivot * p.scale);
    const Vec3 axes[3] = {p.turn * Vec3(p.scale, 0, 0), p.turn * Vec3(0, p.scale, 0),
                          p.turn * Vec3(0, 0, p.scale)};
    auto project = [&](Vec3 world, float out[3]) {
        out[0] = (Vec3::Dot(world, right_) - cx_) * k_ + w_ * 0.5f;
        // Sample rows count downwards while the view's up axis points upwards, hence the
        // subtraction.
        out[1] = h_ * 0.5f - (Vec3::Dot(world, up_) - cy_) * k_;
        out[2] = Vec3::Dot(world, forward_);
    };
    float origin[3], step[3][3];
    project(base, origin);
    for (int a = 0; a < 3; ++a) {
        float at[3];
        project(base + axes[a], at);
        for (int i = 0; i < 3; ++i)
            step[a][i] = at[i] - origin[i];
    }
    // Per side: whether it faces the viewer, and its light.
    bool visible[6];
    float lit[6][3];
    // Side / 2 is the axis and an odd side faces its positive direction, so side 3 is +y. Without
    // perspective, one facing test and one light value serve all faces of a side.
    for (int side = 0; side < 6; ++side) {
        Vec3 n(0, 0, 0);
        (side / 2 == 0 ? n.x : side / 2 == 1 ? n.y : n.z) = (side & 1) ? 1.0f : -1.0f;
        const Vec3 normal = p.turn * n;
        visible[side] = Vec3::Dot(normal, forward_) < 0;
        const float diffuse = std::max(0.0f, -Vec3::Dot(normal, lighting_.direction));
        lit[side][0] = lighting_.ambient.r + lighting_.light.r * diffuse;
        lit[side][1] = lighting_.ambient.g + lighting_.light.g * diffuse;
        lit[side][2] = lighting_.ambient.b + lighting_.light.b * diffuse;
    }
    static constexpr int kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Face& f : mesh.faces) {
        if (!visible[f.side]) continue;
        // The other two axes follow cyclically: side 3 gives axis 1, u = 2 (z) and v = 0 (x).
        const int axis = f.side / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
        const Rgb& c = mesh.palette[f.colour];
        const float* l = lit[f.side];
        Vertex quad[4];
        for (int k = 0; k < 4; ++k) {
            float at[3] = {float(f.x), float(f.y), float(f.z)};
            // A positive side lies on the cell's far plane, one step along its axis.
            at[axis] += (f.side & 1) ? 1.0f : 0.0f;
            at[u] += float(kCorner[k][0]);
            at[v] += float(kCorner[k][1]);
            float s[3];
            for (int i = 0; i < 3; ++i)
                s[i] = origin[i] + at[0] * step[0][i] + at[1] * step[1][i] + at[2] * step[2][i];
            // Each corner has two bits, in kCorner's order: corners = 0xE4 gives levels 0, 1, 2, 3
            // for k = 0 to 3.
            const float shade = lighting_.cornerShade[(f.corners >> (2 * k)) & 3];
            quad[k] = {s[0], s[1], s[2], {c.r * l[0] * shade, c.g * l[1] * shade, c.b * l[2] * shade}};
        }
        Triangle(quad[0], quad[1], quad[2]);
        Triangle(quad[0], quad[2], quad[3]);
    }
}

void Rasteriser::Triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    // The signed area divides the weights below, so inside points get positive weights for either
    // winding. Near-zero areas are dropped before that division.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-8f) return;
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(w_ - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    // Rows are clipped to the band in whole-picture coordinates; row0_ is subtracted only when
    // indexing the buffers.
    const int y0 = std::max(row0_, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(row0_ + rows_ - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
            const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
            const float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            const float d = w0 * a.depth + w1 * b.depth + w2 * c.depth;
            const size_t i = size_t(y - row0_) * w_ + x;
            // On equal depth the face drawn first stays.
            if (d >= depth_[i]) continue;
            depth_[i] = d;
            colour_[i] = Pack(w0 * a.colour.r + w1 * b.colour.r + w2 * c.colour.r,
                              w0 * a.colour.g + w1 * b.colour.g + w2 * c.colour.g,
                              w0 * a.colour.b + w1 * b.colour.b + w2 * c.colour.b);
        }
}

Image Rasteriser::Resolve() const {
    Image img;
    img.width = w_ / supersample_, img.height = rows_ / supersample_;
    img.rgba.resize(size_t(img.width) * img.height * 4);
    const std::uint32_t n = std::uint32_t(supersample_ * supersample_);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            std::uint32_t r = 0, g = 0, b = 0;
            for (int j = 0; j < supersample_; ++j)
                for (int i = 0; i < supersample_; ++i) {
                    const std::uint32_t c = colour_[size_t(y * supersample_ + j) * w_ + x * supersample_ + i];
                    r += c & 0xFF, g += (c >> 8) & 0xFF, b += (c >> 16) & 0xFF;
                }
            // The image stores its bottom row first, so the rows are flipped here.
            std::uint8_t* px = &img.rgba[(size_t(img.height - 1 - y) * img.width + x) * 4];
            // Adding n / 2 rounds the average: with 2 x 2 samples a sum of 510 gives 128.
            px[0] = std::uint8_t((r + n / 2) / n);
            px[1] = std::uint8_t((g + n / 2) / n);
            px[2] = std::uint8_t((b + n / 2) / n);
            px[3] = 255;
        }
    return img;
}

Image RenderTurn(const Mesh& mesh, int width, int height, float yaw, float pitch, Rgb background,
                 const Lighting& lighting, float fill, int supersample) {
    constexpr int kBandRows = 128; // bounds the buffers to 128 x width samples², whatever the height
    // The box every turn fits in: the footprint's circle, full height.
    const float radius = 0.5f * std::sqrt(float(mesh.sizeX * mesh.sizeX + mesh.sizeZ * mesh.sizeZ));
    Placement p;
    // The turn is about the vertical axis through the middle of the footprint.
    p.pivot = Vec3(mesh.sizeX * 0.5f, 0, mesh.sizeZ * 0.5f);
    p.turn = Quat::Euler(0, yaw, 0);
    Image img;
    img.width = width, img.height = height;
    img.rgba.resize(size_t(width) * height * 4);
    for (int first = 0; first < height; first += kBandRows) {
        Rasteriser r(width, height, supersample, Quat::Euler(pitch, 0, 0), lighting, first, kBandRows);
        // The box does not depend on yaw, so the model keeps its scale through a turn: a 6 x 8
        // footprint has radius 5 at any angle.
        r.Fit(Vec3(-radius, 0, -radius), Vec3(radius, float(mesh.sizeY), radius), fill);
        r.Sky(background, background);
        r.Draw(mesh, p);
        const Image band = r.Resolve();
        // Bottom-up rows: the band from the top row `first` ends at row height - first.
        const size_t end = size_t(height - first) * width * 4;
        // For height 300 the bands have 128, 128 and 44 rows; the first fills image rows 172 to
        // 299, the last rows 0 to 43.
        std::copy(band.rgba.begin(), band.rgba.end(),
                  img.rgba.begin() + std::ptrdiff_t(end - band.rgba.size()));
    }
    return img;
}

} // namespace voxelart
