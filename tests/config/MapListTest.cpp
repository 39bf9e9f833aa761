/*
 * Checks that MapList finds a model's thumbnail by name, once from textures put in its list by
 * hand and once from image files named by the mapinfo rows. In both tests the sprites are filled
 * first, then InitMapList prepares the lookup, then GetSprite reads it. A missing thumbnail gives
 * null and an error in the log, not a failure.
 */
#include <gtest/gtest.h>

#include "config/ExcelDataMgr.h"
#include "config/MapList.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Png.h"
#include "engine/res/Resources.h"
#include "tests/config/TableFixtures.h"
#include "tests/engine/platform/TempDir.h"

namespace config_testing {
namespace {

TEST(MapListTest, ThumbnailsAreFoundByModelNameAndAMissingOneIsLogged) {
    engine::Engine run;
    engine::LogCapture log;
    MapList* list = run.scene().CreateNode("maps")->AddComponent<MapList>();
    for (const char* name : {"小汽车", "螺旋桨飞机"}) {
        auto image = std::make_shared<engine::Texture>(2, 2);
        image->name = name;
        list->sprites.push_back(image);
    }
    list->sprites.push_back(nullptr); // an empty slot in the scene's list is skipped
    list->InitMapList();
    ASSERT_NE(list->GetSprite("螺旋桨飞机"), nullptr);
    EXPECT_EQ(list->GetSprite("螺旋桨飞机")->name, "螺旋桨飞机");
    EXPECT_FALSE(log.HasErrors());
    EXPECT_EQ(list->GetSprite("帆船"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "没有找到对应的缩略图帆船"));
}

TEST(MapListTest, LoadSpritesTakesEachModelsThumbnailFromTheResources) {
    engine::testing::TempDir dir;
    engine::Engine run;
    engine::InstallResources(run, dir.path());
    std::filesystem::create_directories(dir / "Thumbnails");
    // Four bytes for each of the 2 x 2 pixels, 16 in all.
    const std::vector<uint8_t> pixels(2 * 2 * 4, 200);
    ASSERT_TRUE(engine::WritePng(dir.path() / "Thumbnails" / std::filesystem::path(u8"螺旋桨飞机.png"), 2, 2,
                                 pixels));
    table::Table t;
    t.mapinfo.resize(2);
    t.mapinfo[0].ModleNamne = "螺旋桨飞机";
    t.mapinfo[1].ModleNamne = "帆船"; // no thumbnail
    t.gameProps.emplace_back();
    ASSERT_EQ(ExcelDataMgr::Instance()->InitDataFromBytes(tablegen::WriteTableFile(t)),
              table::HeaderResult::Valid);

    // Capturing starts after the table is loaded, so the count below covers LoadSprites alone.
    engine::LogCapture log;
    MapList* list = run.scene().CreateNode("maps")->AddComponent<MapList>();
    list->LoadSprites();
    // Counted before GetSprite is called, since a failed lookup there logs an error of its own.
    EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u)
        << "the missing thumbnail is logged by the loader";
    list->InitMapList();
    ASSERT_NE(list->GetSprite("螺旋桨飞机"), nullptr);
    EXPECT_EQ(list->GetSprite("螺旋桨飞机")->width(), 2);
    // Two rows but one sprite: the missing file leaves no empty slot behind.
    EXPECT_EQ(list->sprites.size(), 1u);
}

} // namespace
} // namespace config_testing
