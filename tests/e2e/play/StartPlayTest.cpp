// The game started as a player starts it: tessera with no model named, on a fresh data folder,
// and started again after a quit, a SIGTERM and a SIGKILL.
#include "tests/e2e/play/PlayFixture.h"

#include <csignal>

namespace {

using namespace play;
constexpr const char* kModel = "路灯"; // the smallest shipped model

class StartPlayTest : public ScriptedPlay {
protected:
    // A plain start (no --play) that waits for the resumed model and reports it.
    nlohmann::json Resumed() {
        Result r = RunScript("until layout\nstate\n");
        EXPECT_EQ(r.status, 0) << r.err;
        auto states = r.states();
        return states.size() == 1 ? states[0] : nlohmann::json();
    }
    // Runs `script` until it has printed `lines` state lines, then sends it `signal`.
    Result Interrupt(const std::string& script, size_t lines, int signal) {
        pid_t pid = Spawn({"--script", Write("script.txt", script).string()});
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(WaitForStates(lines)) << ReadFile(dir_ / "stderr");
        kill(pid, signal);
        return Reap(pid);
    }
};

TEST_F(StartPlayTest, AFreshStartShowsTheLoadingWindowAndThenTheMenu) {
    Result r = RunScript("state\nuntil state UIState\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto states = r.states();
    ASSERT_EQ(states.size(), 2u) << r.out;
    EXPECT_TRUE(Shows(states[0], "Panle_Loading")) << states[0].dump();
    EXPECT_EQ(states[0]["state"], "NUll");
    EXPECT_FALSE(Shows(states[1], "Panle_Loading")) << states[1].dump();
    EXPECT_EQ(states[1]["scene"], "MainUIScene");
    EXPECT_NEAR(states[1]["time"].get<double>(), 2.0, 0.05) << "the start takes its 2 s";
    EXPECT_EQ(states[1]["stepCap"], 3000) << "the tables and the saved data are read";
    const std::string events = ReadFile(dir_ / "data" / "events.jsonl");
    EXPECT_NE(events.find("\"s_mapinfo\""), std::string::npos) << events;
    EXPECT_NE(events.find("\"s_ABpackage\",\"params\":{\"AB\":\"A\"}"), std::string::npos) << events;
}

TEST_F(StartPlayTest, APlayIssuedDuringTheStartWaitsForItAndOpensInPlaceOfTheMenu) {
    Result r = RunScript("play " + std::string(kModel) + "\nstate\nuntil layout\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto states = r.states();
    ASSERT_EQ(states.size(), 2u) << r.out;
    EXPECT_GE(states[0]["time"].get<double>(), 2.0) << "play waited for the start";
    EXPECT_NE(states[0]["state"], "UIState") << "the menu was never opened over the model";
    EXPECT_EQ(states[1]["model"], kModel);
}

TEST_F(StartPlayTest, AModelLeftByAQuitIsResumedWithItsCellsByAPlainStart) {
    Result a = RunScript(OpenFirstTime(kModel) + "select 1\npaint 1 12\nselect 2\npaint 2 5\nstate\nquit\n");
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(a.states().size(), 1u);
    const nlohmann::json before = a.states()[0];
    ASSERT_EQ(before["painted"], 17);

    const nlohmann::json after = Resumed();
    EXPECT_EQ(after["model"], kModel);
    EXPECT_EQ(after["painted"], 17);
    EXPECT_EQ(after["numbers"], before["numbers"]);
}

TEST_F(StartPlayTest, AResumedModelLeftWithoutPaintingIsResumedAgainByTheNextStart) {
    Result a = RunScript(OpenFirstTime(kModel) + "select 1\npaint 1 3\nquit\n");
    ASSERT_EQ(a.status, 0) << a.err;
    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const nlohmann::json resumed = Resumed(); // and quits without painting
        ASSERT_TRUE(resumed.is_object()) << "the start waited for a model that never came";
        EXPECT_EQ(resumed["model"], kModel);
        EXPECT_EQ(resumed["painted"], 3);
    }
}

TEST_F(StartPlayTest, AGalleryCardOpensItsModelWhoseCardThenShowsInMyWorks) {
    // The first card of a first day's Gallery, in view without scrolling.
    const std::string model = "甜品店";
    const std::string card = "until state UIState\nclick " + model +
                             "\nuntil window Panel_Guide\nwait 1\nclick close\nuntil layout\n";
    Result a = RunScript(card + "state\nselect 1\npaint 1 6\nquit\n");
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(a.states().size(), 1u) << a.out;
    EXPECT_EQ(a.states()[0]["model"], model);

    // Windows ignore a tap that comes within 0.1 s of the last one, so the menu is given a moment.
    Result b = RunScript("until layout\nstate\nclick Btn_Return\nuntil window Panle_Menu\nwait 0.5\n"
                         "click My Works\nwait 0.5\nstate\n");
    ASSERT_EQ(b.status, 0) << b.err;
    auto states = b.states();
    ASSERT_EQ(states.size(), 2u) << b.out;
    EXPECT_EQ(states[0]["model"], model) << "resumed";
    EXPECT_EQ(states[0]["painted"], 6);
    EXPECT_EQ(states[1]["tab"], "My Works");
    EXPECT_EQ(states[1]["cards"], nlohmann::json::array({model})) << "its card now shows its progress";
}

TEST_F(StartPlayTest, AModelThatNoLongerOpensIsNotResumedAndThePlayerIsInTheMenu) {
    ASSERT_EQ(RunScript(OpenFirstTime(kModel) + "select 1\npaint 1 3\nquit\n").status, 0);
    // Its level data has since been damaged.
    const fs::path resources = dir_ / "resources";
    fs::copy(TESSERA_RESOURCES_DIR, resources, fs::copy_options::recursive);
    std::ofstream(resources / "2d_X" / (std::string(kModel) + ".json")) << "{not json";
    Result r =
        Run({"--script", Write("menu.txt", "until state UIState\nstate\n").string()}, resources.string());
    ASSERT_EQ(r.status, 0) << r.err;
    auto states = r.states();
    ASSERT_EQ(states.size(), 1u) << r.out;
    EXPECT_NE(states[0]["error"].get<std::string>(), "");
    EXPECT_EQ(states[0]["scene"], "MainUIScene");
    EXPECT_FALSE(Shows(states[0], "Panle_Loading"));
    // The saved progress is still there for when the model reads again.
    const nlohmann::json back = Resumed();
    EXPECT_EQ(back["numbers"]["1"][1], 3) << back.dump();
}

TEST_F(StartPlayTest, ASigtermIsAQuitThatSavesEveryCellBeforeTheProgramEnds) {
    Result a = Interrupt(OpenFirstTime(kModel) + "select 1\npaint 1 7\nstate\nwait 600\n", 1, SIGTERM);
    EXPECT_EQ(a.status, 0) << "the program ended on its own after the quit: " << a.err;
    const nlohmann::json after = Resumed();
    EXPECT_EQ(after["model"], kModel);
    EXPECT_EQ(after["numbers"]["1"][1], 7) << after.dump();
}

// A kill has no quit: what was painted more than 10 s of play before it was stored as it went.
TEST_F(StartPlayTest, ASigkillLosesNoCellPaintedMoreThanTenSecondsBeforeIt) {
    const std::string script = OpenFirstTime(kModel) + "select 1\npaint 1 12\nstate\nwait 11\n"
                                                       "select 2\npaint 2 5\nstate\nwait 600\n";
    Result a = Interrupt(script, 2, SIGKILL);
    EXPECT_EQ(a.status, -1) << "killed";
    const nlohmann::json after = Resumed();
    EXPECT_EQ(after["model"], kModel) << after.dump();
    EXPECT_EQ(after["numbers"]["1"][1], 12) << after.dump();
    EXPECT_LE(after["painted"].get<int>(), 17);
}

} // namespace
