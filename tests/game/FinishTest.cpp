// Finishing a model: the one-level finish with its events and the settlement 4 s after the
// replay, the replay's order and pacing with its fallback, a return in the middle of the replay,
// the progress save's floor, the milestones, the scenery progress and the shipped models' replays.
#include "tests/game/ColouringFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "config/ExcelDataMgr.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/res/Resources.h"
#include "game/GameWindows.h"
#include "hub/EventSender.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "savedata/LevelMapParser.h"
#include "services/DesktopServices.h"
#include "voxel/VoxelController.h"
#include "voxel/VoxelManager.h"

namespace {

// Plays the game from the last painted cell through the replay to the settlement or the return,
// and checks the visible state, the events sent and the stored data. The replay tests open a
// model, paint it through the game's own lists and tap only the last cell, so the finish itself
// runs along the real input path. After that `RePlayStage` is the clock they wait on: 0 while
// cubes are replayed, 1 once the replay has ended. The other tests set counters, saved progress or
// tables by hand and call one entry point of the game directly.
constexpr const char* kSmall = "路灯";     // one level of 265 cells
constexpr const char* kLarge = "山谷风景"; // 20,480 cells

// Keeps the events in the order sent. `Last` walks from the end, so a repeated event yields its
// newest parameters. The pointer it returns points into the vector: a later event or a clear can
// invalidate it, so read it before more frames run.
struct Recorder : EventSender {
    std::vector<std::pair<std::string, AnalyticsParams>> events;
    void SendEvent(const std::string& name, const AnalyticsParams& params) override {
        events.push_back({name, params});
    }
    const AnalyticsParams* Last(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->first == name) return &it->second;
        return nullptr;
    }
    int Count(const std::string& name) const {
        return int(
            std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.first == name; }));
    }
};

class FinishTest : public ColouringTest {
protected:
    void SetUp() override {
        ColouringTest::SetUp();
        // The recorder is plugged in after the base has run the start-up, so events sent before
        // this moment are not in the list and the counts in the tests start from zero. The game
        // holds a plain pointer; the base's TearDown ends the run before this member is destroyed.
        game->Event_sDK = &events;
    }
    // Paints every cell of the presented level but the last in the list order, as taps would
    // (the painting order records them), and taps the last one.
    void PaintAllAndTapTheLast() {
        // Needs a level that is already laid out, since `back()` on an empty list is undefined.
        SceneBox* last = game->SceneBoxs.back();
        for (SceneBox* box : game->SceneBoxs) {
            if (box == last) continue;
            box->IsColouring = 1;
            game->RecordPoint(box->id);
        }
        // Setting `IsColouring` directly does not go through the game's count, so the count is put
        // at one short of the level's total by hand. The tap then supplies the missing cell and
        // with it the finish.
        game->CurrentCount = game->CurrentScene - 1;
        game->CurrentNumber = last->number;
        // The view must be centred before the screen point is taken, because `ScreenOf` projects
        // through the camera as it stands. The tap runs two frames, so the finish has been handled
        // when this helper returns.
        Focus(*last);
        Tap(ScreenOf(*last));
    }
    // The settlement window is up, or (in a build without it) was asked for.
    bool SettlementAsked(const engine::LogCapture& log) {
        // Once shown, the window answers by itself. Otherwise the log is searched for its name, so
        // the capture passed in has to be alive from before the moment the window could be asked
        // for.
        if (GameWindows::IsShown("Panel_Settlement")) return true;
        for (const engine::LogLine& line : log.Lines())
            if (line.text.find("Panel_Settlement") != std::string::npos) return true;
        return false;
    }
    std::string StoredUser() { return run().Find<engine::Prefs>()->GetString("userdate"); }

    Recorder events;
};

// ---------------------------------------------------------------------------------------------
// The finish

TEST_F(FinishTest, AOneLevelFinishCountsReplaysIntoTheModelAndAsksForTheSettlementFourSecondsLater) {
    engine::LogCapture log;
    Open(kSmall);
    ASSERT_EQ(game->BoxHight, 1);
    ASSERT_EQ(game->Index_Hight, 0);
    UserDate& user = game->GetuserDate();
    const int completed = user.completcount, all = user.All_Completed;
    // The finish that reaches the tuning's count asks for a rating.
    const auto* tuning = ExcelDataMgr::Instance()->GetgameProps();
    ASSERT_NE(tuning, nullptr);
    // One below the tuning's count, so that this single finish brings the counter exactly to it:
    // with a count of 3 it starts at 2 and ends at 3, and one rating is asked for.
    game->GetUserDate().ISevaluate = tuning->Panel_Model - 1;
    const int evaluate = game->GetUserDate().ISevaluate;
    int ratings = 0;
    GameRespons::Showevaluate.Add([&] { ++ratings; }, this);
    // The handlers append to this local by reference, under `this` as owner. They are removed
    // before the test ends, as a later raise would otherwise write to a vector that is gone.
    std::vector<std::string> hub;
    GameRespons::GameFinish_ForMesh.Add([&] { hub.push_back("GameFinish_ForMesh"); }, this);
    GameRespons::Animation_StarPlay.Add([&] { hub.push_back("Animation_StarPlay"); }, this);
    GameRespons::GameFinish.Add([&] { hub.push_back("GameFinish"); }, this);
    GameRespons::Animation_ColoringOver.Add(
        [&](int level) { hub.push_back("ColoringOver " + std::to_string(level)); }, this);
    GameRespons::PlayBack.Add([&] { hub.push_back("PlayBack"); }, this);

    PaintAllAndTapTheLast();
    EXPECT_EQ(game->Index_Hight, 1);
    EXPECT_EQ(game->curentState, CurentState::GamOverState);
    EXPECT_EQ(user.completcount, completed + 1);
    EXPECT_EQ(user.All_Completed, all + 1);
    EXPECT_EQ(game->GetUserDate().ISevaluate, evaluate + 1);
    EXPECT_EQ(ratings, 1);
    const AnalyticsParams* finish = events.Last("s_home_model_finish");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(std::get<std::string>(finish->at("stage")), std::to_string(game->CurrentIndex));
    EXPECT_TRUE(std::holds_alternative<std::string>(finish->at("index")));
    // The helper records every cell but the last, so the sizes match only if the tap recorded its
    // own cell as well.
    EXPECT_EQ(game->dateManager->gameDate.userPoints.at("0").size(), game->SceneBoxs.size());

    ASSERT_TRUE(Until([&] { return game->RePlayStage == 1; }));
    const double replayed = run().time().time;
    EXPECT_FALSE(SettlementAsked(log));
    ASSERT_TRUE(Until([&] { return SettlementAsked(log); }));
    const double asked = run().time().time;
    // The allowance is two and a half frames at 60 a second, about 0.04 s, as both moments are
    // read only after a whole frame has run.
    EXPECT_NEAR(asked - replayed, 4.0, 2.5 / 60) << "the model is seen on its own for a while";
    GameRespons::RemoveOwner(this);

    const std::vector<std::string> order = {"GameFinish_ForMesh", "Animation_StarPlay", "GameFinish",
                                            "ColoringOver 0", "PlayBack"};
    // Comparing the whole list checks more than the order: a raise that is missing or comes twice
    // before the settlement fails here too.
    EXPECT_EQ(hub, order);
    ASSERT_NE(game->InsFinish_Amin, nullptr);
    EXPECT_TRUE(game->InsFinish_Amin->activeInHierarchy());
    EXPECT_EQ(game->boxs_parent->parent(), game->Tow);
    ASSERT_NE(VoxelManager::Instance()->GetRuntimeVoxelTrans(), nullptr);
    EXPECT_EQ(VoxelManager::Instance()->GetRuntimeVoxelTrans()->parent(), game->Threed);
    EXPECT_NEAR(game->boxs_parent->position().x, 0, 1e-4);
    ASSERT_NE(game->effect_gameover, nullptr);
    EXPECT_TRUE(game->effect_gameover->activeSelf());
    EXPECT_TRUE(game->plan->activeSelf());
}

// The number of pauses is a whole-number division, so a last group that is not full adds none.
// With 265 cells, speed 5 gives 53 pauses, or 2.65 s, and speed 12 gives 22 pauses, or 1.1 s, with
// the one cube left over costing no pause. Two frames are added to either.
TEST_F(FinishTest, TheReplayTakesAPauseAfterEveryReSpeedCubes) {
    Open(kSmall);
    PaintAllAndTapTheLast();
    ASSERT_TRUE(Until([&] { return game->RePlayStage == 1; }));
    const int cells = int(game->SceneBoxs.size());
    for (const int speed : {5, 12}) {
        SCOPED_TRACE(speed);
        game->ReSpeed = speed;
        game->Replay();
        const double start = run().time().time;
        // `Replay` has to put the stage back to 0 at once. If the 1 of the previous replay were
        // still there, the wait below would end without a frame and measure nothing.
        EXPECT_EQ(game->RePlayStage, 0);
        ASSERT_TRUE(Until([&] { return game->RePlayStage == 1; }));
        // One frame before the first cube, the pauses, and the frame after the last.
        EXPECT_NEAR(run().time().time - start, (cells / speed) * 0.05 + 2.0 / 60, 1.5 / 60);
    }
    // Two calls of `Replay`, two events: the replay that follows the finish by itself is not
    // counted as a click.
    EXPECT_EQ(events.Count("s_replay_click"), 2);
}

// From the moment the model stands there, after the first finish and after a replay, a drag
// turns the view about it.
TEST_F(FinishTest, ADragTurnsTheModelAsSoonAsTheReplayEnds) {
    Open(kSmall);
    PaintAllAndTapTheLast();
    for (const char* after : {"the finish", "a replay"}) {
        SCOPED_TRACE(after);
        if (std::string(after) == "a replay") {
            game->Replay();
            ASSERT_EQ(game->RePlayStage, 0);
        }
        ASSERT_TRUE(Until([&] { return game->RePlayStage == 1; }));
        Frames(2);
        engine::Node* eye = camera()->node();
        const engine::Vec3 before = eye->position();
        input->OnTouch(0, engine::TouchEvent::Down, {100, 500});
        Frames(1);
        // Ten moves of 30 pixels carry the finger from x = 100 to x = 400, one move a frame, so
        // the game sees a drag and not a jump. The finger lifts where the last move left it.
        for (int i = 1; i <= 10; ++i) {
            input->OnTouch(0, engine::TouchEvent::Move, {100.0f + 30 * i, 500});
            Frames(1);
        }
        input->OnTouch(0, engine::TouchEvent::Up, {400, 500});
        Frames(1);
        EXPECT_GT((eye->position() - before).Length(), 0.5f) << "the drag did not turn the view";
    }
}

// The replay shows the picture being painted again, then the picture gives way to the 3D model:
// turned, the model shows no flat copy of its front standing before it.
TEST_F(FinishTest, AtTheReplaysEndThePictureGivesWayToTheModel) {
    Open(kSmall);
    PaintAllAndTapTheLast();
    const VoxelController* voxel = VoxelController::InstanceNotAutoCreate();
    ASSERT_NE(voxel, nullptr);
    // Counts painted cells from the meshes and not from the cells' own states. A vertex counts as
    // painted when its second UV has x above 0.5, and a cell has four vertices, so 1,060 such
    // vertices stand for 265 cells. Chunks without a mesh or without that UV set are passed over.
    auto shownCells = [&] {
        int shown = 0;
        for (const auto& [index, chunk] : voxel->paintingChunkDict)
            if (chunk && chunk->uv2)
                for (const engine::Vec2& v : *chunk->uv2)
                    shown += v.x > 0.5f;
        return shown / 4;
    };
    for (const char* run : {"the finish", "a replay"}) {
        SCOPED_TRACE(run);
        if (std::string(run) == "a replay") game->Replay();
        // A few frames let the replay begin while it is still far from its end, so the picture can
        // be looked at with the stage at 0.
        Frames(3);
        ASSERT_EQ(game->RePlayStage, 0);
        EXPECT_EQ(shownCells(), int(game->SceneBoxs.size())) << "the replay paints the picture";
        ASSERT_TRUE(Until([&] { return game->RePlayStage == 1; }));
        EXPECT_EQ(shownCells(), 0);
        ASSERT_FALSE(voxel->runTimeTransParent.empty());
        EXPECT_TRUE(voxel->runTimeTransParent.front()->activeInHierarchy()) << "the 3D model is shown";
    }
}

// The 3D model is first seen at the finish: the open model holds no mesh of it while two or more
// colours are left, and a worker makes it once a single colour is left, hidden until the finish.
TEST_F(FinishTest, TheModelsMeshesAreMadeOnceASingleColourIsLeft) {
    Open(kSmall);
    VoxelController* voxel = VoxelController::Instance();
    std::vector<std::string> numbers;
    for (const SceneBox* box : game->SceneBoxs)
        if (std::find(numbers.begin(), numbers.end(), box->number) == numbers.end())
            numbers.push_back(box->number);
    ASSERT_GE(numbers.size(), 3u);
    // Stops before the last colour. With three colours the checks at the top of the loop run with
    // three and then two left, and the loop leaves one, which is the state in which the meshes are
    // expected.
    for (size_t i = 0; i + 1 < numbers.size(); ++i) {
        SCOPED_TRACE(numbers[i]);
        // Gives a mesh started too early some frames to show up before its absence is checked.
        Frames(5);
        EXPECT_TRUE(voxel->ModelMeshPending());
        EXPECT_TRUE(voxel->runTimeTransParent.empty());
        game->CurrentNumber = numbers[i];
        game->GetAllNumber(numbers[i]);
        ASSERT_TRUE(Until([&] { return !FirstUnpainted(numbers[i]); }));
    }
    ASSERT_TRUE(Until([&] { return !voxel->ModelMeshPending(); }));
    ASSERT_FALSE(voxel->runTimeTransParent.empty());
    for (engine::Node* sub : voxel->runTimeTransParent)
        EXPECT_FALSE(sub->activeSelf()) << "hidden until the finish";
    // One colour is still unpainted here, so it was not the finish that made the meshes.
    EXPECT_TRUE(FirstUnpainted(numbers.back()));
}

TEST_F(FinishTest, TheReplayFollowsTheSavedOrderWhenItNamesEveryCubeOnceElseTheDepthOrder) {
    Open(kSmall);
    // Borrows three boxes of the open level and changes them in place. Their depths are 5 for id
    // 3, 9 for id 7 and 1 for id 9, so the fallback, nearest to the lowest z first, is 9, 3, 7.
    std::vector<SceneBox*> level(game->SceneBoxs.begin(), game->SceneBoxs.begin() + 3);
    // ids 7, 3, 9 with depths that do not follow them
    level[0]->id = 3, level[0]->pos.z = 5;
    level[1]->id = 7, level[1]->pos.z = 9;
    level[2]->id = 9, level[2]->pos.z = 1;
    struct Case {
        std::vector<int32_t> order;
        std::vector<int32_t> replayed;
        bool fallback;
    };
    const Case cases[] = {
        {{7, 3, 9}, {7, 3, 9}, false},   {{9, 3, 7}, {9, 3, 7}, false}, {{7, 3}, {9, 3, 7}, true}, // too few
        {{7, 3, 9, 9}, {9, 3, 7}, true},                                                           // too many
        {{7, 3, 4}, {9, 3, 7}, true}, // an id the level does not have
        {{7, 7, 9}, {9, 3, 7}, true}, // one cube twice, another never
        {{}, {9, 3, 7}, true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a call that never writes the flag fails.
        bool fallback = !c.fallback;
        std::vector<int32_t> got;
        for (const SceneBox* box : GameManager::ReplayOrder(level, c.order, &fallback))
            got.push_back(box->id);
        EXPECT_EQ(got, c.replayed) << ::testing::PrintToString(c.order);
        EXPECT_EQ(fallback, c.fallback) << ::testing::PrintToString(c.order);
    }
}

TEST_F(FinishTest, ASavedOrderThatDoesNotFitIsReplayedInDepthOrderAfterAnErrorLine) {
    Open(kSmall);
    PaintAllAndTapTheLast();
    ASSERT_TRUE(Until([&] { return game->RePlayStage == 1; }));
    // A reference to the game's own stored order, so each edit is what the next `Replay` reads.
    auto& order = game->dateManager->gameDate.userPoints.at("0");
    // The two rounds build on each other. The first drops an entry, leaving 264 for 265 cells; the
    // second adds -42, which makes the count right again and leaves only the unknown id to be
    // noticed.
    for (const bool wrongCount : {true, false}) {
        SCOPED_TRACE(wrongCount);
        if (wrongCount)
            order.pop_back();
        else
            order.push_back(-42); // the right count again, with an id no cube has
        // A fresh capture each round, so the count below covers one replay and must be exactly
        // one.
        engine::LogCapture log;
        game->Replay();
        ASSERT_TRUE(Until([&] { return game->RePlayStage == 1; }));
        int errors = 0;
        for (const engine::LogLine& line : log.Lines())
            errors += line.level == engine::LogLevel::Error && line.text == ">>>>空数据";
        EXPECT_EQ(errors, 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Leaving the model

TEST_F(FinishTest, AReturnDuringTheReplayStopsItSavesOnceAndTearsTheModelDown) {
    engine::LogCapture log;
    Open(kSmall);
    PaintAllAndTapTheLast();
    Frames(10);
    ASSERT_EQ(game->RePlayStage, 0) << "still replaying";
    const std::string before = StoredUser();
    run().Pause(true); // no save during the replay: the finish was stored with its last cell
    run().Pause(false);
    EXPECT_EQ(StoredUser(), before);
    ASSERT_EQ(events.Count("s_home_model_return"), 0);

    GameRespons::Btn_Return.Raise(0);
    EXPECT_EQ(game->curentState, CurentState::UIState);
    // The 120 is not a hard limit: `Until` gives up only when the frames are used up and 20 s of
    // real time have passed as well.
    ASSERT_TRUE(Until([&] { return game->AllBoxes().empty(); }, 120));
    Frames(2 * 60 + 60); // past the settlement's moment
    EXPECT_FALSE(SettlementAsked(log)) << "no settlement after the player left";
    EXPECT_EQ(events.Count("s_home_model_return"), 1);
    const AnalyticsParams& saved = *events.Last("s_home_model_return");
    EXPECT_DOUBLE_EQ(std::get<double>(saved.at("percentage")), 1.0);
    EXPECT_EQ(std::get<std::string>(saved.at("name")), kSmall);
    EXPECT_EQ(std::get<std::string>(saved.at("status")), "0") << "the replay was running";
    EXPECT_FLOAT_EQ(game->GetuserDate().pros.at(kSmall), 1.0f);
    EXPECT_NE(StoredUser(), before);
    // The painting order survives for the next replay.
    EXPECT_EQ(game->dateManager->gameDate.userPoints.at("0").size(), 265u);
    EXPECT_EQ(game->boxs_parent, nullptr);
    EXPECT_EQ(game->InsFinish_Amin, nullptr);
    EXPECT_EQ(game->plan, nullptr);
    EXPECT_TRUE(game->SceneBoxsDir.empty());
    EXPECT_TRUE(!game->effect_gameover || !game->effect_gameover->activeSelf()) << "no celebration";
    EXPECT_FALSE(input->multiTouchEnabled);
    // A pause stores nothing while the stage is 0, as shown above. A return that left it at 0
    // would keep later pauses from saving.
    EXPECT_NE(game->RePlayStage, 0) << "later pauses save again";
    EXPECT_EQ(game->curentGameScene, GameScene::MainUIScene);
}

TEST_F(FinishTest, AReturnInTheFrameOfTheFinishKeepsThePaintingOrderForTheNextReplay) {
    Open(kSmall);
    // The last cell is painted and the player leaves in the same frame, before the replay has
    // taken the painting order back.
    for (SceneBox* box : game->SceneBoxs) {
        box->IsColouring = 1;
        game->RecordPoint(box->id);
    }
    game->CurrentCount = game->CurrentScene;
    game->NextScene();
    // `ids` is still empty because no frame has run since the finish. The return must therefore
    // leave the stored order as it is; storing this list over it would lose all 265 entries.
    ASSERT_TRUE(game->ids.empty());
    game->ReturnMenu(0);
    ASSERT_TRUE(Until([&] { return game->AllBoxes().empty(); }, 120));
    EXPECT_FLOAT_EQ(game->GetuserDate().pros.at(kSmall), 1.0f);
    EXPECT_EQ(game->dateManager->gameDate.userPoints.at("0").size(), 265u);
}

TEST_F(FinishTest, AReturnWithoutASaveWaitsHalfASecondBeforeTheTeardown) {
    Open(kSmall);
    game->pro = 1; // as a model opened finished: SaveMapInfo refuses
    const double start = run().time().time;
    game->ReturnMenu(0);
    ASSERT_TRUE(Until([&] { return game->AllBoxes().empty(); }, 120));
    // Half a second plus two frames, with one and a half frames of allowance. The event count
    // below confirms that the wait came without a save.
    EXPECT_NEAR(run().time().time - start, 0.5 + 2.0 / 60, 1.5 / 60);
    EXPECT_EQ(events.Count("s_home_model_return"), 0);
}

TEST_F(FinishTest, TheFirstReturnAfterTheFirstFinishRaisesTheCompletedCountToTwo) {
    Open(kSmall);
    // Only a count of exactly 1 is raised. Zero means nothing was finished yet, and 2 or more
    // stays as it is, so returning again changes nothing.
    for (const auto& [before, after] : {std::pair{0, 0}, {1, 2}, {2, 2}, {5, 5}}) {
        game->GetuserDate().completcount = before;
        game->ReturnMenu(0);
        EXPECT_EQ(game->GetuserDate().completcount, after) << before;
    }
}

TEST_F(FinishTest, TheMilestonesTenAndFifteenAreSentOnceEach) {
    InstallDesktopServices(run(), {false, true, data_});
    struct Case {
        int entries, finished;
        bool ten, fifteen;
    };
    // The milestones come at nine and fourteen finished entries, and an entry at 0.5 does not
    // count: 14 entries with 13 finished send the ten but not the fifteen.
    const Case cases[] = {{9, 9, true, false},
                          {9, 8, false, false},
                          {8, 8, false, false},
                          {14, 14, true, true},
                          {14, 13, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.finished << " of " << c.entries);
        UserDate& user = game->GetuserDate();
        user.pros.clear();
        user.tagforCustoms_clearance10 = user.tagforCustoms_clearance15 = false;
        for (int i = 0; i < c.entries; ++i)
            user.pros["model" + std::to_string(i)] = i < c.finished ? 1.0f : 0.5f;
        // Each case starts with no event file, so the counts belong to that case alone. The second
        // return shows that the flags stop a repeat.
        std::filesystem::remove(data_ / "events.jsonl");
        game->ReturnMenu(0);
        game->ReturnMenu(0);
        Frames(40);
        std::ifstream file(data_ / "events.jsonl");
        std::string text((std::istreambuf_iterator<char>(file)), {});
        // The closing quote is part of the searched text, so level 10 is not found inside a longer
        // number such as 100.
        auto count = [&](const std::string& level) {
            int n = 0;
            for (size_t at = 0; (at = text.find("\"level\":\"" + level + "\"", at)) != std::string::npos;
                 ++at)
                ++n;
            return n;
        };
        EXPECT_EQ(count("10"), c.ten ? 1 : 0) << text;
        EXPECT_EQ(count("15"), c.fifteen ? 1 : 0) << text;
        EXPECT_EQ(user.tagforCustoms_clearance10, c.ten);
        EXPECT_EQ(user.tagforCustoms_clearance15, c.fifteen);
    }
}

// ---------------------------------------------------------------------------------------------
// The progress save

TEST_F(FinishTest, ASaveOfAFewCellsOfALargeModelReportsATenthOfAPercentWithoutStatusOrName) {
    Open(kLarge);
    // Three cells of 3,000 are exactly a thousandth, so only a larger model puts the true share
    // below the floor. With 20,480 cells it is about 0.00015, and 0.001 is reported.
    ASSERT_GT(int(game->SceneBoxs.size()), 3000);
    for (int i = 0; i < 3; ++i) {
        game->SceneBoxs[i]->IsColouring = 1;
        game->RecordPoint(game->SceneBoxs[i]->id);
    }
    ASSERT_TRUE(game->SaveMapInfo());
    const AnalyticsParams& saved = *events.Last("s_home_model_return");
    // The floor is a float, and widened to double it is not quite 0.001, so the expected value is
    // widened the same way.
    EXPECT_DOUBLE_EQ(std::get<double>(saved.at("percentage")), double(0.001f));
    EXPECT_EQ(std::get<int64_t>(saved.at("cellnum")), 3);
    EXPECT_EQ(std::get<int64_t>(saved.at("cellsum")), int64_t(game->SceneBoxs.size()));
    EXPECT_EQ(saved.count("status"), 0u);
    EXPECT_EQ(saved.count("name"), 0u);
    EXPECT_FLOAT_EQ(game->GetuserDate().pros.at(kLarge), 0.001f);
    EXPECT_EQ(game->dateManager->gameDate.userPoints.at("0").size(), 3u);
}

// ---------------------------------------------------------------------------------------------
// What the menu asks for

TEST_F(FinishTest, APlacementStoresItsCountersAndNoModelsProgress) {
    UserDate& user = game->GetuserDate();
    user.pros = {{kSmall, 1.0f}, {"邮筒", 1.0f}, {"螺旋桨飞机", 0.25f}};
    // A finished model was opened last, after a model painted a little.
    user.Level = kSmall;
    user.pro = 0.0049f;
    const int deployed = user.ALL_Deploy;
    game->GetModel("邮筒");
    const nlohmann::json stored = nlohmann::json::parse(StoredUser());
    EXPECT_EQ(stored["ALL_Deploy"], deployed + 1);
    EXPECT_EQ(stored["pros"], nlohmann::json({{kSmall, 1.0}, {"邮筒", 1.0}, {"螺旋桨飞机", 0.25}}));
}

TEST_F(FinishTest, SceneryProgressCountsEveryPlacementOfAListedModel) {
    auto& lists = ExcelDataMgr::Instance()->ModelToSceneName;
    ASSERT_FALSE(lists.empty());
    const auto& [scenery, models] = *lists.begin();
    ASSERT_GE(models.size(), 2u);
    // Starting at -1 shows that the call writes both values, even for a scenery it does not know.
    int current = -1, total = -1;
    game->GetSceneProgress("no such scenery", current, total);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(total, 0);
    game->GetSceneProgress(scenery, current, total);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(total, int(models.size()));
    // The scenery's record is now the current one: place a model twice and an unlisted one.
    game->dateManager->creatModel.usingNames = {models[0], models[0], "not listed", models[1]};
    game->dateManager->SaveCreatModel(scenery);
    game->GetSceneProgress(scenery, current, total);
    // The model placed twice counts twice, the second listed one once and the unlisted one not at
    // all: 2 + 1 = 3. The count is not capped by the total, so a scenery with two models would
    // give 3 of 2.
    EXPECT_EQ(current, 3);
    EXPECT_EQ(total, int(models.size()));
}

TEST_F(FinishTest, TheInterstitialPointOnlyReportsAndOnlyPastItsPacing) {
    Frames(2);
    const auto* tuning = ExcelDataMgr::Instance()->GetgameProps();
    ASSERT_NE(tuning, nullptr);
    game->insertAD = -1000; // long ago
    struct Case {
        float cd;
        int completed;
        bool reported;
    };
    // Each of the last two cases breaks one condition: a cooldown that is not zero, then a
    // completed count that equals the tuning's number, where it has to be above it.
    const Case cases[] = {{0, tuning->Interstitial_Model + 1, true},
                          {1, tuning->Interstitial_Model + 1, false},
                          {0, tuning->Interstitial_Model, false}};
    for (const Case& c : cases) {
        events.events.clear();
        game->InsertCdforvideo = c.cd;
        game->GetuserDate().completcount = c.completed;
        game->PlayInsert();
        EXPECT_EQ(events.Count("s_insert_click"), c.reported ? 1 : 0);
        EXPECT_EQ(events.Count("s_insert_notready"), c.reported ? 1 : 0);
    }
    events.events.clear();
    // The cooldown is still 0 from the last case and the completed count is high enough, so the
    // time since the last one is all that holds the report back.
    game->insertAD = int(run().time().time);
    game->GetuserDate().completcount = tuning->Interstitial_Model + 1;
    game->PlayInsert();
    EXPECT_TRUE(events.events.empty()) << "too soon after the last one";
}

// ---------------------------------------------------------------------------------------------
// Content

TEST_F(FinishTest, EveryShippedModelReplaysInTwoToTenSecondsAtItsRate) {
    auto* resources = run().Find<engine::Resources>();
    const auto& rows = ExcelDataMgr::Instance()->Config().mapinfo;
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        std::optional<std::string> text = resources->LoadText("2d_X/" + row.ModleNamne);
        ASSERT_TRUE(text) << row.ModleNamne;
        std::optional<LevelMap> map = ParseLevelMap(*text);
        ASSERT_TRUE(map) << row.ModleNamne;
        size_t cells = 0;
        for (const auto& [key, level] : *map)
            cells += level.size();
        // A rate of zero or less counts as 1, which also keeps the division below from dividing by
        // zero.
        const int rate = std::max(row.Rate, 1);
        const double seconds = double(cells / size_t(rate)) * 0.05;
        EXPECT_GE(seconds, 2.0) << row.ModleNamne << ": " << cells << " cubes at " << row.Rate;
        EXPECT_LE(seconds, 10.0) << row.ModleNamne << ": " << cells << " cubes at " << row.Rate;
    }
}

} // namespace
