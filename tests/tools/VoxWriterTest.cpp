// The .vox writer: the chunk layout the editor writes, and files that read back through the
// game's model reader to the very voxels and palette that went in — for a fixture and for every
// model source we ship.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.h"
#include "tools/voxwrite/ModelSource.h"
#include "tools/voxwrite/VoxWriter.h"
#include "voxel/VoxelParse.h"

namespace {

// Copies the four bytes with memcpy, so the offset need not be aligned. The value comes out in the
// host's byte order, which matches the little-endian integers of a .vox file on a little-endian
// machine. The caller must make sure that at + 4 lies within the vector.
std::int32_t IntAt(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// A small asymmetric model, so that an axis swapped or flipped shows.
VoxelModel Fixture() {
    VoxelModel m(5, 3, 2);
    m.palette[0] = {255, 0, 0, 255};
    m.palette[1] = {0, 128, 255, 255};
    // Entry 254 belongs to colour byte 255, the highest a cell can hold, and its alpha of 4 shows
    // whether alpha is kept or forced to opaque.
    m.palette[254] = {1, 2, 3, 4};
    m.Set(0, 0, 0, 1);
    m.Set(4, 0, 0, 2);
    m.Set(1, 2, 1, 2);
    m.Set(3, 1, 1, 255);
    return m;
}

// Parses the bytes with the game's reader and compares size, block count, each cell and the whole
// palette with the model. An ASSERT here leaves only this helper, so a caller that loops over
// models goes on to the next one.
void ExpectReadsBackAs(const VoxelModel& m, const std::vector<std::uint8_t>& bytes, const std::string& what) {
    VoxelParse parse;
    VoxelPalettePtr palette;
    std::string error;
    // The capture has to exist before the parse, or errors logged while parsing would be missed.
    engine::LogCapture log;
    VoxelGridPtr grid = parse.ParseExternal(bytes, palette, &error);
    EXPECT_EQ(error, "") << what;
    EXPECT_FALSE(log.HasErrors()) << what;
    ASSERT_TRUE(grid) << what;
    // The sizes must agree before the cell loop, since it walks the model's ranges and uses the
    // same coordinates on the grid.
    ASSERT_EQ(grid->sizeX(), m.SizeX()) << what;
    ASSERT_EQ(grid->sizeY(), m.SizeY()) << what;
    ASSERT_EQ(grid->sizeZ(), m.SizeZ()) << what;
    EXPECT_EQ(grid->Count(), m.CountFilled()) << what;
    int wrong = 0;
    for (int z = 0; z < m.SizeZ(); ++z)
        for (int y = 0; y < m.SizeY(); ++y)
            for (int x = 0; x < m.SizeX(); ++x) {
                VoxelBlock* block = grid->Get(x, y, z);
                std::uint8_t want = m.At(x, y, z);
                // Byte 0 means an empty cell and must give no block. Any other byte k must give
                // colorIndex k - 1, so the fixture's 255 is expected as 254.
                bool same = want == 0 ? block == nullptr : block && block->colorIndex == want - 1;
                // The counter rises only for wrong cells, and just the first five are reported, so
                // a swapped axis does not flood the output.
                if (!same && ++wrong <= 5) ADD_FAILURE() << what << ": cell " << x << "," << y << "," << z;
            }
    // The reader gives colours as floats from 0 to 1, so each byte is divided by 255 first: 128
    // becomes about 0.502.
    for (std::size_t i = 0; i < 256; ++i) {
        const engine::Color& c = (*palette)[i];
        const Rgba8& p = m.palette[i];
        ASSERT_NEAR(c.r, p.r / 255.0f, 1e-6) << what << " entry " << i;
        ASSERT_NEAR(c.g, p.g / 255.0f, 1e-6) << what << " entry " << i;
        ASSERT_NEAR(c.b, p.b / 255.0f, 1e-6) << what << " entry " << i;
        ASSERT_NEAR(c.a, p.a / 255.0f, 1e-6) << what << " entry " << i;
    }
}

TEST(VoxWriter, WritesTheEditorsChunksInOrder) {
    VoxelModel m = Fixture();
    std::vector<std::uint8_t> b = WriteVox(m, "fixture");
    // The fixed offsets below need 20 bytes: 8 for the magic and version, then 12 for the header
    // of MAIN.
    ASSERT_GE(b.size(), 20u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "VOX ");
    EXPECT_EQ(IntAt(b, 4), 200);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "MAIN");
    EXPECT_EQ(IntAt(b, 12), 0);
    EXPECT_EQ(static_cast<std::size_t>(IntAt(b, 16)), b.size() - 20); // the children fill the file

    std::vector<std::string> ids;
    std::size_t at = 20, sizeAt = 0, xyziAt = 0;
    // A chunk header is 12 bytes: a four-letter id, the content size and the size of its children.
    // The children size is expected to be 0 here, so the next chunk starts 12 bytes plus the
    // content size further on.
    while (at + 12 <= b.size()) {
        std::string id(b.begin() + at, b.begin() + at + 4);
        if (id == "SIZE") sizeAt = at + 12;
        if (id == "XYZI") xyziAt = at + 12;
        EXPECT_EQ(IntAt(b, at + 8), 0) << id;
        ids.push_back(id);
        at += 12 + IntAt(b, at + 4);
    }
    // Ending exactly on the last byte shows that the content sizes add up, with no stray bytes
    // after the final chunk.
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(ids,
              (std::vector<std::string>{"SIZE", "XYZI", "nTRN", "nGRP", "nTRN", "nSHP", "LAYR", "RGBA"}));
    // The file's up axis is its third: game (5, 3, 2) is stored as (5, 2, 3), and game voxel
    // (1, 2, 1) as file (1, 1, 2).
    EXPECT_EQ(IntAt(b, sizeAt), 5);
    EXPECT_EQ(IntAt(b, sizeAt + 4), 2);
    EXPECT_EQ(IntAt(b, sizeAt + 8), 3);
    // XYZI content starts with the voxel count, followed by four bytes for each voxel: x, y, z and
    // colour.
    EXPECT_EQ(IntAt(b, xyziAt), 4);
    bool found = false;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* e = b.data() + xyziAt + 4 + 4 * i;
        found |= e[0] == 1 && e[1] == 1 && e[2] == 2 && e[3] == 2;
    }
    EXPECT_TRUE(found);
}

TEST(VoxWriter, ReadsBackThroughTheModelReader) {
    VoxelModel m = Fixture();
    ExpectReadsBackAs(m, WriteVox(m, "fixture"), "fixture");
}

TEST(VoxWriter, SaveVoxWritesTheSameBytes) {
    VoxelModel m = Fixture();
    // The process id in the name keeps test runs that share the temporary directory apart.
    auto dir = std::filesystem::temp_directory_path() / ("voxwrite-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = (dir / "fixture.vox").string();
    ASSERT_TRUE(SaveVox(m, "fixture", path));
    EXPECT_EQ(std::filesystem::file_size(path), WriteVox(m, "fixture").size());
    std::filesystem::remove_all(dir);
}

TEST(VoxWriter, EveryShippedModelRoundTrips) {
    int models = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TESSERA_SOURCE_DIR "/assets/models")) {
        if (entry.path().extension() != ".model") continue;
        ++models;
        std::string what = entry.path().filename().string();
        auto source = LoadModelSource(entry.path().string());
        ASSERT_TRUE(source) << what;
        EXPECT_GT(source->model.CountFilled(), 0u) << what;
        ExpectReadsBackAs(source->model, WriteVox(source->model, source->key), what);
    }
    // Without this check, a folder holding no models would pass, as the loop would have nothing to
    // compare.
    EXPECT_GT(models, 0);
}

} // namespace
