/*
 * Paints a level's cells as a front view, each a square block of pixels darkened with depth, and
 * leaves columns without a cell transparent.
 */
#include "tools/levelgen/Thumbnail.h"

#include <algorithm>

namespace {

// The deepest cell is drawn at this fraction of its colour.
constexpr float kDeepestShade = 0.8f;

} // namespace

ThumbnailImage RenderThumbnail(const LevelData& data, int side) {
    ThumbnailImage image;
    if (data.sizeX <= 0 || data.sizeY <= 0) return image;
    // Whole pixels per cell: side 256 with 48 × 30 cells gives 5, so 240 × 150. Never below 1, so
    // a large model may exceed side.
    int scale = std::max(1, side / std::max(data.sizeX, data.sizeY));
    image.width = data.sizeX * scale;
    image.height = data.sizeY * scale;
    image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);

    int nearest = data.sizeZ, deepest = 0;
    for (const LevelCell& c : data.cells)
        nearest = std::min(nearest, c.z), deepest = std::max(deepest, c.z);
    // At least 1, so a flat model does not divide by zero.
    float range = static_cast<float>(std::max(1, deepest - nearest));

    for (const LevelCell& c : data.cells) {
        // With depths 2 to 6, z 4 gives 0.9, turning 200 into 180.
        float shade = 1.0f - (1.0f - kDeepestShade) * static_cast<float>(c.z - nearest) / range;
        std::uint8_t pixel[4] = {static_cast<std::uint8_t>(c.colour.r * shade + 0.5f),
                                 static_cast<std::uint8_t>(c.colour.g * shade + 0.5f),
                                 static_cast<std::uint8_t>(c.colour.b * shade + 0.5f), 255};
        for (int py = c.y * scale; py < (c.y + 1) * scale; ++py)
            for (int px = c.x * scale; px < (c.x + 1) * scale; ++px)
                std::copy(pixel, pixel + 4,
                          &image.rgba[(static_cast<std::size_t>(py) * image.width + px) * 4]);
    }
    return image;
}
