// Paint steps: the catch-up over the time away, the refill once a second, grants with the ceiling,
// the video offer, the saves on pause and quit, and saved records that do not read, on a run whose
// wall clock the test holds.
#include "tests/game/ColouringFixture.h"

#include <chrono>
#include <limits>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ExcelDataMgr.h"
#include "engine/core/Clock.h"
#include "engine/prefs/Prefs.h"
#include "hub/EventSender.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "services/SDKManager.h"

namespace {

using std::chrono::seconds;

constexpr int64_t kDay = 86400;
constexpr int64_t kYear = 365 * kDay;

struct Sent {
    std::string name;
    AnalyticsParams params;
};
class RecordingSender : public EventSender {
public:
    void SendEvent(const std::string& name, const AnalyticsParams& params) override {
        sent.push_back({name, params});
    }
    std::vector<Sent> sent;
};

// A rewarded-video back-end whose videos end when the test says.
class VideoBackEnd : public SDKManager {
public:
    bool IsCanPlayVideo(const std::string&) override { return true; }
    bool OffersVideos() const override { return true; }
    void ShowRewardVideo(const std::string& scene, std::function<void(bool)> complete) override {
        placements.push_back(scene);
        PlayVideoComplete = std::move(complete);
    }
    std::vector<std::string> placements;
};

// A headless run whose wall clock stands still until the test moves it; a restart keeps the time.
class StepsTest : public ColouringTest {
protected:
    void TearDown() override {
        GameRespons::UpdatetimeUI.RemoveOwner(this);
        GameRespons::UpdatenumberUI.RemoveOwner(this);
        GameRespons::UpdateLimt.RemoveOwner(this);
        GameRespons::ShowNoStepAD.RemoveOwner(this);
        ColouringTest::TearDown();
    }
    void BeforeGame(engine::Engine& run) override {
        auto owned = std::make_unique<engine::FakeClock>(now_);
        clock_ = owned.get();
        run.SetClock(std::move(owned));
    }
    void AfterGame() override { game->Event_sDK = &sender_; }
    void AfterStartup() override { sender_.sent.clear(); } // the start-up's own reports
    // Moves the wall clock (the time away, or a clock the player set).
    void Move(int64_t s) {
        now_ += seconds(s);
        clock_->Set(now_);
    }
    void Tune(int cap, int period, int perPeriod) {
        table::gamePropsDefine* row = ExcelDataMgr::Instance()->GetgameProps();
        ASSERT_NE(row, nullptr);
        row->Power_topLimit = cap;
        row->AddPower_CD = period;
        row->PowerNumber_perAdd = perPeriod;
    }
    TimeforGame& record() { return DateManager::Instance()->timeforGame; }
    engine::Prefs& prefs() { return run().Get<engine::Prefs>(); }
    nlohmann::json Stored() {
        return nlohmann::json::parse(prefs().GetString("timeforgame"), nullptr, false);
    }
    // What the step window hears.
    void Listen() {
        GameRespons::UpdatetimeUI.Add([this](int t) { shownSeconds.push_back(t); }, this);
        GameRespons::UpdatenumberUI.Add([this](int n) { shownSteps.push_back(n); }, this);
    }
    // The wall time as the game writes it, one day after the first start of the tests' clock.
    engine::WallTime now_ = engine::WallTime{} + seconds(1798191000);
    engine::FakeClock* clock_ = nullptr;
    RecordingSender sender_;
    std::vector<int> shownSeconds, shownSteps;
};

TEST_F(StepsTest, TheCatchUpCountsTheTimeAwayWithinTheCapAndTheCeiling) {
    struct Case {
        const char* what;
        int cap, period, perPeriod;
        int savedSteps, savedSeconds;
        std::optional<int64_t> away; // nullopt: no StepTime saved
        const char* stepTime;        // a saved text instead of the time away, when set
        int steps, sec;
    };
    const Case cases[] = {
        {"three periods", 5, 300, 1, 2, 120, 1000, nullptr, 5, 220},
        {"seven periods pass the cap", 5, 300, 1, 2, 120, 2000, nullptr, 5, 0},
        {"reaching the cap exactly keeps the seconds", 5, 300, 1, 3, 50, 600, nullptr, 5, 50},
        {"at the cap the seconds stop", 5, 300, 1, 5, 100, 1000, nullptr, 5, 0},
        {"above the cap after a grant", 5, 300, 1, 7, 100, 1000, nullptr, 7, 0},
        {"no saved time counts from now", 5, 300, 1, 2, 120, std::nullopt, nullptr, 2, 120},
        {"a saved time that does not read counts from now", 5, 300, 1, 2, 120, 0, "yesterday", 2, 120},
        {"the clock set back a day takes nothing", 5, 300, 1, 2, 120, -kDay, nullptr, 2, 120},
        {"the clock set forward a year", 3000, 360, 100, 2988, 10, kYear, nullptr, 3000, 0},
        {"a negative saved count is read as none", 5, 300, 1, -5, 120, 1000, nullptr, 3, 220},
        {"a saved count past the ceiling is read at it", 5, 300, 1, 150000, 0, 10, nullptr, 99999, 0},
        {"negative saved seconds are read as none", 5, 300, 1, 2, -50, 10, nullptr, 2, 10},
        {"a cap past the ceiling fills to the ceiling", 200000, 300, 100, 99990, 0, 600, nullptr, 99999, 0},
        {"a period of no length refills nothing", 5, 0, 1, 2, 120, 1000, nullptr, 2, 0},
    };
    Listen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tune(c.cap, c.period, c.perPeriod);
        record().stepnumber = c.savedSteps;
        record().time = c.savedSeconds;
        if (c.stepTime)
            record().StepTime = c.stepTime;
        else if (c.away)
            record().StepTime = GameManager::FormatStepTime(now_ - seconds(*c.away));
        else
            record().StepTime.reset();
        shownSeconds.clear();
        shownSteps.clear();
        game->InitTime();
        EXPECT_EQ(game->stepnum, c.steps);
        ASSERT_FALSE(shownSeconds.empty());
        ASSERT_FALSE(shownSteps.empty());
        EXPECT_EQ(shownSeconds[0], c.sec);
        EXPECT_EQ(shownSteps[0], c.steps);
        // The refill's first second comes at once while below the cap.
        EXPECT_EQ(game->sec, c.steps < std::min(c.cap, 99999) && c.period > 0 ? c.sec + 1 : c.sec);
        // A time that could not be counted from is replaced by now; a good one is left alone.
        engine::WallTime from;
        ASSERT_TRUE(record().StepTime && GameManager::ParseStepTime(*record().StepTime, &from));
        const bool restarted = !c.away || c.stepTime || *c.away < 0;
        EXPECT_EQ(from, restarted ? now_ : now_ - seconds(*c.away));
    }
    // A century away does not overflow the seconds.
    Tune(5, 300, 1);
    record().StepTime = GameManager::FormatStepTime(now_);
    record().stepnumber = 2;
    record().time = 120;
    Move(100 * kYear);
    game->InitTime();
    EXPECT_EQ(game->stepnum, 5);
    EXPECT_EQ(game->sec, 0);
}

TEST(StepTime, TheTextReadsBackToTheTimeWritten) {
    const engine::WallTime t = engine::WallTime{} + seconds(1798191000);
    engine::WallTime read;
    ASSERT_TRUE(GameManager::ParseStepTime(GameManager::FormatStepTime(t), &read));
    EXPECT_EQ(read, t);
    ASSERT_TRUE(GameManager::ParseStepTime(engine::FormatIsoTime(t), &read)); // local time, no "Z"
    EXPECT_EQ(read, t);
    for (const char* bad : {"", "yesterday", "2026-13-01T00:00:00Z", "2026-01-01T00:00:00Zjunk",
                            "2026-01-01Z", "9999-12-31T23:59:59Z", "0001-01-01T00:00:00"})
        EXPECT_FALSE(GameManager::ParseStepTime(bad, &read)) << bad;
}

TEST_F(StepsTest, TheRefillAddsAPeriodsStepsEachPeriodUpToTheCapThenStops) {
    Tune(5, 3, 2);
    game->stepnum = 2;
    game->sec = 0;
    game->StartToStepTime(); // the first second now, then one a second
    Listen();
    Move(600);
    Frames(2 * 60 + 30); // 2.5 s more: the third second has passed
    EXPECT_EQ(game->stepnum, 4);
    EXPECT_EQ(game->sec, 0);
    EXPECT_EQ(shownSteps, std::vector<int>{4});
    EXPECT_EQ(shownSeconds, (std::vector<int>{2, 3, 0}));
    // The period's end is where the away time is counted from.
    engine::WallTime from;
    ASSERT_TRUE(GameManager::ParseStepTime(record().StepTime.value_or(""), &from));
    EXPECT_EQ(from, now_);

    Frames(3 * 60); // the next period: 4 + 2 is clamped to the cap
    EXPECT_EQ(game->stepnum, 5);
    Frames(5 * 60); // at the cap the seconds stand
    EXPECT_EQ(game->stepnum, 5);
    EXPECT_EQ(game->sec, 0);
    // The first paint below the cap starts them again from where they stood.
    game->stepnum = 4;
    Frames(60);
    EXPECT_EQ(game->sec, 1);
}

TEST_F(StepsTest, AGrantReachesTheCeilingAndIsSavedAtOnce) {
    struct Case {
        int steps, sec, count, result, resultSec;
    };
    const Case cases[] = {
        {4, 100, 3, 7, 0},        // past the cap of 5: the seconds stop
        {1, 100, 2, 3, 100},      // still below the cap: the period runs on
        {99990, 0, 20, 99999, 0}, // past 99,998
        {99998, 0, 1, 99999, 0},  // exactly to the ceiling
        {0, 40, -10, 0, 40},      // a negative grant takes nothing away
        {2, 0, std::numeric_limits<int>::max(), 99999, 0},
    };
    Tune(5, 300, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        game->stepnum = c.steps;
        game->sec = c.sec;
        Move(17);
        game->ShowADforStep(c.count);
        EXPECT_EQ(game->stepnum, c.result);
        EXPECT_EQ(game->sec, c.resultSec);
        nlohmann::json stored = Stored();
        EXPECT_EQ(stored["stepnumber"], c.result);
        EXPECT_EQ(stored["time"], c.resultSec);
        engine::WallTime from;
        ASSERT_TRUE(GameManager::ParseStepTime(stored["StepTime"].get<std::string>(), &from));
        EXPECT_EQ(from, now_);
    }
}

TEST_F(StepsTest, PauseSavesTheBudgetAndResumeAddsTheTimeAway) {
    Tune(3000, 360, 100);
    game->stepnum = 2000;
    game->sec = 300;
    run().Pause(true);
    nlohmann::json stored = Stored();
    EXPECT_EQ(stored["stepnumber"], 2000);
    EXPECT_EQ(stored["time"], 300);
    Listen();
    int cap = -1;
    GameRespons::UpdateLimt.Add([&](int c) { cap = c; }, this);
    Move(3 * 360 + 100); // 300 + 1180 = four periods and 40 s
    run().Pause(false);
    EXPECT_EQ(game->stepnum, 2400);
    EXPECT_EQ(shownSeconds.front(), 40);
    EXPECT_EQ(shownSteps.back(), 2400); // the step window's refresh shows the new count
    EXPECT_EQ(cap, 3000);
}

TEST_F(StepsTest, AQuitSavesTheBudgetAndTheNextStartCatchesUp) {
    Tune(3000, 360, 100);
    game->stepnum = 1000;
    game->sec = 0;
    run().Quit();
    EXPECT_EQ(Stored()["stepnumber"], 1000);
    Move(7200); // 20 periods
    Start();
    EXPECT_EQ(game->stepnum, 3000);
    // The earned capacity is added to the tuning cap once at the start.
    TimeforGame& saved = record();
    saved.LimtStep = 40;
    DateManager::Instance()->SetTimeforGame();
    Start();
    EXPECT_EQ(game->StepCap(), 3040);
}

TEST_F(StepsTest, SavedRecordsThatDoNotReadGiveDefaultsAndAreKept) {
    const std::string badTime = "{\"stepnumber\": \"many\", \"StepTime\": 12";
    const std::string badCurrency = "[1, 2, 3]";
    prefs().SetString("timeforgame", badTime);
    prefs().SetString("currency", badCurrency);
    Start();
    EXPECT_EQ(game->stepnum, 3000);
    EXPECT_EQ(game->StepCap(), 3000);
    EXPECT_EQ(game->sec, 0); // at the cap: the seconds stand
    EXPECT_EQ(prefs().GetString("backup.timeforgame.1"), badTime);
    EXPECT_EQ(prefs().GetString("backup.currency.1"), badCurrency);
    const Currency& currency = DateManager::Instance()->currency;
    EXPECT_EQ(currency.PaintbucketCount, 3);
    EXPECT_EQ(currency.MagnifierCount, 3);
    EXPECT_EQ(currency.BoomCount, 3);

    // A member of the wrong type keeps its default; the rest is read.
    const std::string wrongType = "{\"stepnumber\": \"many\", \"time\": 30, \"LimtStep\": 5}";
    prefs().SetString("timeforgame", wrongType);
    Start();
    EXPECT_EQ(record().stepnumber, 3000);
    EXPECT_EQ(game->StepCap(), 3005);
    EXPECT_EQ(prefs().GetString("backup.timeforgame.2"), wrongType);
}

TEST_F(StepsTest, AStepVideoThatCannotPlayGrantsNothingAndTellsTheWindow) {
    Tune(3000, 360, 100);
    game->stepnum = 0;
    int noVideo = 0, completions = 0;
    GameRespons::ShowNoStepAD.Add([&] { ++noVideo; }, this);
    GameRespons::StepAD.Raise([&] { ++completions; });
    EXPECT_EQ(noVideo, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(game->stepnum, 0);
    std::vector<std::string> names;
    for (const Sent& s : sender_.sent)
        names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"s_step_ad", "s_video_click", "s_video_notready"}));
    EXPECT_EQ(sender_.sent[0].params.at("stepnumber"), AnalyticsValue(std::string("0")));
    const AnalyticsParams video = {
        {"stage", int64_t{0}}, {"position", std::string("fix")}, {"type", std::string("porp4")}};
    EXPECT_EQ(sender_.sent[2].params, video);
    // The refill runs again.
    game->sec = 0;
    Frames(60);
    EXPECT_EQ(game->sec, 1);
}

TEST_F(StepsTest, AWatchedStepVideoGrantsItsStepsAndAClosedOneNothing) {
    Tune(3000, 360, 100);
    table::gamePropsDefine* row = ExcelDataMgr::Instance()->GetgameProps();
    row->PowerNumber_perAD = 2000;
    row->Interstitial_CD = 7;
    // The start-up made the plain back-end; this one takes its place.
    run().scene().DestroyImmediate(SDKManager::Instance()->node());
    auto* videos = run().scene().CreateNode("videos")->AddComponent<VideoBackEnd>();
    ASSERT_EQ(SDKManager::Instance(), videos);
    int completions = 0;
    const auto complet = [&] { ++completions; };

    game->stepnum = 0;
    game->sec = 10;
    GameRespons::StepAD.Raise(complet);
    EXPECT_EQ(videos->placements, std::vector<std::string>{"Item_Brush0_AD"}); // none left
    Frames(120);
    EXPECT_EQ(game->sec, 10); // the refill waits for the video
    Move(5);
    videos->DeliverVideoResult(true);
    EXPECT_EQ(game->stepnum, 2000);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(game->InsertCdforvideo, 7);
    EXPECT_EQ(Stored()["stepnumber"], 2000);
    EXPECT_EQ(game->sec, 11); // running again
    std::vector<std::string> names;
    for (const Sent& s : sender_.sent)
        names.push_back(s.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"s_step_ad", "s_video_click", "s_video_show", "s_video_reward"}));

    GameRespons::StepAD.Raise(complet);
    EXPECT_EQ(videos->placements.back(), "Item_Brush_AD");
    videos->DeliverVideoResult(false);
    EXPECT_EQ(game->stepnum, 2000);
    EXPECT_EQ(completions, 1);
    Frames(60);
    EXPECT_GT(game->sec, 11); // a closed video leaves the refill running
}

} // namespace
