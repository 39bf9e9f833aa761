// Texture: an RGBA8 image in memory, uploaded by the renderer when its version moves on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    Texture() = default;
    Texture(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height * 4, 0) {}
    int width() const { return width_; }
    int height() const { return height_; }
    // Rows from the bottom up, four bytes a pixel.
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    void Submit() { ++version_; }
    uint64_t version() const { return version_; }
    std::string name;
    bool linearFilter = true;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace engine
