#include "voxel/VoxelParse.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Log.h"

using engine::Log;

// The file is little-endian and is read by copying its words as they are.
static_assert(std::endian::native == std::endian::little);

namespace {

// A file with many bad voxels would otherwise write a log line per voxel; past this many lines of
// one kind in one chunk the rest are counted in a closing line.
constexpr uint32_t kMaxLinesPerChunk = 64;
constexpr int kMaxSize = 256;

// Thrown inside the reader only; ParseExternal turns it into the error text.
struct ParseFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

class VoxelParse::Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}

    size_t position() const { return pos_; }
    size_t remaining() const { return size_ - pos_; }
    const uint8_t* here() const { return data_ + pos_; }

    void Need(size_t n) const {
        if (n > remaining())
            throw ParseFailure(fmt::format("unexpected end of data at byte {} (needs {} more, {} left)", pos_,
                                           n, remaining()));
    }
    int32_t ReadInt32() {
        Need(4);
        int32_t v;
        std::memcpy(&v, data_ + pos_, 4);
        pos_ += 4;
        return v;
    }
    std::string ReadId() {
        Need(4);
        std::string id(reinterpret_cast<const char*>(data_ + pos_), 4);
        pos_ += 4;
        return id;
    }
    void Skip(int64_t n) {
        if (n < 0) throw ParseFailure(fmt::format("negative size {} at byte {}", n, pos_));
        Need(size_t(n));
        pos_ += size_t(n);
    }
    // A count of items of at least `minBytes` each; fails at once when the data cannot hold them.
    int32_t ReadCount(size_t minBytes) {
        int32_t count = ReadInt32();
        if (count > 0) Need(size_t(count) * minBytes);
        return count;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

VoxelParse::VoxelParse() : palette_(std::make_shared<VoxelPalette>()) {
    palette_->fill(engine::Color(0, 0, 0, 0));
}

VoxelGridPtr VoxelParse::ParseExternal(const std::vector<uint8_t>* voxelBytes, VoxelPalettePtr& palette,
                                       std::string* error) {
    if (!voxelBytes) {
        if (error) error->clear();
        palette = palette_;
        return grid_;
    }
    return ParseExternal(std::span<const uint8_t>(*voxelBytes), palette, error);
}

VoxelGridPtr VoxelParse::ParseExternal(std::span<const uint8_t> voxelBytes, VoxelPalettePtr& palette,
                                       std::string* error) {
    Reader in(voxelBytes);
    std::string failure;
    try {
        ReadChunks(in);
    } catch (const ParseFailure& e) {
        failure = e.what();
    }
    if (building_) grid_ = std::move(building_);
    buildingFilled_ = false;
    if (seenSet_) seen_.assign(seen_.size(), 0), seenSet_ = 0;
    if (error) *error = failure;
    palette = palette_;
    return grid_;
}

void VoxelParse::ReadChunks(Reader& in) {
    magic_ = in.ReadId();
    // Magic and version are debug notes, and the log has no debug level: they are kept (magic(),
    // version()) but not logged.
    version_ = in.ReadInt32();

    in.ReadId(); // the main chunk's identifier, whatever it is
    int32_t contentSize = in.ReadInt32();
    int32_t childrenSize = in.ReadInt32();
    in.Skip(contentSize);
    // Sizes are signed in the file; the running count is wide so that it cannot wrap.
    int64_t consumed = 0;
    while (consumed < childrenSize)
        consumed += ReadChildChunk(in);
}

int64_t VoxelParse::ReadChildChunk(Reader& in) {
    std::string id = in.ReadId();
    int32_t contentSize = in.ReadInt32();
    int32_t childrenSize = in.ReadInt32();
    // Whatever is actually read, the chunk counts as its declared sizes.
    int64_t declared = 12 + int64_t(contentSize) + int64_t(childrenSize);
    if (id == "RGBA") {
        ReadRGBA_CHUNK(in);
        return declared;
    }
    if (id == "PACK")
        ReadPack_CHUNK(in);
    else if (id == "SIZE")
        ReadSIZE_CHUNK(in);
    else if (id == "XYZI")
        ReadXYZI_CHUNK(in);
    else if (id == "nTRN")
        ReadnTRN_CHUNK(in);
    else if (id == "nGRP")
        ReadnGRP_CHUNK(in);
    else if (id == "nSHP")
        ReadnSHP_CHUNK(in);
    else if (id == "MATL")
        ReadMATL_CHUNK(in);
    else if (id == "LAYR")
        ReadLAYR_CHUNK(in);
    else {
        Log::Info("遇到未知的chunk类型:" + id);
        in.Skip(contentSize);
        in.Skip(childrenSize);
        return declared;
    }
    if (childrenSize > 0) in.Skip(childrenSize);
    return declared;
}

void VoxelParse::ReadPack_CHUNK(Reader& in) {
    modelCount_ = in.ReadInt32(); // a debug note as the header is: kept, not logged
}

void VoxelParse::ReadSIZE_CHUNK(Reader& in) {
    int32_t fx = in.ReadInt32();
    int32_t fy = in.ReadInt32();
    int32_t fz = in.ReadInt32();
    // Voxel coordinates are bytes, so a larger grid could never be filled; refusing it keeps a
    // corrupt size from asking for gigabytes.
    auto bad = [](int32_t v) { return v < 0 || v > kMaxSize; };
    if (bad(fx) || bad(fy) || bad(fz))
        throw ParseFailure(fmt::format("model size {} x {} x {} is outside 0..{}", fx, fy, fz, kMaxSize));
    // The replaced grid goes first, so that the new one can take its storage.
    building_.reset();
    building_ = std::make_shared<VoxelGrid>(fx, fz, fy, spare_);
    buildingFilled_ = false;
}

bool VoxelParse::TestAndSetSeen(uint32_t key) {
    if (seen_.empty()) seen_.assign((kMaxSize * kMaxSize * kMaxSize) / 64, 0);
    uint64_t& w = seen_[key >> 6];
    uint64_t m = uint64_t(1) << (key & 63);
    bool was = (w & m) != 0;
    w |= m;
    ++seenSet_;
    return was;
}

void VoxelParse::ClearSeen(const uint8_t* entries, uint32_t count) {
    // Clearing bit by bit follows the chunk's size; a whole sweep is cheaper for big chunks.
    if (count > seen_.size() / 4) {
        seen_.assign(seen_.size(), 0);
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = entries + 4 * i;
            uint32_t key = (uint32_t(e[0]) << 16) | (uint32_t(e[2]) << 8) | e[1];
            seen_[key >> 6] &= ~(uint64_t(1) << (key & 63));
        }
    }
    seenSet_ = 0;
}

namespace {

// The common case of an "XYZI" chunk: voxels inside a grid no earlier chunk has filled, each at a
// cell not yet marked. The loop keeps everything in locals that the colour writes cannot alias.
class FreshFill {
public:
    explicit FreshFill(VoxelGrid& grid) : access_(grid.BeginFill()) {
        for (uint32_t v = 0; v < 256; ++v) {
            colourOf_[v] = uint8_t(v == 0 ? 0 : v - 1);
            partY_[v] = v < uint32_t(grid.sizeY()) ? grid.Linear(0, int(v), 0) : kOff;
            partX_[v] = v < uint32_t(grid.sizeX()) ? v * grid.StrideX() : kOff;
            partZ_[v] = v < uint32_t(grid.sizeZ()) ? v : kOff;
        }
    }

    // Places entries from `begin` on and returns the first one it cannot take (outside the grid,
    // or at a marked cell), or `end` when it took them all.
    uint32_t Run(const uint8_t* entries, uint32_t begin, uint32_t end) const {
        uint64_t* bits = access_.bits;
        uint8_t* colours = access_.colours;
        // One word load per entry: taking the bytes one by one is fewer instructions but, mixed with
        // the colour byte stores, runs half again slower.
        for (uint32_t i = begin; i < end; ++i) {
            uint32_t e;
            std::memcpy(&e, entries + 4 * size_t(i), 4);
            uint32_t cell = partY_[(e >> 16) & 255] + partX_[e & 255] + partZ_[(e >> 8) & 255];
            if (cell >= kOff) return i;
            uint64_t& word = bits[cell >> 6];
            uint64_t mask = uint64_t(1) << (cell & 63);
            if (word & mask) return i;
            word |= mask;
            colours[cell] = colourOf_[e >> 24];
        }
        return end;
    }

private:
    // A cell number is the sum of three per-axis parts; an axis value outside the grid gives a part
    // so large that the sum shows it, which saves the bounds tests.
    static constexpr uint32_t kOff = uint32_t(1) << 30;
    VoxelGrid::FillAccess access_;
    uint32_t partY_[256], partX_[256], partZ_[256];
    uint8_t colourOf_[256]; // colour byte c names the c-th palette entry counting from 1; 0 acts as 1
};

} // namespace

void VoxelParse::PlaceVoxel(const uint8_t* e, bool fresh, uint32_t& repeats, uint32_t& outside) {
    VoxelGrid* grid = building_.get();
    int x = e[0], y = e[2], z = e[1];
    bool inside = grid && grid->Inside(x, y, z);
    uint32_t key = (uint32_t(x) << 16) | (uint32_t(y) << 8) | uint32_t(z);
    bool repeated;
    if (inside) {
        uint32_t cell = grid->Linear(x, y, z);
        bool marked = grid->Mark(cell);
        repeated = fresh ? marked : TestAndSetSeen(key);
        // Colour byte c names the file's c-th palette entry counting from 1; 0 acts as 1.
        grid->SetColorIndex(cell, uint8_t(e[3] - (e[3] != 0)));
    } else {
        repeated = TestAndSetSeen(key);
    }
    if (repeated && ++repeats <= kMaxLinesPerChunk)
        Log::Error(fmt::format("出现重复位置块{},{},{}", x, y, z));
    if (!inside && ++outside <= kMaxLinesPerChunk) Log::Info("it's out of size");
}

void VoxelParse::ReadXYZI_CHUNK(Reader& in) {
    int32_t declared = in.ReadInt32();
    if (declared < 0) throw ParseFailure(fmt::format("negative voxel count {}", declared));
    // Entries that are present are taken even when the file ends inside the chunk.
    uint32_t available = uint32_t(std::min<size_t>(size_t(declared), in.remaining() / 4));
    const uint8_t* entries = in.here();
    VoxelGrid* grid = building_.get();
    // In the first chunk of a grid a position repeats exactly when its cell is already marked, so
    // the position set is needed only for voxels outside the grid (and for later chunks).
    bool fresh = grid && !buildingFilled_;
    uint32_t repeats = 0, outside = 0;
    if (fresh) {
        FreshFill fill(*grid);
        uint32_t i = 0;
        for (;;) {
            uint32_t stop = fill.Run(entries, i, available);
            grid->AddCount(stop - i);
            if (stop == available) break;
            PlaceVoxel(entries + 4 * size_t(stop), fresh, repeats, outside);
            i = stop + 1;
        }
    } else {
        for (uint32_t i = 0; i < available; ++i)
            PlaceVoxel(entries + 4 * i, fresh, repeats, outside);
    }
    if (repeats > kMaxLinesPerChunk)
        Log::Error(fmt::format("{} more repeated positions in this chunk", repeats - kMaxLinesPerChunk));
    if (outside > kMaxLinesPerChunk)
        Log::Info(fmt::format("{} more voxels out of size in this chunk", outside - kMaxLinesPerChunk));
    if (grid) buildingFilled_ = true;
    if (seenSet_) ClearSeen(entries, available);
    in.Skip(int64_t(available) * 4);
    if (available < uint32_t(declared)) in.Need(size_t(declared - available) * 4);
}

void VoxelParse::ReadRGBA_CHUNK(Reader& in) {
    in.Need(256 * 4);
    const uint8_t* p = in.here();
    VoxelPalette& palette = *palette_;
    for (int i = 0; i < 256; ++i, p += 4)
        palette[i] = engine::Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
    in.Skip(256 * 4);
}

void VoxelParse::ReadSTRING_TYPE(Reader& in) {
    int32_t length = in.ReadInt32();
    if (length < 0) throw ParseFailure(fmt::format("negative string length {}", length));
    in.Skip(length);
}

void VoxelParse::ReadDICT_TYPE(Reader& in) {
    // The attributes shape nothing in the game, so they are stepped over rather than collected.
    int32_t pairs = in.ReadCount(8);
    for (int32_t i = 0; i < pairs; ++i) {
        ReadSTRING_TYPE(in);
        ReadSTRING_TYPE(in);
    }
}

void VoxelParse::ReadnTRN_CHUNK(Reader& in) {
    in.ReadInt32(); // node id
    ReadDICT_TYPE(in);
    in.ReadInt32(); // child node id
    in.ReadInt32(); // reserved id
    in.ReadInt32(); // layer id
    int32_t frames = in.ReadCount(4);
    for (int32_t i = 0; i < frames; ++i)
        ReadDICT_TYPE(in);
}

void VoxelParse::ReadnGRP_CHUNK(Reader& in) {
    in.ReadInt32(); // node id
    ReadDICT_TYPE(in);
    int32_t children = in.ReadCount(4);
    if (children > 0) in.Skip(int64_t(children) * 4);
}

void VoxelParse::ReadnSHP_CHUNK(Reader& in) {
    in.ReadInt32(); // node id
    ReadDICT_TYPE(in);
    int32_t models = in.ReadCount(8);
    for (int32_t i = 0; i < models; ++i) {
        in.ReadInt32(); // model id
        ReadDICT_TYPE(in);
    }
}

void VoxelParse::ReadMATL_CHUNK(Reader& in) {
    in.ReadInt32(); // material id
    ReadDICT_TYPE(in);
}

void VoxelParse::ReadLAYR_CHUNK(Reader& in) {
    in.ReadInt32(); // layer id
    ReadDICT_TYPE(in);
    in.ReadInt32(); // reserved id
}
