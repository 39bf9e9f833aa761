// Every editor file in the shared sample folder parses, and its grid matches a count made here
// straight from the raw chunk bytes (walking chunks by their declared sizes, unlike the reader).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/core/Log.h"
#include "voxel/VoxelParse.h"

namespace fs = std::filesystem;

namespace {

struct RawModel {
    int fx = -1, fy = -1, fz = -1;
    std::map<uint32_t, uint8_t> voxels; // game cell key -> last colour byte
};

int32_t At(const std::vector<uint8_t>& b, size_t p) {
    int32_t v;
    std::memcpy(&v, b.data() + p, 4);
    return v;
}

RawModel CountRaw(const std::vector<uint8_t>& b) {
    RawModel m;
    size_t end = 20 + size_t(At(b, 12)) + size_t(At(b, 16));
    for (size_t p = 20 + size_t(At(b, 12)); p + 12 <= end;) {
        std::string id(reinterpret_cast<const char*>(&b[p]), 4);
        size_t n = size_t(At(b, p + 4)), kids = size_t(At(b, p + 8));
        if (id == "SIZE") {
            m = RawModel{At(b, p + 12), At(b, p + 16), At(b, p + 20), {}};
        } else if (id == "XYZI") {
            int32_t k = At(b, p + 12);
            for (int32_t i = 0; i < k; ++i) {
                const uint8_t* e = &b[p + 16 + 4 * size_t(i)];
                if (e[0] < m.fx && e[1] < m.fy && e[2] < m.fz)
                    m.voxels[(e[0] << 16) | (e[2] << 8) | e[1]] = e[3];
            }
        }
        p += 12 + n + kids;
    }
    return m;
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
        VoxelParse reader;
        VoxelPalettePtr palette;
        std::string error;
        VoxelGridPtr grid = reader.ParseExternal(&bytes, palette, &error);
        std::string name = entry.path().filename().string();
        ASSERT_TRUE(error.empty()) << name << ": " << error;
        ASSERT_TRUE(grid) << name;
        EXPECT_EQ(grid->sizeX(), raw.fx) << name;
        EXPECT_EQ(grid->sizeY(), raw.fz) << name;
        EXPECT_EQ(grid->sizeZ(), raw.fy) << name;
        EXPECT_EQ(grid->Count(), raw.voxels.size()) << name;
        for (const auto& [key, colour] : raw.voxels) {
            const VoxelBlock* block = grid->Get(int(key >> 16), int((key >> 8) & 255), int(key & 255));
            ASSERT_NE(block, nullptr) << name << " cell " << key;
            ASSERT_EQ(block->colorIndex, colour == 0 ? 0 : colour - 1) << name;
        }
    }
    engine::Log::SetFilter(engine::LogLevel::Info);
    EXPECT_GT(files, 0);
}

} // namespace
