/*
 * Turns an ExportModel into an animated GIF and a PNG poster. Both start from a mesh built from
 * the voxel grid; for the GIF, the mesh's colours and the levels also make the palette its frames
 * are written in. FlatFrames holds the flat picture as palette entries: Start writes it whole in
 * grey, then Colour takes consecutive ranges of the painting order and writes only what changed.
 * The rendered turn follows, and Finish ends the GIF. Failures come back as false, with the text
 * in *error.
 */
#include "exporter/ModelExport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>

#include "engine/platform/Png.h"
#include "exporter/ExportFrames.h"
#include "exporter/ExportText.h"
#include "exporter/GifFile.h"
#include "voxelart/VoxelArt.h"

namespace exporter {

namespace {

constexpr float kTurnPitch = 22; // degrees above the horizon
constexpr float kPosterYaw = -30;

// Clamping comes before the cast, since a channel above 1 would otherwise wrap round in the byte:
// 1.2 gives 255, not 50. Rounding takes 0.5 (127.5) to 128.
Rgb8 ToRgb8(const engine::Color& c) {
    auto b = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {b(c.r), b(c.g), b(c.b)};
}

voxelart::Rgb ToArt(Rgb8 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
}

// Without a grid the mesh is empty; without a palette the colours keep their default value.
voxelart::Mesh MeshOf(const ExportModel& m) {
    std::array<voxelart::Rgb, 256> palette{};
    if (m.palette)
        for (size_t i = 0; i < 256; ++i)
            palette[i] = ToArt(ToRgb8((*m.palette)[i]));
    if (!m.grid) return {};
    const VoxelGrid& g = *m.grid;
    // Returns the palette index of an occupied cell and -1 for an empty one, so index 0 remains a
    // usable colour.
    return voxelart::BuildMesh(g.sizeX(), g.sizeY(), g.sizeZ(), palette, [&g](int x, int y, int z) {
        const uint32_t cell = g.Linear(x, y, z);
        return g.OccupiedLinear(cell) ? int(g.ColorIndexLinear(cell)) : -1;
    });
}

// Collects only colours that some face shows, so unused palette entries take no room in the GIF's
// palette. Rounding brings back the exact bytes that ToArt divided by 255. Two indices with equal
// colours give two equal results.
std::vector<Rgb8> ColoursOf(const voxelart::Mesh& mesh) {
    bool used[256] = {};
    for (const voxelart::Face& f : mesh.faces)
        used[f.colour] = true;
    std::vector<Rgb8> colours;
    for (int i = 0; i < 256; ++i)
        if (used[i]) {
            const voxelart::Rgb& c = mesh.palette[size_t(i)];
            colours.push_back({std::uint8_t(std::lround(c.r * 255)), std::uint8_t(std::lround(c.g * 255)),
                               std::uint8_t(std::lround(c.b * 255))});
        }
    return colours;
}

// The flat frames: one canvas of entries, changed cell by cell; each frame writes the rectangle
// its cells cover, the rest of it transparent.
class FlatFrames {
public:
    FlatFrames(const ExportModel& m, const Palette& p)
        : levels_(m.levels), palette_(p), layout_(LayOutFlat(m.levels)),
          canvas_(size_t(kCanvasSide) * kCanvasSide, std::uint8_t(p.background)),
          frame_(canvas_.size(), kUnchanged) {}

    // Must run before Colour, whose frames are patches over this full picture. Painting here is
    // untracked, so frame_ stays transparent throughout and the first Colour starts with nothing
    // pending.
    bool Start(GifFile& gif) {
        MakeNumbers();
        for (const auto& [key, cells] : levels_)
            for (const VoxelInfo& v : cells) {
                const Rgb8 grey = GreyOf({v.r, v.g, v.b});
                Paint(v, grey);
                Number(v, grey);
            }
        return gif.Frame(0, 0, kCanvasSide, kCanvasSide, canvas_, kStartHoldCs);
    }

    // Paints order[from] up to but not including order[to]. Cells covering columns 10..20 and
    // 40..50 give one rectangle 40 wide, with the gap left as kUnchanged. A cell's whole area is
    // painted, which also hides its number.
    bool Colour(GifFile& gif, const std::vector<const VoxelInfo*>& order, int from, int to, int delayCs) {
        // The bounds start inside out, so the first tracked cell sets them through min and max. If
        // they are still inside out after the loop, no pixel was touched.
        x0_ = y0_ = kCanvasSide, x1_ = y1_ = 0;
        for (int i = from; i < to; ++i)
            Paint(*order[size_t(i)], {order[size_t(i)]->r, order[size_t(i)]->g, order[size_t(i)]->b}, true);
        // A single transparent pixel still carries the delay, so the animation keeps its timing
        // when nothing visible changes.
        if (x1_ <= x0_) return gif.Frame(0, 0, 1, 1, std::span(&kUnchanged, 1), delayCs, kUnchanged);
        const int w = x1_ - x0_, h = y1_ - y0_;
        std::vector<std::uint8_t> rect(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = &frame_[size_t(y0_ + y) * kCanvasSide + x0_];
            std::copy(row, row + w, rect.begin() + std::ptrdiff_t(y) * w);
            // Clearing the copied row keeps these cells out of the next frame. The rectangle
            // encloses every tracked pixel, so nothing outside it needs clearing.
            std::fill(row, row + w, kUnchanged);
        }
        return gif.Frame(x0_, y0_, w, h, rect, delayCs, kUnchanged);
    }

private:
    void Paint(const VoxelInfo& v, Rgb8 colour, bool track = false) {
        // An exact palette entry is preferred; the nearest one stands in for a colour the palette
        // lacks.
        int exact = palette_.Exact(colour);
        const std::uint8_t entry = exact >= 0 ? std::uint8_t(exact) : palette_.Nearest(colour);
        int px0, py0, px1, py1;
        layout_.PixelsOf(v.x, v.y, px0, py0, px1, py1);
        px0 = std::clamp(px0, 0, kCanvasSide), px1 = std::clamp(px1, 0, kCanvasSide);
        py0 = std::clamp(py0, 0, kCanvasSide), py1 = std::clamp(py1, 0, kCanvasSide);
        for (int y = py0; y < py1; ++y)
            for (int x = px0; x < px1; ++x) {
                canvas_[size_t(y) * kCanvasSide + x] = entry;
                if (track) frame_[size_t(y) * kCanvasSide + x] = entry;
            }
        // A cell clamped down to no area must not count: one lying left of the canvas would
        // otherwise pull x0_ to 0 and widen the frame for nothing.
        if (track && px1 > px0 && py1 > py0)
            x0_ = std::min(x0_, px0), y0_ = std::min(y0_, py0), x1_ = std::max(x1_, px1),
            y1_ = std::max(y1_, py1);
    }

    // The numbers' coverage, at a size that leaves a margin in the cell, when cells are large
    // enough to read them.
    void MakeNumbers() {
        // Leaving numbers_ empty is enough to switch the numbers off, since Number returns when it
        // finds no mask.
        if (layout_.cellPixels < kNumberedCell) return;
        for (const auto& [key, cells] : levels_)
            for (const VoxelInfo& v : cells)
                if (!numbers_.count(v.Index)) {
                    const int size = int(layout_.cellPixels * 0.6f);
                    TextMask mask = RenderText(kNumberFont, std::to_string(v.Index), size);
                    // Long numbers are rendered again, scaled to four fifths of the cell. With
                    // cells of 100 pixels the size is 60 and the limit 80; a mask 120 wide is
                    // redone at 60 * 80 / 120 = 40.
                    if (mask.width > layout_.cellPixels * 0.8f)
                        mask = RenderText(kNumberFont, std::to_string(v.Index),
                                          int(size * layout_.cellPixels * 0.8f / float(mask.width)));
                    numbers_.emplace(v.Index, std::move(mask));
                }
    }

    // Half-covered pixels take the ink: the palette has no blends of ink and grey.
    void Number(const VoxelInfo& v, Rgb8 grey) {
        auto it = numbers_.find(v.Index);
        if (it == numbers_.end() || it->second.width == 0) return;
        const TextMask& m = it->second;
        int x0, y0, x1, y1;
        layout_.PixelsOf(v.x, v.y, x0, y0, x1, y1);
        const int left = (x0 + x1 - m.width) / 2, top = (y0 + y1 - m.height) / 2;
        const auto ink = std::uint8_t(palette_.InkFor(grey));
        for (int j = 0; j < m.height; ++j)
            for (int i = 0; i < m.width; ++i) {
                const int x = left + i, y = top + j;
                // The mask is centred on the cell's unclamped rectangle, so parts of it can fall
                // outside the canvas and need the bounds test.
                if (m.alpha[size_t(j) * m.width + i] >= 128 && x >= 0 && y >= 0 && x < kCanvasSide &&
                    y < kCanvasSide)
                    canvas_[size_t(y) * kCanvasSide + x] = ink;
            }
    }

    // Held by reference: the model and the palette must outlive this object.
    const LevelMap& levels_;
    const Palette& palette_;
    std::map<int, TextMask> numbers_;
    FlatLayout layout_;
    // canvas_ has to be declared before frame_, because the constructor takes frame_'s size from
    // it.
    std::vector<std::uint8_t> canvas_, frame_;
    int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

bool WriteFrames(const ExportModel& m, GifFile& gif, const Palette& palette, const voxelart::Mesh& mesh) {
    const std::vector<const VoxelInfo*> order = PaintingOrder(m.levels, m.paintingOrder);
    FlatFrames flat(m, palette);
    if (!flat.Start(gif)) return false;
    const ColouringPlan plan = PlanColouring(int(order.size()));
    int shown = 0;
    // cellsShown holds running totals, not counts per frame: 5 then 12 paints cells 0..4, then
    // 5..11. The last frame's delay also includes the hold on the finished picture.
    for (size_t i = 0; i < plan.cellsShown.size(); ++i) {
        const bool last = i + 1 == plan.cellsShown.size();
        if (!flat.Colour(gif, order, shown, plan.cellsShown[i],
                         plan.delaysCs[i] + (last ? kFinishedHoldCs : 0)))
            return false;
        shown = plan.cellsShown[i];
    }
    std::vector<std::uint8_t> entries(size_t(kCanvasSide) * kCanvasSide);
    const voxelart::Lighting light = voxelart::GameLighting();
    // The angle stops one step short of 360, so the looping turn does not show its first view
    // twice.
    for (int i = 0; i < kTurnFrames; ++i) {
        const voxelart::Image img = voxelart::RenderTurn(
            mesh, kCanvasSide, kCanvasSide, 360.0f * i / kTurnFrames, kTurnPitch, ToArt(kBackground), light);
        for (int y = 0; y < img.height; ++y) {
            // The rendered rows run bottom-up and the GIF's top-down, so row 0 reads the image's
            // last row.
            const std::uint8_t* src = &img.rgba[size_t(img.height - 1 - y) * img.width * 4];
            for (int x = 0; x < img.width; ++x, src += 4)
                entries[size_t(y) * kCanvasSide + x] = palette.Nearest({src[0], src[1], src[2]});
        }
        if (!gif.Frame(0, 0, kCanvasSide, kCanvasSide, entries, kTurnFrameCs)) return false;
    }
    return gif.Finish();
}

} // namespace

bool WriteShareGif(const ExportModel& model, const std::string& path, std::string* error) {
    const voxelart::Mesh mesh = MeshOf(model);
    const Palette palette = MakePalette(model.levels, ColoursOf(mesh));
    std::string gifError;
    const bool ok = WriteFileSafely(
        path,
        [&](GifFile::Sink& sink) {
            GifFile gif(sink, kCanvasSide, kCanvasSide, palette.colours);
            const bool written = WriteFrames(model, gif, palette, mesh);
            // The GifFile lives only inside this callback, so its message is copied out before it
            // goes.
            gifError = gif.error();
            return written;
        },
        error);
    // A message already in *error wins; the GIF's own reason is used only when there is none.
    if (!ok && !gifError.empty() && error->empty()) *error = "cannot write " + path + ": " + gifError;
    return ok;
}

bool WritePoster(const ExportModel& model, const std::string& path, std::string* error) {
    const voxelart::Mesh mesh = MeshOf(model);
    // 1024 / 7 gives a band of 146 rows and leaves 878 for the model. The two heights must add up
    // to kPosterSide, or the copy below would not fit the buffer exactly.
    const int nameBand = kPosterSide / 7;
    const voxelart::Image turned =
        voxelart::RenderTurn(mesh, kPosterSide, kPosterSide - nameBand, kPosterYaw, kTurnPitch,
                             ToArt(kBackground), voxelart::GameLighting(), 0.86f);
    // Bottom-up rows: the model's picture sits above the band that holds the name.
    std::vector<std::uint8_t> rgba(size_t(kPosterSide) * kPosterSide * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = kBackground.r, rgba[i + 1] = kBackground.g, rgba[i + 2] = kBackground.b, rgba[i + 3] = 255;
    std::copy(turned.rgba.begin(), turned.rgba.end(),
              rgba.begin() + std::ptrdiff_t(nameBand) * kPosterSide * 4);
    // Comes after the background fill, because the letters are blended with the pixels already
    // there.
    DrawPosterName(model.name, rgba, kPosterSide, kPosterSide, nameBand);
    std::optional<std::string> png = engine::EncodePng(kPosterSide, kPosterSide, rgba);
    if (!png) {
        *error = "cannot encode the poster " + path;
        return false;
    }
    return WriteFileSafely(
        path,
        [&](GifFile::Sink& sink) {
            return sink(reinterpret_cast<const std::uint8_t*>(png->data()), png->size());
        },
        error);
}

bool WriteShareFiles(const ExportModel& model, const std::string& gifPath, std::string* error) {
    if (!WriteShareGif(model, gifPath, error)) return false;
    if (WritePoster(model, PosterPathFor(gifPath), error)) return true;
    // With an error_code, remove does not throw on a filesystem error, and *error keeps the
    // poster's message.
    std::error_code ec;
    std::filesystem::remove(gifPath, ec);
    return false;
}

// Only the last extension is replaced: "a.b.gif" gives "a.b.png", and a name without one gains
// ".png".
std::string PosterPathFor(const std::string& gifPath) {
    return std::filesystem::path(gifPath).replace_extension(".png").string();
}

} // namespace exporter
