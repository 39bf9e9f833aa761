// The terrain check of the build: spots against the scenery's models, and where a model stands.
#include <gtest/gtest.h>

#include <map>

#include "tools/scenegen/SceneLayout.h"
#include "tools/scenegen/SceneSource.h"

namespace {

// A 10 x 4 x 10 lawn, one cell deep at the ground line, with a 2-cell step at the back right.
std::string Terrain(const std::string& spots) {
    return "name Test Land\nkey test_land\nscenery Dream Town\nsize 10 4 10\nscale 0.5\nmodelscale 0.1\n"
           "ground 1\ncolour g #00ff00\nbox g 0 0 0 9 0 9\nbox g 6 1 6 9 2 9\n" +
           spots;
}

// One solid box fills the whole size, so the footprint and height follow straight from the
// arguments. The far corner is size - 1 because corners are inclusive.
ModelSource Model(const std::string& name, int sx, int sy, int sz) {
    std::string text = "name " + name + "\nkey k\nsize " + std::to_string(sx) + " " + std::to_string(sy) +
                       " " + std::to_string(sz) + "\ncolour r #ff0000\nbox r 0 0 0 " +
                       std::to_string(sx - 1) + " " + std::to_string(sy - 1) + " " + std::to_string(sz - 1) +
                       "\n";
    return *ParseModelSource(text, name);
}

// Lays out spots on the small terrain for a scenery whose row holds the models a and b. The parsed
// terrain stays in `scene`, since a test needs it again to make the template from the layout.
class Layout : public ::testing::Test {
protected:
    SceneLayout Run(const std::string& spots) {
        scene = ParseSceneSource(Terrain(spots), "test.scene");
        EXPECT_TRUE(scene);
        // EXPECT_TRUE records the failure but does not stop, so this return keeps the empty
        // optional from being dereferenced.
        if (!scene) return {};
        // c has a model source but is not in the row, so a spot for it fails because of the row
        // and not because the model is unknown.
        return LayOut(*scene, {"a", "b"}, {{"a", &a}, {"b", &b}, {"c", &c}});
    }
    // At 0.1 a voxel and 0.5 a cell, 10 voxels make 2 cells. So a covers 2 by 2 cells, and b
    // covers 4 in x and 2 in z.
    ModelSource a = Model("a", 10, 20, 10), b = Model("b", 20, 10, 10), c = Model("c", 4, 4, 4);
    std::optional<SceneSource> scene;
};

TEST_F(Layout, EachModelOfTheRowNeedsExactlyOneSpot) {
    struct Case {
        const char* spots;
        const char* error; // a part of the one error line
    };
    for (Case k :
         {Case{"spot a 2 2\n", "no spot for the model \"b\" of the scenery \"Dream Town\""},
          Case{"spot a 2 2\nspot b 5 5\nspot a 3 3\n", "test.scene:13: \"a\" has a spot already (line 11)"},
          Case{"spot a 2 2\nspot b 5 5\nspot c 3 3\n", "test.scene:13: \"c\" is not a model of the scenery"},
          Case{"spot a 2 2\nspot b 9.5 5\n",
               "test.scene:12: \"b\" at (9.5, 5) reaches past the terrain's edge"}}) {
        SCOPED_TRACE(k.spots);
        SceneLayout l = Run(k.spots);
        // Exactly one line is wanted, so a single fault must not draw further errors after it.
        ASSERT_EQ(l.errors.size(), 1u);
        EXPECT_NE(l.errors[0].find(k.error), std::string::npos) << l.errors[0];
    }
    // The third number is the yaw. A quarter turn swaps b's 4 by 2 cells, so around z = 2 it
    // reaches from 0 to 4, right up to the edge, and must still pass.
    EXPECT_TRUE(Run("spot a 2 2\nspot b 5 2 90\n").ok());
}

TEST_F(Layout, AModelStandsOnTheHighestGroundUnderItsFootprintAtItsRealSize) {
    SceneLayout l = Run("spot a 2 2\nspot b 6 6\n");
    ASSERT_TRUE(l.ok());
    ASSERT_EQ(l.models.size(), 2u);
    const PlacedModel& pa = l.models[0];
    // The origin is the middle of the 10-cell terrain, so cell 2 lies at (2 - 5) * 0.5 = -1.5.
    EXPECT_FLOAT_EQ(pa.x, (2 - 5) * 0.5f);
    EXPECT_FLOAT_EQ(pa.z, (2 - 5) * 0.5f);
    EXPECT_FLOAT_EQ(pa.y, 0) << "on the lawn at the ground line";
    EXPECT_FLOAT_EQ(pa.height, 2.0f) << "20 voxels of 0.1";
    const PlacedModel& pb = l.models[1];
    // b covers x from 4 to 8 and z from 5 to 7, and the step begins at 6 in both. Its top is at
    // cell 3, two cells above the ground line at 1, which gives 1.0.
    EXPECT_FLOAT_EQ(pb.y, 2 * 0.5f) << "half over the step: it stands on the step's top";

    const nlohmann::ordered_json t = TerrainTemplate(*scene, l);
    EXPECT_EQ(t["name"], "Test Land");
    // The holder has to be the first child; the picture tests reach the models through child 0 of
    // the terrain.
    EXPECT_EQ(t["children"][0]["name"], "Models");
    EXPECT_EQ(t["children"][0]["children"][1]["name"], "b");
    // Models are written hidden, so a scenery shows none until they are revealed.
    EXPECT_EQ(t["children"][0]["children"][1]["active"], false);
    EXPECT_EQ(t["children"][0]["children"][1]["components"][0]["file"], "Voxels/b");
}

TEST_F(Layout, BadTerrainLinesNameTheirLine) {
    for (const char* bad : {"spot 2 2\n", "sun #ffeedd 0.5 40\n", "scale -1\n", "fog #ffffff 30 10\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseSceneSource(Terrain(bad), "test.scene"));
    }
    std::optional<SceneSource> s = ParseSceneSource(Terrain("spot 小 房子 2.5 3 45\n"), "t");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->spots.size(), 1u);
    // The name may hold spaces: it is all that stands before the trailing numbers, here 2.5, 3 and
    // 45.
    EXPECT_EQ(s->spots[0].name, "小 房子");
    EXPECT_FLOAT_EQ(s->spots[0].x, 2.5f);
    EXPECT_FLOAT_EQ(s->spots[0].z, 3);
    EXPECT_FLOAT_EQ(s->spots[0].yaw, 45);
}

} // namespace
