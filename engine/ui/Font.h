// FontLibrary: system fonts found through fontconfig, shaped with HarfBuzz, rasterised with
// FreeType into glyph atlas pages (RGBA textures: white, coverage in alpha).
//
// A family name ("sans-serif", "Noto Sans") resolves to fontconfig's sorted list of candidates;
// each character takes the first candidate that covers it, so Latin, Cyrillic, CJK, Thai and
// Arabic text in one string all find a face (colour emoji faces are skipped: FreeType cannot
// scale them). Shaping works in em units (independent of size); glyphs are rasterised per pixel
// size on first use. SetLanguage steers Han characters to the right regional forms.
// Left out: bold/italic synthesis, kerning outside HarfBuzz, subpixel rendering, atlas eviction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

struct ShapedGlyph {
    int face = 0;
    uint32_t glyph = 0;
    uint32_t cluster = 0; // index of the first character of its cluster in the shaped text
    float advance = 0;    // em units
    float xOffset = 0, yOffset = 0;
};

struct FaceMetrics {
    float ascender = 0.8f, descender = -0.2f, lineGap = 0; // em units
};

struct GlyphImage {
    int page = -1;           // -1: nothing to draw (a space)
    Rect atlasRect;          // atlas pixels
    float left = 0, top = 0; // bitmap offset from the pen at the baseline, pixels (y up)
    float width = 0, height = 0;
    float pixelSize = 0; // the em size it was rasterised at
};

class FontLibrary {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPixelSize = 256;

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Whether any font was found (tests skip text checks without one).
    bool Available();
    void SetLanguage(std::string language);
    const std::string& language() const;

    // The face a character of the family draws with; -1 when no font exists at all.
    int FaceFor(const std::string& family, char32_t character);
    int PrimaryFace(const std::string& family);
    bool FaceHasChar(int face, char32_t character) const;
    FaceMetrics Metrics(int face) const;
    std::string FaceName(int face) const;

    // Shapes text[start, start + length) with the whole text as context. rtl: right-to-left.
    void Shape(int face, const std::u32string& text, size_t start, size_t length, uint32_t script, bool rtl,
               std::vector<ShapedGlyph>& out);

    // The glyph rasterised at an em size in pixels (clamped to kMaxPixelSize), added on first use.
    const GlyphImage& Glyph(int face, uint32_t glyph, int pixelSize);
    const TexturePtr& Page(int index) const { return pages_[size_t(index)]; }
    size_t PageCount() const { return pages_.size(); }
    size_t GlyphCount() const;
    // Moves the version of every page that gained glyphs since the last call.
    void SubmitAtlas();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<TexturePtr> pages_;
    std::vector<bool> dirty_;
};

} // namespace engine::ui
