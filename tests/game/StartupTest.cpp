// The app's start-up and lifecycle on a headless run: the A/B variant and its reports, the menu or
// the resumed model, the saves of a pause and a quit, and the progress stored while painting.
#include "tests/game/ColouringFixture.h"

#include <nlohmann/json.hpp>

#include "config/ExcelDataMgr.h"
#include "config/LocalizationText.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UiComponents.h"
#include "game/GameWindows.h"
#include "hub/EventSender.h"
#include "hub/GameRespons.h"
#include "services/SDKManagerTest.h"
#include "ui/UIManager.h"
#include "ui/UIWindowRegistry.h"
#include "windows/Panel_Time.h"
#include "windows/Panel_noad.h"

namespace {

constexpr const char* kModel = "路灯"; // one level of 265 cells

struct Sent {
    std::string name;
    AnalyticsParams params;
};
struct Recorder : EventSender {
    void SendEvent(const std::string& name, const AnalyticsParams& params) override {
        sent.push_back({name, params});
    }
    // The pointers lead into sent, so they hold only until the next event is recorded or
    // BeforeGame replaces the recorder. Read them before driving the run any further.
    std::vector<const Sent*> Named(std::string_view name) const {
        std::vector<const Sent*> out;
        for (const Sent& s : sent)
            if (s.name == name) out.push_back(&s);
        return out;
    }
    std::vector<Sent> sent;
};

// The draw a first run reports when no remote configuration came.
class FixedRandom : public engine::Random {
public:
    // Each draw gives the same value, so the variant a first run picks is decided by the test and
    // not by chance.
    explicit FixedRandom(float v) : v_(v) {}
    float Value() override { return v_; }

private:
    float v_;
};

// AnalyticsValue is a variant, and two variants are equal only when they hold the same
// alternative. Building the std::string first makes sure the expected value is held as text.
AnalyticsValue Text(const char* s) {
    return AnalyticsValue(std::string(s));
}

// The inputs (draw, fetched, remote, abTest, asked, onStart) are read by the hooks while a run is
// being brought up, so a test sets them and then calls Start() or Afresh(). Changing them later
// has no effect on the current run. SetUp has already brought up one run with the defaults, so the
// data folder holds a saved tag before a test's first line.
class StartupTest : public ColouringTest {
protected:
    // The components and windows are registered before the base set-up, because that brings up the
    // first run, which shows these windows.
    void SetUp() override {
        engine::ui::RegisterUiComponents();
        RegisterLocalizationText();
        UIWindowRegistry::Register<Panle_Loading>();
        UIWindowRegistry::Register<Panel_Time>();
        ColouringTest::SetUp();
    }
    void BeforeGame(engine::Engine& run) override {
        // A new recorder for each run makes the event counts in the tests counts of that run
        // alone. Without it a second start would find two s_mapinfo reports instead of one.
        events = Recorder();
        run.SetRandom(std::make_unique<FixedRandom>(draw));
    }
    // Runs when the game exists but has not yet read its saved data, so the sender and the A/B
    // settings are in place before the start-up uses them. The window and state are noted before
    // asked and onStart get their turn, so those cannot change what was seen.
    void AfterGame() override {
        game->Event_sDK = &events;
        game->ABtest = abTest;
        SDKManagerTest::Instance()->Fetchbl = fetched;
        SDKManagerTest::Instance()->Mapinfostr = remote;
        loadingAtStart = GameWindows::IsShown("Panle_Loading");
        stateAtStart = game->curentState;
        if (!asked.empty()) game->OpenAfterStart(asked);
        if (onStart) onStart();
    }
    // Run time in seconds at the end of the start-up, which shows how long the start waited.
    void AfterStartup() override { startedAt = run().time().time; }
    // A first run again: an empty data folder.
    void Afresh() {
        // The old host goes first, so no living run still works on the data folder while it is
        // deleted and made anew.
        host_.reset();
        std::filesystem::remove_all(data_);
        std::filesystem::create_directories(data_);
        Start();
    }
    // Looked up in the current run on each call. Don't keep the reference across Start() or
    // Afresh(), which replace the run.
    engine::Prefs& prefs() { return run().Get<engine::Prefs>(); }
    // Paints `count` cells of the number (any number when empty) through the player's finger.
    void PaintCells(int count, const std::string& number = "") {
        // The next unpainted cell is looked up on each turn, so the cells just painted are passed
        // over. The chosen number is set to the cell's own so that the tap paints it, and the view
        // is focused before ScreenOf works out where to tap. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        for (int i = 0; i < count; ++i) {
            SceneBox* box = FirstUnpainted(number);
            ASSERT_NE(box, nullptr);
            game->CurrentNumber = box->number;
            Focus(*box);
            Tap(ScreenOf(*box));
            ASSERT_EQ(box->IsColouring, 1);
        }
    }
    // The raw stored text. Tests compare it before and after an action to tell whether the model
    // was stored again.
    std::string StoredModel() { return prefs().GetString(std::string("GameDate") + kModel); }

    Recorder events;
    float draw = 0.75f;
    bool fetched = false;           // the remote configuration has come
    std::string remote = "mapinfo"; // and chose this
    bool abTest = true;
    std::string asked;
    std::function<void()> onStart; // in the new run, before its start-up reads the saved data
    bool loadingAtStart = false;
    CurentState stateAtStart = CurentState::UIState;
    double startedAt = 0;
};

// ---------------------------------------------------------------------------------------------
// The A/B variant

TEST_F(StartupTest, AFirstRunReportsTheRemoteOrDrawnVariantAndKeepsTheMapinfoTag) {
    struct Case {
        bool fetched;
        const char* remote;
        float draw;
        const char* reported;
    };
    // Without a fetched configuration the draw decides: above 0.5 reports mapinfo, and 0.5 itself
    // still falls to mapinfo_B. With one the draw is ignored, so a fetched mapinfo_B is reported
    // although 0.75 would have drawn mapinfo.
    const Case cases[] = {
        {false, "", 0.75f, "mapinfo"},       {false, "", 0.25f, "mapinfo_B"},
        {false, "", 0.5f, "mapinfo_B"},      {true, "mapinfo_B", 0.75f, "mapinfo_B"},
        {true, "mapinfo", 0.25f, "mapinfo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reported) + (c.fetched ? " fetched" : " drawn"));
        fetched = c.fetched;
        remote = c.remote;
        draw = c.draw;
        Afresh();
        EXPECT_TRUE(loadingAtStart) << "the loading window is the first thing shown";
        EXPECT_EQ(stateAtStart, CurentState::NUll);
        // The tolerance is two and a half frames at 60 a second, about 0.04 s.
        EXPECT_NEAR(startedAt, 2.0, 2.5 / 60) << "the start waits 2 s and no longer";

        const auto mapinfo = events.Named("s_mapinfo");
        ASSERT_EQ(mapinfo.size(), 1u);
        EXPECT_EQ(mapinfo[0]->params, (AnalyticsParams{{"mapinfo", Text(c.reported)}}));
        EXPECT_EQ(game->Mapinfo, "mapinfo") << "the game plays the one table whatever was reported";
        EXPECT_TRUE(game->ABStep);
        // The stored tag can differ from the reported one: a first run that reports mapinfo_B
        // still stores mapinfo, and that is what a later run reports.
        EXPECT_EQ(prefs().GetString("date_tag"), "mapinfo");
        EXPECT_EQ(prefs().GetString("ABStep"), "True");
        const auto package = events.Named("s_ABpackage");
        ASSERT_EQ(package.size(), 1u);
        EXPECT_EQ(package[0]->params, (AnalyticsParams{{"AB", Text("A")}}));
        EXPECT_TRUE(GameWindows::IsShown("Panel_Time"));
        EXPECT_FALSE(GameWindows::IsShown("Panle_Loading"));
        EXPECT_EQ(game->curentState, CurentState::UIState) << "a first run ends in the menu";
        EXPECT_NE(ExcelDataMgr::Instance()->GetgameProps(), nullptr) << "the tables are read";
    }
}

TEST_F(StartupTest, ALaterRunReportsTheSavedTagAndDoesNotDrawAgain) {
    Start(); // the tag of the first run is kept
    // A draw of 0.1 would give mapinfo_B on a first run, so a report of mapinfo below can only
    // come from the saved tag.
    draw = 0.1f;
    Start();
    const auto mapinfo = events.Named("s_mapinfo");
    ASSERT_EQ(mapinfo.size(), 1u);
    EXPECT_EQ(mapinfo[0]->params, (AnalyticsParams{{"mapinfo", Text("mapinfo")}}));
    EXPECT_EQ(events.Named("s_ABpackage")[0]->params, (AnalyticsParams{{"AB", Text("A")}}));
    EXPECT_EQ(prefs().GetString("date_tag"), "mapinfo");
}

// Without the test the saved tag is only reported; the step budget follows the saved ABStep.
TEST_F(StartupTest, WithoutTheABTestTheSavedTagIsReportedAndNothingIsStored) {
    struct Case {
        const char* tag; // nullptr: nothing saved
        const char* abStep;
        const char* package;
    };
    // The package and the step window follow abStep alone: "True" gives A with Panel_Time, while
    // "False" or nothing saved gives B without it. The cases run in order on one data folder, each
    // putting its own saved values in place first.
    const Case cases[] = {{nullptr, nullptr, "B"}, {"mapinfo_B", "True", "A"}, {"mapinfo", "False", "B"}};
    abTest = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        if (c.tag) {
            prefs().SetString("date_tag", c.tag);
            prefs().SetString("ABStep", c.abStep);
            Start();
        } else {
            // SetUp's run had the A/B test on and stored a tag, so the case with nothing saved
            // needs an emptied folder and not just a restart.
            Afresh();
        }
        const auto mapinfo = events.Named("s_mapinfo");
        ASSERT_EQ(mapinfo.size(), 1u);
        EXPECT_EQ(mapinfo[0]->params, (AnalyticsParams{{"mapinfo", Text(c.tag ? c.tag : "")}}));
        EXPECT_EQ(events.Named("s_ABpackage")[0]->params, (AnalyticsParams{{"AB", Text(c.package)}}));
        // The std::string makes this a comparison of texts. Two const char* would be compared by
        // address.
        EXPECT_EQ(GameWindows::IsShown("Panel_Time"), c.package == std::string("A"));
        EXPECT_EQ(prefs().HasKey("date_tag"), c.tag != nullptr) << "no tag is stored";
        EXPECT_EQ(game->curentState, CurentState::UIState);
    }
}

// The loading window is the first thing a player sees; its text must not wait for the tables.
TEST_F(StartupTest, TheStartsLoadingWindowShowsAtOnceInThePlayersLanguage) {
    ASSERT_TRUE(engine::SetDeviceLanguageOverride("ja"));
    // Opened before the run is built, so it covers the whole start-up.
    engine::LogCapture log;
    std::string text;
    bool revealed = false;
    // The text and the revealed flag are copied out here because the loading window is no longer
    // shown once Afresh() returns. A failed ASSERT leaves only the lambda, and the checks after
    // the start then fail on the values still unset.
    onStart = [&] {
        auto* window = UIManager::Instance()->FindWindow<Panle_Loading>();
        ASSERT_NE(window, nullptr);
        revealed = window->revealed();
        auto* label = window->node()->Find("Card/Text")->GetComponent<LocalizationText>();
        ASSERT_NE(label, nullptr);
        text = label->text();
    };
    Afresh();
    engine::SetDeviceLanguageOverride("");
    EXPECT_EQ(text, "読み込み中...");
    EXPECT_TRUE(revealed) << "the start has nothing else to show while it waits";
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "Loading... 当前语言没有配置"));
}

// ---------------------------------------------------------------------------------------------
// The menu or the resumed model

TEST_F(StartupTest, AModelLeftWhileBeingColouredIsResumedAndAnyOtherStartOpensTheMenu) {
    Open(kModel);
    PaintCells(3);
    // The pause stores the user record with the model as the last one. Its text is kept so that
    // each case can start from the same record.
    game->OnApplicationPause(true);
    const std::string user = prefs().GetString("userdate");
    const nlohmann::json saved = nlohmann::json::parse(user);
    ASSERT_EQ(saved["LastGMap"], kModel);

    struct Case {
        const char* what;
        std::function<void()> change;
        bool resumes;
    };
    const Case cases[] = {
        {"as saved", [] {}, true},
        {"a last model that names no model",
         [&] {
             // Only the name is changed. The saved state still says a model was being coloured, so
             // the unknown name alone must send the start to the menu.
             nlohmann::json other = saved;
             other["LastGMap"] = "没有这个模型";
             prefs().SetString("userdate", other.dump());
         },
         false},
        {"a record that is not one", [&] { prefs().SetString("userdate", "{\"LastGMap\": [1,"); }, false},
        {"an empty model table",
         [&] { GameRespons::Game_Start.Add([] { ExcelDataMgr::Instance()->nametoindex.clear(); }, this); },
         false},
        {"left in the menu",
         [&] {
             // Here the last model is still named and only the state differs, which shows that a
             // name alone does not cause a resume.
             nlohmann::json menu = saved;
             menu["curentState"] = int(CurentState::UIState);
             prefs().SetString("userdate", menu.dump());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is written back before each change, because the run of the case before may
        // have stored its own. Both happen before the start-up reads the data.
        onStart = [&] {
            prefs().SetString("userdate", user);
            c.change();
        };
        Start();
        // Game_Start is shared by all runs. The listener of the empty-table case would otherwise
        // clear the table in the next case too, which would then open the menu for the wrong
        // reason.
        GameRespons::Game_Start.RemoveOwner(this);
        if (c.resumes) {
            EXPECT_TRUE(game->IsLoadingModel());
            // Loading goes on over several frames after the start-up, so the name and the count
            // are checked only once the scene is up.
            ASSERT_TRUE(Until([this] { return game->FlashSceneing; }));
            EXPECT_EQ(game->CurrentName, kModel);
            EXPECT_EQ(game->CurrentCount, 3) << "its cells as they were painted";
            EXPECT_EQ(game->curentGameScene, GameScene::ColouringScene);
        } else {
            EXPECT_FALSE(game->IsLoadingModel());
            EXPECT_EQ(game->curentState, CurentState::UIState);
            EXPECT_EQ(game->curentGameScene, GameScene::MainUIScene);
        }
    }
}

TEST_F(StartupTest, AResumedModelLeftWithoutPaintingIsResumedAgainUntilLeftThroughTheMenu) {
    Open(kModel);
    PaintCells(3);
    run().Quit();
    // Start 2 resumes the three painted cells and quits without painting. Start 3 must find the
    // same, so a quit with nothing new may not drop the record of the last model.
    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Start();
        ASSERT_TRUE(game->IsLoadingModel()) << "the model is resumed";
        ASSERT_TRUE(Until([this] { return game->FlashSceneing; }));
        EXPECT_EQ(game->CurrentName, kModel);
        EXPECT_EQ(game->CurrentCount, 3);
        run().Quit(); // nothing painted in this run
    }
    Start();
    ASSERT_TRUE(Until([this] { return game->FlashSceneing; }));
    game->ReturnMenu(0);
    // Leaving takes some frames. The next start waits until the boxes are gone, so that it follows
    // a finished return to the menu.
    ASSERT_TRUE(Until([this] { return game->AllBoxes().empty(); }, 120));
    Start();
    EXPECT_FALSE(game->IsLoadingModel()) << "left through the menu: the menu opens";
    EXPECT_EQ(game->curentGameScene, GameScene::MainUIScene);
}

TEST_F(StartupTest, AModelAskedForBeforeTheStartIsOverOpensInPlaceOfTheResume) {
    Open(kModel);
    PaintCells(2);
    game->OnApplicationPause(true); // the resume would open 路灯
    // Set before Start(), since AfterGame hands it to the game while the start-up is still
    // waiting.
    asked = "螺旋桨飞机";
    Start();
    EXPECT_TRUE(game->IsLoadingModel()) << "the start-up opened the model asked for";
    ASSERT_TRUE(Until([this] { return game->FlashSceneing; }));
    EXPECT_EQ(game->CurrentName, asked);
    EXPECT_NE(game->curentState, CurentState::UIState);

    asked.clear();
    game->OpenAfterStart(kModel); // after the start: at once
    EXPECT_TRUE(game->IsLoadingModel());
}

// ---------------------------------------------------------------------------------------------
// Pause, resume and quit

TEST_F(StartupTest, APauseDuringTheReplayStoresTheStepsButNotTheModel) {
    Open(kModel);
    PaintCells(4);
    game->OnApplicationPause(true);
    const std::string model = StoredModel();
    const std::string steps = prefs().GetString("timeforgame");
    // Two more cells make the model differ from its stored text, so a store during the replay
    // would show up as a change.
    PaintCells(2);
    game->RePlayStage = 0; // the completion animation is running
    // Changes the step count so that the stored steps must differ from those of the first pause.
    game->stepnum -= 5;
    run().Pause(true);
    EXPECT_EQ(StoredModel(), model) << "no store during the replay";
    EXPECT_NE(prefs().GetString("timeforgame"), steps);
    EXPECT_EQ(nlohmann::json::parse(prefs().GetString("timeforgame"))["stepnumber"], game->stepnum);
    EXPECT_TRUE(events.Named("s_home_model_return").size() == 1u) << "only the first pause reported";
    run().Pause(false);

    game->RePlayStage = 1;
    run().Pause(true);
    EXPECT_NE(StoredModel(), model) << "out of the replay a pause stores the model";
    EXPECT_EQ(events.Named("s_home_model_return").size(), 2u);
}

TEST_F(StartupTest, APauseInTheSceneryReportsTheTimeSpentThereAndStoresNoModel) {
    Open(kModel);
    PaintCells(2);
    const std::string model = StoredModel();
    game->curentGameScene = GameScene::CreatScene;
    // Marks the start of the stay. The 2.5 s that follow are reported as the text "2", in whole
    // seconds.
    game->creattime = float(run().time().time);
    Frames(150); // 2.5 s
    run().Pause(true);
    const auto back = events.Named("create_return");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->params, (AnalyticsParams{{"time", Text("2")}}));
    EXPECT_FLOAT_EQ(game->creattime, float(run().time().time)) << "the next stay is counted from now";
    EXPECT_EQ(StoredModel(), model);
    EXPECT_TRUE(events.Named("s_home_model_return").empty());
    EXPECT_TRUE(prefs().HasKey("timeforgame"));

    game->curentGameScene = GameScene::ColouringScene;
    game->SenEvent_Return(); // only the scenery has a stay to report
    EXPECT_EQ(events.Named("create_return").size(), 1u);
}

TEST_F(StartupTest, AQuitReportsTheSessionAndStoresTheModelAndTheSteps) {
    Open(kModel);
    PaintCells(3);
    game->stepnum = 1234;
    run().Quit();
    const auto finish = events.Named("s_game_finish");
    ASSERT_EQ(finish.size(), 1u);
    // The stage is sent as text but the time as a double, so the time is checked by its type.
    EXPECT_EQ(finish[0]->params.at("stage"), Text(std::to_string(game->CurrentIndex).c_str()));
    ASSERT_TRUE(std::holds_alternative<double>(finish[0]->params.at("time")));
    EXPECT_EQ(nlohmann::json::parse(prefs().GetString("timeforgame"))["stepnumber"], 1234);
    nlohmann::json stored = nlohmann::json::parse(StoredModel());
    // SceneMap holds a number for each cell id, 1 when painted, so the sum is the count of painted
    // cells.
    int painted = 0;
    for (const auto& [id, value] : stored["SceneMap"].items())
        painted += value.get<int>();
    EXPECT_EQ(painted, 3);

    GameRespons::CloseGuide.Raise(1);
    ASSERT_EQ(events.Named("s_novice_guide").size(), 1u);
    EXPECT_EQ(events.Named("s_novice_guide")[0]->params, (AnalyticsParams{{"status", Text("1")}}));
}

// A pause or quit in the first 2 s comes before the saved data is read; it must not store the
// defaults over it.
TEST_F(StartupTest, AQuitBeforeTheSavedDataIsReadStoresNothing) {
    Open(kModel);
    PaintCells(3);
    game->stepnum = 777;
    game->OnApplicationPause(true);
    const std::string steps = prefs().GetString("timeforgame"), model = StoredModel();
    // The host is built by hand because Start() returns only after the start-up is over. It uses
    // the same data folder, so the saved progress is there to be overwritten.
    host_.reset();
    engine::HostOptions options;
    options.resources = TESSERA_RESOURCES_DIR;
    options.dataDir = data_;
    options.width = kWidth;
    options.height = kHeight;
    host_ = std::make_unique<engine::HeadlessHost>(options);
    game = GameWorld::Start(host_->run());
    // Half a second, well inside the 2 s before the saved data is read.
    Frames(30);
    run().Pause(true);
    run().Quit();
    EXPECT_EQ(prefs().GetString("timeforgame"), steps);
    EXPECT_EQ(StoredModel(), model);
}

// ---------------------------------------------------------------------------------------------
// The progress stored while painting

int StoredPainted(const std::string& text) {
    // With exceptions turned off, text that is no JSON, such as that of a model not stored yet,
    // gives a discarded value. That is no object, so the count is 0 and the function can be polled
    // from the start.
    const nlohmann::json stored = nlohmann::json::parse(text, nullptr, false);
    int painted = 0;
    if (stored.is_object() && stored.contains("SceneMap"))
        for (const auto& [id, value] : stored["SceneMap"].items())
            painted += value.get<int>();
    return painted;
}

TEST_F(StartupTest, PaintingIsStoredEveryTenSecondsOfPlayAndWhenAColourIsFinished) {
    Open(kModel);
    // Both cells take the same number, and the number must have more than two cells. Finishing it
    // would store the model at once and spoil the check that nothing is stored yet.
    const std::string number = FirstUnpainted()->number;
    PaintCells(2, number);
    const int before = StoredPainted(StoredModel());
    EXPECT_EQ(before, 0) << "not yet: less than 10 s of play";

    // The ten seconds are counted from this time, which is when play began, and not from the first
    // painted cell.
    const double opened = game->dateTimeGaming;
    ASSERT_TRUE(Until([&] { return StoredPainted(StoredModel()) == 2; }, 1200));
    const double storedAt = run().time().time;
    EXPECT_NEAR(storedAt - opened, GameManager::kKeepProgressSeconds, 2.0 / 60);
    EXPECT_TRUE(events.Named("s_home_model_return").empty()) << "the store sends no report";
    EXPECT_EQ(nlohmann::json::parse(prefs().GetString("timeforgame"))["stepnumber"], game->stepnum)
        << "the steps spent on the stored cells are stored with them";
    const std::string user = nlohmann::json::parse(prefs().GetString("userdate"))["LastGMap"];
    EXPECT_EQ(user, kModel);

    const std::string quiet = StoredModel();
    // One whole period and half a second more, so a store that ignored whether anything was
    // painted would have come due.
    Frames(int(GameManager::kKeepProgressSeconds * 60) + 30);
    EXPECT_EQ(StoredModel(), quiet) << "nothing painted, nothing stored";

    // The rest of the number: stored as its last cell is painted, without waiting.
    int left = 0;
    for (SceneBox* box : game->SceneBoxs)
        left += box->number == number && box->IsColouring == 0;
    // Guards the step below: with no cell left there would be no last cell to trigger the store.
    ASSERT_GT(left, 0);
    PaintCells(left, number);

    Frames(2);
    EXPECT_EQ(StoredPainted(StoredModel()), 2 + left);
}

} // namespace
