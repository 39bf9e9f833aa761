// Opening a scenery and placing finished models into it: the terrain and what it reveals, the
// lift, flight and drop, the rating window after the second placement of the whole game, the
// saved record, the counters and events, and the bad input that must not stop a scenery opening.
#include <algorithm>

#include "SceneryFixture.h"
#include "config/Table.h"
#include "engine/core/Log.h"
#include "tools/tablegen/TableWriter.h"

namespace scenerytest {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Vec3;

// Matches by substring and only among lines captured at the given level, so the same text logged
// at another level does not count.
bool Logged(const LogCapture& log, LogLevel level, std::string_view part) {
    for (const std::string& line : log.Texts(level))
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// Reads each child's own active flag and keeps child order, so results can be compared with an
// ordered list. A null holder gives an empty list, so an empty result alone does not tell a bare
// terrain from a missing one.
std::vector<std::string> Revealed(engine::Node* holder) {
    std::vector<std::string> out;
    for (size_t i = 0; holder && i < holder->ChildCount(); ++i)
        if (holder->GetChild(i)->activeSelf()) out.push_back(holder->GetChild(i)->name());
    return out;
}

TEST_F(SceneryTest, OpeningWithNothingPlacedShowsTheBareTerrainAfterTheWait) {
    Start();
    game->InitScene(kTown, "0");
    // At 0.2 s the opening is still inside its 0.3 s wait. The later 0.3 s brings the total to 0.5
    // s, past it, so the two groups of checks stand on either side of the change.
    Seconds(0.2f);
    EXPECT_TRUE(GameWindows::IsShown("Panle_Loading")) << "the loading window covers the 0.3 s";
    EXPECT_EQ(game->squareColumn->CurrentTerrain, nullptr);
    Seconds(0.3f);
    EXPECT_FALSE(GameWindows::IsShown("Panle_Loading"));
    ASSERT_NE(game->squareColumn->CurrentTerrain, nullptr);
    EXPECT_EQ(game->squareColumn->CurrentTerrain->name(), kTown);
    EXPECT_EQ(game->createScenery->boxs, game->squareColumn->CurrentTerrain) << "the scenery camera pans it";
    // All the models of the row are already children of the terrain. This makes the empty list on
    // the next line mean that they are hidden, not that they are absent.
    ASSERT_EQ(game->squareColumn->Models()->ChildCount(), ModelsOf(kTown).size());
    EXPECT_TRUE(Revealed(game->squareColumn->Models()).empty());
    EXPECT_EQ(game->SceneModels, ModelsOf(kTown));
    EXPECT_EQ(game->CurrentModel, kTown);
    EXPECT_EQ(game->curentGameScene, GameScene::CreatScene);
    EXPECT_TRUE(GameWindows::IsShown("Panel_CreateScenery"));
    ASSERT_EQ(events.Named("game_scene_start").size(), 1u);
    EXPECT_EQ(std::get<std::string>(events.Named("game_scene_start")[0]->params.at("stage")), kTown);
    // The opening itself is counted, so a scenery with no record stands at 1 before anything is
    // placed.
    EXPECT_EQ(Data().creatModel.Times, 1);
}

TEST_F(SceneryTest, APlacedModelRisesDropsOntoItsSpotAndComesBackAtTheNextOpening) {
    Start();
    const std::string model = ModelsOf(kTown).at(0);
    Finish(model);
    Panel_CreateScenery* window = Open(kTown);
    // Read before Place, which lifts the node. Landed needs the resting position to compare with.
    const Vec3 spot = ModelNode(model)->position();
    Place(window, model);
    engine::Node* node = ModelNode(model);
    ASSERT_TRUE(node->activeSelf());
    EXPECT_GT(node->position().y, spot.y + 0.1f) << "lifted while the camera flies to it";
    ASSERT_TRUE(Landed(model, spot));
    EXPECT_EQ(Revealed(game->squareColumn->Models()), std::vector<std::string>{model});

    // Leaving destroys the terrain, so `node` dangles from here on. The checks after the second
    // opening look the model up again by name.
    Leave(window);
    EXPECT_EQ(game->squareColumn->CurrentTerrain, nullptr) << "leaving destroys the terrain";
    Open(kTown);
    EXPECT_EQ(Revealed(game->squareColumn->Models()), std::vector<std::string>{model});
    EXPECT_FLOAT_EQ(ModelNode(model)->position().y, spot.y) << "revealed without the lift";
}

// Each step places one model and then looks twice for the prompt: once too early for it, and once
// when it would have come. ALL_Deploy runs 1, 2, 3 across both sceneries, and only the step that
// brings it to 2 expects the window.
TEST_F(SceneryTest, OnlyTheSecondPlacementOfTheWholeGameOpensTheRatingWindowAfterTheLanding) {
    Start();
    const std::vector<std::string> town = ModelsOf(kTown);
    const std::string island = ModelsOf("Dream Island").at(0);
    ASSERT_GE(town.size(), 2u);
    for (const std::string& m : {town[0], town[1], island})
        Finish(m);
    // The first in one scenery, the second and the third in others: the count is the game's.
    struct Step {
        std::string scenery, model;
        bool rating;
    } steps[] = {{kTown, town[0], false}, {"Dream Island", island, true}, {kTown, town[1], false}};
    // The expected value of ALL_Deploy. It is raised inside the comparison in the loop, so it must
    // be raised exactly once for each step.
    int placed = 0;
    for (const Step& step : steps) {
        Panel_CreateScenery* window = Open(step.scenery);
        const Vec3 spot = ModelNode(step.model)->position();
        Place(window, step.model);
        EXPECT_EQ(game->GetuserDate().ALL_Deploy, ++placed);
        ASSERT_TRUE(Landed(step.model, spot)) << step.model;
        // 0.45 s is short of the 0.6 s delay, so the window must be absent here even in the step
        // that will open it.
        Seconds(0.45f);
        EXPECT_FALSE(GameWindows::IsShown("Panel_Star")) << "not before 0.6 s after the landing";
        // The camera watches the drop and flies back to the overview; the prompt waits for it.
        ASSERT_TRUE(CameraStill());
        // 0.7 s is longer than the 0.6 s delay, counted from a still camera. In the first and
        // third steps a missing window therefore means that none is coming, not that the test
        // looked too soon.
        Seconds(0.7f);
        EXPECT_EQ(GameWindows::IsShown("Panel_Star"), step.rating) << "placement " << placed;
        // Done in every step, shown or not. A window left over from the second placement would
        // fail the early check of the third.
        GameWindows::Hide("Panel_Star");
        Frames(2);
        Leave(window);
    }
}

// The second placement makes the prompt due, and a third one started at once keeps it back. The
// checks follow the order flight, landing, camera flying back, camera still, and only the last
// state lets the window show.
TEST_F(SceneryTest, TheRatingWindowWaitsWhileAPlacingFlightRunsAndComesOnce) {
    Start();
    const std::vector<std::string> town = ModelsOf(kTown);
    ASSERT_GE(town.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        Finish(town[i]);
    Panel_CreateScenery* window = Open(kTown);
    for (size_t i = 0; i < 2; ++i) {
        const Vec3 spot = ModelNode(town[i])->position();
        Place(window, town[i]);
        ASSERT_TRUE(Landed(town[i], spot));
    }
    // The third placement takes off before the second's prompt is due.
    Seconds(0.3f);
    const Vec3 spot = ModelNode(town[2])->position();
    Place(window, town[2]);
    // Together with the 0.3 s before the take-off this is at least 0.75 s since the second
    // landing, past the 0.6 s delay. Only the running flight can still hold the prompt back, which
    // is why the next line insists that it runs.
    Seconds(0.45f);
    ASSERT_TRUE(game->squareColumn->cameraMove->CanPlay) << "the flight still runs";
    EXPECT_FALSE(GameWindows::IsShown("Panel_Star")) << "never over a flight";
    ASSERT_TRUE(Landed(town[2], spot));
    EXPECT_FALSE(GameWindows::IsShown("Panel_Star")) << "not while the camera flies back";
    ASSERT_TRUE(CameraStill());
    Seconds(0.7f);
    EXPECT_TRUE(GameWindows::IsShown("Panel_Star")) << "once the camera is still";
    GameWindows::Hide("Panel_Star");
    Frames(2);
    // Showing the window uses the request up, so hiding it must not make the prompt due again.
    EXPECT_FALSE(GameWindows::AskRating()) << "asked once";
}

TEST_F(SceneryTest, TheSavedRecordKeepsNoPlacementMapAndGrowsByOneNamePerPlacement) {
    Start();
    const std::vector<std::string> town = ModelsOf(kTown);
    // A record written with a placement map by an older game: its map goes at the first save.
    Store().SetString("creatModel" + std::string(kTown),
                      R"({"usingNames":[],"models":{"x":{"ModelName":"x"}},"Times":0})");
    for (size_t i = 0; i < 3; ++i)
        Finish(town[i]);
    Panel_CreateScenery* window = Open(kTown);
    EXPECT_TRUE(SavedScenery(kTown)["models"].empty()) << "the window saves as it lists the cards";
    for (size_t i = 0; i < 3; ++i) {
        Place(window, town[i]);
        // Read from the store again in each round, so the check covers what was written by this
        // placement and not what the game holds in memory.
        const json saved = SavedScenery(kTown);
        EXPECT_TRUE(saved["models"].empty());
        // After placement i the record holds the first i + 1 names in the order of placing: with i
        // = 1 they are town[0] and town[1].
        EXPECT_EQ(saved["usingNames"],
                  json(std::vector<std::string>(town.begin(), town.begin() + long(i) + 1)));
    }
}

TEST_F(SceneryTest, EachOpeningCountsAndTheCountAndTheWayInGoIntoLaterPlacements) {
    Start();
    const std::vector<std::string> town = ModelsOf(kTown);
    Finish(town[0]);
    Finish(town[1]);
    // Two openings that place nothing still count. With the third one below, Times reaches 3, and
    // the event must carry that number.
    Leave(Open(kTown));
    Leave(Open(kTown));
    // The second argument is the way in, which the placement event passes on as "postion". It
    // differs from the Times value of 3, so the two parameters cannot be mistaken for each other.
    Panel_CreateScenery* window = Open(kTown, "1");
    EXPECT_EQ(Data().creatModel.Times, 3);
    Place(window, town[1]);
    ASSERT_EQ(events.Named("click_creat_model").size(), 1u);
    const AnalyticsParams& p = events.Named("click_creat_model")[0]->params;
    const ExcelDataMgr& excel = *ExcelDataMgr::Instance();
    EXPECT_EQ(std::get<std::string>(p.at("times")), "3");
    EXPECT_EQ(std::get<std::string>(p.at("postion")), "1");
    EXPECT_EQ(std::get<std::string>(p.at("modelname")), std::to_string(excel.nametoindex.at(town[1])));
    EXPECT_EQ(std::get<std::string>(p.at("index")), std::to_string(excel.index.at(town[1])));
    // The town's own counter and its attribution event; the other sceneries' stay.
    EXPECT_EQ(Data().userDate.Town_Deploy, 1);
    EXPECT_EQ(Data().userDate.Island_Deploy, 0);
    EXPECT_EQ(Data().userDate.Home_Deploy, 0);
    const std::vector<json> town_deploy = FileEvents("Town_Deploy");
    ASSERT_EQ(town_deploy.size(), 1u);
    // The event carries the count as text, while the saved user data checked below holds it as a
    // number.
    EXPECT_EQ(town_deploy[0]["params"]["count"], "1");
    EXPECT_EQ(Saved("userdate")["ALL_Deploy"], 1) << "the counters are stored with the placement";
    // Leaving reports the whole seconds spent in the scenery.
    Seconds(2);
    Leave(window);
    ASSERT_FALSE(events.Named("create_return").empty());
    // The two earlier visits were left as well, so the last event is the one that belongs to this
    // visit.
    EXPECT_EQ(std::get<std::string>(events.Named("create_return").back()->params.at("time")), "2");
}

TEST_F(SceneryTest, ARepeatedModelNameInTheSceneryRowIsLoggedAndKeptTwice) {
    Start();
    // A copy of the loaded table is changed, written out as a table file and read back, so the
    // doubled name reaches the game through the normal loading path.
    table::Table t = ExcelDataMgr::Instance()->Config();
    // This is a copy too. The names stay usable for the expected list after the reload below has
    // replaced the row they came from.
    const std::vector<std::string> town = ModelsOf(kTown);
    for (table::sceneinfoDefine& row : t.sceneinfo)
        if (row.SceneName == kTown) row.ModelName = town[0] + "," + town[1] + "," + town[0];
    ASSERT_EQ(ExcelDataMgr::Instance()->InitDataFromBytes(tablegen::WriteTableFile(t)),
              table::HeaderResult::Valid);
    // Set up after the reload and just before the opening, so the error looked for belongs to
    // opening the scenery and not to loading the table.
    LogCapture log;
    Open(kTown);
    EXPECT_TRUE(Logged(log, LogLevel::Error, "有重复的场景模型名字"));
    // The duplicate is reported but not removed: the list keeps its three entries in the order of
    // the row.
    EXPECT_EQ(game->SceneModels, (std::vector<std::string>{town[0], town[1], town[0]}));
}

TEST_F(SceneryTest, PlacedNamesWithoutANodeAreSkippedAndTheRestRevealed) {
    Start();
    const std::vector<std::string> town = ModelsOf(kTown);
    Store().SetString(
        "creatModel" + std::string(kTown),
        json({{"usingNames", {"no such model", town[2]}}, {"models", json::object()}, {"Times", 4}}).dump());
    Panel_CreateScenery* window = Open(kTown);
    EXPECT_EQ(Revealed(game->squareColumn->Models()), std::vector<std::string>{town[2]});
    // The stored 4 plus this opening. A fresh record would show 1, so this also proves that the
    // unknown name did not make the game discard the record.
    EXPECT_EQ(Data().creatModel.Times, 5);
    const std::vector<std::string> cards = window->Cards();
    EXPECT_EQ(std::count(cards.begin(), cards.end(), town[2]), 0) << "a placed model is not offered";
    // Only the one placed name that exists takes a card away; the unknown name takes none. No
    // model was finished in this test, so unfinished ones are listed as well.
    EXPECT_EQ(cards.size(), town.size() - 1);
    EXPECT_EQ(SavedScenery(kTown)["usingNames"], json({"no such model", town[2]}))
        << "nothing saved is dropped";
}

TEST_F(SceneryTest, ASavedRecordThatIsNotARecordOpensTheSceneryBareAndIsKept) {
    Start();
    const std::string key = "creatModel" + std::string(kTown);
    // This is well-formed JSON, but an array where a record is an object, so the fault lies in its
    // shape and not in its syntax.
    Store().SetString(key, "[1, 2, 3]");
    LogCapture log;
    Panel_CreateScenery* window = Open(kTown);
    EXPECT_TRUE(Logged(log, LogLevel::Error, key));
    // The window saves the record while it lists the cards, which would overwrite the player's old
    // text. The untouched copy under the backup key is what keeps it.
    EXPECT_EQ(Store().GetString("backup." + key + ".1"), "[1, 2, 3]");
    ASSERT_NE(game->squareColumn->CurrentTerrain, nullptr);
    EXPECT_TRUE(Revealed(game->squareColumn->Models()).empty());
    EXPECT_EQ(window->Cards().size(), ModelsOf(kTown).size());
    // The count starts again at this opening, since nothing could be taken from the stored text.
    EXPECT_EQ(Data().creatModel.Times, 1);
}

TEST_F(SceneryTest, AMissingTerrainIsLoggedAndTheSceneryStillWorksWithoutIt) {
    Start(false);
    const std::string model = ModelsOf(kTown).at(0);
    Finish(model);
    LogCapture log;
    Panel_CreateScenery* window = Open(kTown);
    EXPECT_TRUE(Logged(log, LogLevel::Error, "ScenePrefab/Dream Town"));
    EXPECT_EQ(game->squareColumn->CurrentTerrain, nullptr);
    // Stops the test when no window came up, because Place and Leave below work on it.
    ASSERT_TRUE(window && window->IsShown());
    Place(window, model);
    // There is no node to lift or drop here, yet the placement must still reach the saved record.
    // Saving may not depend on the terrain.
    EXPECT_EQ(SavedScenery(kTown)["usingNames"], json({model}));
    Leave(window);
    EXPECT_TRUE(GameWindows::IsShown("Panle_Menu"));
}

TEST_F(SceneryTest, AnotherScenerysRecordIsNotTakenForOneThatHasNone) {
    Start();
    const std::string model = ModelsOf(kTown).at(0);
    Finish(model);
    // Leaves the town's record in memory with one name and a Times of 1, which is what the next
    // opening could wrongly take over.
    Place(Open(kTown), model);
    Leave(Find<Panel_CreateScenery>());
    Open("Dream Island");
    // The island has no record of its own, so it must start from an empty one. If the town's were
    // carried over, this list would hold one name and Times below would be 2.
    EXPECT_TRUE(Data().creatModel.usingNames.empty());
    EXPECT_EQ(Data().creatModel.Times, 1);
}

} // namespace
} // namespace scenerytest
