// The tools played by a script on a shipped model: tessera --headless --script, the bucket armed
// by "tool bucket" and a tap through the real touch path that fills the selected number.
#include "tests/e2e/play/PlayFixture.h"

namespace {

using namespace play;
constexpr const char* kModel = "路灯"; // the smallest shipped model

class ToolsPlayTest : public StatePlay {};

TEST_F(ToolsPlayTest, TheBucketArmedByTheScriptFillsTheSelectedNumberWithOneTap) {
    ASSERT_EQ(Play(OpenFirstTime(kModel) + "select 1\nstate\ntool bucket\nstate\npaint 1 1\nwait 2\nstate\n"),
              0)
        << err_;
    ASSERT_EQ(states_.size(), 3u) << err_;
    const nlohmann::json &before = states_[0], &armed = states_[1], &after = states_[2];
    const int cells = before["numbers"]["1"][0];
    ASSERT_GT(cells, 1) << "a fill of one cell would look like a plain tap";
    EXPECT_EQ(before["armed"], "");
    EXPECT_EQ(armed["armed"], "bucket");
    EXPECT_EQ(armed["tools"]["bucket"], before["tools"]["bucket"]) << "arming spends nothing";

    EXPECT_EQ(after["armed"], "");
    EXPECT_EQ(after["numbers"]["1"][1], cells) << "every cell of the number painted";
    EXPECT_EQ(after["painted"], cells);
    EXPECT_EQ(after["tools"]["bucket"], before["tools"]["bucket"].get<int>() - 1);
    EXPECT_EQ(after["steps"], before["steps"]) << "a fill costs no steps";
}

// The last magnifier spent, the next press on the button opens its offer popup, whose watch button
// opens the reward card, whose two-second fill grants the button's amount; the events file tells
// the same story.
TEST_F(ToolsPlayTest, AMagnifierPressWithNoneLeftOffersMoreThroughThePopupAndTheRewardCard) {
    ASSERT_EQ(Play(OpenFirstTime(kModel) +
                   "select 1\nstate\ntool magnifier\ntool magnifier\ntool magnifier\nstate\n"
                   "tool magnifier\nstate\nclick Watch_light\nstate\nwait 3\nstate\n"),
              0)
        << err_;
    ASSERT_EQ(states_.size(), 5u) << err_;
    ASSERT_EQ(states_[0]["tools"]["magnifier"], 3) << "the shipped starting amount";
    EXPECT_EQ(states_[1]["tools"]["magnifier"], 0);
    EXPECT_EQ(states_[1]["popups"], nlohmann::json::array());
    EXPECT_EQ(states_[2]["popups"], nlohmann::json::array({"Panle_Game/Popup_light"})) << states_[2].dump();
    EXPECT_EQ(states_[2]["windows"].dump().find("Panel_Reward"), std::string::npos) << "the popup asks first";
    EXPECT_EQ(states_[3]["popups"], nlohmann::json::array());
    EXPECT_EQ(states_[3]["tools"]["magnifier"], 0) << "nothing until the card has run";
    EXPECT_NE(states_[3]["windows"].dump().find("Panel_Reward"), std::string::npos) << states_[3].dump();
    EXPECT_GT(states_[4]["tools"]["magnifier"].get<int>(), 0);

    std::map<std::string, nlohmann::json> last; // event name → its last line
    std::istringstream lines(ReadFile(dir_ / "data" / "events.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object()) last[event["event"]] = event;
    }
    for (const char* name : {"s_prop_use", "s_video_click", "s_video_show", "s_prop_ad", "s_video_reward"})
        ASSERT_EQ(last.count(name), 1u) << name;
    EXPECT_EQ(last["s_prop_use"]["params"]["type"], "m");
    EXPECT_TRUE(last["s_prop_use"]["params"]["stage"].is_number_integer());
    EXPECT_EQ(last["s_video_reward"]["params"]["position"], "fix");
    EXPECT_EQ(last["s_video_reward"]["params"]["type"], "porp2");
    EXPECT_EQ(last["s_prop_ad"]["params"]["status"], "True");
    EXPECT_EQ(last["prop_obtain"]["params"]["product_type"], "fix_porp2");
    EXPECT_EQ(last["prop_obtain"]["params"]["coin_num"], states_[4]["tools"]["magnifier"]);
}

// The magnifier spent through its button, as a player spends it.
std::string SpendTheMagnifier() {
    std::string script = OpenFirstTime(kModel);
    for (int i = 0; i < 3; ++i)
        script += "wait 0.5\nclick Btn_Magnifier\nwait 1.5\n";
    return script;
}

// A player who closes the offer of a spent tool without ticking its box is asked again on the
// next press, rather than sent straight to a video.
TEST_F(ToolsPlayTest, AnOfferClosedUntickedComesBackOnTheNextPress) {
    ASSERT_EQ(Play(SpendTheMagnifier() + "state\nclick Btn_Magnifier\nwait 0.5\nclick Pop_close\nwait 0.5\n"
                                         "click Btn_Magnifier\nwait 0.5\nstate\nclick Pop_close\n"),
              0)
        << err_;
    ASSERT_EQ(states_.size(), 2u) << err_;
    EXPECT_EQ(states_[0]["tools"]["magnifier"], 0);
    EXPECT_EQ(states_[1]["windows"].dump().find("Panel_Reward"), std::string::npos)
        << "the second press asks again: " << states_[1].dump();
}

// Without videos a spent tool offers nothing: no popup to close, no reward card.
TEST_F(ToolsPlayTest, ARunWithoutVideosOffersNone) {
    Result plain = RunScript(SpendTheMagnifier() + "click Btn_Magnifier\nwait 0.5\nstate\nclick Pop_close\n",
                             {"--no-rewards"});
    EXPECT_EQ(plain.status, 2) << "no offer popup came up to be closed: " << plain.err;
    ASSERT_EQ(plain.states().size(), 1u) << plain.err;
    const nlohmann::json after = plain.states()[0];
    EXPECT_EQ(after["tools"]["magnifier"], 0);
    EXPECT_EQ(after["windows"].dump().find("Panel_Reward"), std::string::npos) << after.dump();
    EXPECT_NE(plain.err.find("Pop_close"), std::string::npos) << plain.err;
}

TEST_F(ToolsPlayTest, AnUnknownToolIsNamedOnItsLine) {
    EXPECT_EQ(Play("frames 1\ntool hammer\n"), 2);
    EXPECT_NE(err_.find("script.txt:2: unknown tool \"hammer\""), std::string::npos) << err_;
}

// The bucket fills the last number and the player quits before the fill has been shown: the next
// start finds the model finished with its completion counted once.
TEST_F(ToolsPlayTest, AQuitDuringABucketFillThatFinishesTheModelKeepsTheFinish) {
    std::string script = OpenFirstTime(kModel);
    for (int n = 1; n <= 6; ++n)
        script += "select " + std::to_string(n) + "\npaint " + std::to_string(n) + "\n";
    ASSERT_EQ(Play(script + "select 7\ntool bucket\npaint 7 1\nstate\nquit\n"), 0) << err_;
    ASSERT_EQ(states_.size(), 1u) << err_;
    EXPECT_EQ(states_[0]["replay"], 0) << "quit before the replay";
    ASSERT_EQ(
        Play("until state UIState 20\nplay street_lamp\nuntil scene ColouringScene 20\nframes 5\nstate\n"), 0)
        << err_;
    ASSERT_EQ(states_.size(), 1u) << err_;
    EXPECT_EQ(states_[0]["state"], "GamOverState");
    EXPECT_FLOAT_EQ(states_[0]["saved"].get<float>(), 1.0f);
    const nlohmann::json user = nlohmann::json::parse(Store()["userdate"], nullptr, false);
    ASSERT_TRUE(user.is_object());
    EXPECT_EQ(user["All_Completed"], 1) << "counted once, with the finish";
    EXPECT_FLOAT_EQ(user["pros"][kModel].get<float>(), 1.0f);
}

} // namespace
