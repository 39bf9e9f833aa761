/*
 * Turns UTF-8 text into glyph quads placed inside a node's rectangle. LayoutText cuts the text at
 * newlines; each paragraph is shaped into clusters in logical order, broken into lines by width
 * and put into visual order, one line at a time. Widths stay in em until glyphs are placed, when
 * they are multiplied by the font size. Text keeps the results in caches keyed by every input it
 * compares, so changed fields are noticed on the next call. Drawing takes the cached layout and
 * only picks a raster size for the glyphs.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <harfbuzz/hb.h>
#include <linebreak.h>

#include "engine/platform/Utf8.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

namespace {

bool IsRtlScript(hb_script_t s) {
    return hb_script_get_horizontal_direction(s) == HB_DIRECTION_RTL;
}

// Characters without a script of their own, such as spaces, ASCII digits and common punctuation.
// They must not start a new run or decide a paragraph's direction.
bool IsNeutral(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Clusters made only of these may hang past the line's end and are left out of its width.
bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0;
}

bool IsDigit(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 0x660 && c <= 0x669) || (c >= 0x6F0 && c <= 0x6F9);
}

// Numbers read left to right even inside right-to-left text ("12.5", "3/10", "75%").
std::vector<bool> NumberMask(const std::u32string& text) {
    size_t n = text.size();
    std::vector<bool> number(n);
    for (size_t i = 0; i < n; ++i)
        number[i] = IsDigit(text[i]);
    // A separator joins a number only between two digits: the dot in "12.5" does, the one ending
    // "12." does not.
    for (size_t i = 1; i + 1 < n; ++i) {
        char32_t c = text[i];
        bool separator = c == '.' || c == ',' || c == ':' || c == '/' || c == 0x66B || c == 0x66C;
        if (separator && number[i - 1] && IsDigit(text[i + 1])) number[i] = true;
    }
    // Runs after the separators and from left to right, so in "5%%" the second sign sees the first
    // one already marked.
    for (size_t i = 1; i < n; ++i)
        if ((text[i] == '%' || text[i] == 0x66A) && number[i - 1]) number[i] = true;
    return number;
}

// Where a line may break after each character, by the Unicode line breaking rules (UAX #14):
// at spaces, between CJK characters, but never before closing punctuation (。、，！？」) or after
// an opening bracket, and never before the "!" that French sets after a space. The font's
// language steers the rules for Chinese, Japanese and Korean punctuation. One tailoring: Korean
// keeps its words whole and breaks at spaces, as Korean interfaces set text.
std::vector<bool> BreakOpportunities(const std::u32string& text, const std::string& language,
                                     const std::vector<hb_script_t>& scripts) {
    // The library's tables are set up once per process, even if several threads lay out text.
    static std::once_flag initialised;
    std::call_once(initialised, init_linebreak);
    size_t n = text.size();
    std::vector<char> brks(n);
    static_assert(sizeof(char32_t) == sizeof(utf32_t));
    set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(text.data()), n,
                         language.empty() ? nullptr : language.c_str(), brks.data());
    // The loop stops before the last character, whose entry stays false: the end of the paragraph
    // ends the line anyway. The Korean test uses the raw scripts, so a space between two Hangul
    // words, being neutral, still allows its break.
    std::vector<bool> after(n);
    for (size_t i = 0; i + 1 < n; ++i)
        after[i] = brks[i] == LINEBREAK_ALLOWBREAK &&
                   !(scripts[i] == HB_SCRIPT_HANGUL && scripts[i + 1] == HB_SCRIPT_HANGUL);
    return after;
}

// The smallest unit that is wrapped and reordered: its glyphs stay together, as in a ligature or a
// letter with its marks.
struct Cluster {
    uint32_t start = 0, end = 0;     // characters [start, end)
    std::vector<ShapedGlyph> glyphs; // visual order within the cluster
    float advance = 0;               // em
    bool rtl = false;
    bool space = false;
    bool breakAfter = false;
};

struct Paragraph {
    std::vector<Cluster> clusters; // logical order
    bool rtl = false;
};

// Splits the text into runs that share face, script and number flag, shapes each run on its own
// and returns the clusters of all runs in logical order.
Paragraph ShapeParagraph(FontLibrary& fonts, const std::u32string& text, const std::string& family) {
    Paragraph para;
    size_t n = text.size();
    if (n == 0) return para;
    hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(n);
    for (size_t i = 0; i < n; ++i)
        scripts[i] = hb_unicode_script(uf, text[i]);
    // Neutral characters take the script around them: the previous one, or the next at the start.
    hb_script_t last = HB_SCRIPT_INVALID;
    // The first character with a script of its own sets the paragraph's direction, so a Hebrew
    // sentence opening with "12" is still right-to-left.
    for (size_t i = 0; i < n; ++i)
        if (!IsNeutral(scripts[i])) {
            if (last == HB_SCRIPT_INVALID) para.rtl = IsRtlScript(scripts[i]);
            last = scripts[i];
        }
    // Latin remains only when the whole text is neutral, such as "123".
    hb_script_t carry = HB_SCRIPT_LATIN;
    for (size_t i = 0; i < n; ++i)
        if (!IsNeutral(scripts[i])) {
            carry = scripts[i];
            break;
        }
    // Kept apart from the raw scripts, which the face choice and the line breaking below still
    // need.
    std::vector<hb_script_t> runScript(n);
    for (size_t i = 0; i < n; ++i) {
        if (!IsNeutral(scripts[i])) carry = scripts[i];
        runScript[i] = carry;
    }
    // A neutral character stays in the previous face when that face has it; otherwise a space
    // could change the font and cut the run.
    std::vector<int> faces(n);
    for (size_t i = 0; i < n; ++i) {
        bool neutral = IsNeutral(scripts[i]);
        if (neutral && i > 0 && fonts.FaceHasChar(faces[i - 1], text[i]))
            faces[i] = faces[i - 1];
        else
            faces[i] = fonts.FaceFor(family, text[i]);
    }
    std::vector<bool> number = NumberMask(text);
    std::vector<bool> breakAfter = BreakOpportunities(text, fonts.language(), scripts);
    std::vector<ShapedGlyph> shaped;
    size_t runStart = 0;
    // Goes one step past the end so that the last run is shaped too.
    for (size_t i = 1; i <= n; ++i) {
        if (i < n && faces[i] == faces[runStart] && runScript[i] == runScript[runStart] &&
            number[i] == number[runStart])
            continue;
        bool rtl = !number[runStart] && IsRtlScript(runScript[runStart]);
        shaped.clear();
        // The whole text is passed with a range, and the glyphs' cluster values are used below as
        // indices into that whole text, not into the run.
        fonts.Shape(faces[runStart], text, runStart, i - runStart, uint32_t(runScript[runStart]), rtl,
                    shaped);
        // Group glyphs by cluster; HarfBuzz gives right-to-left runs in visual order.
        std::vector<Cluster> run;
        for (const ShapedGlyph& g : shaped) {
            if (run.empty() || run.back().start != g.cluster) {
                Cluster c;
                c.start = g.cluster;
                c.rtl = rtl;
                run.push_back(c);
            }
            run.back().glyphs.push_back(g);
            run.back().advance += g.advance;
        }
        // Logical order is needed next, as a cluster ends where the following one starts: starts 4
        // and 6 in a run ending at 9 give [4, 6) and [6, 9).
        std::sort(run.begin(), run.end(),
                  [](const Cluster& a, const Cluster& b) { return a.start < b.start; });
        for (size_t k = 0; k < run.size(); ++k) {
            Cluster& c = run[k];
            c.end = k + 1 < run.size() ? run[k + 1].start : uint32_t(i);
            c.space = true;
            for (uint32_t j = c.start; j < c.end; ++j)
                c.space = c.space && IsSpace(text[j]);
            // The cluster's last character decides, so a break allowed inside a ligature is
            // ignored.
            c.breakAfter = breakAfter[c.end - 1];
            para.clusters.push_back(std::move(c));
        }
        runStart = i;
    }
    return para;
}

struct Line {
    size_t first = 0, last = 0; // clusters [first, last)
    float width = 0;            // em, trailing spaces excluded
};

// Greedy filling. With a limit of 5 em and clusters of 1 em, "ab cdef" overflows at "e", goes back
// to the break after the space and gives "ab " with width 2, then "cdef".
std::vector<Line> BreakLines(const Paragraph& p, float maxEm) {
    std::vector<Line> lines;
    size_t n = p.clusters.size();
    size_t start = 0;
    while (start < n) {
        float x = 0;
        size_t end = start, lastBreak = SIZE_MAX;
        for (; end < n; ++end) {
            const Cluster& c = p.clusters[end];
            // Spaces never overflow a line. The test on start lets a line take at least one
            // cluster however wide it is, so the outer loop moves on.
            if (!c.space && x + c.advance > maxEm && end > start) break;
            x += c.advance;
            if (c.breakAfter) lastBreak = end;
        }
        // Without a break opportunity on the line, end stays where the overflow happened and the
        // word is cut there.
        if (end < n && lastBreak != SIZE_MAX && lastBreak >= start) end = lastBreak + 1;
        Line line{start, end, 0};
        size_t visibleEnd = end;
        while (visibleEnd > start && p.clusters[visibleEnd - 1].space)
            --visibleEnd;
        for (size_t k = start; k < visibleEnd; ++k)
            line.width += p.clusters[k].advance;
        line.last = end;
        lines.push_back(line);
        start = end;
        // Spaces that open the next line are swallowed by the break.
        while (start < n && p.clusters[start].space && start > 0)
            ++start;
    }
    // An empty paragraph still yields one line, so blank lines take up height.
    if (lines.empty()) lines.push_back({0, 0, 0});
    return lines;
}

// The clusters of a line in visual order, left to right.
std::vector<const Cluster*> VisualOrder(const Paragraph& p, const Line& line) {
    // Groups neighbouring clusters of one direction into runs. In a right-to-left paragraph the
    // runs are reversed, and each right-to-left run is reversed inside: A B, 12, C comes out as C,
    // 12, B A.
    std::vector<std::vector<const Cluster*>> runs;
    // Trailing spaces are dropped as in BreakLines, so the pen advance of the drawn clusters
    // matches the line's width.
    size_t visibleEnd = line.last;
    while (visibleEnd > line.first && p.clusters[visibleEnd - 1].space)
        --visibleEnd;
    for (size_t k = line.first; k < visibleEnd; ++k) {
        const Cluster* c = &p.clusters[k];
        bool rtl = c->rtl || (c->space && p.rtl && !runs.empty() && runs.back().front()->rtl);
        // A left-to-right space after right-to-left text opens a run of its own, so that reversing
        // the runs keeps it between its neighbours.
        if (runs.empty() || runs.back().front()->rtl != rtl || (c->space && !c->rtl && rtl))
            runs.push_back({});
        runs.back().push_back(c);
    }
    std::vector<const Cluster*> out;
    if (p.rtl) std::reverse(runs.begin(), runs.end());
    for (auto& run : runs) {
        if (run.front()->rtl) std::reverse(run.begin(), run.end());
        out.insert(out.end(), run.begin(), run.end());
    }
    return out;
}

} // namespace

TextLayout LayoutText(FontLibrary& fonts, const std::string& utf8, const TextStyle& style, const Rect& rect,
                      float wrapWidth) {
    // Works in two passes: lines are first built from x = 0 on their own baseline, then moved into
    // the rectangle, since vertical alignment needs the number of lines.
    TextLayout out;
    out.size = style.size;
    int primary = fonts.PrimaryFace(style.font);
    // Without a usable face the result has no lines or glyphs, only the size.
    if (primary < 0) return out;
    FaceMetrics m = fonts.Metrics(primary);
    float size = style.size;
    float lineHeight = (m.ascender - m.descender + m.lineGap) * size * style.lineSpacing;
    float maxEm = wrapWidth > 0 && size > 0 ? wrapWidth / size : 1e30f;

    std::u32string all = DecodeUtf8(utf8);
    struct PlacedLine {
        float width;
        std::vector<LaidGlyph> glyphs;
    };
    std::vector<PlacedLine> placed;
    size_t pos = 0;
    // The test includes the end, so empty text gives one line and "a\n" gives two.
    while (pos <= all.size()) {
        size_t nl = all.find(U'\n', pos);
        if (nl == std::u32string::npos) nl = all.size();
        std::u32string text = all.substr(pos, nl - pos);
        if (!text.empty() && text.back() == U'\r') text.pop_back();
        Paragraph para = ShapeParagraph(fonts, text, style.font);
        for (const Line& line : BreakLines(para, maxEm)) {
            PlacedLine pl{line.width * size, {}};
            float x = 0;
            for (const Cluster* c : VisualOrder(para, line))
                for (const ShapedGlyph& g : c->glyphs) {
                    // Cluster indices count from the paragraph's start; adding pos makes them
                    // indices into the whole decoded text.
                    pl.glyphs.push_back({g.face,
                                         g.glyph,
                                         {(x + g.xOffset) * size, g.yOffset * size},
                                         uint32_t(pos) + g.cluster});
                    x += g.advance;
                }
            placed.push_back(std::move(pl));
        }
        pos = nl + 1;
    }

    out.lines = int(placed.size());
    out.height = lineHeight * float(out.lines);
    // The anchors run row by row in threes: MiddleRight is 5, giving column 2 and row 1.
    int col = int(style.alignment) % 3, row = int(style.alignment) / 3;
    // The y axis points up. A block 80 high, centred in a rectangle from 0 to 200, has its top at
    // 100 + 40 = 140.
    float top = row == 0 ? rect.y + rect.height
                         : (row == 1 ? rect.y + rect.height * 0.5f + out.height * 0.5f : rect.y + out.height);
    // The space beyond the glyph height is split above and below. With line height 50, ascent 32
    // and descent -8 (scaled), the baseline lies 5 + 32 = 37 below the top.
    float baseline = top - (lineHeight - (m.ascender - m.descender) * size) * 0.5f - m.ascender * size;
    for (PlacedLine& pl : placed) {
        out.width = std::max(out.width, pl.width);
        float x0 =
            col == 0 ? rect.x
                     : (col == 1 ? rect.x + (rect.width - pl.width) * 0.5f : rect.x + rect.width - pl.width);
        for (LaidGlyph& g : pl.glyphs) {
            g.origin = {g.origin.x + x0, g.origin.y + baseline};
            out.glyphs.push_back(g);
        }
        baseline -= lineHeight;
    }
    return out;
}

FontLibrary* Text::Fonts() const {
    UiSystem* ui = UiSystem::Current();
    return ui ? &ui->fonts() : nullptr;
}

// Single-line and wrapped measurements have a cache each, so asking for width and height in turn
// does not evict either. The reference holds until the same cache is refilled.
const TextLayout& Text::Measure(float wrapWidth) {
    const std::string& shown = DisplayText();
    Measured& m = wrapWidth > 0 ? measuredWrapped_ : measuredLine_;
    if (m.valid && m.text == shown && m.style == style && m.wrapWidth == wrapWidth) return m.layout;
    FontLibrary* fonts = Fonts();
    m.layout = fonts ? LayoutText(*fonts, shown, style, {}, wrapWidth) : TextLayout{};
    m.text = shown;
    m.style = style;
    m.wrapWidth = wrapWidth;
    m.valid = true;
    return m.layout;
}

float Text::preferredWidth() {
    return Measure(0).width;
}

float Text::preferredHeight() {
    RectTransform* rt = rectTransform();
    // The tiny minimum keeps a rectangle of zero width wrapping, as 0 would mean no wrapping at
    // all.
    return Measure(rt && wrap ? std::max(rt->rect().width, 1e-3f) : 0).height;
}

const TextLayout& Text::CurrentLayout() {
    FontLibrary* fonts = Fonts();
    RectTransform* rt = rectTransform();
    Rect rect = rt ? rt->rect() : Rect{};
    const std::string& shown = DisplayText();
    if (layoutValid_ && layoutText_ == shown && layoutStyle_ == style && layoutRect_ == rect &&
        layoutWrap_ == wrap && layoutBestFit == bestFit && layoutMin_ == minSize && layoutMax_ == maxSize)
        return layout_;
    layout_ = {};
    if (fonts) {
        float wrapWidth = wrap ? std::max(rect.width, 1e-3f) : 0;
        if (!bestFit) {
            layout_ = LayoutText(*fonts, shown, style, rect, wrapWidth);
        } else {
            // The largest whole size that fits; the smallest when none does.
            int lo = int(std::ceil(std::max(1.0f, minSize))),
                hi = int(std::floor(std::max(minSize, maxSize)));
            TextStyle s = style;
            // When wrapping, only height is tested because the lines were already cut to the
            // width. The small tolerance absorbs float rounding.
            auto fits = [&](int size) {
                s.size = float(size);
                TextLayout l = LayoutText(*fonts, shown, s, rect, wrapWidth);
                return l.height <= rect.height + 0.01f && (wrap || l.width <= rect.width + 0.01f);
            };
            int best = lo;
            // Binary search, relying on smaller sizes fitting whenever a larger one does. From 10
            // to 40 it tries 25; if that fits it goes on with 26 to 40, otherwise with 10 to 24.
            while (lo <= hi) {
                int mid = (lo + hi) / 2;
                if (fits(mid)) {
                    best = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            // The search leaves the last size it tried in s, which need not be the best one.
            s.size = float(best);
            layout_ = LayoutText(*fonts, shown, s, rect, wrapWidth);
        }
    }
    layoutText_ = shown;
    layoutStyle_ = style;
    layoutRect_ = rect;
    layoutWrap_ = wrap;
    layoutBestFit = bestFit;
    layoutMin_ = minSize;
    layoutMax_ = maxSize;
    layoutValid_ = true;
    return layout_;
}

void Text::Populate(DrawContext& ctx) {
    Color c = DrawColor();
    if (c.a <= 0 || DisplayText().empty()) return;
    const TextLayout& layout = CurrentLayout();
    FontLibrary& fonts = ctx.ui.fonts();
    // Glyphs are rasterised at the size the text has on the canvas. A node scaled down (a window
    // popping in) draws those glyphs smaller; one scaled up uses sizes in steps of 4 pixels, so
    // that an animated scale does not fill the atlas with a size per frame.
    float canvasPx = layout.size * ctx.canvasScale, screenPx = layout.size * ctx.pixelScale;
    // With size 40 and canvas scale 1, a pixel scale of 0.5 keeps 40, while 1.32 gives 52.8 and
    // rounds up to 56.
    float wanted = screenPx <= canvasPx + 0.5f ? canvasPx : std::ceil(screenPx / 4) * 4;
    int pixelSize = std::max(1, int(std::lround(wanted)));
    for (const LaidGlyph& g : layout.glyphs) {
        const GlyphImage& img = fonts.Glyph(g.face, g.glyph, pixelSize);
        // Nothing to draw for this glyph; the others keep their places, as the layout already
        // holds each origin.
        if (img.page < 0) continue;
        // Pixels of the bitmap to local units (the bitmap may be smaller than the screen size when
        // the size was clamped).
        float k = layout.size / img.pixelSize;
        float x0 = g.origin.x + img.left * k, y1 = g.origin.y + img.top * k;
        float x1 = x0 + img.width * k, y0 = y1 - img.height * k;
        float inv = 1.0f / float(FontLibrary::kPageSize);
        Vec2 uv0{img.atlasRect.x * inv, img.atlasRect.y * inv};
        Vec2 uv1{(img.atlasRect.x + img.atlasRect.width) * inv,
                 (img.atlasRect.y + img.atlasRect.height) * inv};
        DrawVertex q[4] = {ctx.Vertex({x0, y0}, uv0, c), ctx.Vertex({x1, y0}, {uv1.x, uv0.y}, c),
                           ctx.Vertex({x1, y1}, uv1, c), ctx.Vertex({x0, y1}, {uv0.x, uv1.y}, c)};
        // Set for each glyph because neighbouring glyphs can lie on different atlas pages.
        ctx.list.SetState(fonts.Page(img.page), DrawMaterial::TextAlpha);
        ctx.list.AddQuad(q);
    }
}

} // namespace engine::ui
