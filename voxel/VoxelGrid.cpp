#include "voxel/VoxelGrid.h"

#include <algorithm>

VoxelGrid::VoxelGrid(int sizeX, int sizeY, int sizeZ)
    : sizeX_(sizeX), sizeY_(sizeY), sizeZ_(sizeZ), padX_(uint32_t(sizeX) + 2), padZ_(uint32_t(sizeZ) + 2),
      cellCount_(padX_ * (uint32_t(sizeY) + 2) * padZ_), words_((cellCount_ + 63) / 64 + 1),
      bits_(static_cast<uint64_t*>(std::calloc(words_, sizeof(uint64_t)))),
      // Left uninitialised: a colour is read only where a cell is marked, and untouched pages of a
      // large sparse grid then cost nothing.
      colours_(new uint8_t[std::max<uint32_t>(cellCount_, 1)]) {
    assert(sizeX >= 0 && sizeY >= 0 && sizeZ >= 0 && sizeX <= 256 && sizeY <= 256 && sizeZ <= 256);
}

VoxelGrid::VoxelGrid(int sizeX, int sizeY, int sizeZ, LayerTag)
    : sizeX_(sizeX), sizeY_(sizeY), sizeZ_(sizeZ), padX_(uint32_t(sizeX) + 2), padZ_(uint32_t(sizeZ) + 2),
      cellCount_(padX_ * (uint32_t(sizeY) + 2) * padZ_), words_((cellCount_ + 63) / 64 + 1),
      bits_(static_cast<uint64_t*>(std::calloc(words_, sizeof(uint64_t)))) {}

VoxelGridPtr VoxelGrid::FromEntries(int sizeX, int sizeY, int sizeZ, const std::vector<Entry>& entries) {
    auto grid = std::make_shared<VoxelGrid>(sizeX, sizeY, sizeZ);
    for (const Entry& e : entries)
        if (grid->Inside(e.x, e.y, e.z)) {
            uint32_t cell = grid->Linear(e.x, e.y, e.z);
            grid->Mark(cell);
            grid->SetColorIndex(cell, e.colorIndex);
        }
    return grid;
}

VoxelGridPtr VoxelGrid::FrontLayer(const VoxelGridPtr& model) {
    auto layer = std::shared_ptr<VoxelGrid>(new VoxelGrid(model->sizeX_, model->sizeY_, 1, LayerTag{}));
    layer->owner_ = model;
    for (int y = 0; y < model->sizeY_; ++y)
        for (int x = 0; x < model->sizeX_; ++x) {
            uint32_t begin = model->Linear(x, y, 0), end = begin + uint32_t(model->sizeZ_);
            uint32_t front = model->NextOccupied(begin, end);
            if (front < end) layer->MarkShared(layer->Linear(x, y, 0), model->GetLinear(front));
        }
    layer->Seal();
    return layer;
}

VoxelBlock* VoxelGrid::GetLinear(uint32_t cell) const {
    if (!OccupiedLinear(cell)) return nullptr;
    if (!colours_) return refs_[Ordinal(cell)];
    auto [it, made] = records_.try_emplace(cell);
    if (made) it->second.colorIndex = colours_[cell];
    return &it->second;
}

void VoxelGrid::MarkShared(uint32_t cell, VoxelBlock* record) {
    assert(!colours_ && (refs_.empty() || !OccupiedLinear(cell)));
    Mark(cell);
    refs_.push_back(record);
}

void VoxelGrid::Seal() {
    rank_.resize(words_);
    uint32_t running = 0;
    for (size_t w = 0; w < words_; ++w) {
        rank_[w] = running;
        running += PopCount(bits_[w]);
    }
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
    size_t bytes = words_ * sizeof(uint64_t) + rank_.capacity() * sizeof(uint32_t) +
                   refs_.capacity() * sizeof(VoxelBlock*);
    if (colours_) bytes += cellCount_;
    // A map node holds the key, the record and the bucket chain's pointer (plus the cached hash).
    bytes += records_.size() * (sizeof(void*) * 2 + sizeof(uint32_t) + sizeof(VoxelBlock)) +
             records_.bucket_count() * sizeof(void*);
    return bytes;
}
