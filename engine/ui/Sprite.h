// Sprite: a rectangle of a texture, with nine-slice borders, as images draw it.
//
// The rectangle and the borders are texture pixels (rows from the bottom, as Texture stores
// them). With pixelsPerUnit 100 one texture pixel is one canvas unit at native size.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

struct Sprite {
    TexturePtr texture;
    Rect rect;   // texture pixels
    Vec4 border; // left, bottom, right, top, in texture pixels
    float pixelsPerUnit = 100;
    std::string name;

    // The whole texture as a sprite (none for no texture).
    static std::shared_ptr<Sprite> FromTexture(const TexturePtr& texture, Vec4 border = {});
    // The rectangle's size in canvas units.
    Vec2 NativeSize() const { return {rect.width * 100 / pixelsPerUnit, rect.height * 100 / pixelsPerUnit}; }
    // Texture coordinates of a point given as fractions of the sprite's rectangle.
    Vec2 Uv(Vec2 fraction) const;
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace engine::ui
