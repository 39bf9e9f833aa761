// ExportFrames: what the shared picture of a finished model shows, worked out from its level
// data and saved painting order, before any file is written.
//
// - The painting order: every level bottom first, each in the order the replay recolours it
//   (savedata/PaintingOrder.h); a level with no saved order takes the depth order too.
// - The colouring plan: the cells grouped into frames so that the colouring lasts the same time
//   for a model of 8 cells and one of 65,536 (more cells per frame, never more frames).
// - The palette: one for the whole file. The model's colours first (the level's colours by
//   colour number, then the 3D model's other colours), the greys of the unpainted picture, the
//   background, the two inks of the numbers, then shades of the model's colours for the lit
//   turntable, and one last entry that a frame's unchanged pixels carry (transparent).
// - The flat picture: the painting face's cells on a square canvas, y up, centred; cells large
//   enough to read one carry their colour number until they are painted, as on the painting face.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "voxel/VoxelInfo.h"

namespace exporter {

inline constexpr int kCanvasSide = 512;         // the GIF's canvas, both sides
inline constexpr int kColouringFrames = 30;     // at most
inline constexpr int kColouringCs = 300;        // the colouring's length, hundredths of a second
inline constexpr int kStartHoldCs = 60;         // the grey picture before the colouring
inline constexpr int kFinishedHoldCs = 120;     // the finished picture before the turn
inline constexpr int kTurnFrames = 25;          // one full turn
inline constexpr int kTurnFrameCs = 8;          // 25 x 8 = 2 s
inline constexpr std::uint8_t kUnchanged = 255; // palette entry of a frame's unchanged pixels

struct Rgb8 {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb8&) const = default;
};

// The colouring view's background behind the picture.
inline constexpr Rgb8 kBackground{0xF4, 0xEE, 0xFA};
// The painting face's number inks: dark on light greys, light on dark ones.
inline constexpr Rgb8 kInkDark{43, 46, 56}, kInkLight{247, 247, 250};
// The smallest cell, in canvas pixels, that shows its number.
inline constexpr float kNumberedCell = 14;

// The grey an unpainted cell of a colour shows: its luminance, as the painting face draws it.
Rgb8 GreyOf(Rgb8 colour);

// Cells in painting order. `fallbackLevels` (when given) counts the levels that took the depth order.
std::vector<const VoxelInfo*> PaintingOrder(const LevelMap& levels,
                                            const std::map<std::string, std::vector<int32_t>>& saved,
                                            int* fallbackLevels = nullptr);

// Frame i shows the first cellsShown[i] cells painted, for delaysCs[i] hundredths of a second;
// the delays add up to kColouringCs.
struct ColouringPlan {
    std::vector<int> cellsShown;
    std::vector<int> delaysCs;
};
ColouringPlan PlanColouring(int cells);

struct Palette {
    std::vector<Rgb8> colours; // at most 256, kUnchanged last when there are 256
    int modelColours = 0, greys = 0;
    int background = 0; // its entry; the dark and the light ink follow it
    int InkFor(Rgb8 grey) const;
    // The entry of a colour that is in the palette exactly (model colours, greys, background, inks).
    int Exact(Rgb8 c) const;
    // The nearest entry to any colour (never kUnchanged); remembered per 15-bit colour.
    std::uint8_t Nearest(Rgb8 c) const;

private:
    friend Palette MakePalette(const LevelMap&, const std::vector<Rgb8>&);
    mutable std::vector<std::int16_t> nearest_; // 32768 entries, -1 unknown
};
// `modelColours`: the colours the 3D model shows, in any order.
Palette MakePalette(const LevelMap& levels, const std::vector<Rgb8>& modelColours);

// Where the flat picture's cells lie on the canvas.
struct FlatLayout {
    int minX = 0, minY = 0, cellsX = 1, cellsY = 1;
    float cellPixels = 1, left = 0, top = 0;
    // The canvas pixels of cell (x, y): [x0, x1) x [y0, y1), rows from the top.
    void PixelsOf(int x, int y, int& x0, int& y0, int& x1, int& y1) const;
};
FlatLayout LayOutFlat(const LevelMap& levels);

} // namespace exporter
