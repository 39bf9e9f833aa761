/*
 * Draws one centred line of text into the lowest rows of a bottom-up RGBA picture. The name is
 * decoded, cut into runs that share a face and shaped in ems; the summed advances give the pixel
 * size and the starting pen, then each glyph's coverage is blended in from its atlas page.
 */
#include "exporter/PosterText.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Utf8.h"
#include "engine/ui/Font.h"

namespace exporter {

namespace {

constexpr const char* kFont = "Comfortaa,sans-serif:bold"; // the game's titles
constexpr std::uint8_t kInk[3] = {0x2E, 0x2A, 0x40};

} // namespace

void DrawPosterName(const std::string& name, std::vector<std::uint8_t>& rgba, int width, int height,
                    int band) {
    engine::ui::FontLibrary fonts;
    if (!fonts.Available()) {
        engine::Log::Warning("no font found; the poster has no name");
        return;
    }
    const std::u32string text = engine::DecodeUtf8(name);
    if (text.empty()) return;
    // Runs of characters that one face draws, shaped in em units.
    std::vector<engine::ui::ShapedGlyph> glyphs;
    size_t start = 0;
    while (start < text.size()) {
        const int face = fonts.FaceFor(kFont, text[start]);
        size_t end = start + 1;
        while (end < text.size() && fonts.FaceFor(kFont, text[end]) == face)
            ++end;
        // Characters with no face are left out and take no width.
        if (face >= 0) fonts.Shape(face, text, start, end - start, 0, false, glyphs);
        start = end;
    }
    float em = 0;
    for (const auto& g : glyphs)
        em += g.advance;
    // Nothing was shaped, or it has no width; the division by em below needs a positive value.
    if (em <= 0) return;
    // For band 146, width 1024 and em 20, the limits are 73 and 44.03, so the size is 44. The
    // minimum of 8 can make a very long name wider than the picture; the bounds test below then
    // clips it.
    const int pixelSize =
        std::clamp(int(std::min(band * 0.5f, width * 0.86f / em)), 8, engine::ui::FontLibrary::kMaxPixelSize);
    const float lineWidth = em * pixelSize;
    float pen = (width - lineWidth) / 2;
    const float baseline = band * 0.62f; // pixels above the bottom edge, y up
    for (const auto& g : glyphs) {
        const engine::ui::GlyphImage& img = fonts.Glyph(g.face, g.glyph, pixelSize);
        if (img.page >= 0) {
            const engine::TexturePtr& page = fonts.Page(img.page);
            const int gx = int(std::lround(pen + g.xOffset * pixelSize + img.left));
            const int gy = int(std::lround(baseline + g.yOffset * pixelSize + img.top)); // top edge, y up
            const int ax = int(img.atlasRect.x), ay = int(img.atlasRect.y);
            for (int j = 0; j < int(img.height); ++j)
                for (int i = 0; i < int(img.width); ++i) {
                    const int x = gx + i, y = gy - j; // y up: rows of the bitmap go down
                    if (x < 0 || x >= width || y < 0 || y >= height) continue;
                    // Atlas rows are read from the glyph's last to its first as j goes down the
                    // letter; the + 3 picks the alpha byte, which holds the coverage.
                    const size_t src =
                        (size_t(ay + int(img.height) - 1 - j) * size_t(page->width()) + size_t(ax + i)) * 4 +
                        3;
                    const float a = page->pixels()[src] / 255.0f;
                    std::uint8_t* px = &rgba[(size_t(y) * width + x) * 4];
                    // Moves each channel towards the ink by the coverage: 246 towards 46 at 0.5
                    // gives 146. The picture's alpha is left alone.
                    for (int k = 0; k < 3; ++k)
                        px[k] = std::uint8_t(std::lround(px[k] + (kInk[k] - px[k]) * a));
                }
        }
        pen += g.advance * pixelSize;
    }
}

} // namespace exporter
