/*
 * Builds small model files in memory, runs them through a VoxelParse reader and checks the grid,
 * palette, error text and log lines that come out. Parse gathers the three results of one call in
 * a Parsed value. The reader keeps its last grid and its palette between calls, so tests that pass
 * one reader several files depend on their order, while the others use a fresh reader for each
 * file. Voxels are written in file axes and looked up in game axes, with the second and third
 * coordinates swapped.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/voxel/VoxFileBuilder.h"
#include "voxel/VoxelParse.h"

using engine::Color;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// The grid and palette may be shared with the reader: a later parse with the same reader can
// return the same objects, so two Parsed values can be compared by pointer.
struct Parsed {
    VoxelGridPtr grid;
    VoxelPalettePtr palette;
    std::string error;
};

Parsed Parse(VoxelParse& reader, const std::vector<uint8_t>& bytes) {
    Parsed p;
    p.grid = reader.ParseExternal(&bytes, p.palette, &p.error);
    return p;
}

// Three different sizes make a wrong swap visible: file size (10, 20, 30) becomes (10, 30, 20),
// and the voxel at (3, 5, 7) moves to (3, 7, 5). The unswapped cell lies inside the grid too, so
// its null result means empty, not out of range.
TEST(VoxelParse, FileAxesBecomeGameAxesAndColourBytesCountFromOne) {
    std::vector<std::array<uint8_t, 4>> pal(256, {0, 0, 0, 255});
    pal[10] = {10, 20, 30, 255};   // the eleventh, which an off-by-one would pick
    pal[11] = {200, 100, 50, 255}; // the file's twelfth entry
    auto bytes = VoxFileBuilder().Size(10, 20, 30).Voxels({{3, 5, 7, 12}}).Palette(pal).Build();
    VoxelParse reader;
    Parsed p = Parse(reader, bytes);
    ASSERT_TRUE(p.error.empty()) << p.error;
    ASSERT_TRUE(p.grid);
    EXPECT_EQ(p.grid->sizeX(), 10);
    EXPECT_EQ(p.grid->sizeY(), 30);
    EXPECT_EQ(p.grid->sizeZ(), 20);
    EXPECT_EQ(p.grid->Count(), 1u);
    EXPECT_EQ(p.grid->Get(3, 5, 7), nullptr);
    VoxelBlock* b = p.grid->Get(3, 7, 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->colorIndex, 11);
    EXPECT_EQ((*p.palette)[b->colorIndex], Color(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1));
}

TEST(VoxelParse, ColourByteToIndex) {
    struct Case {
        uint8_t byte;
        uint8_t index;
    };
    // Subtracting one from every byte would wrap 0 round to 255, so 0 shares index 0 with byte 1.
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{255, 254}}) {
        VoxelParse reader;
        Parsed p = Parse(reader, VoxFileBuilder().Size(2, 2, 2).Voxels({{1, 0, 1, c.byte}}).Build());
        ASSERT_NE(p.grid->Get(1, 1, 0), nullptr) << int(c.byte);
        EXPECT_EQ(p.grid->Get(1, 1, 0)->colorIndex, c.index) << int(c.byte);
    }
}

// Within the first chunk (3, 5, 7) appears twice, giving one error line in game axes, 3,7,5. The
// last bytes, 9 and 6, become indices 8 and 5. Four entries fill two cells, so Count must not rise
// when a cell is overwritten.
TEST(VoxelParse, RepeatedPositionIsReportedOncePerChunkAndTheLaterColourWins) {
    LogCapture log;
    VoxelParse reader;
    Parsed p = Parse(reader, VoxFileBuilder()
                                 .Size(8, 8, 8)
                                 .Voxels({{3, 5, 7, 4}, {1, 1, 1, 2}, {3, 5, 7, 9}})
                                 .Voxels({{1, 1, 1, 6}}) // across chunks: not reported
                                 .Build());
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"出现重复位置块3,7,5"});
    EXPECT_EQ(p.grid->Get(3, 7, 5)->colorIndex, 8);
    EXPECT_EQ(p.grid->Get(1, 1, 1)->colorIndex, 5);
    EXPECT_EQ(p.grid->Count(), 2u);
}

// The repeat check has to come before the range check drops the voxel. Both entries are out of
// range and get an Info line each, while the second also gets the Error line.
TEST(VoxelParse, RepeatsOutsideTheGridAreReportedToo) {
    LogCapture log;
    VoxelParse reader;
    Parse(reader, VoxFileBuilder().Size(4, 4, 4).Voxels({{9, 0, 0, 1}, {9, 0, 0, 1}}).Build());
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"出现重复位置块9,0,0"});
    EXPECT_EQ(log.Texts(LogLevel::Info), (std::vector<std::string>{"it's out of size", "it's out of size"}));
}

// The header and the model count are debug notes; the log has no debug level, so a clean file
// writes no line at all, and the values are still there to ask for.
TEST(VoxelParse, HeaderAndModelCountAreKeptButNotLogged) {
    LogCapture log;
    std::vector<uint8_t> pack;
    VoxFileBuilder::Int(pack, 3);
    VoxelParse reader;
    Parsed p =
        Parse(reader, VoxFileBuilder().Chunk("PACK", pack).Size(2, 2, 2).Voxels({{0, 0, 0, 1}}).Build(200));
    ASSERT_TRUE(p.error.empty()) << p.error;
    // The streamed text is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    EXPECT_EQ(reader.magic(), "VOX ");
    EXPECT_EQ(reader.version(), 200);
    // The count comes from the PACK chunk as written, 3, although this file holds a single model.
    EXPECT_EQ(reader.modelCount(), 3);
}

TEST(VoxelParse, VoxelOutsideTheGridIsLoggedAndDropped) {
    // Coordinate 40 is the first value outside a size of 40, so this tests the exact edge on each
    // axis in turn. The second voxel shows that reading goes on after the dropped one.
    for (int axis = 0; axis < 3; ++axis) {
        LogCapture log;
        VoxelParse reader;
        uint8_t c[3] = {1, 1, 1};
        c[axis] = 40;
        Parsed p = Parse(
            reader, VoxFileBuilder().Size(40, 40, 40).Voxels({{c[0], c[1], c[2], 3}, {0, 0, 0, 3}}).Build());
        EXPECT_TRUE(log.Contains(LogLevel::Info, "it's out of size")) << axis;
        EXPECT_EQ(p.grid->Count(), 1u) << axis;
        EXPECT_NE(p.grid->Get(0, 0, 0), nullptr);
    }
}

// The reader goes by the declared children size. With 0 it reads no chunk, so a new reader has no
// grid to give and a used one hands back the very grid of its last file.
TEST(VoxelParse, NoChildrenGivesNoGridOrThePreviousOne) {
    VoxelParse reader;
    auto empty = VoxFileBuilder().Size(2, 2, 2).Voxels({{0, 0, 0, 1}}).BuildWithChildrenSize(0);
    EXPECT_EQ(Parse(reader, empty).grid, nullptr);
    Parsed first = Parse(reader, VoxFileBuilder().Size(3, 3, 3).Voxels({{0, 0, 0, 1}}).Build());
    EXPECT_EQ(Parse(reader, empty).grid, first.grid);
}

// The chunk has five content bytes and two bytes of children. Skipping just the content would
// leave the next header to be read two bytes too early.
TEST(VoxelParse, UnknownChunkIsSkippedAndLaterChunksAreRead) {
    LogCapture log;
    VoxelParse reader;
    Parsed p = Parse(
        reader,
        VoxFileBuilder().Chunk("rOBJ", {1, 2, 3, 4, 5}, {9, 9}).Size(4, 4, 4).Voxels({{1, 2, 3, 5}}).Build());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "遇到未知的chunk类型:rOBJ"));
    EXPECT_TRUE(p.error.empty()) << p.error;
    ASSERT_NE(p.grid->Get(1, 3, 2), nullptr);
}

TEST(VoxelParse, SceneGraphChunksAreReadInStep) {
    using B = VoxFileBuilder;
    std::vector<uint8_t> trn, grp, shp, matl, layr;
    // The chunks are read field by field, so each count must agree with what follows it. The final
    // 2 here announces the two frame dictionaries written next; a reader that took one would be
    // out of step for the rest of the file.
    B::Int(trn, 0), B::Dict(trn, {{"_name", "root"}}), B::Int(trn, 1), B::Int(trn, -1), B::Int(trn, 0),
        B::Int(trn, 2);
    B::Dict(trn, {{"_t", "1 2 3"}}), B::Dict(trn, {{"_r", "4"}, {"_f", "7"}});
    B::Int(grp, 1), B::Dict(grp, {}), B::Int(grp, 2), B::Int(grp, 2), B::Int(grp, 3);
    // The 2 after the empty dictionary counts the models that follow, each an id with its own
    // dictionary: 0 with one pair, then 1 with none.
    B::Int(shp, 2), B::Dict(shp, {}), B::Int(shp, 2), B::Int(shp, 0), B::Dict(shp, {{"_f", "0"}}),
        B::Int(shp, 1), B::Dict(shp, {});
    B::Int(matl, 5), B::Dict(matl, {{"_type", "_metal"}, {"_rough", "0.1"}});
    B::Int(layr, 0), B::Dict(layr, {{"_name", "layer"}}), B::Int(layr, -1);
    std::vector<uint8_t> pack;
    B::Int(pack, 1);
    VoxelParse reader;
    Parsed p = Parse(reader, B().Chunk("PACK", pack)
                                 .Size(5, 5, 5)
                                 .Voxels({{4, 4, 4, 1}})
                                 .Chunk("nTRN", trn)
                                 .Chunk("nGRP", grp)
                                 .Chunk("nSHP", shp)
                                 .Chunk("MATL", matl)
                                 .Chunk("LAYR", layr)
                                 .Size(6, 7, 8)
                                 .Voxels({{5, 6, 7, 2}})
                                 .Build());
    EXPECT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(reader.modelCount(), 1);
    // Only the last model survives.
    ASSERT_TRUE(p.grid);
    EXPECT_EQ(p.grid->sizeY(), 8);
    EXPECT_EQ(p.grid->Count(), 1u);
    EXPECT_NE(p.grid->Get(5, 7, 6), nullptr);
}

// The reader hands out one shared array, so the all-zero check on the first palette must run
// before the second file is parsed: that file turns entry 0 red for every holder. The third file
// has no palette chunk and still shows the red.
TEST(VoxelParse, PaletteIsOneArrayThatOnlyAnRgbaChunkChanges) {
    VoxelParse reader;
    Parsed first = Parse(reader, VoxFileBuilder().Size(1, 1, 1).Voxels({{0, 0, 0, 1}}).Build());
    ASSERT_TRUE(first.palette);
    for (const Color& c : *first.palette)
        EXPECT_EQ(c, Color(0, 0, 0, 0));

    Parsed second = Parse(reader, VoxFileBuilder().Size(1, 1, 1).Palette({{255, 0, 0, 255}}).Build());
    Parsed third = Parse(reader, VoxFileBuilder().Size(1, 1, 1).Build());
    EXPECT_EQ(first.palette, second.palette);
    EXPECT_EQ(third.palette, first.palette);
    EXPECT_EQ((*third.palette)[0], Color(1, 0, 0, 1));
}

// Null bytes are not an error. The call fills the palette argument and clears the old text from
// the error string, as a successful parse would.
TEST(VoxelParse, AbsentBytesGiveThePreviousGridAndPalette) {
    VoxelParse reader;
    VoxelPalettePtr palette;
    EXPECT_EQ(reader.ParseExternal(static_cast<const std::vector<uint8_t>*>(nullptr), palette), nullptr);
    Parsed p = Parse(reader, VoxFileBuilder().Size(2, 2, 2).Voxels({{1, 1, 1, 1}}).Build());
    std::string error = "stale";
    EXPECT_EQ(reader.ParseExternal(static_cast<const std::vector<uint8_t>*>(nullptr), palette, &error),
              p.grid);
    EXPECT_EQ(palette, p.palette);
    EXPECT_TRUE(error.empty());
}

TEST(VoxelParse, EveryTruncationFailsCleanlyAndKeepsWhatWasRead) {
    auto full = VoxFileBuilder()
                    .Size(4, 4, 4)
                    .Voxels({{0, 0, 0, 1}, {1, 0, 0, 2}, {2, 0, 0, 3}})
                    .Palette({{1, 2, 3, 4}})
                    .Build();
    // Each cut needs a new reader, because a used one could return the grid of an earlier cut and
    // hide what this one read. Cut 0 is an empty file and must report the same error.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        VoxelParse reader;
        std::vector<uint8_t> part(full.begin(), full.begin() + cut);
        Parsed p = Parse(reader, part);
        EXPECT_NE(p.error.find("end of data"), std::string::npos) << cut << ": " << p.error;
        if (p.grid) {
            EXPECT_LE(p.grid->Count(), 3u);
        }
    }
    // Cut inside the voxel list: the whole entries before the cut are placed.
    VoxelParse reader;
    // The sum is the file header (8), the outer chunk header (12), the whole SIZE chunk (24), the
    // voxel chunk's header (12) and its count (4), which makes 60. Nine more bytes hold two whole
    // four-byte entries and one byte of the third.
    size_t voxelsStart = 8 + 12 + 24 + 12 + 4;
    Parsed p = Parse(reader, std::vector<uint8_t>(full.begin(), full.begin() + voxelsStart + 9));
    ASSERT_TRUE(p.grid);
    EXPECT_EQ(p.grid->Count(), 2u);
    EXPECT_NE(p.grid->Get(1, 0, 0), nullptr);
}

// Sizes and counts that would ask for absurd memory or loop for ever must fail at once.
TEST(VoxelParse, CorruptSizesAndCountsFail) {
    using B = VoxFileBuilder;
    auto withInt = [](const std::string& id, std::vector<int32_t> ints) {
        std::vector<uint8_t> c;
        for (int32_t v : ints)
            B::Int(c, v);
        return B().Chunk(id, c).Build();
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* errorPart;
    };
    // Counts must be checked without overflow: 0x40000000 group children of four bytes each need
    // 4294967296 bytes, which is 0 in 32 bits and would pass a narrow check. In the raw chunk the
    // bytes f0 ff ff ff are the little-endian size -16.
    std::vector<Case> cases = {
        {"negative size", B().Size(-1, 4, 4).Build(), "outside 0..256"},
        {"huge size", B().Size(100000, 100000, 100000).Build(), "outside 0..256"},
        {"one axis over the format's limit", B().Size(257, 1, 1).Build(), "outside 0..256"},
        {"negative voxel count", withInt("XYZI", {-5}), "negative voxel count"},
        {"voxel count beyond the data", withInt("XYZI", {0x7fffffff, 0}), "end of data"},
        {"dictionary count beyond the data", withInt("MATL", {1, 0x7fffffff}), "end of data"},
        {"negative string length", withInt("MATL", {1, 1, -3, 0}), "negative string length"},
        {"frame count beyond the data", withInt("nTRN", {0, 0, 1, -1, 0, 0x40000000}), "end of data"},
        {"group children beyond the data", withInt("nGRP", {0, 0, 0x40000000}), "end of data"},
        {"negative unknown chunk size",
         B().Raw({'a', 'b', 'c', 'd', 0xf0, 0xff, 0xff, 0xff, 0, 0, 0, 0}).Build(), "negative size"},
    };
    for (const Case& c : cases) {
        VoxelParse reader;
        Parsed p = Parse(reader, c.bytes);
        EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << c.name << ": " << p.error;
    }
}

// Position (1, 1, 1) would fit the 4 x 4 x 4 grid kept from the first file. It must still be
// refused, since a size does not carry over and the first caller still holds that grid.
TEST(VoxelParse, VoxelsWithoutASizeInTheFileLeaveThePreviousGridAlone) {
    VoxelParse reader;
    Parsed first = Parse(reader, VoxFileBuilder().Size(4, 4, 4).Voxels({{0, 0, 0, 1}}).Build());
    LogCapture log;
    Parsed second = Parse(reader, VoxFileBuilder().Voxels({{1, 1, 1, 1}}).Build());
    EXPECT_EQ(second.grid, first.grid);
    EXPECT_EQ(first.grid->Count(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "it's out of size"));
}

// Each kind of message is written 64 times per chunk and then summed up. Of 1000 equal voxels 999
// are repeats, leaving 935 for the summary and 65 error lines in all; all 1000 are out of size,
// leaving 936.
TEST(VoxelParse, ManyBadVoxelsEndInOneSummaryLine) {
    std::vector<VoxFileBuilder::Voxel> voxels(1000, {9, 9, 9, 1});
    LogCapture log;
    VoxelParse reader;
    Parse(reader, VoxFileBuilder().Size(2, 2, 2).Voxels(voxels).Build());
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 65u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "935 more repeated positions in this chunk"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "936 more voxels out of size in this chunk"));
}

// A grid can take over the storage of one that has gone; the previous model's cells must not show
// through, whether it went within the same file or between files.
TEST(VoxelParse, NewGridHoldsNoCellsOfAnEarlierModel) {
    // The full model has 216 cells and the sparse one 125, so the smaller grid fits into the
    // larger one's storage, and leftover cells would show up as extra occupied ones.
    std::vector<VoxFileBuilder::Voxel> full;
    for (uint8_t x = 0; x < 6; ++x)
        for (uint8_t y = 0; y < 6; ++y)
            for (uint8_t z = 0; z < 6; ++z)
                full.push_back({x, y, z, 9});
    auto sparse = [](VoxFileBuilder b) { return b.Size(5, 5, 5).Voxels({{1, 2, 3, 4}}).Build(); };
    auto check = [](const Parsed& p, const char* name) {
        ASSERT_TRUE(p.grid) << name;
        uint32_t end = p.grid->CellCount(), occupied = 0;
        // Walking the occupied cells checks the cells themselves, where Count alone could be right
        // while stale ones remain. NextOccupied gives a value of at least end when nothing is
        // left, which stops the loop.
        for (uint32_t c = p.grid->NextOccupied(0, end); c < end; c = p.grid->NextOccupied(c + 1, end))
            ++occupied;
        EXPECT_EQ(occupied, 1u) << name;
        EXPECT_EQ(p.grid->Count(), 1u) << name;
        ASSERT_NE(p.grid->Get(1, 3, 2), nullptr) << name;
        EXPECT_EQ(p.grid->Get(1, 3, 2)->colorIndex, 3) << name;
    };

    VoxelParse reader;
    check(Parse(reader, sparse(VoxFileBuilder().Size(6, 6, 6).Voxels(full))), "same file");
    auto fullFile = VoxFileBuilder().Size(6, 6, 6).Voxels(full).Build();
    // Both results are dropped at the end of their statements, so the reader is left holding the
    // last full grid when the sparse file arrives.
    Parse(reader, fullFile);
    Parse(reader, fullFile);
    check(Parse(reader, sparse(VoxFileBuilder())), "later file");
}

} // namespace
