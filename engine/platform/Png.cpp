/*
 * Converts between bottom-up RGBA pixels and PNG bytes in memory, with file variants on top.
 * ReadPng loads the bytes and hands them to DecodePng; WritePng encodes first, so the disk is
 * touched only once a whole image exists. Both directions check the dimensions before the output
 * buffer is allocated.
 */
#include "engine/platform/Png.h"

#include <cstring>

#include <png.h>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace engine {
namespace {

// libpng's simplified interface expects a zeroed struct with the version filled in before its
// first call.
png_image BlankImage() {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    return image;
}

} // namespace

std::optional<std::string> EncodePng(int width, int height, std::span<const uint8_t> rgbaBottomUpRows) {
    // The sides are tested before the product, so the casts to size_t never see a negative number.
    // A 2x3 image must bring 2 * 3 * 4 = 24 bytes.
    if (width <= 0 || height <= 0 || width > kMaxPngSide || height > kMaxPngSide ||
        rgbaBottomUpRows.size() != size_t(width) * size_t(height) * 4) {
        Log::Error(fmt::format("PNG encode: {} bytes do not make a {}x{} RGBA image", rgbaBottomUpRows.size(),
                               width, height));
        return std::nullopt;
    }
    png_image image = BlankImage();
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // The macro gives an upper bound for the encoded size, so one write call is enough; size
    // returns the bytes really used and the string is cut to it.
    std::string out(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
    png_alloc_size_t size = out.size();
    // A negative stride tells libpng the first row in memory is the bottom one.
    auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgbaBottomUpRows.data(), stride, nullptr)) {
        Log::Error(fmt::format("PNG encode failed: {}", image.message));
        png_image_free(&image);
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

std::optional<PngImage> DecodePng(std::string_view bytes) {
    png_image image = BlankImage();
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        Log::Error(fmt::format("PNG decode failed: {}", image.message));
        return std::nullopt;
    }
    // Only the header has been read so far. The side limit alone would admit 16384 x 16384 = 2^28
    // pixels, four times the 2^26 allowed in all.
    if (image.width == 0 || image.height == 0 || image.width > kMaxPngSide || image.height > kMaxPngSide ||
        int64_t(image.width) * image.height > kMaxPngPixels) {
        Log::Error(
            fmt::format("PNG decode: a {}x{} image is larger than allowed", image.width, image.height));
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    PngImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // For an image 2 pixels wide the stride is -8, which puts the PNG's top row last in the
    // buffer.
    auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), stride, nullptr)) {
        Log::Error(fmt::format("PNG decode failed: {}", image.message));
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const uint8_t> rgbaBottomUpRows) {
    std::optional<std::string> png = EncodePng(width, height, rgbaBottomUpRows);
    return png && WriteFileAtomic(path, *png);
}

std::optional<PngImage> ReadPng(const std::filesystem::path& path) {
    std::optional<std::string> bytes = ReadFile(path);
    if (!bytes) {
        // ReadFile says nothing about a missing file, so this line is what reports it.
        Log::Error(fmt::format("cannot read the image {}", path.string()));
        return std::nullopt;
    }
    return DecodePng(*bytes);
}

} // namespace engine
