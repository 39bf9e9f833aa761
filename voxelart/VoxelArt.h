// VoxelArt: pictures of voxel models drawn on the CPU, for places without a GPU at hand: the
// build's menu-card pictures and the run-time export of a finished model.
//
// A model becomes a Mesh once: every face of a filled cell whose neighbour is empty, with how
// shaded each of its corners is (the cells beside and diagonal to the corner, in front of the
// face). A Rasteriser then draws meshes through an orthographic camera, depth-tested, lit by an
// ambient colour plus one directional light, drawn `supersample` times as large and averaged down
// for smooth edges. Memory is the mesh (6 bytes a face) and one picture's buffers (8 bytes a
// sample), whatever the number of pictures drawn from them. Left out: perspective, shadows, fog,
// transparency.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace voxelart {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// 8-bit RGBA, rows bottom-up (as engine::WritePng takes them).
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

struct Face {
    std::uint8_t x, y, z;
    std::uint8_t side;    // axis * 2 + (1 when facing +axis)
    std::uint8_t colour;  // palette entry
    std::uint8_t corners; // 2 bits a corner: 0 open .. 3 both sides filled
};

struct Mesh {
    int sizeX = 0, sizeY = 0, sizeZ = 0;
    std::vector<Face> faces;
    std::array<Rgb, 256> palette{};
};

// `colourAt(x, y, z)` is the palette entry of a cell inside the sizes, or -1 for an empty one.
// Sizes are at most 256 on a side.
template <class ColourAt>
Mesh BuildMesh(int sizeX, int sizeY, int sizeZ, const std::array<Rgb, 256>& palette, ColourAt colourAt) {
    Mesh mesh;
    mesh.sizeX = sizeX, mesh.sizeY = sizeY, mesh.sizeZ = sizeZ;
    mesh.palette = palette;
    auto filled = [&](int x, int y, int z) {
        return x >= 0 && y >= 0 && z >= 0 && x < sizeX && y < sizeY && z < sizeZ && colourAt(x, y, z) >= 0;
    };
    static constexpr int kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int y = 0; y < sizeY; ++y)
        for (int x = 0; x < sizeX; ++x)
            for (int z = 0; z < sizeZ; ++z) {
                const int c = colourAt(x, y, z);
                if (c < 0) continue;
                for (int side = 0; side < 6; ++side) {
                    const int axis = side / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
                    int front[3] = {x, y, z};
                    front[axis] += (side & 1) ? 1 : -1;
                    if (filled(front[0], front[1], front[2])) continue;
                    std::uint8_t corners = 0;
                    for (int k = 0; k < 4; ++k) {
                        int a[3] = {front[0], front[1], front[2]}, b[3] = {a[0], a[1], a[2]},
                            d[3] = {a[0], a[1], a[2]};
                        const int su = kCorner[k][0] ? 1 : -1, sv = kCorner[k][1] ? 1 : -1;
                        a[u] += su, b[v] += sv, d[u] += su, d[v] += sv;
                        const bool s1 = filled(a[0], a[1], a[2]), s2 = filled(b[0], b[1], b[2]);
                        const int level = (s1 && s2) ? 3 : int(s1) + int(s2) + int(filled(d[0], d[1], d[2]));
                        corners |= std::uint8_t(level << (2 * k));
                    }
                    mesh.faces.push_back({std::uint8_t(x), std::uint8_t(y), std::uint8_t(z),
                                          std::uint8_t(side), std::uint8_t(c), corners});
                }
            }
    return mesh;
}

struct Lighting {
    Rgb ambient{0.62f, 0.62f, 0.62f};
    engine::Vec3 direction{0, -1, 0}; // the way the light travels, unit length
    Rgb light{0.5f, 0.5f, 0.5f};
    // The factor on a corner by its shade level (Face::corners).
    std::array<float, 4> cornerShade{1, 1, 1, 1};
};

// How the game lights and shades a model in the colouring view: its ambient, its light from the
// upper left behind the viewer, and the model's corner darkening.
Lighting GameLighting();

// Where a mesh stands: world = origin + turn * ((cell - pivot) * scale).
struct Placement {
    engine::Vec3 pivot, origin;
    float scale = 1;
    engine::Quat turn = engine::Quat::Identity();
};

class Rasteriser {
public:
    // A picture of width x height pixels seen along view * (0, 0, 1). With `rows` above 0 only
    // the band of that many pixel rows from `firstRow` (counted from the top) is drawn and held:
    // a large picture drawn band by band needs one band's memory.
    Rasteriser(int width, int height, int supersample, engine::Quat view, const Lighting& lighting,
               int firstRow = 0, int rows = 0);

    // Scales the view so that the world box [lo, hi] fills `fill` of the picture, centred.
    void Fit(engine::Vec3 lo, engine::Vec3 hi, float fill);
    // Clears the picture to a vertical gradient (top row to bottom row) and the depth to far.
    void Sky(Rgb top, Rgb bottom);
    void Draw(const Mesh& mesh, const Placement& placement);
    // Averages each supersample² block into one pixel: the band's pixels, rows bottom-up.
    Image Resolve() const;

private:
    struct Vertex {
        float x, y, depth;
        Rgb colour;
    };
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c);

    int w_, h_, supersample_;
    int row0_, rows_; // the band held, in sample rows
    engine::Vec3 right_, up_, forward_;
    Lighting lighting_;
    float k_ = 1, cx_ = 0, cy_ = 0;
    std::vector<std::uint32_t> colour_; // 8-bit RGB a sample: a quarter of the memory of floats
    std::vector<float> depth_;
};

// A turntable picture: the mesh's base centred at the origin, turned `yaw` degrees about the
// vertical, seen from `pitch` degrees above the horizon, over a plain background. The scale does
// not change with the turn, so a run of pictures at growing yaw turns the model in place.
Image RenderTurn(const Mesh& mesh, int width, int height, float yaw, float pitch, Rgb background,
                 const Lighting& lighting, float fill = 0.9f, int supersample = 2);

} // namespace voxelart
