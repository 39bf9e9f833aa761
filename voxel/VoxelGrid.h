// VoxelGrid: the block grid of a model, (sizeX, sizeY, sizeZ) cells indexed [x, y, z].
//
// A model may be 256 x 256 x 256, so the grid never holds a pointer per cell. Occupancy is one bit
// per cell, in the order y (outermost), x, z (innermost), which is also the order the mesh builders
// visit cells in; a running count per 64-bit word turns a cell into the index of its block. The
// block records live in a store that several grids can share: the painting grid of a model refers
// to the very records of the model grid.
//
// A grid is filled in two steps: Mark the occupied cells (in any order), then Seal, which sizes the
// store; block records are reachable only after that. A sealed grid never moves its records, so a
// VoxelBlock* stays valid as long as any grid sharing the store lives.
// Left out: removing blocks and growing a sealed grid; a new model is a new grid.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "voxel/VoxelBlock.h"

class VoxelGrid;
using VoxelGridPtr = std::shared_ptr<VoxelGrid>;

class VoxelGrid {
public:
    using Store = std::vector<VoxelBlock>;

    // An empty grid that will own its blocks. Sizes must be 0..256 (the file format's limit).
    VoxelGrid(int sizeX, int sizeY, int sizeZ);
    // An empty grid whose cells will refer to records of another grid's store.
    VoxelGrid(int sizeX, int sizeY, int sizeZ, std::shared_ptr<Store> sharedStore);

    // A sealed grid holding the given blocks (later entries at one cell win); for tools and tests.
    struct Entry {
        int x, y, z;
        uint8_t colorIndex;
    };
    static VoxelGridPtr FromEntries(int sizeX, int sizeY, int sizeZ, const std::vector<Entry>& entries);

    int sizeX() const { return sizeX_; }
    int sizeY() const { return sizeY_; }
    int sizeZ() const { return sizeZ_; }
    // Dimension 0, 1 or 2.
    int GetLength(int dimension) const {
        return dimension == 0 ? sizeX_ : (dimension == 1 ? sizeY_ : sizeZ_);
    }
    uint32_t CellCount() const { return cellCount_; }
    bool Inside(int x, int y, int z) const {
        return unsigned(x) < unsigned(sizeX_) && unsigned(y) < unsigned(sizeY_) &&
               unsigned(z) < unsigned(sizeZ_);
    }
    uint32_t Linear(int x, int y, int z) const { return (uint32_t(y) * sizeX_ + x) * sizeZ_ + z; }

    // Occupancy; the cell must be inside for the Linear forms.
    bool OccupiedLinear(uint32_t cell) const { return (bits_[cell >> 6] >> (cell & 63)) & 1; }
    bool Occupied(int x, int y, int z) const { return Inside(x, y, z) && OccupiedLinear(Linear(x, y, z)); }
    // Sets the cell's bit before sealing; returns whether it was already set.
    bool Mark(uint32_t cell) {
        uint64_t& w = bits_[cell >> 6];
        uint64_t m = uint64_t(1) << (cell & 63);
        bool was = (w & m) != 0;
        w |= m;
        return was;
    }
    // For a grid on a shared store: marks the cell and names its record. Cells must come in
    // increasing order.
    void MarkShared(uint32_t cell, uint32_t storeIndex);
    // Counts the marked cells and, for an owning grid, creates one record per cell.
    void Seal();
    bool sealed() const { return sealed_; }

    // The block at a cell, or none for an empty cell or one outside the grid.
    VoxelBlock* Get(int x, int y, int z) const {
        return Inside(x, y, z) ? GetLinear(Linear(x, y, z)) : nullptr;
    }
    VoxelBlock* GetLinear(uint32_t cell) const {
        if (!OccupiedLinear(cell)) return nullptr;
        return &(*store_)[StoreIndex(cell)];
    }
    // Index of the record of an occupied cell in the store.
    uint32_t StoreIndex(uint32_t cell) const {
        uint32_t w = cell >> 6;
        uint32_t ordinal = rank_[w] + std::popcount(bits_[w] & ((uint64_t(1) << (cell & 63)) - 1));
        return refs_.empty() ? ordinal : refs_[ordinal];
    }
    const std::shared_ptr<Store>& store() const { return store_; }
    // Blocks in the grid.
    uint32_t Count() const { return count_; }

    // First occupied cell at or after `cell` and before `end`, or `end` when there is none.
    uint32_t NextOccupied(uint32_t cell, uint32_t end) const;
    // Visits every occupied cell in grid order: fn(x, y, z, block).
    template <class Fn>
    void ForEach(Fn&& fn) const;

    // Heap bytes held by this grid (its store counted when it owns it).
    size_t MemoryBytes() const;

private:
    int sizeX_, sizeY_, sizeZ_;
    uint32_t cellCount_;
    uint32_t count_ = 0;
    bool ownsStore_;
    bool sealed_ = false;
    std::vector<uint64_t> bits_;
    std::vector<uint32_t> rank_; // occupied cells before each word
    std::vector<uint32_t> refs_; // shared grids: store index per occupied cell, in cell order
    std::shared_ptr<Store> store_;
};

template <class Fn>
void VoxelGrid::ForEach(Fn&& fn) const {
    uint32_t ordinal = 0;
    for (size_t w = 0; w < bits_.size(); ++w) {
        for (uint64_t word = bits_[w]; word; word &= word - 1, ++ordinal) {
            uint32_t cell = uint32_t(w * 64 + std::countr_zero(word));
            uint32_t z = cell % sizeZ_;
            uint32_t column = cell / sizeZ_;
            VoxelBlock& block = (*store_)[refs_.empty() ? ordinal : refs_[ordinal]];
            fn(int(column % sizeX_), int(column / sizeX_), int(z), block);
        }
    }
}
