// The model source reader: what each operation puts into the grid, and that bad sources fail
// whole with a "file:line" error.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "tools/voxwrite/ModelSource.h"

namespace {

const std::string kHeader = "name 测试\nkey test_model\nsize 8 6 4\ncolour r #ff0000\ncolour b #0000ff\n";

ModelSource Parse(const std::string& body) {
    auto source = ParseModelSource(kHeader + body, "test.model");
    EXPECT_TRUE(source.has_value());
    return source.value_or(ModelSource{});
}

// Every filled cell as "x,y,z=byte", so a wrong cell names itself in the failure.
std::string Cells(const VoxelModel& m) {
    std::string out;
    for (int z = 0; z < m.SizeZ(); ++z)
        for (int y = 0; y < m.SizeY(); ++y)
            for (int x = 0; x < m.SizeX(); ++x)
                if (m.At(x, y, z) != 0)
                    out += std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + "=" +
                           std::to_string(m.At(x, y, z)) + " ";
    return out;
}

TEST(ModelSource, HeaderAndLegend) {
    auto s =
        ParseModelSource("name 螺旋桨飞机\nkey propeller_plane\nscenery Dream Town\ncategory Vehicles\n"
                         "size 16 20 24\ncolour r #e0483e body red\ncolour y #F6C445\nbox r 0 0 0 0 0 0\n",
                         "plane.model");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "螺旋桨飞机");
    EXPECT_EQ(s->key, "propeller_plane");
    EXPECT_EQ(s->scenery, "Dream Town");
    EXPECT_EQ(s->category, "Vehicles");
    EXPECT_EQ(s->model.SizeX(), 16);
    EXPECT_EQ(s->model.SizeY(), 20);
    EXPECT_EQ(s->model.SizeZ(), 24);
    ASSERT_EQ(s->colours.size(), 2u);
    EXPECT_EQ(s->colours[0].note, "body red");
    // Colour byte k is palette entry k − 1, in legend order.
    EXPECT_EQ(s->model.palette[0], (Rgba8{0xe0, 0x48, 0x3e, 255}));
    EXPECT_EQ(s->model.palette[1], (Rgba8{0xf6, 0xc4, 0x45, 255}));
    EXPECT_EQ(s->model.At(0, 0, 0), 1);
}

TEST(ModelSource, BoxIsInclusiveAnyOrderAndClipped) {
    EXPECT_EQ(Cells(Parse("box r 1 2 3 0 2 3\n").model), "0,2,3=1 1,2,3=1 ");
    // Reaching past the grid keeps the part inside.
    EXPECT_EQ(Parse("box b 6 5 3 20 20 20\n").model.CountFilled(), 2u);
}

TEST(ModelSource, PaintRecoloursOnlyFilledCellsAndDashClears) {
    ModelSource s = Parse("box r 0 0 0 1 0 0\npaint box b 1 0 0 3 0 0\n");
    EXPECT_EQ(Cells(s.model), "0,0,0=1 1,0,0=2 ");
    EXPECT_EQ(Cells(Parse("box r 0 0 0 2 0 0\nbox - 1 0 0 1 0 0\n").model), "0,0,0=1 2,0,0=1 ");
}

TEST(ModelSource, FrontPaintsTheFrontmostBlockOfEachColumn) {
    // Column (0, 5) holds blocks at z 1 and 3; column (1, 5) is empty and stays empty.
    ModelSource s = Parse("box r 0 5 1 0 5 1\nbox r 0 5 3 0 5 3\nfront 0 5\nbb\nend\n");
    EXPECT_EQ(Cells(s.model), "0,5,1=2 0,5,3=1 ");
}

TEST(ModelSource, SlabRowsRunTopDownIntoEveryLayer) {
    ModelSource s = Parse("slab 1 2 3 5\nr.\n.b\nend\n");
    EXPECT_EQ(Cells(s.model), "4,4,1=2 3,5,1=1 4,4,2=2 3,5,2=1 ");
}

TEST(ModelSource, MirrorCopiesTheNearHalf) {
    EXPECT_EQ(Cells(Parse("box r 1 0 0 1 0 0\nbox b 6 1 0 6 1 0\nmirror x\n").model), "1,0,0=1 6,0,0=1 ");
    EXPECT_EQ(Cells(Parse("box r 0 0 0 0 0 0\nmirror z\n").model), "0,0,0=1 0,0,3=1 ");
}

TEST(ModelSource, RepeatShiftsEveryOperationOfItsBody) {
    ModelSource s = Parse("repeat 3 2 1 0\nbox r 0 0 0 0 0 0\nfront 0 0\nb\nend\nend\n");
    EXPECT_EQ(Cells(s.model), "0,0,0=2 2,1,0=2 4,2,0=2 ");
}

TEST(ModelSource, RoundShapes) {
    // A sphere of radius 1 is the centre and its six neighbours; the margin does not reach the
    // edge cells.
    ModelSource s = Parse("sphere r 3 3 2 1\n");
    EXPECT_EQ(s.model.At(3, 3, 2), 1);
    EXPECT_EQ(s.model.At(4, 3, 2), 1);
    EXPECT_EQ(s.model.At(4, 4, 2), 0);
    EXPECT_EQ(s.model.CountFilled(), 7u);
    // A tube along y from y = 1 for 3 cells, radius 0: a column of three.
    EXPECT_EQ(Cells(Parse("tube b y 2 1 1 3 0\n").model), "2,1,1=2 2,2,1=2 2,3,1=2 ");
    // A gable narrows to the middle: bottom row 4 wide, top row 2.
    ModelSource g = Parse("gable r 0 0 0 3 1 0 z\n");
    EXPECT_EQ(Cells(g.model), "0,0,0=1 1,0,0=1 2,0,0=1 3,0,0=1 1,1,0=1 2,1,0=1 ");
}

TEST(ModelSource, LinesPyramidsAndHills) {
    // A diagonal line of radius 0 runs unbroken from end to end.
    ModelSource line = Parse("line r 0 0 0 5 5 0\n");
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(line.model.At(i, i, 0), 1) << i;
    EXPECT_EQ(line.model.At(5, 0, 0), 0);
    // A pyramid narrows on x and z: the top row of a 4 x 2 x 4 box is its middle 2 x 2.
    ModelSource pyramid = Parse("pyramid b 0 0 0 3 1 3\n");
    EXPECT_EQ(pyramid.model.CountFilled(), 16u + 4u);
    EXPECT_EQ(pyramid.model.At(1, 1, 1), 2);
    EXPECT_EQ(pyramid.model.At(0, 1, 1), 0);
    // Hills fill every column from y0 up, never above y0 + height, and a seed gives the same hills.
    const std::string hills = "hills r 0 0 7 3 1 3 4 42\n";
    ModelSource a = Parse(hills), b = Parse(hills);
    EXPECT_EQ(Cells(a.model), Cells(b.model));
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(a.model.At(x, 0, z), 0);
            EXPECT_EQ(a.model.At(x, 1, z), 1);
            EXPECT_EQ(a.model.At(x, 5, z), 0);
        }
}

TEST(ModelSource, BadSourcesFailWithTheirLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"unknown operation", kHeader + "cube r 0 0 0 1 1 1\n", "test.model:6: unknown operation \"cube\""},
        {"unknown colour", kHeader + "box g 0 0 0 1 1 1\n", "test.model:6: unknown colour key 'g'"},
        {"unknown colour in a row", kHeader + "slab 0 0 0 0\nrq\nend\n",
         "test.model:6: unknown colour key 'q' in a row"},
        {"too few numbers", kHeader + "box r 0 0 0 1 1\n", "test.model:6: \"box\" needs 6 numbers"},
        {"not a number", kHeader + "box r 0 0 0 1 1 x\n", "test.model:6: not a number: x"},
        {"open block", kHeader + "repeat 2 1 0 0\nbox r 0 0 0 0 0 0\n", "block without \"end\""},
        {"stray end", kHeader + "end\n", "test.model:6: \"end\" without an open block"},
        {"unknown scenery", "scenery Dream Moon\n" + kHeader, "test.model:1: unknown scenery \"Dream Moon\""},
        {"size too large", "name a\nkey a\nsize 8 300 8\n",
         "test.model:3: size must be 1 to 256 on each axis"},
        {"missing size", "name a\nkey a\n", "missing \"size\""},
        {"missing key", "name a\nsize 4 4 4\n", "missing \"key\""},
        {"key not ASCII", "name a\nkey 飞机\nsize 4 4 4\n", "\"key\" must be ASCII letters, digits and '_'"},
        {"duplicate colour", kHeader + "colour r #00ff00\n", "test.model:6: colour key 'r' given twice"},
        {"bad colour", "name a\nkey a\nsize 4 4 4\ncolour r #ff00zz\n", "test.model:4: bad colour #ff00zz"},
        {"name with a folder", "name cars/red\nkey a\nsize 4 4 4\n",
         "test.model:1: the name may not hold '/'"},
        {"name with a list separator", "name a;b\nkey a\nsize 4 4 4\n",
         "test.model:1: the name may not hold ';'"},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        EXPECT_FALSE(ParseModelSource(c.text, "test.model")) << c.what;
        auto errors = log.Texts(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << c.what << ": " << errors[0];
    }
}

} // namespace
