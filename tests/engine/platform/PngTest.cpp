/*
 * Checks PNG encoding and decoding, both in memory and through a file. The pixel buffers are RGBA
 * with the bottom row first, while a PNG stores the top row first, so both directions have to flip
 * the rows. A round trip alone would still pass if neither did, which is why one test reads the
 * encoded bytes with libpng directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Png.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

// 3 x 2, every pixel different; the first four bytes are the bottom-left pixel.
std::vector<uint8_t> SmallImage() {
    std::vector<uint8_t> rgba;
    // Pixel 5, for example, is 50, 195, 36, 105. Alpha varies too, so a lost alpha channel would
    // show.
    for (int i = 0; i < 6; ++i)
        for (uint8_t v : {uint8_t(10 * i), uint8_t(200 - i), uint8_t(i * 7 + 1), uint8_t(255 - 30 * i)})
            rgba.push_back(v);
    return rgba;
}

TEST(Png, RoundTripThroughAFileKeepsEveryPixel) {
    testing::TempDir tmp;
    const std::vector<uint8_t> rgba = SmallImage();
    ASSERT_TRUE(WritePng(tmp / "shot.png", 3, 2, rgba));
    std::optional<PngImage> back = ReadPng(tmp / "shot.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->rgba, rgba);
}

TEST(Png, TheFileStoresTheTopRowFirst) {
    const std::vector<uint8_t> rgba = SmallImage();
    std::optional<std::string> png = EncodePng(3, 2, rgba);
    ASSERT_TRUE(png);
    // Read it with libpng's own top-down order: its first row must be our last (top) row.
    png_image image;
    // libpng's simplified API expects a zeroed struct with its version set before reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png->data(), png->size()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> topDown(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, topDown.data(), 0, nullptr));
    // One row is 3 pixels of 4 bytes, so offset 12 in rgba is the start of the upper row.
    EXPECT_TRUE(std::equal(topDown.begin(), topDown.begin() + 12, rgba.begin() + 12));
    EXPECT_TRUE(std::equal(topDown.begin() + 12, topDown.end(), rgba.begin()));
}

TEST(Png, BadInputIsRefusedWithAnError) {
    const std::vector<uint8_t> rgba = SmallImage();
    std::string png = *EncodePng(3, 2, rgba);
    // A valid header that claims 100000 x 100000 pixels (CRC fixed so libpng accepts the chunk).
    std::string huge = png;
    // 0x000186A0 is 100000, big-endian, once for the width and once for the height.
    const unsigned char size[8] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0};
    // The header chunk follows the 8-byte signature: length at 8, type at 12, width at 16, height
    // at 20.
    std::memcpy(huge.data() + 16, size, 8);
    // The CRC covers the 4 type bytes and 13 data bytes, 17 from offset 12, and is stored right
    // after them at 29.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17);
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);

    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not a png", "GIF89a not an image at all"},
        {"truncated", png.substr(0, png.size() / 2)},
        {"too large", huge},
    };
    for (const auto& [name, bytes] : cases) {
        LogCapture log;
        EXPECT_FALSE(DecodePng(bytes)) << name;
        EXPECT_TRUE(log.HasErrors()) << name;
    }
    LogCapture log;
    // 3 x 3 needs 36 bytes and gets 24. In the 0 x 0 call the byte count does match, so the size
    // itself must be refused.
    EXPECT_FALSE(EncodePng(3, 3, rgba)) << "pixel count does not match the size";
    EXPECT_FALSE(EncodePng(0, 0, {}));
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
}

} // namespace
} // namespace engine
