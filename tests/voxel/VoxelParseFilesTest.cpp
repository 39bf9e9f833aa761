// Every editor file in the shared sample folder parses, and its grid matches a count made here
// straight from the raw chunk bytes (walking chunks by their declared sizes, unlike the reader).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "voxel/VoxelHelper.h"
#include "voxel/VoxelParse.h"

namespace fs = std::filesystem;

namespace {

// The sizes start at -1, so CountRaw's range test (a byte below the size) fails for any entry that
// comes before a SIZE chunk, and such entries are dropped.
struct RawModel {
    int fx = -1, fy = -1, fz = -1;
    // The key is x << 16 | y << 8 | z in game axes, where game y is the file's third byte. File
    // position (3, 5, 7) gives 3 << 16 | 7 << 8 | 5 = 198405.
    std::vector<std::pair<uint32_t, uint8_t>> entries; // game cell key, colour byte, in file order
};

// Copies four bytes because a chunk may start at an unaligned offset. The caller must keep p + 4
// within the buffer.
int32_t At(const std::vector<uint8_t>& b, size_t p) {
    int32_t v;
    std::memcpy(&v, b.data() + p, 4);
    return v;
}

RawModel CountRaw(const std::vector<uint8_t>& b) {
    RawModel m;
    // Offset 20 is the 8-byte file header plus the 12-byte header of the outer chunk. That chunk's
    // own content size is at 12 and its children's size at 16, so the children begin after the
    // content and stop at end.
    size_t end = 20 + size_t(At(b, 12)) + size_t(At(b, 16));
    for (size_t p = 20 + size_t(At(b, 12)); p + 12 <= end;) {
        std::string id(reinterpret_cast<const char*>(&b[p]), 4);
        size_t n = size_t(At(b, p + 4)), kids = size_t(At(b, p + 8));
        if (id == "SIZE") {
            // Starting a fresh model also throws away the entries of an earlier one, so a file
            // with several models is counted by its last, the one the reader returns.
            m = RawModel{At(b, p + 12), At(b, p + 16), At(b, p + 20), {}};
        } else if (id == "XYZI") {
            int32_t k = At(b, p + 12);
            for (int32_t i = 0; i < k; ++i) {
                const uint8_t* e = &b[p + 16 + 4 * size_t(i)];
                if (e[0] < m.fx && e[1] < m.fy && e[2] < m.fz)
                    m.entries.push_back({uint32_t(e[0] << 16 | e[2] << 8 | e[1]), e[3]});
            }
        }
        // The step covers the header, content and children of every chunk, whatever its id, so a
        // misread field inside one chunk cannot shift the walk.
        p += 12 + n + kids;
    }
    return m;
}

// Distinct cells with the colour byte of their last entry.
std::vector<std::pair<uint32_t, uint8_t>> LastPerCell(std::vector<std::pair<uint32_t, uint8_t>> entries) {
    // The sort must be stable: entries with equal keys stay in file order, and the loop below then
    // overwrites the earlier colour with the later one.
    std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::pair<uint32_t, uint8_t>> out;
    for (const auto& e : entries) {
        if (!out.empty() && out.back().first == e.first)
            out.back() = e;
        else
            out.push_back(e);
    }
    return out;
}

TEST(VoxelParseFiles, EditorFilesMatchARawCount) {
    fs::path dir = fs::path(TESSERA_SHARED_DIR) / "vox";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no sample folder " << dir;
    engine::Log::SetFilter(engine::LogLevel::Error);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".vox") continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        RawModel raw = CountRaw(bytes);
        auto cells = LastPerCell(raw.entries);
        VoxelParse reader;
        VoxelPalettePtr palette;
        std::string error;
        VoxelGridPtr grid = reader.ParseExternal(&bytes, palette, &error);
        std::string name = entry.path().filename().string();
        ASSERT_TRUE(error.empty()) << name << ": " << error;
        ASSERT_TRUE(grid) << name;
        // The grid's y size is compared with the file's z size and the other way round, matching
        // the swapped axes in the keys.
        EXPECT_EQ(grid->sizeX(), raw.fx) << name;
        EXPECT_EQ(grid->sizeY(), raw.fz) << name;
        EXPECT_EQ(grid->sizeZ(), raw.fy) << name;
        EXPECT_EQ(grid->Count(), cells.size()) << name;
        for (const auto& [key, colour] : cells) {
            int x = int(key >> 16), y = int((key >> 8) & 255), z = int(key & 255);
            ASSERT_TRUE(grid->Occupied(x, y, z)) << name << " cell " << x << "," << y << "," << z;
            // Bytes 0 and 1 both stand for index 0, and byte 12 for index 11. Without the special
            // case a zero byte would give -1.
            ASSERT_EQ(grid->ColorIndexLinear(grid->Linear(x, y, z)), colour == 0 ? 0 : colour - 1) << name;
        }
    }
    engine::Log::SetFilter(engine::LogLevel::Info);
    // A folder that exists but holds no model fails here, so the loop cannot pass by checking
    // nothing.
    EXPECT_GT(files, 0);
}

// The face budget leaves room above every real model: the editor's samples and the game's own.
TEST(VoxelParseFiles, EveryRealModelFitsTheFaceBudgetWithRoomToSpare) {
    std::vector<fs::path> files;
    for (const fs::path& dir :
         {fs::path(TESSERA_SHARED_DIR) / "vox", fs::path(TESSERA_RESOURCES_DIR) / "Voxels"})
        if (fs::is_directory(dir))
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.path().extension() == ".vox") files.push_back(entry.path());
    if (files.empty()) GTEST_SKIP() << "no model files";
    engine::Log::SetFilter(engine::LogLevel::Error);
    uint64_t most = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        VoxelParse reader;
        VoxelPalettePtr palette;
        VoxelGridPtr grid = reader.ParseExternal(&bytes, palette);
        most = std::max(most, VoxelHelper::CountVisibleFaces(grid));
    }
    engine::Log::SetFilter(engine::LogLevel::Info);
    // Doubling the largest count demands a factor of two in reserve: with a budget of 1000000 the
    // largest model may show at most 500000 faces.
    EXPECT_LE(most * 2, VoxelHelper::modelFaceBudget) << "the largest real model shows " << most << " faces";
}

} // namespace
