// Finishing a shipped model played by scripts: tessera --headless --script paints every cell,
// lets the replay turn the picture into the 3D model, and the next run finds what was saved.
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
constexpr const char* kModel = "路灯"; // the smallest shipped model, one level

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class FinishPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("finish_play_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs a script headless on this test's data folder; the "state" lines it printed, in order.
    std::vector<nlohmann::json> Play(const std::string& script, std::vector<std::string> extra = {}) {
        std::ofstream(dir_ / "script.txt") << script;
        std::vector<std::string> all = {TESSERA_PROGRAM,          "--headless",  "--data-dir",
                                        (dir_ / "data").string(), "--resources", TESSERA_RESOURCES_DIR};
        all.insert(all.end(), extra.begin(), extra.end());
        all.push_back("--script");
        all.push_back((dir_ / "script.txt").string());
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
        EXPECT_EQ(status, 0) << err_;
        std::vector<nlohmann::json> states;
        std::istringstream lines(ReadFile(out));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] == '{')
                states.push_back(nlohmann::json::parse(line, nullptr, false));
        return states;
    }

    fs::path dir_;
    std::string err_;
};

// The first play of a model opens the painting guide; its close button lets the painting start.
std::string OpenFirstTime() {
    return std::string("play ") + kModel + "\nuntil window Panel_Guide\nwait 1\nclick close\nuntil layout\n";
}

TEST_F(FinishPlayTest, AFinishedModelReplaysHandsOverToTheWindowsAndTheNextRunFindsItsProgressOne) {
    const std::vector<nlohmann::json> first =
        Play(OpenFirstTime() + "paint-all\nstate\n"
                               "until window Panel_Settlement 15\nstate\n"
                               "wait 1\nclick get_ad\n"
                               "until window Panel_GameFinish 5\nstate\n"
                               // the first finish guides the player to the scenery
                               "wait 1\nclick btn_GOTO SCENES\n"
                               "until scene MainUIScene 5\nstate\n");
    ASSERT_EQ(first.size(), 4u) << err_;
    EXPECT_EQ(first[0]["state"], "GamOverState");
    EXPECT_EQ(first[0]["replay"], 0) << "the replay runs";
    EXPECT_EQ(first[0]["completed"], 1);
    EXPECT_TRUE(first[0]["saved"].is_null()) << "nothing is saved while it runs";
    EXPECT_EQ(first[1]["replay"], 1) << "the settlement comes after the replay";
    EXPECT_EQ(first[1]["windows"], nlohmann::json::array({"Panel_Settlement"}))
        << "the in-game window is gone";
    EXPECT_EQ(first[2]["windows"], nlohmann::json::array({"Panel_GameFinish"}));
    // Leaving the model saved it finished (this build has no scenery yet: back to the menu).
    EXPECT_EQ(first[3]["state"], "UIState");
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

TEST_F(FinishPlayTest, AQuitInTheMiddleOfTheReplaySavesNoHalfWrittenProgress) {
    const std::vector<nlohmann::json> first = Play(OpenFirstTime() + "paint-all\nwait 0.5\nstate\nquit\n");
    ASSERT_EQ(first.size(), 1u) << err_;
    ASSERT_EQ(first[0]["replay"], 0) << "still replaying at the quit";
    EXPECT_TRUE(first[0]["saved"].is_null()) << first[0].dump();

    const std::vector<nlohmann::json> second = Play("until layout\nstate\n", {"--play", kModel});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_TRUE(second[0]["saved"].is_null()) << second[0].dump();
    EXPECT_EQ(second[0]["painted"], 0);
    EXPECT_FLOAT_EQ(second[0]["progress"].get<float>(), 0.0f);
}

} // namespace
