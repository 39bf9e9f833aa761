// Graphic: a component that draws into its node's rectangle and can be a touch target.
//
// Every graphic has a colour, a tint that buttons drive (multiplied in, so a pressed tint never
// loses the colour the game set) and a raycastTarget flag. UiSystem calls Populate once per frame
// in draw order with a DrawContext that maps the node's local canvas units to window pixels.
// A graphic needs a RectTransform on its node; RequireRect adds one when it is missing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class UiSystem;

// The node's RectTransform, added when missing.
RectTransform* RequireRect(Node* node);

struct DrawContext {
    DrawList& list;
    RectTransform& rect;
    UiSystem& ui;
    // Window pixels per local canvas unit along the node's x axis.
    float pixelScale = 1;
    // Window pixels per canvas unit of the root canvas (pixelScale without the nodes' scales).
    float canvasScale = 1;

    DrawVertex Vertex(Vec2 local, Vec2 uv, Color color) const;
    // Fills `v` for a RoundedRect material: `local` relative to `shapeCenter` in pixels.
    void SetShape(DrawVertex& v, Vec2 localPoint, Vec2 shapeCenter, Vec4 shapePixels) const;
};

class Graphic : public Component {
public:
    Graphic() : Component(false) {}

    Color color = Color::White();
    bool raycastTarget = true;

    // Multiplied into the colour at draw time (buttons' pressed and disabled tints).
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    Color DrawColor() const {
        return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
    }

    RectTransform* rectTransform() const;
    void Awake() override;

    virtual void Populate(DrawContext& ctx) = 0;
    // The size the graphic would like (text: its unwrapped extent; image: the sprite's).
    virtual Vec2 PreferredSize() { return {0, 0}; }

protected:
    // Graphics that animate themselves (particles) ask for frame calls.
    explicit Graphic(bool frameCalls) : Component(frameCalls) {}

private:
    Color tint_ = Color::White();
};

} // namespace engine::ui
