// The level generator: cells are exactly the frontmost blocks, numbers count from 1 and stay within
// the colour bar's buttons 1 to 19, every number is one colour, neighbouring numbers differ, ids are unique,
// and the file reads as the game's level map. The real models of ../shared/vox convert too (skipped when
// absent).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/platform/Files.h"
#include "modelmaker/ColourSpace.h"
#include "modelmaker/LevelData.h"
#include "modelmaker/Thumbnail.h"
#include "modelmaker/VoxFile.h"
#include "tools/voxwrite/VoxWriter.h"
#include "voxel/VoxelInfo.h"

namespace {

std::uint32_t Rgb(Rgba8 c) {
    return (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
}

// Checks what must hold for any model: one cell per non-empty column, from its smallest z, with
// a number of the colour bar (1 to 19; 0 means "nothing selected") that stands for one colour,
// and unique ids.
void ExpectSoundLevel(const VoxelModel& m, const LevelData& d, const std::string& what) {
    std::size_t columns = 0;
    for (int y = 0; y < m.SizeY(); ++y)
        for (int x = 0; x < m.SizeX(); ++x)
            for (int z = 0; z < m.SizeZ(); ++z)
                if (m.At(x, y, z) != 0) {
                    ++columns;
                    break;
                }
    ASSERT_EQ(d.cells.size(), columns) << what;
    std::set<int> ids;
    std::map<int, std::uint32_t> colourOfNumber;
    std::map<std::uint32_t, int> numberOfColour;
    for (const LevelCell& c : d.cells) {
        ASSERT_NE(m.At(c.x, c.y, c.z), 0) << what;
        for (int z = 0; z < c.z; ++z)
            ASSERT_EQ(m.At(c.x, c.y, z), 0) << what << ": a block in front of " << c.x << "," << c.y;
        ASSERT_GE(c.number, 1) << what;
        ASSERT_LE(c.number, 19) << what;
        EXPECT_TRUE(ids.insert(c.id).second) << what << ": id " << c.id << " twice";
        auto [n, freshNumber] = colourOfNumber.try_emplace(c.number, Rgb(c.colour));
        EXPECT_EQ(n->second, Rgb(c.colour)) << what << ": number " << c.number << " has two colours";
        auto [k, freshColour] = numberOfColour.try_emplace(Rgb(c.colour), c.number);
        EXPECT_EQ(k->second, c.number) << what << ": a colour has two numbers";
    }
    EXPECT_EQ(colourOfNumber.size(), d.numberColours.size()) << what;
}

TEST(LevelData, CellsAreTheFrontmostBlocks) {
    VoxelModel m(3, 2, 8);
    m.palette[0] = {200, 30, 30, 255};
    m.palette[1] = {30, 30, 200, 255};
    m.Set(0, 0, 3, 1); // column (0, 0): z 3 in front of z 7
    m.Set(0, 0, 7, 2);
    m.Set(2, 1, 7, 2); // column (2, 1): only at the back
    LevelData d = BuildLevelData(m);
    ExpectSoundLevel(m, d, "fixture");
    ASSERT_EQ(d.cells.size(), 2u);
    EXPECT_EQ(d.cells[0].x, 0);
    EXPECT_EQ(d.cells[0].y, 0);
    EXPECT_EQ(d.cells[0].z, 3);
    EXPECT_EQ(d.cells[0].colour, (Rgba8{200, 30, 30, 255}));
    EXPECT_EQ(d.cells[1].z, 7);
    EXPECT_EQ(d.cells[1].colour, (Rgba8{30, 30, 200, 255}));
    EXPECT_NE(d.cells[0].number, d.cells[1].number);
    EXPECT_EQ(d.cells[1].id, 1 * 3 + 2);
}

TEST(LevelData, ManyColoursMergeClosestFirstIntoAtMostNineteenNumbers) {
    // 30 clearly different hues, each with a near twin (one step of blue apart), in 60 columns.
    VoxelModel m(60, 1, 1);
    for (int i = 0; i < 30; ++i) {
        std::uint8_t r = static_cast<std::uint8_t>((i * 53) % 256),
                     g = static_cast<std::uint8_t>((i * 97 + 40) % 256);
        m.palette[2 * i] = {r, g, 100, 255};
        m.palette[2 * i + 1] = {r, g, 101, 255};
        m.Set(2 * i, 0, 0, static_cast<std::uint8_t>(2 * i + 1));
        m.Set(2 * i + 1, 0, 0, static_cast<std::uint8_t>(2 * i + 2));
    }
    LevelData d = BuildLevelData(m);
    ExpectSoundLevel(m, d, "sixty colours");
    EXPECT_EQ(d.sourceColours, 60);
    EXPECT_EQ(d.numberColours.size(), 19u);
    EXPECT_TRUE(TooManyColours(d).has_value());
    // Twins are the closest pairs, so the first 30 merges join them: never a twin apart.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(d.cells[2 * i].number, d.cells[2 * i + 1].number) << "pair " << i;
}

TEST(LevelData, NumbersCountFromOneAndNineteenColoursNeedNoMerge) {
    struct Case {
        int colours;
        bool refused;
    };
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{19, false}, Case{20, true}}) {
        VoxelModel m(c.colours, 1, 1);
        for (int i = 0; i < c.colours; ++i) {
            m.palette[i] = {static_cast<std::uint8_t>(i * 12), static_cast<std::uint8_t>(255 - i * 12),
                            static_cast<std::uint8_t>((i * 77) % 256), 255};
            m.Set(i, 0, 0, static_cast<std::uint8_t>(i + 1));
        }
        LevelData d = BuildLevelData(m);
        ExpectSoundLevel(m, d, std::to_string(c.colours) + " colours");
        std::set<int> numbers;
        for (const LevelCell& cell : d.cells)
            numbers.insert(cell.number);
        // Every number from 1 up is used, with no gap and no 0.
        int expected = std::min(c.colours, 19);
        EXPECT_EQ(numbers.size(), std::size_t(expected)) << c.colours;
        EXPECT_EQ(*numbers.begin(), 1) << c.colours;
        EXPECT_EQ(*numbers.rbegin(), expected) << c.colours;
        for (const LevelCell& cell : d.cells)
            EXPECT_EQ(cell.colour, d.numberColours[std::size_t(cell.number - 1)]);
        std::optional<std::string> problem = TooManyColours(d);
        EXPECT_EQ(problem.has_value(), c.refused) << c.colours;
        if (problem) {
            EXPECT_NE(problem->find("20 colours"), std::string::npos) << *problem;
        }
    }
}

TEST(LevelData, AMergedGroupKeepsItsMostUsedColour) {
    VoxelModel m(22, 1, 1);
    for (int i = 0; i < 21; ++i)
        m.palette[i] = {static_cast<std::uint8_t>(i * 12), static_cast<std::uint8_t>(255 - i * 12),
                        static_cast<std::uint8_t>((i * 77) % 256), 255};
    m.palette[21] = {m.palette[0].r, m.palette[0].g, static_cast<std::uint8_t>(m.palette[0].b + 1), 255};
    for (int x = 0; x < 21; ++x)
        m.Set(x, 0, 0, static_cast<std::uint8_t>(x + 1));
    m.Set(21, 0, 0, 22); // one cell of colour 22, the twin of colour 1
    m.Set(1, 0, 0, 1);   // colour 1 now covers two cells
    LevelData d = BuildLevelData(m);
    ExpectSoundLevel(m, d, "twins");
    EXPECT_EQ(d.cells[21].colour, m.palette[0]);
}

TEST(LevelData, NeighbouringNumbersAreFarApart) {
    // Five greys in an even ramp: in ramp order each neighbour is one step apart; a good order
    // keeps every pair of neighbours at least two steps apart.
    VoxelModel m(5, 1, 1);
    for (int i = 0; i < 5; ++i) {
        std::uint8_t v = static_cast<std::uint8_t>(i * 60);
        m.palette[i] = {v, v, v, 255};
        m.Set(i, 0, 0, static_cast<std::uint8_t>(i + 1));
    }
    LevelData d = BuildLevelData(m);
    ASSERT_EQ(d.numberColours.size(), 5u);
    for (std::size_t n = 1; n < 5; ++n) {
        int step = std::abs(d.numberColours[n].r - d.numberColours[n - 1].r) / 60;
        EXPECT_GE(step, 2) << "numbers " << n - 1 << " and " << n;
    }
}

TEST(LevelData, FileReadsAsTheGamesLevelMap) {
    VoxelModel m(2, 2, 2);
    m.palette[0] = {10, 20, 30, 255};
    m.Set(1, 1, 1, 1);
    m.Set(0, 1, 0, 1);
    LevelData d = BuildLevelData(m);
    nlohmann::json file = nlohmann::json::parse(LevelDataJson(d));
    ASSERT_EQ(file.size(), 1u);
    ASSERT_TRUE(file.contains("0"));
    const auto& cells = file["0"];
    ASSERT_EQ(cells.size(), 2u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        VoxelInfo v;
        v.x = cells[i].at("x");
        v.y = cells[i].at("y");
        v.z = cells[i].at("z");
        v.Index = cells[i].at("Index");
        v.ISdyeing = cells[i].at("ISdyeing");
        v.r = cells[i].at("r");
        v.g = cells[i].at("g");
        v.b = cells[i].at("b");
        v.id = cells[i].at("id");
        EXPECT_EQ(cells[i].size(), 9u);
        EXPECT_EQ(v.x, d.cells[i].x);
        EXPECT_EQ(v.z, d.cells[i].z);
        EXPECT_EQ(v.Index, d.cells[i].number);
        EXPECT_EQ(v.Index, 1) << "the only colour is the player's first";
        EXPECT_EQ(v.ISdyeing, 0);
        EXPECT_EQ(v.r, 10);
        EXPECT_EQ(v.b, 30);
        EXPECT_EQ(v.id, d.cells[i].id);
    }
}

TEST(LevelData, ThumbnailShowsTheFrontUpright) {
    VoxelModel m(2, 4, 2);
    m.palette[0] = {250, 0, 0, 255};
    m.palette[1] = {0, 0, 250, 255};
    m.Set(0, 0, 0, 1); // bottom left, front
    m.Set(1, 3, 1, 2); // top right
    ThumbnailImage t = RenderThumbnail(BuildLevelData(m), 64);
    ASSERT_EQ(t.width, 32); // 16 pixels a cell: 64 over the longer side of 4
    ASSERT_EQ(t.height, 64);
    auto pixel = [&](int x, int y) { return &t.rgba[(static_cast<std::size_t>(y) * t.width + x) * 4]; };
    // Rows run bottom-up: row 0 is the model's bottom.
    EXPECT_EQ(pixel(0, 0)[0], 250);
    EXPECT_EQ(pixel(0, 0)[3], 255);
    EXPECT_EQ(pixel(31, 63)[3], 255);
    EXPECT_EQ(pixel(31, 63)[2], 250);
    EXPECT_EQ(pixel(31, 0)[3], 0); // an empty column stays transparent
}

TEST(LevelData, ReadsOurVoxFilesBack) {
    VoxelModel m(4, 3, 5);
    m.palette[6] = {1, 200, 3, 255};
    m.Set(2, 1, 4, 7);
    std::vector<std::uint8_t> bytes = WriteVox(m, "one");
    std::string error;
    auto back = ReadVoxModel(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->At(2, 1, 4), 7);
    EXPECT_EQ(back->ColourOf(7), (Rgba8{1, 200, 3, 255}));
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(ReadVoxModel(bytes, error));
    EXPECT_NE(error, "");
}

TEST(LevelData, RealModelsConvert) {
    std::filesystem::path dir = TESSERA_SHARED_DIR "/vox";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no " << dir;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".vox") continue;
        ++files;
        std::string what = entry.path().filename().string();
        auto bytes = engine::ReadFile(entry.path());
        ASSERT_TRUE(bytes) << what;
        std::string error;
        auto model = ReadVoxModel(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), error);
        ASSERT_TRUE(model) << what << ": " << error;
        LevelData d = BuildLevelData(*model);
        EXPECT_FALSE(d.cells.empty()) << what;
        ExpectSoundLevel(*model, d, what);
    }
    EXPECT_GT(files, 0);
}

} // namespace
