// A voxel model as the content tools hold it: a dense grid in game axes plus a 256-colour palette.
//
// Game axes: x right, y up, z depth away from the viewer of the painting face (z = 0 is the
// front). A cell holds 0 when empty, otherwise the colour byte of the .vox format (1..255), which
// names palette entry byte − 1. The tools and the model maker use this type; the game plays .vox files
// through its own reader. Deliberately left out: several models per file, transforms, materials.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
};

class VoxelModel {
public:
    VoxelModel() = default;
    VoxelModel(int sizeX, int sizeY, int sizeZ)
        : sizeX_(sizeX), sizeY_(sizeY), sizeZ_(sizeZ),
          cells_(static_cast<std::size_t>(sizeX) * sizeY * sizeZ, 0) {}

    int SizeX() const { return sizeX_; }
    int SizeY() const { return sizeY_; }
    int SizeZ() const { return sizeZ_; }
    bool Contains(int x, int y, int z) const {
        return x >= 0 && y >= 0 && z >= 0 && x < sizeX_ && y < sizeY_ && z < sizeZ_;
    }
    std::uint8_t At(int x, int y, int z) const { return cells_[Offset(x, y, z)]; }
    void Set(int x, int y, int z, std::uint8_t colourByte) { cells_[Offset(x, y, z)] = colourByte; }

    // The colour of a colour byte (1..255); byte 0 reads entry 0 like the game's reader does.
    Rgba8 ColourOf(std::uint8_t colourByte) const { return palette[colourByte == 0 ? 0 : colourByte - 1]; }

    std::size_t CountFilled() const {
        std::size_t n = 0;
        for (auto c : cells_)
            n += c != 0;
        return n;
    }

    // palette[i] is the colour of colour byte i + 1, as the .vox "RGBA" chunk stores it.
    std::array<Rgba8, 256> palette{};

private:
    std::size_t Offset(int x, int y, int z) const {
        assert(Contains(x, y, z));
        return (static_cast<std::size_t>(z) * sizeY_ + y) * sizeX_ + x;
    }
    int sizeX_ = 0, sizeY_ = 0, sizeZ_ = 0;
    std::vector<std::uint8_t> cells_;
};
