// Image: a coloured rectangle, optionally showing a sprite, drawn simple, nine-sliced or filled.
//
// Fill amount cuts the image horizontally, vertically or radially (a clock sweep from an origin),
// which the progress bars and model cards use. The card look comes from here too: cornerRadius
// rounds the corners (anti-aliased, whatever the geometry), a gradient blends the colour towards
// gradientColor across the rectangle, and a shadow (shadowBlur > 0) draws a soft rounded shadow
// of the same shape under the image, offset by shadowOffset.
// Left out: tiled images, alpha hit testing, radial 90/180 fills.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom,
// 1 right, 2 top, 3 left.
enum class GradientMode { None, Vertical, Horizontal };

class Image : public Graphic {
public:
    SpritePtr sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float cornerRadius = 0; // canvas units
    GradientMode gradient = GradientMode::None;
    Color gradientColor = Color::White(); // the colour at the top (vertical) or the right (horizontal)
    Color shadowColor{0, 0, 0, 0.18f};
    Vec2 shadowOffset{0, -8};
    float shadowBlur = 0; // canvas units; 0 draws no shadow

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float v) { fillAmount_ = Clamp01(v); }
    // Sizes the rectangle to the sprite's native size (anchors collapsed to anchorMin).
    void SetNativeSize();
    Vec2 PreferredSize() override;
    void Populate(DrawContext& ctx) override;

    // The geometry in local canvas units, for tests and for the draw: triangles of (position, uv).
    struct Geometry {
        std::vector<Vec2> positions;
        std::vector<Vec2> uvs;
        std::vector<uint32_t> triangles;
    };
    Geometry BuildGeometry(const Rect& rect) const;

private:
    void AddQuad(Geometry& g, Rect r, Vec2 uv0, Vec2 uv1) const;
    void AddSliced(Geometry& g, const Rect& r) const;
    void AddRadial(Geometry& g, const Rect& r) const;
    Rect AspectRect(const Rect& r) const;
    float fillAmount_ = 1;
};

} // namespace engine::ui
