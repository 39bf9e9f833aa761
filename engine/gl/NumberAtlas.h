// NumberAtlas: the texture of the numbers 0..63 that the painting face samples.
//
// An 8 x 8 grid of square cells; number n sits in column n mod 8 and row n div 8, row 0 at the
// bottom (v = 0), each number upright and centred with a margin so that filtering at a cell's edge
// never picks up its neighbour. The texture is white with the glyph coverage in alpha, so the
// shader chooses the ink colour. Built on the CPU at start from a system font with FreeType; when
// no font can be read, from built-in block digits, after one log line. No GL here.
#pragma once

#include "engine/gl/SystemFont.h"
#include "engine/render/Texture.h"

namespace engine::gl {

class NumberAtlas {
public:
    static constexpr int kColumns = 8;
    static constexpr int kCount = 64;

    // The atlas with cells of cellSize pixels, drawn with the given font (null: block digits).
    static TexturePtr Build(int cellSize, const FontFile* font);
    // The same with the system's bold sans-serif font.
    static TexturePtr BuildFromSystemFont(int cellSize);
};

} // namespace engine::gl
