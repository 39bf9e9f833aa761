/*
 * Takes text from a family name to pixels in an atlas. Family asks fontconfig for a sorted
 * candidate list, LoadFace opens a candidate once for both FreeType and HarfBuzz, and the
 * resulting face id is what FaceFor hands out and what Shape and Glyph take back. Shape yields
 * glyph indices in em units; Glyph rasterises one at a pixel size, packs it into the newest page
 * and marks that page dirty until SubmitAtlas. Lookups are cached along the way, failures
 * included, so a missing font or unreadable file is not retried on each call.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <harfbuzz/hb.h>

#include "engine/core/Log.h"

namespace engine::ui {

namespace {

// Copying a Candidate copies the charset pointer without taking a reference. The entry in families
// owns the reference, released by SetLanguage or ~Impl.
struct Candidate {
    std::string path;
    int index = 0;
    FcCharSet* charset = nullptr;
};

// Holds raw handles and has no destructor, so copies are cheap but own nothing; ~Impl releases the
// handles of the entries in faces.
struct Face {
    std::string path;
    int index = 0;
    FT_Face ft = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    FcCharSet* charset = nullptr;
    FaceMetrics metrics;
    int pixelSize = 0; // the size FreeType is set to now
};

} // namespace

struct FontLibrary::Impl {
    FT_Library ft = nullptr;
    // Our own fontconfig configuration, so that nothing is left in fontconfig's global state.
    FcConfig* config = nullptr;
    std::string language;
    std::map<std::string, std::vector<Candidate>> families;
    std::vector<Face> faces;
    std::map<std::pair<std::string, int>, int> faceIds;
    std::unordered_map<uint64_t, GlyphImage> glyphs;
    std::unordered_map<uint64_t, int> charFaces; // (family slot, character) -> face
    // Gives each family a small number for the keys of charFaces. Slots survive SetLanguage.
    std::map<std::string, int> familySlots;
    // Shelf packer of the current page.
    int shelfX = 1, shelfY = 1, shelfHeight = 0;
    bool warnedNoFonts = false;

    // Order matters: FT_Done_FreeType also destroys faces still open, so each face is closed
    // before the library.
    ~Impl() {
        for (Face& f : faces) {
            if (f.hbFont) hb_font_destroy(f.hbFont);
            if (f.hbFace) hb_face_destroy(f.hbFace);
            if (f.ft) FT_Done_Face(f.ft);
            if (f.charset) FcCharSetDestroy(f.charset);
        }
        for (auto& [name, list] : families)
            for (Candidate& c : list)
                if (c.charset) FcCharSetDestroy(c.charset);
        if (ft) FT_Done_FreeType(ft);
        if (config) FcConfigDestroy(config);
    }

    const std::vector<Candidate>& Family(const std::string& family) {
        auto it = families.find(family);
        if (it != families.end()) return it->second;
        std::vector<Candidate> list;
        if (config) {
            FcPattern* pattern =
                FcNameParse(reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
            if (!language.empty())
                FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language.c_str()));
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
            // Both substitutions are needed before FcFontSort: they apply the configured aliases
            // and defaults, and the language added above takes part in the ordering.
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result;
            // FcTrue trims fonts that add no coverage beyond those before them, which keeps the
            // walk in FaceFor short.
            FcFontSet* set = FcFontSort(config, pattern, FcTrue, nullptr, &result);
            for (int i = 0; set && i < set->nfont; ++i) {
                FcPattern* font = set->fonts[i];
                FcChar8* file = nullptr;
                int index = 0;
                FcBool color = FcFalse, scalable = FcTrue;
                FcCharSet* cs = nullptr;
                if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
                FcPatternGetInteger(font, FC_INDEX, 0, &index);
                FcPatternGetBool(font, FC_COLOR, 0, &color);
                FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
                if (color || !scalable) continue;
                if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch) continue;
                // The file name and charset belong to the pattern, which goes with the set below,
                // so the path is copied and the charset gets its own reference.
                list.push_back({reinterpret_cast<const char*>(file), index, FcCharSetCopy(cs)});
            }
            if (set) FcFontSetDestroy(set);
            FcPatternDestroy(pattern);
        }
        if (list.empty() && !warnedNoFonts) {
            Log::Warning(
                fmt::format("UI fonts: no scalable font found for \"{}\"; texts draw nothing", family));
            warnedNoFonts = true;
        }
        // An empty list is stored too, so an unresolved family costs one search until the language
        // changes.
        return families.emplace(family, std::move(list)).first->second;
    }

    int LoadFace(const Candidate& c) {
        auto key = std::make_pair(c.path, c.index);
        if (auto it = faceIds.find(key); it != faceIds.end()) return it->second;
        Face f;
        f.path = c.path;
        f.index = c.index;
        if (!ft || FT_New_Face(ft, c.path.c_str(), c.index, &f.ft) != 0) {
            Log::Warning(fmt::format("UI fonts: cannot open \"{}\"", c.path));
            // Remembering -1 means a file that fails to open is tried and logged once.
            faceIds[key] = -1;
            return -1;
        }
        hb_blob_t* blob = hb_blob_create_from_file(c.path.c_str());
        f.hbFace = hb_face_create(blob, unsigned(c.index));
        // The HarfBuzz face keeps its own reference to the blob; this drops ours.
        hb_blob_destroy(blob);
        f.hbFont = hb_font_create(f.hbFace);
        int upem = std::max<int>(1, f.ft->units_per_EM);
        // With the scale set to units per em, HarfBuzz positions come back in font units, and
        // Shape divides by the same number: 556 at 1000 units per em becomes 0.556.
        hb_font_set_scale(f.hbFont, upem, upem);
        f.charset = FcCharSetCopy(c.charset);
        f.metrics.ascender = float(f.ft->ascender) / float(upem);
        f.metrics.descender = float(f.ft->descender) / float(upem);
        // FreeType's height is the baseline distance and its descender is negative: 1200 - 800 +
        // (-200) leaves 200, or 0.2 em at 1000 units. A negative gap becomes 0.
        f.metrics.lineGap =
            std::max(0.0f, float(f.ft->height - f.ft->ascender + f.ft->descender) / float(upem));
        // The id is the position in faces, which never shrinks, so ids stay valid. Growth may move
        // the entries, so don't hold a Face reference across LoadFace.
        faces.push_back(f);
        int id = int(faces.size()) - 1;
        faceIds[key] = id;
        return id;
    }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->ft) != 0) {
        // With a null library LoadFace fails for each new candidate, so face lookups end in -1
        // instead of crashing.
        impl_->ft = nullptr;
        Log::Warning("UI fonts: FreeType failed to start; texts draw nothing");
    }
    impl_->config = FcInitLoadConfigAndFonts();
}

// Defaulted here because unique_ptr needs the complete Impl to delete it.
FontLibrary::~FontLibrary() = default;

bool FontLibrary::Available() {
    return PrimaryFace("sans-serif") >= 0;
}

const std::string& FontLibrary::language() const {
    return impl_->language;
}

void FontLibrary::SetLanguage(std::string language) {
    if (language == impl_->language) return;
    impl_->language = std::move(language);
    // Candidate order depends on the language; faces already loaded stay valid.
    for (auto& [name, list] : impl_->families)
        for (Candidate& c : list)
            if (c.charset) FcCharSetDestroy(c.charset);
    impl_->families.clear();
    // Without this, characters seen before would keep the face picked for the old language.
    // Rasterised glyphs stay, since their keys use face ids.
    impl_->charFaces.clear();
}

// Picks the first candidate that opens, whatever characters it covers.
int FontLibrary::PrimaryFace(const std::string& family) {
    for (const Candidate& c : impl_->Family(family))
        if (int id = impl_->LoadFace(c); id >= 0) return id;
    return -1;
}

int FontLibrary::FaceFor(const std::string& family, char32_t character) {
    auto [slotIt, added] = impl_->familySlots.try_emplace(family, int(impl_->familySlots.size()));
    // Slot in the high half, character in the low half: slot 2 with U+0041 gives 0x200000041.
    uint64_t key = (uint64_t(slotIt->second) << 32) | uint64_t(character);
    if (auto it = impl_->charFaces.find(key); it != impl_->charFaces.end()) return it->second;
    int face = -1;
    // A covering candidate that cannot be opened leaves face at -1 and the walk goes on to the
    // next.
    for (const Candidate& c : impl_->Family(family))
        if (FcCharSetHasChar(c.charset, FcChar32(character)))
            if ((face = impl_->LoadFace(c)) >= 0) break;
    // When no usable candidate covers the character, the primary face takes it and shaping yields
    // that font's missing-glyph shape.
    if (face < 0) face = PrimaryFace(family);
    impl_->charFaces[key] = face;
    return face;
}

bool FontLibrary::FaceHasChar(int face, char32_t character) const {
    if (face < 0 || face >= int(impl_->faces.size())) return false;
    return FcCharSetHasChar(impl_->faces[size_t(face)].charset, FcChar32(character));
}

FaceMetrics FontLibrary::Metrics(int face) const {
    if (face < 0 || face >= int(impl_->faces.size())) return {};
    return impl_->faces[size_t(face)].metrics;
}

std::string FontLibrary::FaceName(int face) const {
    if (face < 0 || face >= int(impl_->faces.size())) return {};
    const Face& f = impl_->faces[size_t(face)];
    return f.ft && f.ft->family_name ? f.ft->family_name : f.path;
}

void FontLibrary::Shape(int face, const std::u32string& text, size_t start, size_t length, uint32_t script,
                        bool rtl, std::vector<ShapedGlyph>& out) {
    // Results are appended to out, so runs can be gathered in one vector; a bad face or empty
    // range adds nothing.
    if (face < 0 || face >= int(impl_->faces.size()) || length == 0) return;
    Face& f = impl_->faces[size_t(face)];
    hb_buffer_t* buf = hb_buffer_create();
    // Passing the whole text lets letters at the run's edges join with their neighbours, and makes
    // clusters count from the start of text: a run starting at 5 has clusters from 5 up.
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), int(text.size()),
                        unsigned(start), int(length));
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, hb_script_t(script));
    if (!impl_->language.empty())
        hb_buffer_set_language(buf,
                               hb_language_from_string(impl_->language.c_str(), int(impl_->language.size())));
    // Fills in only what is still unset, such as the language when none was chosen.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(f.hbFont, buf, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    float upem = float(std::max<int>(1, f.ft->units_per_EM));
    // After shaping, codepoint holds a glyph index, not a character. Right-to-left runs come out
    // in visual order, so their clusters descend.
    for (unsigned i = 0; i < count; ++i)
        out.push_back({face, info[i].codepoint, info[i].cluster, float(pos[i].x_advance) / upem,
                       float(pos[i].x_offset) / upem, float(pos[i].y_offset) / upem});
    hb_buffer_destroy(buf);
}

const GlyphImage& FontLibrary::Glyph(int face, uint32_t glyph, int pixelSize) {
    static const GlyphImage kNone;
    // Clamped before the key is built, so requests for 300 and 256 share one entry.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    if (face < 0 || face >= int(impl_->faces.size())) return kNone;
    // 16 bits of face, 16 of size, 32 of glyph: face 2, size 32, glyph 5 gives 0x0002002000000005.
    uint64_t key = (uint64_t(face) << 48) | (uint64_t(pixelSize) << 32) | glyph;
    if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return it->second;
    GlyphImage img;
    img.pixelSize = float(pixelSize);
    Face& f = impl_->faces[size_t(face)];
    // The size is state on the FreeType face, so it is set again only when another size was used
    // last.
    if (f.pixelSize != pixelSize) {
        FT_Set_Pixel_Sizes(f.ft, 0, FT_UInt(pixelSize));
        f.pixelSize = pixelSize;
    }
    if (FT_Load_Glyph(f.ft, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0 &&
        FT_Render_Glyph(f.ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bm = f.ft->glyph->bitmap;
        int w = int(bm.width), h = int(bm.rows);
        // Blank glyphs and those too large for a page keep page -1 and draw nothing.
        if (w > 0 && h > 0 && w < kPageSize - 2 && h < kPageSize - 2) {
            Impl& s = *impl_;
            // Glyphs fill a shelf left to right with one pixel between them. When a shelf at y = 1
            // with tallest glyph 20 is full, the next starts at 22.
            if (pages_.empty() || s.shelfX + w + 1 > kPageSize) {
                s.shelfX = 1;
                s.shelfY += s.shelfHeight + 1;
                s.shelfHeight = 0;
            }
            // Only the newest page is filled; space left on earlier pages is not used again.
            if (pages_.empty() || s.shelfY + h + 1 > kPageSize) {
                auto page = std::make_shared<Texture>(kPageSize, kPageSize);
                // Colour is set to white once per page, because the copy below writes only the
                // alpha byte.
                for (size_t i = 0; i < page->pixels().size(); i += 4)
                    page->pixels()[i] = page->pixels()[i + 1] = page->pixels()[i + 2] = 255;
                page->name = fmt::format("ui-glyphs-{}", pages_.size());
                pages_.push_back(page);
                dirty_.push_back(true);
                s.shelfX = s.shelfY = 1;
                s.shelfHeight = 0;
            }
            int page = int(pages_.size()) - 1;
            std::vector<uint8_t>& px = pages_.back()->pixels();
            // Texture rows run bottom-up; the bitmap's first row is its top.
            for (int row = 0; row < h; ++row) {
                // Rows are pitch bytes apart, which can differ from the width and be negative,
                // hence the signed offset.
                const uint8_t* src = bm.buffer + ptrdiff_t(row) * bm.pitch;
                // Flips the bitmap: in a glyph 10 rows high on a shelf at 22, row 0 lands at y =
                // 31 and row 9 at 22.
                int y = s.shelfY + (h - 1 - row);
                for (int col = 0; col < w; ++col)
                    px[(size_t(y) * kPageSize + size_t(s.shelfX + col)) * 4 + 3] = src[col];
            }
            img.page = page;
            img.atlasRect = {float(s.shelfX), float(s.shelfY), float(w), float(h)};
            img.left = float(f.ft->glyph->bitmap_left);
            img.top = float(f.ft->glyph->bitmap_top);
            img.width = float(w);
            img.height = float(h);
            dirty_[size_t(page)] = true;
            s.shelfX += w + 1;
            s.shelfHeight = std::max(s.shelfHeight, h);
        }
    }
    // unordered_map references survive rehashing, so the returned image stays valid as more glyphs
    // are added.
    return impl_->glyphs.emplace(key, img).first->second;
}

size_t FontLibrary::GlyphCount() const {
    return impl_->glyphs.size();
}

// Call it after the Glyph calls of a frame: pixels added later stay pending until the next call.
void FontLibrary::SubmitAtlas() {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (dirty_[i]) {
            pages_[i]->Submit();
            dirty_[i] = false;
        }
}

} // namespace engine::ui
