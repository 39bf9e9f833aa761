// PNG bytes to a Texture (RGBA8, rows bottom-up), through libpng's simplified reader.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

// nullptr when the bytes are not a PNG libpng can read or the image is absurdly large; *error
// then says why.
TexturePtr DecodePng(std::span<const uint8_t> bytes, std::string* error);

} // namespace engine
