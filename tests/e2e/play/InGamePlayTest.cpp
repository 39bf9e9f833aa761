// A shipped model coloured by a script only through the in-game window: each number picked by
// pressing its colour-bar button, its cells painted through the real touch path, the bar shrinking
// to nothing and the progress reaching 100%.
#include "tests/e2e/play/PlayFixture.h"

#include <algorithm>

namespace {

namespace fs = std::filesystem;
constexpr const char* kModel = "路灯"; // the smallest shipped model

class InGamePlayTest : public play::ScriptedPlay {
protected:
    // Runs a script on a fresh data folder, so that each run is the model's first play.
    int Play(const std::string& script) {
        fs::remove_all(dir_ / "data");
        fs::create_directories(dir_ / "data");
        play::Result r = RunScript(script);
        err_ = r.err;
        states_ = r.states();
        return r.status;
    }

    std::string err_;
    std::vector<nlohmann::json> states_;
};

TEST_F(InGamePlayTest, EveryNumberPickedOnTheBarAndPaintedEmptiesTheBarAndFinishesTheModel) {
    ASSERT_EQ(Play(play::OpenFirstTime(kModel) + "wait 0.6\nstate\n"), 0) << err_;
    ASSERT_EQ(states_.size(), 1u) << err_;
    const std::vector<int> bar = states_[0]["bar"].get<std::vector<int>>();
    ASSERT_GE(bar.size(), 2u);
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end())) << "the bar is in number order";
    EXPECT_EQ(states_[0]["selected"], bar.front()) << "the first colour is selected after the layout";
    for (int n : bar)
        EXPECT_TRUE(states_[0]["numbers"].contains(std::to_string(n))) << n;

    // Highest number first, so each pick is a real press and not the bar's own choice.
    std::string script = play::OpenFirstTime(kModel);
    for (auto it = bar.rbegin(); it != bar.rend(); ++it)
        script +=
            "select " + std::to_string(*it) + "\nstate\npaint " + std::to_string(*it) + " 100000\nstate\n";
    script += "wait 1\nstate\n";
    ASSERT_EQ(Play(script), 0) << err_;
    ASSERT_EQ(states_.size(), 2 * bar.size() + 1) << err_;
    std::vector<int> left = bar;
    for (size_t i = 0; i < bar.size(); ++i) {
        const int n = bar[bar.size() - 1 - i];
        const nlohmann::json &picked = states_[2 * i], &painted = states_[2 * i + 1];
        SCOPED_TRACE("colour " + std::to_string(n));
        EXPECT_EQ(picked["selected"], n);
        EXPECT_EQ(picked["number"], std::to_string(n));
        EXPECT_EQ(picked["bar"].get<std::vector<int>>(), left);
        left.pop_back();
        EXPECT_EQ(painted["bar"].get<std::vector<int>>(), left) << "the finished colour left the bar";
    }
    EXPECT_TRUE(states_.back()["bar"].empty());
    EXPECT_FLOAT_EQ(states_.back()["progress"].get<float>(), 1.0f);
}

TEST_F(InGamePlayTest, ANumberThatIsNotOnTheBarIsNamedOnItsLine) {
    EXPECT_EQ(Play(play::OpenFirstTime(kModel) + "select 19\n"), 2);
    EXPECT_NE(err_.find("script.txt:6: colour 19 is not on the colour bar"), std::string::npos) << err_;
}

} // namespace
