/*
 * Works out in memory which cells, colours and pixel positions the shared picture uses.
 * PaintingOrder flattens the levels into one list of pointers into the caller's map, so that map
 * must outlive the list and stay unchanged. PlanColouring then cuts a cell count into frames.
 * MakePalette lays its entries out in a fixed order, and InkFor, Exact and Nearest rely on that
 * order to find inks, exact matches and drawable entries. LayOutFlat measures the model once, and
 * PixelsOf turns a cell into a pixel rectangle from those measurements.
 */
#include "exporter/ExportFrames.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "savedata/PaintingOrder.h"

namespace exporter {

namespace {

// Reads only the leading digits: "12" gives 12, and a key that does not start with a number keeps
// the initial 0.
int LevelNumber(const std::string& key) {
    int level = 0;
    std::from_chars(key.data(), key.data() + key.size(), level);
    return level;
}

// The largest result is 9 * 255 * 255 = 585,225, so the sum cannot overflow an int.
int Distance(Rgb8 a, Rgb8 b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db; // green counts most to the eye
}

void AddOnce(std::vector<Rgb8>& list, Rgb8 c) {
    if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
}

} // namespace

// The weights add up to 0.998, so pure white gives 254 rather than 255.
Rgb8 GreyOf(Rgb8 c) {
    const float l = 0.22f * c.r / 255.0f + 0.707f * c.g / 255.0f + 0.071f * c.b / 255.0f;
    const auto g = std::uint8_t(std::lround(std::clamp(l, 0.0f, 1.0f) * 255));
    return {g, g, g};
}

std::vector<const VoxelInfo*> PaintingOrder(const LevelMap& levels,
                                            const std::map<std::string, std::vector<int32_t>>& saved,
                                            int* fallbackLevels) {
    std::vector<std::pair<int, const std::string*>> keys;
    for (const auto& [key, cells] : levels)
        keys.emplace_back(LevelNumber(key), &key);
    // By number, level 2 comes before level 10, which comparing the keys as text would reverse.
    // Equal numbers keep the order in which the map gave them.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (fallbackLevels) *fallbackLevels = 0;
    static const std::vector<int32_t> kNone;
    std::vector<const VoxelInfo*> order;
    for (const auto& [number, key] : keys) {
        const std::vector<VoxelInfo>& cells = levels.at(*key);
        std::vector<const VoxelInfo*> level;
        level.reserve(cells.size());
        for (const VoxelInfo& cell : cells)
            level.push_back(&cell);
        // The saved order is looked up by the parsed number, not by the level's own key, so a key
        // "02" would look for "2".
        auto it = saved.find(std::to_string(number));
        bool fallback = false;
        std::vector<const VoxelInfo*> ordered = ReplayOrderOf(
            level, it == saved.end() ? kNone : it->second, [](const VoxelInfo& v) { return v.id; },
            [](const VoxelInfo& v) { return v.z; }, &fallback);
        if (fallback && fallbackLevels) ++*fallbackLevels;
        order.insert(order.end(), ordered.begin(), ordered.end());
    }
    return order;
}

ColouringPlan PlanColouring(int cells) {
    ColouringPlan plan;
    const int frames = std::clamp(cells, 1, kColouringFrames);
    for (int i = 0; i < frames; ++i) {
        // Multiplying before dividing spreads the remainder over the frames: 100 cells in 30
        // frames show 3, 6, 10 and so on, and the last frame shows exactly 100. The product is
        // taken in 64 bits because cells times 30 can exceed an int.
        plan.cellsShown.push_back(int(int64_t(cells) * (i + 1) / frames));
        // Each delay is the difference of two rounded-down running totals, so rounding never
        // accumulates. With 8 frames the delays alternate 37 and 38 and still sum to 300. Zero
        // cells give one frame that shows nothing for the full time.
        plan.delaysCs.push_back(kColouringCs * (i + 1) / frames - kColouringCs * i / frames);
    }
    return plan;
}

int Palette::InkFor(Rgb8 grey) const {
    // A luma above 127.5 takes the dark ink at background + 1, otherwise the light one at
    // background + 2. MakePalette must keep pushing the two inks in that order.
    const float luma = 0.299f * grey.r + 0.587f * grey.g + 0.114f * grey.b;
    return luma > 0.5f * 255 ? background + 1 : background + 2;
}

int Palette::Exact(Rgb8 c) const {
    // The search ends after the two inks, so a lit shade or a filler entry is never reported as an
    // exact match. A colour that is both a model colour and a grey gives the model entry, which
    // comes first.
    const int end = background + 3;
    for (int i = 0; i < end && i < int(colours.size()); ++i)
        if (colours[size_t(i)] == c) return i;
    return -1;
}

std::uint8_t Palette::Nearest(Rgb8 c) const {
    // The top five bits of each channel form the key: {255, 0, 8} gives 31 << 10 | 0 << 5 | 1 =
    // 31745. The first colour asked for in such a group fixes the answer for all 512 colours that
    // share the key. The call writes the cache although it is const, so threads sharing a palette
    // need their own lock.
    const size_t key = size_t(c.r >> 3) << 10 | size_t(c.g >> 3) << 5 | size_t(c.b >> 3);
    if (nearest_[key] >= 0) return std::uint8_t(nearest_[key]);
    int best = background, bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < int(colours.size()); ++i) {
        // This entry is stored as black, so without the skip a dark colour could match it and its
        // pixels would turn transparent.
        if (i == kUnchanged) continue;
        if (int d = Distance(colours[size_t(i)], c); d < bestDistance) best = i, bestDistance = d;
    }
    nearest_[key] = std::int16_t(best);
    return std::uint8_t(best);
}

Palette MakePalette(const LevelMap& levels, const std::vector<Rgb8>& modelColours) {
    // The level's colours by colour number, so a model's palette reads like its colour bar.
    std::vector<std::pair<int, Rgb8>> numbered;
    for (const auto& [key, cells] : levels)
        for (const VoxelInfo& v : cells)
            numbered.emplace_back(v.Index, Rgb8{v.r, v.g, v.b});
    // Colours with the same number stay in the order they were met, which keeps the palette the
    // same from run to run for the same input.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Rgb8> base;
    for (const auto& [number, c] : numbered)
        AddOnce(base, c);
    for (Rgb8 c : modelColours)
        AddOnce(base, c);
    std::vector<Rgb8> greys;
    for (const auto& [number, c] : numbered)
        AddOnce(greys, GreyOf(c));

    Palette p;
    const size_t room = kUnchanged - 3; // entries before the background, the inks and the unchanged one
    // Room is 252, so the background lands at 252 at the latest and the inks at 253 and 254, below
    // the reserved 255. Colours beyond the room are dropped, and the greys get only what the
    // model's colours leave.
    for (Rgb8 c : base)
        if (p.colours.size() < room) p.colours.push_back(c);
    p.modelColours = int(p.colours.size());
    for (Rgb8 g : greys)
        if (p.colours.size() < room) p.colours.push_back(g);
    p.greys = int(p.colours.size()) - p.modelColours;
    p.background = int(p.colours.size());
    p.colours.push_back(kBackground);
    p.colours.push_back(kInkDark);
    p.colours.push_back(kInkLight);
    // Shades of the model's colours, darkest and lightest first, then those between, until full.
    static constexpr float kShades[] = {0.55f, 1.25f, 0.75f, 1.1f, 0.65f, 0.9f, 1.4f, 0.45f, 0.82f, 1.18f};
    // The shade is the outer loop, so every model colour gets its first shade before any gets a
    // second one when space runs out.
    for (float s : kShades)
        for (int i = 0; i < p.modelColours && p.colours.size() < kUnchanged; ++i) {
            const Rgb8 c = p.colours[size_t(i)];
            auto scale = [s](std::uint8_t v) {
                // Brightening can pass the byte range: 200 * 1.4 = 280 is held at 255.
                return std::uint8_t(std::clamp(std::lround(v * s), 0l, 255l));
            };
            p.colours.push_back({scale(c.r), scale(c.g), scale(c.b)});
        }
    // Padding to exactly 255 entries makes the next push land on index kUnchanged.
    while (p.colours.size() < kUnchanged)
        p.colours.push_back(kBackground);
    p.colours.push_back({0, 0, 0}); // kUnchanged: never drawn
    // One slot for each 15-bit key that Nearest can form.
    p.nearest_.assign(32768, -1);
    return p;
}

// Both edges come from the same formula, so a cell ends on the pixel where its neighbour begins
// and rounding leaves no gap or overlap. With 10 cells across, each is 45.056 pixels wide from
// 30.72: column 0 covers 31 to 76 and column 1 covers 76 to 121.
void FlatLayout::PixelsOf(int x, int y, int& x0, int& y0, int& x1, int& y1) const {
    const int col = x - minX, row = (cellsY - 1) - (y - minY); // y up
    x0 = int(std::lround(left + col * cellPixels));
    x1 = int(std::lround(left + (col + 1) * cellPixels));
    y0 = int(std::lround(top + row * cellPixels));
    y1 = int(std::lround(top + (row + 1) * cellPixels));
}

FlatLayout LayOutFlat(const LevelMap& levels) {
    int x0 = std::numeric_limits<int>::max(), y0 = x0, x1 = std::numeric_limits<int>::min(), y1 = x1;
    for (const auto& [key, cells] : levels)
        for (const VoxelInfo& v : cells)
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
    FlatLayout f;
    // Without any cell the limits keep their starting values and x0 stays above x1. The default
    // one-cell layout is returned, which also avoids overflow in the subtraction below.
    if (x0 > x1) return f;
    f.minX = x0, f.minY = y0, f.cellsX = x1 - x0 + 1, f.cellsY = y1 - y0 + 1;
    constexpr float kMargin = 0.06f; // of the canvas, each side
    const float area = kCanvasSide * (1 - 2 * kMargin);
    // The longer side fills the area and the shorter one is centred: 10 x 5 cells give 45.056
    // pixels per cell, left 30.72 and top 143.36.
    f.cellPixels = area / float(std::max(f.cellsX, f.cellsY));
    f.left = (kCanvasSide - f.cellsX * f.cellPixels) / 2;
    f.top = (kCanvasSide - f.cellsY * f.cellPixels) / 2;
    return f;
}

} // namespace exporter
