// Finishing a shipped model played by scripts: tessera --headless --script paints every cell,
// lets the replay turn the picture into the 3D model, and the next run finds what was saved.
#include "tests/e2e/play/PlayFixture.h"

#include <csignal>

namespace {

using namespace play;
constexpr const char* kModel = "路灯"; // the smallest shipped model, one level

class FinishPlayTest : public ScriptedPlay {
protected:
    // Runs a script headless on this test's data folder; the "state" lines it printed, in order.
    std::vector<nlohmann::json> Play(const std::string& script, std::vector<std::string> extra = {}) {
        Result r = RunScript(script, std::move(extra));
        err_ = r.err;
        EXPECT_EQ(r.status, 0) << err_;
        return r.states();
    }
    std::string err_;
};

TEST_F(FinishPlayTest, AFinishedModelReplaysHandsOverToTheWindowsAndTheNextRunFindsItsProgressOne) {
    const std::vector<nlohmann::json> first =
        Play(OpenFirstTime(kModel) + "paint-all\nstate\n"
                                     "until window Panel_Settlement 15\nstate\n"
                                     "wait 1\nclick get_ad\n"
                                     "until window Panel_GameFinish 5\nstate\n"
                                     // the first finish guides the player to the scenery
                                     "wait 1\nclick btn_GOTO SCENES\n"
                                     "until window Panel_CreateScenery 5\nstate\n");
    ASSERT_EQ(first.size(), 4u) << err_;
    EXPECT_EQ(first[0]["state"], "GamOverState");
    EXPECT_EQ(first[0]["replay"], 0) << "the replay runs";
    EXPECT_EQ(first[0]["completed"], 1);
    // The finish is stored with its last cell, before the replay.
    ASSERT_TRUE(first[0]["saved"].is_number()) << first[0].dump();
    EXPECT_FLOAT_EQ(first[0]["saved"].get<float>(), 1.0f);
    EXPECT_EQ(first[0]["windows"], nlohmann::json::array()) << "the replay has the screen to itself";
    EXPECT_EQ(first[1]["replay"], 1) << "the settlement comes after the replay";
    EXPECT_EQ(first[1]["windows"], nlohmann::json::array({"Panel_Time", "Panel_Settlement"}))
        << "the in-game window is gone";
    EXPECT_EQ(first[2]["windows"], nlohmann::json::array({"Panel_GameFinish", "Panel_Time"}));
    // Leaving the model saved it finished and opened its scenery.
    EXPECT_EQ(first[3]["state"], "UIState");
    EXPECT_EQ(first[3]["scene"], "CreatScene");
    EXPECT_EQ(first[3]["scenery"], "Dream Town");
    ASSERT_TRUE(first[3]["saved"].is_number()) << first[3].dump();
    EXPECT_FLOAT_EQ(first[3]["saved"].get<float>(), 1.0f);
    EXPECT_EQ(first[3]["completed"], 2) << "the first return after the first finish";

    const std::vector<nlohmann::json> second =
        Play("until scene ColouringScene\nframes 5\nstate\n", {"--play", kModel});
    ASSERT_EQ(second.size(), 1u);
    ASSERT_TRUE(second[0]["saved"].is_number()) << second[0].dump();
    EXPECT_FLOAT_EQ(second[0]["saved"].get<float>(), 1.0f);
    EXPECT_FLOAT_EQ(second[0]["progress"].get<float>(), 1.0f);
    EXPECT_EQ(second[0]["state"], "GamOverState");
    EXPECT_EQ(second[0]["completed"], 2);
}

// The next run opens the model finished, with its completion counted once.
void ExpectFinishedWithOneCompletion(const std::vector<nlohmann::json>& states) {
    ASSERT_EQ(states.size(), 1u);
    ASSERT_TRUE(states[0]["saved"].is_number()) << states[0].dump();
    EXPECT_FLOAT_EQ(states[0]["saved"].get<float>(), 1.0f);
    EXPECT_FLOAT_EQ(states[0]["progress"].get<float>(), 1.0f);
    EXPECT_EQ(states[0]["state"], "GamOverState");
    EXPECT_EQ(states[0]["completed"], 1);
}

TEST_F(FinishPlayTest, AQuitInTheMiddleOfTheReplayKeepsTheFinish) {
    const std::vector<nlohmann::json> first =
        Play(OpenFirstTime(kModel) + "paint-all\nwait 0.5\nstate\nquit\n");
    ASSERT_EQ(first.size(), 1u) << err_;
    ASSERT_EQ(first[0]["replay"], 0) << "still replaying at the quit";
    ExpectFinishedWithOneCompletion(
        Play("until scene ColouringScene\nframes 5\nstate\n", {"--play", kModel}));
}

TEST_F(FinishPlayTest, AKillOnTheSettlementWindowKeepsTheFinish) {
    const pid_t game = Spawn(
        {"--script", Write("script.txt", OpenFirstTime(kModel) + "paint-all\n"
                                                                 "until window Panel_Settlement 15\nstate\n"
                                                                 "wait 60\n")
                         .string()});
    ASSERT_GT(game, 0);
    const bool settled = WaitForStates(1);
    ::kill(game, SIGKILL);
    Result killed = Reap(game);
    ASSERT_TRUE(settled) << killed.err;
    ASSERT_NE(killed.states()[0]["windows"].dump().find("Panel_Settlement"), std::string::npos)
        << killed.states()[0].dump();
    ExpectFinishedWithOneCompletion(
        Play("until scene ColouringScene\nframes 5\nstate\n", {"--play", kModel}));
}

// Two models of one scenery finished and placed one after the other: placing the second leaves
// the first one's saved progress finished. The second finish asks for a rating, which the back key
// closes.
TEST_F(FinishPlayTest, PlacingAModelLeavesTheOtherModelsProgressAsItWas) {
    Result r = RunScript("play street_lamp\n"
                         "until window Panel_Guide 20\n"
                         "wait 1\n"
                         "click close\n"
                         "until layout 20\n"
                         "paint-all\n"
                         "until window Panel_Settlement 20\n"
                         "wait 1\n"
                         "click get_ad\n"
                         "until window Panel_GameFinish 20\n"
                         "wait 1\n"
                         "click btn_GOTO SCENES\n"
                         "until window Panel_CreateScenery 20\n"
                         "wait 1\n"
                         "place 路灯\n"
                         "wait 4\n"
                         "key Escape\n"
                         "until window Panle_Menu 10\n"
                         "play post_box\n"
                         "until layout 20\n"
                         "paint-all\n"
                         "until window Panel_Settlement 20\n"
                         "wait 1\n"
                         "click get_ad\n"
                         "wait 2\n"
                         "click giveup\n"
                         "until window Panel_GameFinish 20\n"
                         "wait 1\n"
                         "key Escape\n"
                         "wait 1\n"
                         "click btn_GOTO SCENES\n"
                         "until window Panel_CreateScenery 20\n"
                         "wait 1\n"
                         "place 邮筒\n"
                         "wait 4\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json user = nlohmann::json::parse(Store()["userdate"], nullptr, false);
    ASSERT_TRUE(user.is_object());
    EXPECT_EQ(user["ALL_Deploy"], 2);
    EXPECT_FLOAT_EQ(user["pros"]["路灯"].get<float>(), 1.0f);
    EXPECT_FLOAT_EQ(user["pros"]["邮筒"].get<float>(), 1.0f);
}

} // namespace
