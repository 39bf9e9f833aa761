/*
 * Turns a rectangle into coloured triangles. Populate draws the optional shadow first, then asks
 * BuildGeometry for positions and texture coordinates in local canvas units, and finally gives
 * each vertex its colour, gradient and rounded shape. BuildGeometry chooses between a nine-slice,
 * a whole quad, a straight cut and a clock sweep. Points inside the sprite are passed around as
 * fractions from 0 to 1, which Sprite::Uv converts to texture coordinates.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace engine::ui {

std::shared_ptr<Sprite> Sprite::FromTexture(const TexturePtr& texture, Vec4 border) {
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->texture = texture;
    s->rect = {0, 0, float(texture->width()), float(texture->height())};
    s->border = border;
    s->name = texture->name;
    return s;
}

// Maps a fraction of the sprite's rectangle to the whole texture: x 64 and width 32 in a 256 pixel
// wide texture turn f.x 0.5 into 80 / 256 = 0.3125. Without a usable texture the fraction comes
// back unchanged.
Vec2 Sprite::Uv(Vec2 f) const {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return f;
    return {(rect.x + rect.width * f.x) / float(texture->width()),
            (rect.y + rect.height * f.y) / float(texture->height())};
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite) return;
    // Collapsing the anchors removes the parent's share of the size, so the size delta below
    // becomes the full size.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(sprite->NativeSize());
}

Vec2 Image::PreferredSize() {
    return sprite ? sprite->NativeSize() : Vec2{0, 0};
}

// Shrinks one axis to the sprite's aspect and shares the leftover space by the pivot: a 2:1 sprite
// in a 300 by 100 rectangle becomes 200 wide, and a pivot of 0.5 shifts it right by 50.
Rect Image::AspectRect(const Rect& r) const {
    if (!preserveAspect || !sprite || sprite->rect.height <= 0 || r.height <= 0) return r;
    float spriteAspect = sprite->rect.width / sprite->rect.height;
    RectTransform* rt = rectTransform();
    Vec2 pivot = rt ? rt->pivot() : Vec2{0.5f, 0.5f};
    Rect out = r;
    if (r.width / r.height > spriteAspect) {
        out.width = r.height * spriteAspect;
        out.x += (r.width - out.width) * pivot.x;
    } else {
        out.height = r.width / spriteAspect;
        out.y += (r.height - out.height) * pivot.y;
    }
    return out;
}

void Image::AddQuad(Geometry& g, Rect r, Vec2 uv0, Vec2 uv1) const {
    // Indices start from the vertices already present, so several quads can share one geometry.
    auto base = static_cast<uint32_t>(g.positions.size());
    g.positions.insert(
        g.positions.end(),
        {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}});
    g.uvs.insert(g.uvs.end(), {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}});
    g.triangles.insert(g.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Reads the sprite without a check, so callers must make sure there is one, as BuildGeometry does.
void Image::AddSliced(Geometry& g, const Rect& r) const {
    Vec4 b = sprite->border;
    // Converts border pixels to canvas units: at 200 pixels per unit a 20 pixel border becomes 10
    // units wide.
    float unit = 100 / sprite->pixelsPerUnit;
    float left = b.x * unit, bottom = b.y * unit, right = b.z * unit, top = b.w * unit;
    // Borders wider than the rectangle shrink together so that the corners never overlap.
    if (left + right > r.width && left + right > 0) {
        float k = r.width / (left + right);
        left *= k, right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0) {
        float k = r.height / (bottom + top);
        bottom *= k, top *= k;
    }
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    const Rect& s = sprite->rect;
    // The texture stops use the original border, not the shrunken one, so a squeezed corner still
    // shows its whole artwork.
    const float us[4] = {0, s.width > 0 ? b.x / s.width : 0, s.width > 0 ? 1 - b.z / s.width : 1, 1};
    const float vs[4] = {0, s.height > 0 ? b.y / s.height : 0, s.height > 0 ? 1 - b.w / s.height : 1, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            // A zero border, or borders that use up the whole rectangle, leave empty cells that
            // need no triangles.
            if (cell.width <= 0 || cell.height <= 0) continue;
            AddQuad(g, cell, sprite->Uv({us[i], vs[j]}), sprite->Uv({us[i + 1], vs[j + 1]}));
        }
}

void Image::AddRadial(Geometry& g, const Rect& r) const {
    // Angles are measured in the rectangle's normalised square, so a quarter of the fill is
    // always one quadrant whatever the aspect.
    static constexpr float kOriginAngle[4] = {-90, 0, 90, 180};
    const float start = kOriginAngle[std::clamp(fillOrigin, 0, 3)];
    const float sweep = 360 * fillAmount_;
    const float dir = fillClockwise ? -1.0f : 1.0f;
    // Dividing by the larger component pushes the direction out to the edge of the unit square: 0
    // degrees gives (1, 0.5) and 45 degrees gives (1, 1).
    auto boundary = [&](float degrees) {
        float a = degrees * kDeg2Rad;
        float c = std::cos(a), s = std::sin(a);
        float m = std::max(std::abs(c), std::abs(s));
        return Vec2{0.5f + 0.5f * c / m, 0.5f + 0.5f * s / m};
    };
    // Steps are distances along the sweep, in degrees. Each square corner strictly inside the
    // sweep becomes a step, otherwise the fan would cut straight across it. Adding 720 keeps the
    // fmod argument positive, because fmod keeps the sign of its input.
    std::vector<float> steps{0};
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        float t = std::fmod(dir * (corner - start) + 720.0f, 360.0f);
        if (t > 0 && t < sweep) steps.push_back(t);
    }
    std::sort(steps.begin(), steps.end());
    steps.push_back(sweep);
    auto base = static_cast<uint32_t>(g.positions.size());
    auto push = [&](Vec2 f) {
        g.positions.push_back({r.x + r.width * f.x, r.y + r.height * f.y});
        g.uvs.push_back(sprite ? sprite->Uv(f) : f);
    };
    push({0.5f, 0.5f});
    for (float t : steps)
        push(boundary(start + dir * t));
    // Vertex base is the centre and the rim points follow it. A clockwise half fill from the top
    // has steps 0, 45, 135 and 180, which make three triangles.
    for (uint32_t i = 1; i + 1 < static_cast<uint32_t>(steps.size() + 1); ++i)
        g.triangles.insert(g.triangles.end(), {base, base + i, base + i + 1});
}

Image::Geometry Image::BuildGeometry(const Rect& rect) const {
    Geometry g;
    if (rect.width <= 0 || rect.height <= 0) return g;
    auto uvOf = [&](Vec2 f) { return sprite ? sprite->Uv(f) : f; };
    // Slicing comes before AspectRect, so a sliced image ignores preserveAspect. A sliced image
    // whose sprite has no border falls through to the plain quad.
    if (type == ImageType::Sliced && sprite && sprite->border != Vec4{}) {
        AddSliced(g, rect);
        return g;
    }
    Rect r = AspectRect(rect);
    if (type != ImageType::Filled) {
        AddQuad(g, r, uvOf({0, 0}), uvOf({1, 1}));
        return g;
    }
    if (fillAmount_ <= 0) return g;
    if (fillMethod == FillMethod::Radial360) {
        AddRadial(g, r);
        return g;
    }
    float f = fillAmount_;
    Vec2 lo{0, 0}, hi{1, 1};
    bool horizontal = fillMethod == FillMethod::Horizontal;
    // These are references into lo and hi, so one assignment below trims the right axis. Position
    // and texture are cut by the same fractions, which reveals the sprite instead of squeezing it:
    // a fill of 0.25 from origin 1 keeps 0.75 to 1.
    float& a = horizontal ? lo.x : lo.y;
    float& b = horizontal ? hi.x : hi.y;
    if (fillOrigin == 0)
        b = f;
    else
        a = 1 - f;
    Rect cut{r.x + r.width * lo.x, r.y + r.height * lo.y, r.width * (hi.x - lo.x), r.height * (hi.y - lo.y)};
    AddQuad(g, cut, uvOf(lo), uvOf(hi));
    return g;
}

void Image::Populate(DrawContext& ctx) {
    Rect r = ctx.rect.rect();
    if (r.width <= 0 || r.height <= 0) return;
    Color base = DrawColor();
    float ps = ctx.pixelScale;
    // Half the shorter side is the largest radius that fits; a 200 by 60 panel is capped at 30.
    float radius = std::min(cornerRadius, std::min(r.width, r.height) * 0.5f);
    Vec2 center = r.center();

    if (shadowBlur > 0 && shadowColor.a > 0) {
        Color sc = shadowColor;
        sc.a *= base.a;
        // The quad grows by the blur on every side while the shape below keeps the image's own
        // half size, which leaves room for the soft edge to fade out.
        Rect s{r.x + shadowOffset.x - shadowBlur, r.y + shadowOffset.y - shadowBlur, r.width + shadowBlur * 2,
               r.height + shadowBlur * 2};
        Vec2 sCenter = center + shadowOffset;
        Vec4 shape{r.width * 0.5f * ps, r.height * 0.5f * ps, radius * ps, std::max(1.0f, shadowBlur * ps)};
        DrawVertex q[4];
        const Vec2 corners[4] = {
            {s.x, s.y}, {s.x + s.width, s.y}, {s.x + s.width, s.y + s.height}, {s.x, s.y + s.height}};
        for (int i = 0; i < 4; ++i) {
            q[i] = ctx.Vertex(corners[i], {0, 0}, sc);
            ctx.SetShape(q[i], corners[i], sCenter, shape);
        }
        ctx.list.SetState(nullptr, DrawMaterial::RoundedRect);
        ctx.list.AddQuad(q);
    }

    if (base.a <= 0) return;
    Geometry g = BuildGeometry(r);
    if (g.triangles.empty()) return;
    bool rounded = radius > 0;
    // Untextured images go through the rounded material too, with a shape that covers
    // everything, so that flat panels, shadows and rounded cards share one draw command.
    bool solid = !rounded && !sprite;
    ctx.list.SetState(sprite ? sprite->texture : nullptr,
                      rounded || solid ? DrawMaterial::RoundedRect : DrawMaterial::Plain);
    Vec4 shape =
        solid ? Vec4{1e6f, 1e6f, 0, 1} : Vec4{r.width * 0.5f * ps, r.height * 0.5f * ps, radius * ps, 1.0f};
    std::vector<DrawVertex> verts(g.positions.size());
    for (size_t i = 0; i < verts.size(); ++i) {
        Vec2 p = g.positions[i];
        Color c = base;
        if (gradient != GradientMode::None) {
            // The gradient is measured over the full rectangle, not the filled part, so a
            // horizontal bar at a quarter fill shows only the first quarter of the blend.
            float t = gradient == GradientMode::Vertical ? (p.y - r.y) / r.height : (p.x - r.x) / r.width;
            // The base colour already carries the tint, so the end colour needs it too, or a
            // pressed button would darken at one end only.
            Color k = tint();
            Color end{gradientColor.r * k.r, gradientColor.g * k.g, gradientColor.b * k.b,
                      gradientColor.a * k.a};
            c = Color::Lerp(base, end, Clamp01(t));
        }
        verts[i] = ctx.Vertex(p, g.uvs[i], c);
        // The shape is centred on the whole rectangle, so a partial fill cuts through the rounded
        // card rather than rounding its cut edge.
        if (rounded) ctx.SetShape(verts[i], p, center, shape);
        if (solid) verts[i].shape = shape;
    }
    uint32_t first = ctx.list.AddVertices(verts.data(), verts.size());
    for (size_t i = 0; i + 2 < g.triangles.size(); i += 3)
        ctx.list.AddTriangle(first, g.triangles[i], g.triangles[i + 1], g.triangles[i + 2]);
}

} // namespace engine::ui
