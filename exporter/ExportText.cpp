/*
 * Turns a line of text into a coverage mask and blends a model's name into a picture with it.
 * RenderText splits the text into runs of one font face, shapes them, places the glyphs along a
 * pen position to find the ink's box, and copies their coverage out of the font atlas. The font
 * library is shared by the whole process, so RenderText holds one lock from start to end.
 * DrawPosterName calls RenderText once, or twice when the name has to shrink.
 */
#include "exporter/ExportText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/platform/Utf8.h"
#include "engine/ui/Font.h"

namespace exporter {

namespace {

constexpr std::uint8_t kInk[3] = {0x2E, 0x2A, 0x40};

// Whoever uses the library from Fonts() must hold this lock for as long as it uses the library's
// glyphs or pages.
std::mutex& FontsLock() {
    static std::mutex lock;
    return lock;
}

// Made on first use and kept for the process: finding the system's fonts is the slow part.
engine::ui::FontLibrary& Fonts() {
    static engine::ui::FontLibrary fonts;
    return fonts;
}

// Cuts the text wherever the face changes, because a shaping call works with a single face. If
// "ab" is in face 0 and the next character in face 1, the calls cover positions 0 to 1 and then 2.
// Each call is handed the whole text with a start and a length, and all runs collect in one list.
// Characters for which no face is found (a negative number) are left out.
std::vector<engine::ui::ShapedGlyph> Shape(engine::ui::FontLibrary& fonts, const std::string& family,
                                           const std::u32string& text) {
    std::vector<engine::ui::ShapedGlyph> glyphs;
    size_t start = 0;
    while (start < text.size()) {
        const int face = fonts.FaceFor(family, text[start]);
        size_t end = start + 1;
        while (end < text.size() && fonts.FaceFor(family, text[end]) == face)
            ++end;
        if (face >= 0) fonts.Shape(face, text, start, end - start, 0, false, glyphs);
        start = end;
    }
    return glyphs;
}

} // namespace

TextMask RenderText(const std::string& family, const std::string& text, int pixelSize) {
    std::lock_guard<std::mutex> hold(FontsLock());
    engine::ui::FontLibrary& fonts = Fonts();
    TextMask mask;
    // Without fonts the mask stays 0 x 0, and callers that loop over its size draw nothing. The
    // warning appears once however many lines are asked for.
    if (!fonts.Available()) {
        static std::once_flag said;
        std::call_once(said,
                       [] { engine::Log::Warning("no font found; the shared pictures carry no text"); });
        return mask;
    }
    pixelSize = std::clamp(pixelSize, 1, engine::ui::FontLibrary::kMaxPixelSize);
    struct Placed {
        const engine::ui::GlyphImage* img;
        int x, top; // left edge and top edge (pixels above the baseline)
    };
    // Keeps pointers to the library's glyph images, so these have to stay in place while later
    // glyphs are fetched.
    std::vector<Placed> placed;
    int x0 = INT_MAX, x1 = INT_MIN, top = INT_MIN, bottom = INT_MAX;
    float pen = 0;
    for (const auto& g : Shape(fonts, family, engine::DecodeUtf8(text))) {
        const engine::ui::GlyphImage& img = fonts.Glyph(g.face, g.glyph, pixelSize);
        // A glyph without an atlas page adds no ink, but the pen still moves on by its advance, so
        // the spacing is kept.
        if (img.page >= 0) {
            const int x = int(std::lround(pen + g.xOffset * pixelSize + img.left));
            const int t = int(std::lround(g.yOffset * pixelSize + img.top));
            placed.push_back({&img, x, t});
            // Heights count upwards from the baseline, so the top edge is a maximum and the bottom
            // a minimum. A glyph with top 10 and height 12 reaches down to -2.
            x0 = std::min(x0, x), x1 = std::max(x1, x + int(img.width));
            top = std::max(top, t), bottom = std::min(bottom, t - int(img.height));
        }
        pen += g.advance * pixelSize;
    }
    // Without ink the limits still hold their starting values, and subtracting them below would
    // overflow.
    if (placed.empty()) return mask;
    mask.width = x1 - x0, mask.height = top - bottom;
    mask.alpha.assign(size_t(mask.width) * mask.height, 0);
    for (const Placed& p : placed) {
        const engine::TexturePtr& page = fonts.Page(p.img->page);
        const int ax = int(p.img->atlasRect.x), ay = int(p.img->atlasRect.y), h = int(p.img->height);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < int(p.img->width); ++i) {
                // Atlas rows run bottom-up: the bitmap's top row is its highest.
                const std::uint8_t a =
                    page->pixels()[(size_t(ay + h - 1 - j) * size_t(page->width()) + size_t(ax + i)) * 4 + 3];
                // Rows count down from the highest ink: with the line's top at 12 and a glyph's at
                // 9, the glyph starts in row 3.
                std::uint8_t& dst = mask.alpha[size_t(top - p.top + j) * mask.width + size_t(p.x - x0 + i)];
                // Glyph boxes may overlap; taking the larger value keeps a neighbour's empty
                // corner from erasing ink already there.
                dst = std::max(dst, a);
            }
    }
    return mask;
}

// Expects rgba to hold width x height x 4 bytes. An empty name or a system without fonts gives an
// empty mask, and the image stays as it is.
void DrawPosterName(const std::string& name, std::vector<std::uint8_t>& rgba, int width, int height,
                    int band) {
    int size = std::max(8, band / 2);
    TextMask mask = RenderText(kTitleFont, name, size);
    if (mask.width > width * 0.86f) { // too long for one line at that size: shrink to fit
        // Scales the size by the allowed over the actual width: in a 600 pixel image the limit is
        // 516, so a name 1000 wide at size 60 is drawn again at size 30. The size never goes below
        // 8, so a very long name can still be too wide.
        size = std::max(8, int(size * width * 0.86f / float(mask.width)));
        mask = RenderText(kTitleFont, name, size);
    }
    const int left = (width - mask.width) / 2;
    // With height 600, a band of 80 and a mask 30 high, the text starts 545 rows from the top,
    // which is row 54 counted from the bottom.
    const int topRow = height - band + (band - mask.height) / 2; // from the top
    for (int j = 0; j < mask.height; ++j)
        for (int i = 0; i < mask.width; ++i) {
            const int x = left + i, y = height - 1 - (topRow + j); // bottom-up rows
            // Crops what still sticks out of the image, as left is negative for a name wider than
            // the picture.
            if (x < 0 || x >= width || y < 0 || y >= height) continue;
            const float a = mask.alpha[size_t(j) * mask.width + i] / 255.0f;
            std::uint8_t* px = &rgba[(size_t(y) * width + x) * 4];
            // Moves each channel towards the ink by the coverage: 0 leaves the pixel, 1 gives the
            // ink itself. The alpha byte is not touched.
            for (int k = 0; k < 3; ++k)
                px[k] = std::uint8_t(std::lround(px[k] + (kInk[k] - px[k]) * a));
        }
}

} // namespace exporter
