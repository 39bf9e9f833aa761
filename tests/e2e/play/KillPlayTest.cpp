// The program killed with SIGKILL again and again, at every moment of a whole game (the loading
// window, the menu, painting, the replay, the settlement, the finish window, placing), each kill
// followed by a new start on the same data folder: every start succeeds, no finish is lost and no
// painted cell older than the progress store's ten seconds comes back unpainted.
#include "tests/e2e/play/PlayFixture.h"

#include <csignal>
#include <set>

namespace {

using namespace play;
constexpr const char* kModel = "路灯"; // the smallest shipped model, of Dream Town
constexpr int kGroups = 5;             // each a whole game on a fresh data folder, seven kills each
constexpr double kKeep = 10.1;         // the store's ten seconds and a frame

// The state lines of an output that are whole (the program may be writing the next).
size_t CompleteStates(const std::string& out) {
    size_t count = 0;
    for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        count += out[start] == '{';
    return count;
}

class KillPlayTest : public ScriptedPlay {
protected:
    // Starts the program on the script, waits for `states` state lines and `delay` more, and
    // kills it; the state lines it printed. An unpaced run passes a second of play in about a
    // millisecond, so the wait for the lines looks often and the delays are short.
    std::vector<nlohmann::json> KillAfter(const std::string& script, size_t states,
                                          std::chrono::microseconds delay) {
        const pid_t game = Spawn({"--script", Write("script.txt", script + "wait 600\n").string()});
        EXPECT_GT(game, 0);
        bool reached = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!reached && std::chrono::steady_clock::now() < until) {
            reached = CompleteStates(ReadFile(dir_ / "stdout")) >= states;
            if (!reached) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        std::this_thread::sleep_for(delay);
        ::kill(game, SIGKILL);
        const Result r = Reap(game);
        EXPECT_TRUE(reached) << "the start did not reach its moment:\n" << r.err;
        EXPECT_EQ(r.status, -1) << "the program ended before the kill:\n" << r.err;
        ++kills_;
        return r.states();
    }
    nlohmann::json StoredJson(const std::string& key) {
        const auto store = Store();
        auto it = store.find(key);
        return it == store.end() ? nlohmann::json() : nlohmann::json::parse(it->second, nullptr, false);
    }
    int StoredPainted() {
        const nlohmann::json record = StoredJson(std::string("GameDate") + kModel);
        int painted = 0;
        if (record.is_object() && record.contains("SceneMap"))
            for (const auto& [id, value] : record["SceneMap"].items())
                painted += value == 1;
        return painted;
    }
    // What the store must hold after a kill: the finish once it was seen, and every cell that a
    // state line counted at least ten seconds before the last one.
    void CheckStore(const std::vector<nlohmann::json>& states, const std::string& moment) {
        SCOPED_TRACE(moment);
        for (const nlohmann::json& s : states)
            if (s["model"] == kModel && s["state"] == "GamOverState") finished_ = true;
        const nlohmann::json user = StoredJson("userdate");
        ASSERT_TRUE(user.is_object() || (user.is_null() && !finished_)) << "the progress summary reads";
        if (finished_) {
            ASSERT_TRUE(user["pros"].contains(kModel)) << user.dump();
            EXPECT_FLOAT_EQ(user["pros"][kModel].get<float>(), 1.0f) << "the finish is kept";
            EXPECT_EQ(user["All_Completed"], 1) << "counted once";
            return;
        }
        if (states.empty()) return;
        const double last = states.back()["time"].get<double>();
        const int stored = StoredPainted();
        for (const nlohmann::json& s : states) {
            if (s["model"] != kModel || s["time"].get<double>() > last - kKeep) continue;
            EXPECT_GE(stored, s["painted"].get<int>()) << "cells painted by " << s["time"] << " s";
        }
    }
    // Paints a few cells of each number in turn, a state line before each few (a kill just after
    // it lands among the taps).
    std::string PaintInChunks() const {
        std::string script = std::string("play ") + kModel + "\nuntil layout\n";
        for (size_t i = 0; i < 12; ++i) {
            const std::string n = std::to_string(numbers_[i % numbers_.size()]);
            script += "select " + n + "\nstate\npaint " + n + " 4\nwait 1.5\n";
        }
        return script;
    }

    std::vector<int> numbers_;
    bool finished_ = false;
    int kills_ = 0;
};

TEST_F(KillPlayTest, KillsAtEveryMomentLoseNoFinishAndNoPaintingOlderThanTenSeconds) {
    const std::string play = std::string("play ") + kModel + "\nuntil layout\n";
    const std::string scenery = "until window Panle_Menu 10\nwait 1\nclick Scenes\nwait 1\nclick Dream Town\n"
                                "until window Panel_CreateScenery 5\nwait 1\nplace " +
                                std::string(kModel) + "\nstate\n";
    const char* finishes[] = {
        "state\n",                                                 // the replay
        "until window Panel_Settlement 15\nstate\n",               // the settlement
        "until window Panel_Settlement 15\nwait 1\nclick get_ad\n" // the finish window
        "until window Panel_GameFinish 5\nstate\n",
    };
    for (int group = 0; group < kGroups; ++group) {
        SCOPED_TRACE("game " + std::to_string(group));
        fs::remove_all(dir_ / "data");
        fs::create_directories(dir_ / "data");
        finished_ = false;
        // Past the moment by a little more in each game, so that the kills land at other frames.
        const auto delay = std::chrono::microseconds(300 * group);

        CheckStore(KillAfter("state\n", 1, delay), "loading window");
        CheckStore(KillAfter("until window Panle_Menu 10\nstate\n", 1, delay), "menu");
        // The painting guide of the first play is closed and stored by a quit.
        Result first = RunScript(OpenFirstTime(kModel) + "state\nquit\n");
        ASSERT_EQ(first.status, 0) << first.err;
        const std::vector<nlohmann::json> opened = first.states();
        ASSERT_EQ(opened.size(), 1u) << first.err;
        if (numbers_.empty())
            for (const auto& [number, counts] : opened[0]["numbers"].items())
                numbers_.push_back(std::stoi(number));
        ASSERT_FALSE(numbers_.empty()) << first.out;

        CheckStore(KillAfter(PaintInChunks(), size_t(2 + 2 * group), delay), "painting");
        CheckStore(KillAfter(PaintInChunks(), size_t(11 - 2 * group), delay), "painting after a resume");
        ASSERT_FALSE(finished_);
        CheckStore(KillAfter(play + "paint-all\n" + finishes[group % 3], 1, delay), "the finish");
        ASSERT_TRUE(finished_) << "the finish was seen";
        CheckStore(KillAfter(scenery, 1, delay), "placing");
        CheckStore(KillAfter("until window Panle_Menu 10\nstate\n", 1, delay), "menu after placing");
    }
    EXPECT_EQ(kills_, 7 * kGroups);
}

} // namespace
