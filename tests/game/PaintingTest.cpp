#include "tests/game/ColouringFixture.h"

#include "game/GameRespons.h"

namespace {

constexpr const char* kModel = "路灯"; // the smallest shipped model

TEST_F(ColouringTest, TapOnACellOfTheSelectedNumberPaintsIt) {
    Open(kModel);
    SceneBox* box = FirstUnpainted();
    ASSERT_NE(box, nullptr);
    game->CurrentNumber = box->number;
    Focus(*box);
    int raised = -1;
    GameRespons::ShotColor.Add([&](int number, bool, bool) { raised = number; }, this);
    const int steps = game->stepnum;
    Tap(ScreenOf(*box));
    GameRespons::ShotColor.RemoveOwner(this);
    EXPECT_EQ(box->IsColouring, 1);
    EXPECT_EQ(game->CurrentCount, 1);
    EXPECT_EQ(raised, std::stoi(box->number));
    EXPECT_EQ(game->stepnum, steps - 1);
    ASSERT_EQ(game->ids.size(), 1u);
    EXPECT_EQ(game->ids[0], box->id);
    EXPECT_EQ(game->curentState, CurentState::GamingState);
}

} // namespace
