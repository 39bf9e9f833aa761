// Opening a model: the layout's batches, a finished model, restored painted cells, the colour
// summary and the progress floor.
#include "tests/game/ColouringFixture.h"

#include <algorithm>
#include <set>

#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "voxel/VoxelController.h"

namespace {

constexpr const char* kSmall = "路灯";        // 265 cells
constexpr const char* kMedium = "螺旋桨飞机"; // 544 cells

int ActiveBoxes(const std::vector<SceneBox*>& boxes) {
    return int(std::count_if(boxes.begin(), boxes.end(), [](const SceneBox* b) { return b->shown; }));
}

// A level of N boxes lays out in batches of N / 15 (one box at a time below 15), a 0.05 s
// pause after each batch; the painting face is shown batch by batch.
TEST_F(ColouringTest, TheLayoutShowsALevelInBatchesOfAFifteenth) {
    struct Case {
        int boxes;
        int batch;
    };
    for (const Case c : {Case{14, 1}, Case{300, 20}}) {
        SCOPED_TRACE(c.boxes);
        Open(kMedium);
        std::vector<SceneBox*>& level = game->SceneBoxsDir[0];
        ASSERT_GE(int(level.size()), c.boxes);
        for (SceneBox* box : level)
            box->shown = false;
        level.resize(size_t(c.boxes));
        game->CurrentCount = 0;
        game->StartRoutine(game->RefreshScene(0));

        std::vector<int> shown; // distinct counts of shown boxes, frame by frame
        for (int frame = 0; frame < 400 && !game->FlashSceneing; ++frame) {
            const int active = ActiveBoxes(level);
            if (active > 0 && (shown.empty() || shown.back() != active)) shown.push_back(active);
            Frames(1);
        }
        ASSERT_TRUE(game->FlashSceneing);
        EXPECT_EQ(game->CurrentScene, c.boxes);
        EXPECT_EQ(game->FlashSpeed, c.boxes / 15);
        ASSERT_EQ(int(shown.size()), c.boxes / c.batch);
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], int(i + 1) * c.batch) << "batch " << i;
    }
}

TEST_F(ColouringTest, AFinishedModelOpensAsTheModelWithNoLayoutAndNoColourBar) {
    game->GetuserDate().pros[kSmall] = 1;
    int depth = -1;
    size_t colours = 99;
    GameRespons::LoadModle.Add([&](const std::string&, int d) { depth = d; }, this);
    GameRespons::ReColors.Add([&](const ColorSummary& s) { colours = s.size(); }, this);
    game->InitMap(kSmall);
    ASSERT_TRUE(Until([this] { return game->curentGameScene == GameScene::ColouringScene; }));
    Frames(30);
    GameRespons::LoadModle.RemoveOwner(this);
    GameRespons::ReColors.RemoveOwner(this);

    EXPECT_EQ(depth, 256);
    EXPECT_EQ(colours, 0u);
    EXPECT_TRUE(game->isComplet);
    EXPECT_EQ(game->curentState, CurentState::GamOverState);
    EXPECT_FALSE(game->FlashSceneing);
    EXPECT_FLOAT_EQ(game->GetPro(), 1.0f);
    ASSERT_NE(game->plan, nullptr);
    EXPECT_TRUE(game->plan->activeSelf());
    EXPECT_EQ(game->AllBoxes().size(), 265u);
    for (const SceneBox& box : game->AllBoxes())
        ASSERT_FALSE(box.shown);
}

// Painted cells and the painting order survive a save and a new start; saved ids that the model
// does not have are ignored.
TEST_F(ColouringTest, SavedPaintedCellsAreLaidOutPaintedAfterARestart) {
    Open(kSmall);
    std::set<int32_t> painted;
    for (SceneBox* box : game->SceneBoxs) {
        if (painted.size() == 3) break;
        box->IsColouring = 1;
        painted.insert(box->id);
        game->RecordPoint(box->id);
    }
    const std::vector<int32_t> order = game->ids;
    game->dateManager->gameDate.SceneMap["987654321"] = 1; // not a cell of this model
    ASSERT_TRUE(game->SaveMapInfo());

    Start();
    Open(kSmall);
    EXPECT_EQ(game->CurrentCount, 3);
    EXPECT_EQ(game->ids, order);
    for (SceneBox* box : game->SceneBoxs) {
        const bool was = painted.count(box->id) > 0;
        EXPECT_EQ(box->IsColouring, was ? 1 : 0) << box->id;
        EXPECT_EQ(box->pickable, !was) << box->id;
    }
    EXPECT_EQ(game->colorend, 3);
    EXPECT_NEAR(game->GetPro(), 3.0f / 265.0f, 1e-6);
}

// A level laid out again (the next level's layout) starts from a count of none, and a level map
// in any order is shown bottom-up.
TEST_F(ColouringTest, ALaterLayoutCountsEveryPaintedCellAndKeepsTheBottomUpOrder) {
    Open(kSmall);
    std::vector<SceneBox*>& level = game->SceneBoxsDir[0];
    ASSERT_GT(level.size(), 30u);
    // The lowest cells, laid out in the first batch.
    for (size_t i = 0; i < 20; ++i)
        game->SceneBoxs[i]->IsColouring = 1;
    std::reverse(level.begin(), level.end()); // a level map written top-down
    game->CurrentCount = 7;                   // what the finished level had counted
    game->NextLevel();
    ASSERT_TRUE(Until([this] { return game->FlashSceneing; }));
    EXPECT_EQ(game->CurrentCount, 20);
    EXPECT_TRUE(std::is_sorted(game->SceneBoxs.begin(), game->SceneBoxs.end(),
                               [](const SceneBox* a, const SceneBox* b) { return a->pos.y < b->pos.y; }));
    EXPECT_EQ(game->SceneBoxs.size(), level.size());
}

// A model opened again with painted cells shows its whole picture, painted as it was left, in
// the first frame of its layout rather than building it up from the bottom row.
TEST_F(ColouringTest, AResumedModelShowsItsWholePaintedPictureInTheFirstFrame) {
    Open(kMedium);
    for (size_t i = 0; i < game->SceneBoxs.size(); i += 7) {
        game->SceneBoxs[i]->IsColouring = 1;
        game->RecordPoint(game->SceneBoxs[i]->id);
    }
    ASSERT_TRUE(game->SaveMapInfo());
    // The run's controller: a restart makes a new one.
    auto shownCells = [] {
        int shown = 0;
        const VoxelController* voxel = VoxelController::InstanceNotAutoCreate();
        if (!voxel) return -1;
        for (const auto& [index, chunk] : voxel->paintingChunkDict)
            if (chunk && chunk->uv2)
                for (const engine::Vec2& v : *chunk->uv2)
                    shown += v.x > 0.5f;
        return shown / 4;
    };
    const int whole = shownCells();
    ASSERT_GT(whole, 0);

    Start();
    game->InitMap(kMedium);
    ASSERT_TRUE(Until([&] { return !game->SceneBoxs.empty() && ActiveBoxes(game->SceneBoxs) > 0; }));
    EXPECT_EQ(ActiveBoxes(game->SceneBoxs), int(game->SceneBoxs.size()));
    EXPECT_TRUE(game->FlashSceneing) << "the layout still runs";
    EXPECT_EQ(shownCells(), whole);
    EXPECT_EQ(game->CurrentCount, int((game->SceneBoxs.size() + 6) / 7));
}

TEST_F(ColouringTest, TheColourSummaryKeepsTheFirstNumberMetForOneColour) {
    Open(kSmall);
    std::vector<SceneBox*>& level = game->SceneBoxsDir[0];
    SceneBox* first = level.front();
    auto other = std::find_if(level.begin(), level.end(),
                              [&](const SceneBox* b) { return b->number != first->number; });
    ASSERT_NE(other, level.end());
    (*other)->color = {first->color.r, first->color.g, first->color.b, 7};
    (*other)->IsColouring = 1;
    const int before = int(std::count_if(level.begin(), level.end(), [&](const SceneBox* b) {
        return b->color.r == first->color.r && b->color.g == first->color.g && b->color.b == first->color.b;
    }));
    game->colors_Scene.Clear();
    game->ReColorUI();
    ColorCounts counts = game->colors_Scene.Find(first->color);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ((*counts)[0], std::stoi(first->number));
    EXPECT_EQ((*counts)[1], before);
    EXPECT_EQ((*counts)[2], 1);
}

// The boxes are the open model's only copy of its cells; the level map keeps its levels, and the
// progress still counts every cell.
TEST_F(ColouringTest, AnOpenModelHoldsItsCellsInItsBoxesAloneAndCountsThemAll) {
    Open(kMedium);
    const LevelMap& levels = game->dateManager->voxelInfos;
    ASSERT_FALSE(levels.empty());
    for (const auto& [level, cells] : levels)
        EXPECT_TRUE(cells.empty() && cells.capacity() == 0) << "level " << level;
    EXPECT_EQ(game->totallcolor, 544);
    game->SceneBoxs.front()->IsColouring = 1;
    ASSERT_TRUE(game->StoreMapInfo());
    EXPECT_EQ(game->totallcolor, 544);
    EXPECT_FLOAT_EQ(game->GetuserDate().pro, 1.0f / 544);
}

TEST_F(ColouringTest, ProgressBelowATenthOfAPercentShowsAsATenth) {
    struct Case {
        int painted, total;
        float shown;
    };
    for (const Case c : {Case{0, 5000, 0}, Case{1, 5000, 0.001f}, Case{1, 2000, 0.001f},
                         Case{5, 1000, 0.005f}, Case{2500, 5000, 0.5f}, Case{5000, 5000, 1}, Case{0, 0, 0}}) {
        game->colorend = c.painted;
        game->totallcolor = c.total;
        EXPECT_FLOAT_EQ(game->GetPro(), c.shown) << c.painted << " of " << c.total;
    }
}

} // namespace
