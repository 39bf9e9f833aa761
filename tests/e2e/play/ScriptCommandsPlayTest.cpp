// The script's commands as a player's hands: a paint that cannot go on says how far it got and
// why, paint-all ends when the steps do, the state names what covers the screen, "play" leaves
// the screen it is called from as a card tap does, and named presses reach their buttons.
#include "tests/e2e/play/PlayFixture.h"

#include <ctime>

namespace {

using namespace play;
constexpr const char* kModel = "路灯"; // the smallest shipped model

class ScriptCommandsPlayTest : public StatePlay {
protected:
    // A first run makes the store; then the step budget is set to `steps`, counted from now.
    void StartWithSteps(int steps) {
        ASSERT_EQ(Play("until state UIState\nquit\n"), 0) << err_;
        char now[32];
        const std::time_t t = std::time(nullptr);
        std::strftime(now, sizeof now, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
        const nlohmann::json record = {{"LimtStep", 0},
                                       {"StepTime", now},
                                       {"gameStartTime", "2027-01-02"},
                                       {"stepnumber", steps},
                                       {"time", 0}};
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ / "data" / "prefs.db").c_str(), &db), SQLITE_OK);
        const std::string sql = "UPDATE prefs SET value = '" + record.dump() + "' WHERE key = 'timeforgame'";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_close(db);
    }
    // The first line of the output that holds `text`, or "".
    std::string LineWith(const std::string& text) const {
        std::istringstream lines(err_);
        for (std::string line; std::getline(lines, line);)
            if (line.find(text) != std::string::npos) return line;
        return "";
    }
};

TEST_F(ScriptCommandsPlayTest, APaintThatRunsOutOfStepsSaysHowManyItPaintedAndWhy) {
    StartWithSteps(3);
    ASSERT_EQ(Play(OpenFirstTime(kModel) + "select 1\npaint 1 5\nstate\n"), 0) << err_;
    ASSERT_EQ(states_.size(), 1u) << err_;
    EXPECT_EQ(states_[0]["painted"], 3);
    EXPECT_EQ(states_[0]["steps"], 0);
    // The refused tap opened the out-of-steps popup, and the state shows it.
    EXPECT_EQ(states_[0]["popups"], nlohmann::json::array({"Panel_Time/Popup"})) << states_[0].dump();
    EXPECT_NE(
        LineWith("script.txt:7: paint 1 painted 3 of the 5 cells asked for and stopped: the paint steps "
                 "ran out"),
        "")
        << err_;
}

TEST_F(ScriptCommandsPlayTest, PaintAllWithNoStepsLeftEndsWithALineSayingWhy) {
    StartWithSteps(0);
    ASSERT_EQ(Play(OpenFirstTime(kModel) + "paint-all\nstate\n"), 0) << err_;
    ASSERT_EQ(states_.size(), 1u) << err_;
    EXPECT_EQ(states_[0]["painted"], 0);
    EXPECT_EQ(states_[0]["scene"], "ColouringScene") << "the script went on after paint-all";
    const std::string line = LineWith("script.txt:6: paint-all painted 0 of the");
    EXPECT_NE(line.find("the paint steps ran out"), std::string::npos) << err_;
    EXPECT_EQ(LineWith("paint 2"), "") << "one line for paint-all, not one for each of its numbers";
}

TEST_F(ScriptCommandsPlayTest, APaintUnderAGuideStopsAtOnceAndNamesIt) {
    // The painting guide is still open: no tap goes through it.
    ASSERT_EQ(
        Play(std::string("play ") + kModel + "\nuntil window Panel_Guide\nuntil layout\npaint 1 4\nstate\n"),
        0)
        << err_;
    ASSERT_EQ(states_.size(), 1u) << err_;
    EXPECT_EQ(states_[0]["painted"], 0);
    EXPECT_NE(states_[0]["windows"].dump().find("Panel_Guide"), std::string::npos) << "nothing was pressed";
    EXPECT_NE(LineWith("script.txt:4: paint 1 painted 0 of the 4 cells asked for and stopped: Panel_Guide/"),
              "")
        << err_;
}

TEST_F(ScriptCommandsPlayTest, PlayLeavesTheMenuOrTheOpenModelAsTheirOwnButtonsDo) {
    ASSERT_EQ(Play("until state UIState\n" + OpenFirstTime(kModel) +
                   "state\nselect 1\npaint 1 3\nplay 邮筒\nuntil layout\nstate\n"),
              0)
        << err_;
    ASSERT_EQ(states_.size(), 2u) << err_;
    EXPECT_EQ(states_[0]["model"], kModel);
    EXPECT_EQ(states_[0]["windows"], nlohmann::json::array({"Panle_Game", "Panel_Time"})) << "the menu went";
    EXPECT_EQ(states_[1]["model"], "邮筒");
    EXPECT_EQ(states_[1]["windows"].dump().find("Panle_Menu"), std::string::npos) << states_[1].dump();
    // The way back to the menu stored the first model's three cells.
    const nlohmann::json user = nlohmann::json::parse(Store()["userdate"], nullptr, false);
    ASSERT_TRUE(user.is_object());
    EXPECT_NEAR(user["pros"][kModel].get<float>(), 3.0f / states_[0]["cells"].get<float>(), 1e-4f);
}

TEST_F(ScriptCommandsPlayTest, PlayFromAScreenWithNoWayToTheModelIsNamedOnItsLine) {
    EXPECT_EQ(Play("until state UIState\nclick Scenes\nwait 1\nclick Dream Town\n"
                   "until window Panel_CreateScenery\nplay 邮筒\n"),
              2);
    EXPECT_NE(LineWith("script.txt:6: play opens a model from the menu or the colouring screen (shown now: "),
              "")
        << err_;
}

TEST_F(ScriptCommandsPlayTest, NamedPressesRightAfterAnotherPressAreNotLostAndPressWhatATapThereWould) {
    // The carousel's arrows: "btn_Scenes_Left" is the arrow at the right edge and turns forward,
    // "btn_Scenes_Right" the one at the left edge and turns back. Each click follows the last
    // press at once, inside the buttons' debounce.
    ASSERT_EQ(Play("until state UIState\nclick Scenes\nclick btn_Scenes_Left\nwait 1\nstate\n"
                   "click btn_Scenes_Right\nwait 1\nstate\nclick btn_Scenes_Right\nwait 1\nstate\n"
                   "tap 501 450\nwait 1\nstate\n"),
              0)
        << err_;
    ASSERT_EQ(states_.size(), 4u) << err_;
    EXPECT_EQ(states_[0]["tab"], "Scenes");
    EXPECT_EQ(states_[0]["page"], 1);
    EXPECT_EQ(states_[1]["page"], 0);
    EXPECT_EQ(states_[2]["page"], 0) << "the first page has none before it";
    EXPECT_EQ(states_[3]["page"], 1) << "a tap on the right-hand arrow turns forward as its click does";
}

} // namespace
