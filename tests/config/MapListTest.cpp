#include <gtest/gtest.h>

#include "config/MapList.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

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

} // namespace
} // namespace config_testing
