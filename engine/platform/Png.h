// Png: 8-bit RGBA images to and from PNG, through libpng's simplified interface.
//
// Pixels are four bytes each with rows from the bottom up, as the renderer reads a frame back and
// as textures are kept, so a screenshot goes from the frame buffer to disk without a flip here.
// Any PNG that libpng reads (palette, grey, 16-bit, interlaced) decodes to RGBA8. Images past
// kMaxPngSide on a side or kMaxPngPixels in all are refused, so a hostile file cannot exhaust memory.
// No other formats, colour management or metadata (gamma chunks are applied by libpng, text dropped).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // rows bottom-up, width * height * 4 bytes
};

constexpr int kMaxPngSide = 16384;
constexpr int64_t kMaxPngPixels = int64_t(1) << 26;

// None (after an error line) when the sizes do not match the pixels or encoding fails.
std::optional<std::string> EncodePng(int width, int height, std::span<const uint8_t> rgbaBottomUpRows);
std::optional<PngImage> DecodePng(std::string_view bytes);

// Written with WriteFileAtomic: a crash never leaves half an image under the name.
bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const uint8_t> rgbaBottomUpRows);
std::optional<PngImage> ReadPng(const std::filesystem::path& path);

} // namespace engine
