#include "voxel/VoxelGrid.h"

#include <algorithm>
#include <cassert>

VoxelGrid::VoxelGrid(int sizeX, int sizeY, int sizeZ)
    : sizeX_(sizeX), sizeY_(sizeY), sizeZ_(sizeZ), cellCount_(uint32_t(sizeX) * sizeY * sizeZ),
      ownsStore_(true), bits_((cellCount_ + 63) / 64, 0), store_(std::make_shared<Store>()) {
    assert(sizeX >= 0 && sizeY >= 0 && sizeZ >= 0 && sizeX <= 256 && sizeY <= 256 && sizeZ <= 256);
}

VoxelGrid::VoxelGrid(int sizeX, int sizeY, int sizeZ, std::shared_ptr<Store> sharedStore)
    : sizeX_(sizeX), sizeY_(sizeY), sizeZ_(sizeZ), cellCount_(uint32_t(sizeX) * sizeY * sizeZ),
      ownsStore_(false), bits_((cellCount_ + 63) / 64, 0), store_(std::move(sharedStore)) {
    assert(sizeX >= 0 && sizeY >= 0 && sizeZ >= 0 && sizeX <= 256 && sizeY <= 256 && sizeZ <= 256);
}

VoxelGridPtr VoxelGrid::FromEntries(int sizeX, int sizeY, int sizeZ, const std::vector<Entry>& entries) {
    auto grid = std::make_shared<VoxelGrid>(sizeX, sizeY, sizeZ);
    for (const Entry& e : entries)
        if (grid->Inside(e.x, e.y, e.z)) grid->Mark(grid->Linear(e.x, e.y, e.z));
    grid->Seal();
    for (const Entry& e : entries)
        if (VoxelBlock* b = grid->Get(e.x, e.y, e.z)) *b = VoxelBlock{e.colorIndex};
    return grid;
}

void VoxelGrid::MarkShared(uint32_t cell, uint32_t storeIndex) {
    assert(!ownsStore_ && !sealed_);
    assert(!OccupiedLinear(cell));
    Mark(cell);
    refs_.push_back(storeIndex);
}

void VoxelGrid::Seal() {
    assert(!sealed_);
    rank_.resize(bits_.size());
    uint32_t running = 0;
    for (size_t w = 0; w < bits_.size(); ++w) {
        rank_[w] = running;
        running += std::popcount(bits_[w]);
    }
    count_ = running;
    if (ownsStore_) store_->resize(count_);
    sealed_ = true;
}

uint32_t VoxelGrid::NextOccupied(uint32_t cell, uint32_t end) const {
    while (cell < end) {
        uint64_t word = bits_[cell >> 6] >> (cell & 63);
        if (word) return std::min(end, cell + uint32_t(std::countr_zero(word)));
        cell = (cell | 63) + 1;
    }
    return end;
}

size_t VoxelGrid::MemoryBytes() const {
    size_t bytes = bits_.capacity() * sizeof(uint64_t) + rank_.capacity() * sizeof(uint32_t) +
                   refs_.capacity() * sizeof(uint32_t);
    if (ownsStore_) bytes += store_->capacity() * sizeof(VoxelBlock);
    return bytes;
}
