// DrawList: what the UI hands to the renderer each frame — triangles in window pixels, grouped
// into commands that share a texture, a clip rectangle and a material kind.
//
// Coordinates are window pixels with the origin at the bottom-left (as every screen point in the
// engine). Vertex colours are straight (not premultiplied) alpha; the renderer blends with
// src-alpha / one-minus-src-alpha, no depth test, and draws the commands in order.
//
// Material kinds:
//   Plain        colour = vertex colour × texture(uv)            (no texture: white)
//   TextAlpha    colour = vertex colour, alpha × texture(uv).a   (glyph atlas: coverage in alpha)
//   RoundedRect  colour = vertex colour × texture(uv), alpha × RoundedRectCoverage(local, shape)
// A soft shadow is a RoundedRect whose softness is the blur width, drawn under its card.
// Gradients are vertex colours. Left out: arbitrary shaders, 3D, depth, premultiplied blending.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine::ui {

enum class DrawMaterial : uint8_t { Plain = 0, TextAlpha = 1, RoundedRect = 2 };

struct DrawVertex {
    Vec2 position; // window pixels, origin bottom-left
    Vec2 uv;       // texture coordinates; v = 0 is the first (bottom) row of the texture
    Color color;   // straight alpha
    Vec2 local;    // RoundedRect: offset of this vertex from the shape's centre, in pixels
    Vec4 shape;    // RoundedRect: half width, half height, corner radius, softness (all pixels)
};

// Scissor rectangle in window pixels, origin bottom-left.
struct ClipRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ClipRect&) const = default;
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    ClipRect Intersect(const ClipRect& o) const {
        float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
};

struct DrawCommand {
    TexturePtr texture; // null: a 1 × 1 white texture
    DrawMaterial material = DrawMaterial::Plain;
    bool clipped = false; // when false, clip is ignored (the whole window)
    ClipRect clip;
    uint32_t indexOffset = 0; // first index in DrawList::indices
    uint32_t indexCount = 0;  // a multiple of 3
};

// The coverage the RoundedRect material multiplies into alpha; the GL shader computes the same:
//   q = |local| - (halfSize - radius);  d = length(max(q, 0)) + min(max(q.x, q.y), 0) - radius
//   coverage = clamp(0.5 - d / max(softness, 1e-4), 0, 1)      with softness >= 1 for a crisp edge
// so the edge sits at the rectangle's border and fades over `softness` pixels centred on it.
inline float RoundedRectCoverage(Vec2 local, Vec4 shape) {
    float radius = std::clamp(shape.z, 0.0f, std::min(shape.x, shape.y));
    float qx = std::abs(local.x) - (shape.x - radius);
    float qy = std::abs(local.y) - (shape.y - radius);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    return std::clamp(0.5f - d / std::max(shape.w, 1e-4f), 0.0f, 1.0f);
}

class DrawList {
public:
    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand> commands;
    Vec2 screenSize; // window pixels the list was built for

    void Clear();

    // Builder side (used by the UI): the state that the next triangles go into. A change of any
    // of them starts a new command; unchanged state keeps appending to the last one.
    void SetState(const TexturePtr& texture, DrawMaterial material);
    void PushClip(const ClipRect& clip); // intersected with the current clip
    void PopClip();
    bool HasClip() const { return !clipStack_.empty(); }
    const ClipRect& CurrentClip() const { return clipStack_.back(); }

    // Appends vertices and returns the index of the first; then AddTriangle with offsets from it.
    uint32_t AddVertices(const DrawVertex* v, size_t count);
    void AddTriangle(uint32_t base, uint32_t a, uint32_t b, uint32_t c);
    // A quad of four vertices in the order bottom-left, bottom-right, top-right, top-left.
    void AddQuad(const DrawVertex (&corners)[4]);

private:
    DrawCommand& Current();
    std::vector<ClipRect> clipStack_;
    TexturePtr texture_;
    DrawMaterial material_ = DrawMaterial::Plain;
};

} // namespace engine::ui
