// Painting by number: a tap, its retries, a drag's samples, the refused paint without steps, the
// level-complete flag and the recolouring with the zoom.
#include "tests/game/ColouringFixture.h"

#include <cmath>
#include <map>
#include <utility>

#include "hub/GameRespons.h"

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

// A tap on the zoomed-out picture zooms in about the tapped cell, which stays under the finger;
// only a tap beside the picture zooms in on the screen's centre.
TEST_F(ColouringTest, ATapOnTheZoomedOutPictureClosesInOnTheTappedCell) {
    game->GetuserDate().IsGuide = true; // a player past the first guide
    Open(kModel);
    SceneBox* top = game->SceneBoxs.front();
    for (SceneBox* box : game->SceneBoxs)
        if (box->pos.y > top->pos.y) top = box;
    const engine::Vec2 tap = ScreenOf(*top);
    const float before = camera()->orthographicSize;
    Tap(tap);
    Frames(40);
    EXPECT_LT(camera()->orthographicSize, before * 0.5f) << "the tap zoomed in";
    const engine::Vec2 after = ScreenOf(*top);
    EXPECT_NEAR(after.x, tap.x, 2);
    EXPECT_NEAR(after.y, tap.y, 2);
    EXPECT_EQ(game->CurrentCount, 0) << "the zooming tap paints nothing";
}

// A box whose right-hand neighbour is not a cell of its number, so that a tap just past its right
// edge can only paint it through the retry to the left.
SceneBox* BoxWithFreeRightSide(const std::vector<SceneBox*>& boxes) {
    std::map<std::pair<int, int>, const SceneBox*> front;
    for (const SceneBox* b : boxes) {
        auto key = std::make_pair(int(std::lround(b->pos.x)), int(std::lround(b->pos.y)));
        auto& slot = front[key];
        if (!slot || b->pos.z < slot->pos.z) slot = b;
    }
    for (SceneBox* b : boxes) {
        auto self = front.find({int(std::lround(b->pos.x)), int(std::lround(b->pos.y))});
        if (self->second != b) continue;
        auto right = front.find({int(std::lround(b->pos.x)) + 1, int(std::lround(b->pos.y))});
        if (right == front.end() || right->second->number != b->number) return b;
    }
    return nullptr;
}

TEST_F(ColouringTest, ATapOnePixelBesideACellPaintsItThroughARetry) {
    for (const int distance : {2, 0}) {
        SCOPED_TRACE(distance);
        Open(kModel);
        SceneBox* box = BoxWithFreeRightSide(game->SceneBoxs);
        ASSERT_NE(box, nullptr);
        game->CurrentNumber = box->number;
        game->Colordistance = distance;
        Focus(*box);
        const engine::Vec3 edge =
            camera()->WorldToScreenPoint(game->CellPosition(*box) + engine::Vec3(0.5f, 0, 0));
        Tap({edge.x + 1, edge.y});
        EXPECT_EQ(box->IsColouring, distance > 0 ? 1 : 0);
        EXPECT_EQ(game->CurrentCount, distance > 0 ? 1 : 0);
    }
}

// A drag of 10 x DIS pixels in one frame paints under 10 samples from the previous pointer
// position on; the new position is the next frame's first sample.
TEST_F(ColouringTest, ADragPaintsAtEvenlySpacedSamples) {
    Open("山谷风景");
    // A row of 12 front cells, one world unit apart, all given one number.
    std::map<std::pair<int, int>, SceneBox*> front; // (y, x) → the nearest cell
    for (SceneBox* b : game->SceneBoxs) {
        auto& slot = front[{int(std::lround(b->pos.y)), int(std::lround(b->pos.x))}];
        if (!slot || b->pos.z < slot->pos.z) slot = b;
    }
    std::vector<SceneBox*> row;
    for (const auto& [at, b] : front) {
        if (!row.empty() && (at.first != int(std::lround(row.back()->pos.y)) ||
                             at.second != int(std::lround(row.back()->pos.x)) + 1))
            row.clear();
        row.push_back(b);
        if (row.size() == 12) break;
    }
    ASSERT_EQ(row.size(), 12u);
    for (SceneBox* b : row)
        b->number = "7";
    game->CurrentNumber = "7";
    Focus(*row[0]);
    // Half zoomed in, with DIS set to one world unit on screen, so that sample i lands on cell i.
    camera()->orthographicSize = game->cameraMove->MinSize + 0.5f * game->cameraMove->CanPaint;
    game->DIS = float(kHeight) / (2 * camera()->orthographicSize);
    ASSERT_GT(game->cameraMove->Cameraoptical(), game->SoBolck);
    const engine::Vec2 start = ScreenOf(*row[0]);
    input->OnTouch(0, engine::TouchEvent::Down, start);
    Frames(1);
    ASSERT_EQ(row[0]->IsColouring, 1);
    input->OnTouch(0, engine::TouchEvent::Move, {start.x + 10 * game->DIS, start.y});
    Frames(1);
    input->OnTouch(0, engine::TouchEvent::Up, {start.x + 10 * game->DIS, start.y});
    Frames(1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(row[size_t(i)]->IsColouring, 1) << "cell " << i;
    EXPECT_EQ(row[10]->IsColouring, 0);
    EXPECT_EQ(game->CurrentCount, 10);
}

TEST_F(ColouringTest, WithoutStepsAPaintIsRefusedAndOffersSteps) {
    Open(kModel);
    game->ABStep = true;
    game->stepnum = 1;
    int offers = 0;
    GameRespons::ShowPopStepAD.Add([&] { ++offers; }, this);
    SceneBox* first = FirstUnpainted();
    game->CurrentNumber = first->number;
    Focus(*first);
    Tap(ScreenOf(*first));
    EXPECT_EQ(first->IsColouring, 1);
    EXPECT_EQ(game->stepnum, 0);
    EXPECT_EQ(offers, 0);

    SceneBox* second = FirstUnpainted(first->number);
    ASSERT_NE(second, nullptr);
    Focus(*second);
    input->OnTouch(0, engine::TouchEvent::Down, ScreenOf(*second));
    Frames(1);
    EXPECT_TRUE(game->ISblank) << "the refused touch still counts as handled, so the view does not pan";
    input->OnTouch(0, engine::TouchEvent::Up, ScreenOf(*second));
    Frames(1);
    GameRespons::ShowPopStepAD.RemoveOwner(this);
    EXPECT_EQ(second->IsColouring, 0);
    EXPECT_EQ(game->stepnum, 0);
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(game->CurrentCount, 1);
}

TEST_F(ColouringTest, PaintingTheLastCellRaisesTheCompleteFlagBeforeTheLevelMovesOn) {
    Open(kModel);
    SceneBox* last = nullptr;
    for (SceneBox* box : game->SceneBoxs) {
        if (!last) {
            last = box;
            continue;
        }
        box->IsColouring = 1;
    }
    game->CurrentCount = game->CurrentScene - 1;
    game->CurrentNumber = last->number;
    Focus(*last);
    bool complete = false;
    CurentState stateThen = CurentState::NUll;
    GameRespons::ShotColor.Add(
        [&](int, bool done, bool) {
            complete = done;
            stateThen = game->curentState;
        },
        this);
    Tap(ScreenOf(*last));
    GameRespons::ShotColor.RemoveOwner(this);
    EXPECT_TRUE(complete);
    EXPECT_EQ(stateThen, CurentState::GamingState);
    EXPECT_EQ(game->curentState, CurentState::GamOverState);
}

// Zoomed out, unselected cells show their grey; zoomed in they fade to white. The numbers stay
// hidden until a tap would paint, then show at full strength, never half faded.
TEST_F(ColouringTest, TheGreysFadeWithTheZoomAndTheNumbersShowWholeOnceTapsCount) {
    Open(kModel);
    game->CurrentNumber = "0"; // nothing selected: every cell takes the fade colour
    CameraMove& move = *game->cameraMove;
    struct Case {
        float t, alpha;
    };
    ASSERT_GT(game->SoBolck, 0.005f);
    for (const Case c :
         {Case{0, 0}, Case{0.005f, 0}, Case{0.05f, 1}, Case{0.2f, 1}, Case{0.5f, 1}, Case{1, 1}}) {
        SCOPED_TRACE(c.t);
        camera()->orthographicSize = move.MinSize + (1 - c.t) * move.CanPaint;
        float alpha = -1;
        GameRespons::OnNumberAlpha.Add([&](float a) { alpha = a; }, this);
        game->ShowCurrentColorforSelect();
        GameRespons::OnNumberAlpha.RemoveOwner(this);
        EXPECT_NEAR(alpha, c.alpha, 1e-4);
        const SceneBox* lastGrey = nullptr;
        for (const SceneBox* box : game->SceneBoxs)
            if (box->IsColouring != 1) lastGrey = box;
        ASSERT_NE(lastGrey, nullptr);
        const float grey = lastGrey->colorGary + (1 - lastGrey->colorGary) * c.t;
        EXPECT_NEAR(game->NullColor.r, grey * 255, 1.0);
        EXPECT_EQ(game->NullColor.r, game->NullColor.b);
    }
}

} // namespace
