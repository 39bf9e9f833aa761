// VoxelGrid: the block grid of a model, (sizeX, sizeY, sizeZ) cells indexed [x, y, z].
//
// A model may be 256 x 256 x 256, so the grid never holds a pointer per cell. A model grid keeps
// one occupancy bit and one colour byte per cell, in the order y (outermost), x, z (innermost),
// which is also the order the mesh builders visit cells in. The cells are stored with a border of
// one empty cell on every side, so that a neighbour of any cell (the 3 x 3 x 3 around it) can be
// looked up without a bounds test; cell numbers (the Linear forms) count the border too. Its VoxelBlock
// records are made when first asked for (Get) and then never move, so a VoxelBlock* stays valid as long as
// the grid lives: only the few records the game holds on to (the painting face's) ever exist. A layer grid
// (FrontLayer) refers to records of a model grid and keeps that grid alive; the painting face is such a
// layer, so painting and model grids share one record per block.
//
// A model grid is filled by Mark and SetColorIndex before anything reads it; a layer by
// MarkShared, then Seal. A record's colorIndex is the reader's: it is not written afterwards.
// Model grids made with a Spare hand their storage to it when they go, for the next grid to reuse.
// Left out: removing blocks, resizing; a new model is a new grid.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "voxel/VoxelBlock.h"

class VoxelGrid;
using VoxelGridPtr = std::shared_ptr<VoxelGrid>;

class VoxelGrid {
public:
    // Keeps the storage of a model grid made with it that has gone, for the next such grid:
    // filling memory that is already mapped costs far less than faulting in fresh pages. It holds
    // one grid's storage at most (the larger one, up to 8 MB) and lives as long as its owner and
    // the grids made with it.
    class Spare;
    static std::shared_ptr<Spare> MakeSpare();

    // An empty model grid. Sizes must be 0..256 (the file format's limit).
    VoxelGrid(int sizeX, int sizeY, int sizeZ);
    VoxelGrid(int sizeX, int sizeY, int sizeZ, std::shared_ptr<Spare> spare);
    ~VoxelGrid();
    VoxelGrid(const VoxelGrid&) = delete;
    VoxelGrid& operator=(const VoxelGrid&) = delete;

    struct Entry {
        int x, y, z;
        uint8_t colorIndex;
    };
    // A model grid holding the given blocks (later entries at one cell win); for tools and tests.
    static VoxelGridPtr FromEntries(int sizeX, int sizeY, int sizeZ, const std::vector<Entry>& entries);
    // The front layer (sizeX, sizeY, 1) of a model grid: cell [x, y, 0] refers to the record of the
    // frontmost (smallest z) block of column (x, y), and is empty for an empty column.
    static VoxelGridPtr FrontLayer(const VoxelGridPtr& model);

    int sizeX() const { return sizeX_; }
    int sizeY() const { return sizeY_; }
    int sizeZ() const { return sizeZ_; }
    // Dimension 0, 1 or 2.
    int GetLength(int dimension) const {
        return dimension == 0 ? sizeX_ : (dimension == 1 ? sizeY_ : sizeZ_);
    }
    // Cell numbers run from 0 to CellCount() - 1, border included.
    uint32_t CellCount() const { return cellCount_; }
    // Cell-number steps to the neighbour along x, y and z.
    uint32_t StrideX() const { return padZ_; }
    uint32_t StrideY() const { return padX_ * padZ_; }
    bool Inside(int x, int y, int z) const {
        return unsigned(x) < unsigned(sizeX_) && unsigned(y) < unsigned(sizeY_) &&
               unsigned(z) < unsigned(sizeZ_);
    }
    uint32_t Linear(int x, int y, int z) const {
        return ((uint32_t(y) + 1) * padX_ + uint32_t(x) + 1) * padZ_ + uint32_t(z) + 1;
    }
    // Blocks in the grid.
    uint32_t Count() const { return count_; }

    // Occupancy; the Linear forms take a cell inside the grid.
    bool OccupiedLinear(uint32_t cell) const { return (bits_[cell >> 6] >> (cell & 63)) & 1; }
    bool Occupied(int x, int y, int z) const { return Inside(x, y, z) && OccupiedLinear(Linear(x, y, z)); }
    // First occupied cell at or after `cell` and before `end`, or `end` when there is none.
    uint32_t NextOccupied(uint32_t cell, uint32_t end) const;

    // The block at a cell, or none for an empty cell or one outside the grid.
    VoxelBlock* Get(int x, int y, int z) const {
        return Inside(x, y, z) ? GetLinear(Linear(x, y, z)) : nullptr;
    }
    VoxelBlock* GetLinear(uint32_t cell) const;
    // The colour index of an occupied cell, without making its record.
    uint8_t ColorIndexLinear(uint32_t cell) const {
        return colours_ ? colours_[cell] : refs_[Ordinal(cell)]->colorIndex;
    }

    // Filling a model grid: Mark returns whether the cell was already marked.
    bool Mark(uint32_t cell) {
        uint64_t& w = bits_[cell >> 6];
        uint64_t m = uint64_t(1) << (cell & 63);
        bool was = (w & m) != 0;
        w |= m;
        count_ += !was;
        return was;
    }
    void SetColorIndex(uint32_t cell, uint8_t colorIndex) { colours_[cell] = colorIndex; }
    // Raw arrays for the reader's inner loop, which marks cells itself and then adds their count.
    struct FillAccess {
        uint64_t* bits;
        uint8_t* colours;
    };
    FillAccess BeginFill() { return {bits_, colours_}; }
    void AddCount(uint32_t newlyMarked) { count_ += newlyMarked; }

    // The record of the i-th occupied cell of a layer, in grid order.
    VoxelBlock* LayerRecord(uint32_t ordinal) const { return refs_[ordinal]; }
    bool IsLayer() const { return !colours_; }
    // Raw occupancy words, for the mesh builders' inner loops (one zero word past the end).
    const uint64_t* Bits() const { return bits_; }
    // The occupancy bits of cells start .. start + 63 as one word (bit i = cell start + i), for a
    // start below CellCount().
    uint64_t Window(uint32_t start) const {
        uint32_t j = start >> 6, shift = start & 63;
        uint64_t lo = bits_[j] >> shift;
        return shift ? lo | (bits_[j + 1] << (64 - shift)) : lo;
    }

    // Filling a layer: cells in increasing order, each naming a record of the model grid.
    void MarkShared(uint32_t cell, VoxelBlock* record);
    void Seal();

    // Heap bytes held by this grid.
    size_t MemoryBytes() const;

    // Without a popcount instruction in the target's baseline, std::popcount is a library call.
    static uint32_t PopCount(uint64_t v) {
        v = v - ((v >> 1) & 0x5555555555555555ull);
        v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
        v = (v + (v >> 4)) & 0x0f0f0f0f0f0f0f0full;
        return uint32_t((v * 0x0101010101010101ull) >> 56);
    }

private:
    struct LayerTag {};
    VoxelGrid(int sizeX, int sizeY, int sizeZ, LayerTag);
    uint32_t Ordinal(uint32_t cell) const {
        uint32_t w = cell >> 6;
        return rank_[w] + PopCount(bits_[w] & ((uint64_t(1) << (cell & 63)) - 1));
    }

    int sizeX_, sizeY_, sizeZ_;
    uint32_t padX_, padZ_;
    uint32_t cellCount_;
    uint32_t count_ = 0;
    // Occupancy words, zero when handed to the grid: a fresh large grid's untouched pages are never
    // written, so a model (or a corrupt file's "SIZE" chunks) costs only the cells it fills.
    size_t words_;
    uint64_t* bits_ = nullptr;
    // Model grids: a colour byte per cell (meaningful where marked), the capacity of both arrays
    // (a reused storage may be larger than the grid) and where they go afterwards.
    uint8_t* colours_ = nullptr;
    size_t wordCapacity_ = 0, cellCapacity_ = 0;
    std::shared_ptr<Spare> spare_;
    // The records made so far: the front layer's, made together by increasing cell in an array
    // that never grows afterwards, then any others in a map whose nodes never move. Both keep
    // handed-out records in place.
    struct OrderedRecord {
        uint32_t cell;
        VoxelBlock record;
    };
    mutable std::vector<OrderedRecord> ordered_;
    mutable std::unordered_map<uint32_t, VoxelBlock> records_;
    // Layers: occupied cells before each bit word, the record of each occupied cell, its owner.
    std::vector<uint32_t> rank_;
    std::vector<VoxelBlock*> refs_;
    VoxelGridPtr owner_;
};
