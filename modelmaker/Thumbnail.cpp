/*
 * Paints each level cell as an opaque square into a buffer that starts fully transparent, and
 * returns an empty image when the level has no area.
 */
#include "modelmaker/Thumbnail.h"

#include <algorithm>

ThumbnailImage RenderThumbnail(const LevelData& data, int side) {
    ThumbnailImage image;
    if (data.sizeX <= 0 || data.sizeY <= 0) return image;
    // Whole-number scaling keeps the squares equal: with side 256, a longer side of 100 gives
    // scale 2 and 200 pixels, while 300 gives 0, raised to 1.
    int scale = std::max(1, side / std::max(data.sizeX, data.sizeY));
    image.width = data.sizeX * scale;
    image.height = data.sizeY * scale;
    image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);

    for (const LevelCell& c : data.cells) {
        std::uint8_t pixel[4] = {c.colour.r, c.colour.g, c.colour.b, 255};
        for (int py = c.y * scale; py < (c.y + 1) * scale; ++py)
            for (int px = c.x * scale; px < (c.x + 1) * scale; ++px)
                std::copy(pixel, pixel + 4,
                          &image.rgba[(static_cast<std::size_t>(py) * image.width + px) * 4]);
    }
    return image;
}
