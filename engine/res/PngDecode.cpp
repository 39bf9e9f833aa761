#include "engine/res/PngDecode.h"

#include <png.h>

namespace engine {

namespace {
// Larger than any texture the game ships; refuses images whose header would make us allocate
// gigabytes from a few bytes of file.
constexpr png_uint_32 kMaxSide = 16384;
} // namespace

TexturePtr DecodePng(std::span<const uint8_t> bytes, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        *error = image.message;
        png_image_free(&image);
        return nullptr;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        *error = "image size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                 " out of range";
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    auto texture = std::make_shared<Texture>(static_cast<int>(image.width), static_cast<int>(image.height));
    // A negative stride stores the bottom row first, as Texture keeps its rows.
    auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, texture->pixels().data(), stride, nullptr)) {
        *error = image.message;
        png_image_free(&image);
        return nullptr;
    }
    return texture;
}

} // namespace engine
