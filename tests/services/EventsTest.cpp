// What each analytics operation of the gateway writes: names, channels, parameter names and types.
#include <functional>

#include "GatewayFixture.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "hub/DicEnmy.h"
#include "hub/EventSender.h"
#include "services/AppFlyerEvent.h"
#include "services/MirelEvent.h"
#include "services/SDKManagerTest.h"

namespace servicestest {
namespace {

// One row of the table: a call to make and the event it must leave behind. The call is wrapped in
// a function so that it runs inside a test, after the services are installed, and not when the
// table is built.
struct EventCase {
    const char* what;
    std::function<void()> send;
    const char* event;
    const char* channel; // "" for the game's own events
    const char* params;  // the params object as written, so 3 and 3.0 differ
};

// Looks the instance up at each use, so no test holds on to one across runs.
SDKManagerTest& Sender() {
    return *SDKManagerTest::Instance();
}

// Results are matched to rows by position, so each row must send exactly one event. A row that
// sent none or two would shift all those after it.
const EventCase kCases[] = {
    {"the game's map through its EventSender",
     [] {
         // The map is shared by the whole program, so entries left by earlier code would show up
         // in this event if it were not cleared.
         DicEnmy::Eventdic.clear();
         DicEnmy::Eventdic["stage"] = int64_t(7);
         DicEnmy::Eventdic["layer"] = int64_t(2);
         DicEnmy::Eventdic["type"] = std::string("b");
         DicEnmy::Eventdic["time"] = 12.75;
         // The cast sends through the EventSender interface. The expected text lists the keys
         // alphabetically, not in the order they were inserted above.
         static_cast<EventSender&>(Sender()).SendEvent("s_prop_use", DicEnmy::Eventdic);
     },
     "s_prop_use", "", R"({"layer":2,"stage":7,"time":12.75,"type":"b"})"},
    {"three texts", [] { Sender().SendEvent("s_guide", "step one", "3"); }, "s_guide", "",
     R"({"des":"step one","stage":"3"})"},
    {"milestone", [] { Sender().LogAchieveLevelEvent("10"); }, "achieve_level", "", R"({"level":"10"})"},
    {"offer tapped", [] { Sender().SendADClickFBEvent(); }, "ad_click", "", "{}"},
    {"Game_Start", [] { MirelEvent::Game_Start("螺旋桨飞机"); }, "game_start", "publisher",
     R"({"stage":"螺旋桨飞机"})"},
    {"Game_Finish keeps a whole time floating", [] { MirelEvent::Game_Finish("car", 42.0); }, "game_finish",
     "publisher", R"({"stage":"car","time":42.0})"},
    {"Game_Scene_Start", [] { MirelEvent::Game_Scene_Start("Dream Town"); }, "game_scene_start", "publisher",
     R"({"stage":"Dream Town"})"},
    {"Game_Scene_Finish", [] { MirelEvent::Game_Scene_Finish("Dream Town"); }, "game_scene_finish",
     "publisher", R"({"stage":"Dream Town"})"},
    {"Prop_Obtain", [] { MirelEvent::Prop_Obtain(4, "fix_b", "game"); }, "prop_obtain", "publisher",
     R"({"coin_num":4,"origin":"game","product_type":"fix_b"})"},
    {"Prop_Consume", [] { MirelEvent::Prop_Consume(1, "m", "game"); }, "prop_consume", "publisher",
     R"({"coin_num":1,"origin":"game","product_type":"m"})"},
    {"Obtain_Coin", [] { MirelEvent::Obtain_Coin(30, "coin", "daily"); }, "obtain_coin", "publisher",
     R"({"coin_num":30,"origin":"daily","product_type":"coin"})"},
    {"Town_Deploy", [] { AppFlyerEvent::Town_Deploy("3"); }, "Town_Deploy", "attribution",
     R"({"count":"3"})"},
};

class EventsTest : public GatewayTest {};

TEST_F(EventsTest, EachOperationWritesItsEventWithItsParameterNamesAndTypes) {
    // The run must exist before the first call, as it supplies the services and the folder the
    // events go to.
    StartPlain();
    for (const EventCase& c : kCases)
        c.send();
    std::vector<nlohmann::json> events = Events();
    // Asserted before the loop, which uses one index for both lists.
    ASSERT_EQ(events.size(), std::size(kCases));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(kCases[i].what);
        EXPECT_EQ(events[i]["event"], kCases[i].event);
        // Tests the first character: for an empty text that is the terminator, so the row expects
        // no channel key.
        if (*kCases[i].channel)
            EXPECT_EQ(events[i]["channel"], kCases[i].channel);
        else
            EXPECT_FALSE(events[i].contains("channel"));
        // Comparing the written text is stricter than comparing JSON values, where 42 and 42.0 are
        // equal. Here a whole time must still be written as 42.0.
        EXPECT_EQ(events[i]["params"].dump(), kCases[i].params);
        EXPECT_TRUE(events[i]["time"].is_string());
    }
}

TEST_F(EventsTest, TheLineTimeIsTheRunsClock) {
    engine::Engine& run = StartPlain();
    auto clock = std::make_unique<engine::FakeClock>(engine::WallTime{} + std::chrono::seconds(1798156800));
    // The clock is exchanged after the services were installed, so the expected time can only
    // appear if the clock is looked up when the event is sent.
    run.SetClock(std::move(clock));
    MirelEvent::Game_Start("car");
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0]["time"], "2026-12-25T00:00:00.000Z");
}

TEST_F(EventsTest, AnEmptyNameIsRefusedWithItsErrorLineOnEveryChannel) {
    StartPlain();
    engine::LogCapture log;
    // The three empty names take different ways in: a parameter map, separate texts, and the
    // publisher channel. Each must log its own line, hence three equal entries in the expected
    // list.
    Sender().SendEvent("", AnalyticsParams{});
    Sender().SendEvent("", "a", "b");
    AppFlyerEvent::Town_Deploy("1"); // a real event between them still goes out
    Sender().SendPublisherEvent("", {});
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              (std::vector<std::string>{"SendEvent error", "SendEvent error", "SendEvent error"}));
    // Only the named event is in the file, so a refusal neither writes a line nor stops later
    // events.
    EXPECT_EQ(EventNames(), std::vector<std::string>{"Town_Deploy"});
}

TEST_F(EventsTest, AttributionHooksOtherThanTownDeploySendNothing) {
    StartPlain();
    // These calls must stay silent. A hook that starts to send will fail here and then belongs in
    // kCases with its expected line.
    AppFlyerEvent::All_Completed(3);
    AppFlyerEvent::Town_Completed(1);
    AppFlyerEvent::Island_Completed(1);
    AppFlyerEvent::Home_Completed(1);
    AppFlyerEvent::Town_CompleteModel_ID("car");
    AppFlyerEvent::ALL_Deploy("2");
    AppFlyerEvent::Home_DeployModel_ID("car");
    AppFlyerEvent::Use_Item_bomb();
    AppFlyerEvent::Item_PaintBucket_AD_Start();
    AppFlyerEvent::Item_hint_5_AD_End();
    AppFlyerEvent::Item_Brush_AD_Show();
    AppFlyerEvent::s_ABpackage_N("A");
    AppFlyerEvent::s_replay_click();
    EXPECT_TRUE(Events().empty());
}

TEST_F(EventsTest, NoAnalyticsModeWritesNoFile) {
    // The data folder is still given, so it is the analytics option alone that keeps the file from
    // being created.
    Start({.rewards = false, .analytics = false, .dataDir = dir});
    for (const EventCase& c : kCases)
        c.send();
    EXPECT_FALSE(fs::exists(dir / "events.jsonl"));
}

TEST_F(EventsTest, AnUnwritableEventsFileLosesEventsButTheRunAndItsSavesGoOn) {
    engine::Engine& run = StartPlain();
    // A folder where the file should be fails every open, for root as well.
    fs::create_directory(dir / "events.jsonl");
    engine::LogCapture log;
    // All the rows are sent, across every channel, yet only one error may be logged for the whole
    // run.
    for (const EventCase& c : kCases)
        c.send();
    // Stepping a few frames afterwards shows that the lost events do not stop the run.
    Frames(3);
    EXPECT_FALSE(fs::is_regular_file(dir / "events.jsonl"));
    EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
    // The preferences store in the same folder still keeps what the game saves.
    EXPECT_TRUE(run.Get<engine::Prefs>().SetString("GameDate", "{}"));
    EXPECT_EQ(run.Get<engine::Prefs>().GetString("GameDate"), "{}");
}

TEST_F(EventsTest, TheRemoteConfigurationNeverArrives) {
    StartPlain();
    // The fetch reports failure, the fetched flag stays false, and the map information keeps its
    // fixed text.
    EXPECT_FALSE(Sender().FetchRemoteConfig());
    EXPECT_FALSE(Sender().GetFetchbl());
    EXPECT_EQ(Sender().GetMapinfostr(), "mapinfo");
}

} // namespace
} // namespace servicestest
