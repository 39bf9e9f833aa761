// A shipped model coloured by a script only through the in-game window: each number picked by
// pressing its colour-bar button, its cells painted through the real touch path, the bar shrinking
// to nothing and the progress reaching 100%.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr const char* kModel = "路灯"; // the smallest shipped model

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class InGamePlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ingame_play_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs a script headless on this test's data folder; returns the exit status.
    int Play(const std::string& script) {
        std::ofstream(dir_ / "script.txt") << script;
        std::vector<std::string> all = {
            TESSERA_PROGRAM, "--headless",          "--data-dir", (dir_ / "data").string(),
            "--resources",   TESSERA_RESOURCES_DIR, "--script",   (dir_ / "script.txt").string()};
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int status = -1;
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int raw = 0;
            waitpid(pid, &raw, 0);
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        err_ = ReadFile(err);
        states_.clear();
        std::istringstream in(ReadFile(out));
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '{')
                states_.push_back(nlohmann::json::parse(line, nullptr, false));
        return status;
    }

    fs::path dir_;
    std::string err_;
    std::vector<nlohmann::json> states_;
};

TEST_F(InGamePlayTest, EveryNumberPickedOnTheBarAndPaintedEmptiesTheBarAndFinishesTheModel) {
    ASSERT_EQ(Play(std::string("play ") + kModel + "\nuntil layout\nwait 0.6\nstate\n"), 0) << err_;
    ASSERT_EQ(states_.size(), 1u) << err_;
    const std::vector<int> bar = states_[0]["bar"].get<std::vector<int>>();
    ASSERT_GE(bar.size(), 2u);
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end())) << "the bar is in number order";
    EXPECT_EQ(states_[0]["selected"], bar.front()) << "the first colour is selected after the layout";
    for (int n : bar)
        EXPECT_TRUE(states_[0]["numbers"].contains(std::to_string(n))) << n;

    // The first-game guide, where this build has it, stands over the model until it is closed.
    const bool guide = states_[0]["windows"].dump().find("Panel_Guide") != std::string::npos;
    // Highest number first, so each pick is a real press and not the bar's own choice.
    std::string script =
        std::string("play ") + kModel + "\nuntil layout\n" + (guide ? "click close\nwait 0.3\n" : "");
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
    EXPECT_EQ(Play(std::string("play ") + kModel + "\nuntil layout\nselect 19\n"), 2);
    EXPECT_NE(err_.find("script.txt:3: colour 19 is not on the colour bar"), std::string::npos) << err_;
}

} // namespace
