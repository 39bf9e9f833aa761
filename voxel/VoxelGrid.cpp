#include "voxel/VoxelGrid.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace {

// The two arrays of a model grid, with their capacities.
struct Storage {
    uint64_t* bits = nullptr;
    uint8_t* colours = nullptr;
    size_t words = 0, cells = 0;
    bool marked = false; // some occupancy bit may be set
};

void Release(Storage& s) {
    std::free(s.bits);
    std::free(s.colours);
    s = Storage{};
}

Storage Allocate(size_t words, size_t cells) {
    Storage s;
    s.words = words;
    s.cells = std::max<size_t>(cells, 1);
    s.bits = static_cast<uint64_t*>(std::calloc(s.words, sizeof(uint64_t)));
    // Left uninitialised: a colour is read only where a cell is marked.
    s.colours = static_cast<uint8_t*>(std::malloc(s.cells));
    if (!s.bits || !s.colours) {
        Release(s);
        throw std::bad_alloc();
    }
    return s;
}

} // namespace

class VoxelGrid::Spare {
public:
    ~Spare() { Release(kept_); }

    // Storage for a grid of `words` occupancy words and `cells` colour bytes, occupancy zeroed.
    Storage Take(size_t words, size_t cells) {
        Storage s;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A much larger storage would sit half unused under a small model; it waits for a
            // model its size.
            if (kept_.colours && kept_.words >= words && kept_.cells >= cells && kept_.cells / 2 <= cells)
                s = std::exchange(kept_, Storage{});
        }
        if (!s.colours) return Allocate(words, cells);
        if (s.marked) std::memset(s.bits, 0, s.words * sizeof(uint64_t));
        s.marked = false;
        return s;
    }

    // Keeps the larger of the kept storage and `s`, unless `s` is too large to sit idle: models
    // differ in size, and a larger storage serves more of them.
    void Give(Storage s) {
        if (s.words * sizeof(uint64_t) + s.cells <= kMaxKeptBytes) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!kept_.colours || kept_.cells < s.cells) std::swap(kept_, s);
        }
        Release(s);
    }

private:
    // Enough for a model of about 200 cells on each axis; the largest (256) would keep 19 MB for
    // a saving of a few percent of its load.
    static constexpr size_t kMaxKeptBytes = size_t(8) << 20;
    std::mutex mutex_;
    Storage kept_;
};

std::shared_ptr<VoxelGrid::Spare> VoxelGrid::MakeSpare() {
    return std::make_shared<Spare>();
}

VoxelGrid::VoxelGrid(int sizeX, int sizeY, int sizeZ) : VoxelGrid(sizeX, sizeY, sizeZ, nullptr) {}

VoxelGrid::VoxelGrid(int sizeX, int sizeY, int sizeZ, std::shared_ptr<Spare> spare)
    : sizeX_(sizeX), sizeY_(sizeY), sizeZ_(sizeZ), padX_(uint32_t(sizeX) + 2), padZ_(uint32_t(sizeZ) + 2),
      cellCount_(padX_ * (uint32_t(sizeY) + 2) * padZ_), words_((cellCount_ + 63) / 64 + 1),
      spare_(std::move(spare)) {
    assert(sizeX >= 0 && sizeY >= 0 && sizeZ >= 0 && sizeX <= 256 && sizeY <= 256 && sizeZ <= 256);
    Storage s = spare_ ? spare_->Take(words_, cellCount_) : Allocate(words_, cellCount_);
    bits_ = s.bits;
    colours_ = s.colours;
    wordCapacity_ = s.words;
    cellCapacity_ = s.cells;
}

VoxelGrid::VoxelGrid(int sizeX, int sizeY, int sizeZ, LayerTag)
    : sizeX_(sizeX), sizeY_(sizeY), sizeZ_(sizeZ), padX_(uint32_t(sizeX) + 2), padZ_(uint32_t(sizeZ) + 2),
      cellCount_(padX_ * (uint32_t(sizeY) + 2) * padZ_), words_((cellCount_ + 63) / 64 + 1),
      bits_(static_cast<uint64_t*>(std::calloc(words_, sizeof(uint64_t)))), wordCapacity_(words_) {
    if (!bits_) throw std::bad_alloc();
}

VoxelGrid::~VoxelGrid() {
    Storage s{bits_, colours_, wordCapacity_, cellCapacity_, count_ > 0};
    if (spare_)
        spare_->Give(s);
    else
        Release(s);
}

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
    auto eachFront = [&model](auto&& visit) {
        for (int y = 0; y < model->sizeY_; ++y)
            for (int x = 0; x < model->sizeX_; ++x) {
                uint32_t begin = model->Linear(x, y, 0), end = begin + uint32_t(model->sizeZ_);
                uint32_t front = model->NextOccupied(begin, end);
                if (front < end) visit(x, y, front);
            }
    };
    // A model grid's first layer makes its front records in one array of the exact size, in cell
    // order, rather than a node each; a later layer finds them there.
    if (model->colours_ && model->records_.empty() && model->ordered_.empty()) {
        size_t fronts = 0;
        eachFront([&fronts](int, int, uint32_t) { ++fronts; });
        model->ordered_.reserve(fronts);
        eachFront([&](int x, int y, uint32_t cell) {
            VoxelBlock record;
            record.colorIndex = model->colours_[cell];
            layer->MarkShared(layer->Linear(x, y, 0),
                              &model->ordered_.emplace_back(OrderedRecord{cell, record}).record);
        });
    } else {
        eachFront([&](int x, int y, uint32_t front) {
            layer->MarkShared(layer->Linear(x, y, 0), model->GetLinear(front));
        });
    }
    layer->Seal();
    return layer;
}

VoxelBlock* VoxelGrid::GetLinear(uint32_t cell) const {
    if (!OccupiedLinear(cell)) return nullptr;
    if (!colours_) return refs_[Ordinal(cell)];
    auto at = std::lower_bound(ordered_.begin(), ordered_.end(), cell,
                               [](const OrderedRecord& r, uint32_t c) { return r.cell < c; });
    if (at != ordered_.end() && at->cell == cell) return &at->record;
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
    size_t bytes = wordCapacity_ * sizeof(uint64_t) + cellCapacity_ + rank_.capacity() * sizeof(uint32_t) +
                   refs_.capacity() * sizeof(VoxelBlock*);
    bytes += ordered_.capacity() * sizeof(OrderedRecord);
    // A map node holds the key, the record and the bucket chain's pointer (plus the cached hash).
    bytes += records_.size() * (sizeof(void*) * 2 + sizeof(uint32_t) + sizeof(VoxelBlock)) +
             records_.bucket_count() * sizeof(void*);
    return bytes;
}
