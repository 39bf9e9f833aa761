// Text: a label drawn with system fonts — shaped, wrapped, aligned and fitted into its rectangle.
//
// Sizes are canvas units (the em size). Wrapping follows the Unicode line breaking rules
// (libunibreak): at spaces and between CJK characters, never with closing punctuation (。、！」)
// at the start of a line or an opening bracket at its end, and inside a word only when the word
// alone is wider than the line. A paragraph whose first strong
// character is right-to-left (Arabic, Hebrew) lays out right-to-left; left-to-right runs inside it
// keep their order. Best fit picks the largest whole size in [minSize, maxSize] at which the text
// fits the rectangle. Glyphs are rasterised at the size they appear on screen, so text stays
// crisp at every window size. Left out: rich-text tags, outlines, full bidirectional reordering
// of nested levels, hyphenation.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine::ui {

class FontLibrary;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// The game's look: a rounded sans-serif (Comfortaa) where it is installed, and for every
// character it lacks (and on machines without it) the system's sans-serif fonts.
inline constexpr const char* kDefaultFont = "Comfortaa,sans-serif";

struct TextStyle {
    std::string font = kDefaultFont;
    float size = 40;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool operator==(const TextStyle&) const = default;
};

struct LaidGlyph {
    int face;
    uint32_t glyph;
    Vec2 origin;            // pen position on the baseline, in the rectangle's space
    uint32_t character = 0; // index of the first code point of its cluster in the whole text
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;
    float size = 0;
    float width = 0;  // the widest line
    float height = 0; // lines × line height
    int lines = 0;
};

// Lays out UTF-8 text inside `rect`; wrapWidth <= 0 lays out each paragraph on one line.
TextLayout LayoutText(FontLibrary& fonts, const std::string& utf8, const TextStyle& style, const Rect& rect,
                      float wrapWidth);

class Text : public Graphic {
public:
    TextStyle style;
    bool wrap = true;
    bool bestFit = false;
    float minSize = 10;
    float maxSize = 40;

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    float fontSize() const { return style.size; }
    void SetFontSize(float size) { style.size = size; }

    // The width of the text on one line per paragraph, and the height when wrapped to the
    // rectangle's width, at the current size.
    float preferredWidth();
    float preferredHeight();
    Vec2 PreferredSize() override { return {preferredWidth(), preferredHeight()}; }
    // The layout as drawn (after best fit), computed for the rectangle of the last layout pass.
    const TextLayout& CurrentLayout();
    void Populate(DrawContext& ctx) override;

protected:
    // The text that is laid out and drawn; a localised label returns its key's current text.
    virtual const std::string& DisplayText() { return text_; }

private:
    FontLibrary* Fonts() const;
    const TextLayout& Measure(float wrapWidth);
    struct Measured {
        TextLayout layout;
        std::string text;
        TextStyle style;
        float wrapWidth = 0;
        bool valid = false;
    };
    Measured measuredLine_, measuredWrapped_;
    std::string text_;
    // Cache of the last layout and what it was made from.
    TextLayout layout_;
    std::string layoutText_;
    TextStyle layoutStyle_;
    Rect layoutRect_;
    bool layoutWrap_ = false, layoutBestFit = false;
    float layoutMin_ = 0, layoutMax_ = 0;
    bool layoutValid_ = false;
};

} // namespace engine::ui
