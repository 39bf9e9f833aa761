/*
 * Renders each number to a Coverage image, with FreeType or from bit-pattern digits, and Blit
 * copies that image into the alpha of its cell on a blank white sheet. The font path measures all
 * the numbers first and draws them afterwards, because one type size has to suit the widest and
 * the tallest. It reports failure before it has drawn anything, and Build then turns to the block
 * digits.
 */
#include "engine/gl/NumberAtlas.h"

#include <algorithm>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/Log.h"

namespace engine::gl {
namespace {

// Share of a cell that the ink may cover; the rest is margin against filtering bleed.
constexpr float kMaxInkWidth = 0.78f;
constexpr float kMaxInkHeight = 0.52f;

// A grey coverage image, rows top-down as fonts draw them.
struct Coverage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// Copies a top-down coverage image centred into atlas cell n, flipped so it stands upright with
// v growing upwards.
void Blit(Texture& atlas, int cellSize, int n, const Coverage& ink) {
    int cellX = (n % NumberAtlas::kColumns) * cellSize;
    int cellY = (n / NumberAtlas::kColumns) * cellSize;
    int left = cellX + (cellSize - ink.width) / 2;
    // The image is flipped, so its first row gets the highest atlas row. With 128 pixel cells,
    // number 10 has its cell corner at (256, 128); ink of 91 by 65 starts at column 274 and fills
    // rows 223 down to 159.
    int top = cellY + (cellSize + ink.height) / 2 - 1; // atlas row of the image's first row
    auto& px = atlas.pixels();
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
            int ax = left + x, ay = top - y;
            // Ink can be larger than a tiny cell, because the sizes chosen below have a minimum;
            // cutting it off here keeps it out of the neighbouring cells.
            if (ax < cellX || ax >= cellX + cellSize || ay < cellY || ay >= cellY + cellSize) continue;
            uint8_t& a = px[(size_t(ay) * atlas.width() + ax) * 4 + 3];
            a = std::max(a, ink.pixels[size_t(y) * ink.width + x]);
        }
}

TexturePtr BlankAtlas(int cellSize) {
    int size = cellSize * NumberAtlas::kColumns;
    auto atlas = std::make_shared<Texture>(size, size);
    auto& px = atlas->pixels();
    // The colour is white even where alpha is 0, so linear filtering at a glyph's edge blends only
    // alpha and doesn't darken the rim.
    for (size_t i = 0; i < px.size(); i += 4)
        px[i] = px[i + 1] = px[i + 2] = 255; // white, alpha 0
    atlas->name = "NumberAtlas";
    atlas->linearFilter = true;
    return atlas;
}

// 3 x 5 block digits, one row of three bits per line, top row first.
constexpr uint16_t kBlockDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

Coverage BlockText(const std::string& text, int cellSize) {
    int glyphs = int(text.size());
    int columns = glyphs * 4 - 1; // one blank column between digits
    // "63" in a 128 pixel cell has 7 columns: min(99 / 7, 66 / 5) = 13, giving 91 by 65 pixels.
    // The minimum of 1 keeps the image from vanishing in small cells.
    int scale =
        std::max(1, std::min(int(cellSize * kMaxInkWidth) / columns, int(cellSize * kMaxInkHeight) / 5));
    Coverage c;
    c.width = columns * scale;
    c.height = 5 * scale;
    c.pixels.assign(size_t(c.width) * c.height, 0);
    for (int g = 0; g < glyphs; ++g) {
        const auto& rows = kBlockDigits[text[g] - '0'];
        for (int r = 0; r < 5; ++r)
            for (int b = 0; b < 3; ++b) {
                if (!(rows[r] & (4 >> b))) continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx)
                        c.pixels[size_t(r * scale + sy) * c.width + (g * 4 + b) * scale + sx] = 255;
            }
    }
    return c;
}

// Renders a line of text with FreeType into a coverage image tight around its ink.
Coverage FontText(FT_Face face, const std::string& text) {
    struct Placed {
        int x, top, w, h;
        std::vector<uint8_t> pixels;
        int pitch;
    };
    std::vector<Placed> placed;
    int penX = 0;
    int minX = 1 << 30, maxX = -(1 << 30), maxTop = -(1 << 30), minBottom = 1 << 30;
    for (char ch : text) {
        if (FT_Load_Char(face, FT_ULong(ch), FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = face->glyph;
        Placed p{penX + g->bitmap_left, g->bitmap_top, int(g->bitmap.width), int(g->bitmap.rows), {}, 0};
        p.pitch = g->bitmap.pitch;
        // The face's one glyph slot is overwritten by the next load, so the pixels are copied out.
        // A row takes pitch bytes, which can be more than the bitmap's width.
        p.pixels.assign(g->bitmap.buffer, g->bitmap.buffer + size_t(std::abs(p.pitch)) * p.h);
        if (p.w > 0 && p.h > 0) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x + p.w);
            maxTop = std::max(maxTop, p.top);
            // bitmap_top is measured up from the baseline, so the lower edge is top minus height
            // and can be negative.
            minBottom = std::min(minBottom, p.top - p.h);
        }
        penX += int(g->advance.x >> 6);
        placed.push_back(std::move(p));
    }
    Coverage c;
    // Nothing had ink; the width of 0 is how BuildWithFont notices a font without usable digits.
    if (maxX <= minX) return c;
    c.width = maxX - minX;
    c.height = maxTop - minBottom;
    c.pixels.assign(size_t(c.width) * c.height, 0);
    for (const auto& p : placed)
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                int cx = p.x - minX + x, cy = maxTop - p.top + y;
                uint8_t v = p.pixels[size_t(y) * std::abs(p.pitch) + x];
                uint8_t& dst = c.pixels[size_t(cy) * c.width + cx];
                // Where glyph boxes overlap, the stronger coverage wins, so an empty corner of one
                // can't erase the other.
                dst = std::max(dst, v);
            }
    return c;
}

bool BuildWithFont(Texture& atlas, int cellSize, const FontFile& font) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        Log::Error("FreeType could not start; numbers drawn with block digits");
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, font.path.c_str(), font.faceIndex, &face) != 0) {
        Log::Error(fmt::format("cannot read the font {}; numbers drawn with block digits", font.path));
        FT_Done_FreeType(library);
        return false;
    }
    // Size by the widest number so every number gets the same type size.
    int pixels = int(cellSize * 0.6f);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    int widest = 0, tallest = 0;
    for (int n = 0; n < NumberAtlas::kCount; ++n) {
        Coverage c = FontText(face, std::to_string(n));
        widest = std::max(widest, c.width);
        tallest = std::max(tallest, c.height);
    }
    if (widest == 0) {
        Log::Error(fmt::format("the font {} has no digits; numbers drawn with block digits", font.path));
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return false;
    }
    // Both sizes are above 0 here, since FontText counts only bitmaps that have area. With 100
    // pixel cells, a widest number of 156 and a tallest of 50, fit is about 0.5 and the type size
    // drops from 60 to about 30. A fit of 1 or more leaves the size alone, so text is never
    // enlarged.
    float fit = std::min(cellSize * kMaxInkWidth / widest, cellSize * kMaxInkHeight / tallest);
    if (fit < 1.0f) FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(4.0f, pixels * fit)));
    for (int n = 0; n < NumberAtlas::kCount; ++n)
        Blit(atlas, cellSize, n, FontText(face, std::to_string(n)));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

} // namespace

TexturePtr NumberAtlas::Build(int cellSize, const FontFile* font) {
    TexturePtr atlas = BlankAtlas(cellSize);
    if (font && BuildWithFont(*atlas, cellSize, *font)) return atlas;
    atlas = BlankAtlas(cellSize);
    for (int n = 0; n < kCount; ++n)
        Blit(*atlas, cellSize, n, BlockText(std::to_string(n), cellSize));
    return atlas;
}

TexturePtr NumberAtlas::BuildFromSystemFont(int cellSize) {
    std::optional<FontFile> font = SystemFont::Find("sans-serif", true);
    // The pointer refers into the local optional, which outlives the call; no match becomes null
    // and so block digits.
    return Build(cellSize, font ? &*font : nullptr);
}

} // namespace engine::gl
