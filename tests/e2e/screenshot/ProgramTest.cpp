// The desktop program as a new user meets it: what it prints and how it exits when a model is
// unknown, the resources or the display are missing, or it is told to stop by a signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/e2e/screenshot/Xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1; // exit status; -1 when killed by a signal
    std::string out, err;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tessera-program-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the program with stdout and stderr into files; env: extra or removed ("NAME") variables.
    pid_t Start(std::vector<std::string> args, const std::vector<std::string>& unset = {}) {
        args.insert(args.begin(), TESSERA_PROGRAM);
        if (std::find(args.begin(), args.end(), "--default-data-dir") == args.end())
            args.insert(args.end(), {"--data-dir", (dir_ / "data").string()});
        else
            std::erase(args, "--default-data-dir");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool drop = false;
            for (const std::string& name : unset)
                drop |= entry.starts_with(name + "=");
            if (!drop) envText.push_back(entry);
        }
        std::vector<char*> envp;
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    Outcome Wait(pid_t pid) {
        Outcome o;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) o.status = WEXITSTATUS(status);
        o.out = ReadText(dir_ / "out");
        o.err = ReadText(dir_ / "err");
        return o;
    }
    Outcome Run(std::vector<std::string> args, const std::vector<std::string>& unset = {}) {
        return Wait(Start(std::move(args), unset));
    }

    fs::path dir_;
};

TEST_F(ProgramTest, ListPrintsEveryModelWithItsKeySceneryAndCells) {
    Outcome o = Run({"--list"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("螺旋桨飞机\tpropeller_plane\t"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("甜品店\tbakery\tDream Town\t"), std::string::npos) << o.out;
    size_t lines = std::count(o.out.begin(), o.out.end(), '\n');
    EXPECT_GE(lines, 10u);
}

TEST_F(ProgramTest, AnUnknownModelSaysHowToListThemAndExitsTwo) {
    for (const char* option : {"--view", "--play"}) {
        Outcome o = Run({"--headless", "--frames", "1", option, "no_such_model"});
        EXPECT_EQ(o.status, 2) << option;
        EXPECT_NE(o.err.find("no_such_model"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("tessera --list"), std::string::npos) << o.err;
    }
}

TEST_F(ProgramTest, AModelIsFoundByItsKey) {
    Outcome o = Run({"--headless", "--frames", "2", "--view", "propeller_plane"});
    EXPECT_EQ(o.status, 0) << o.err;
}

TEST_F(ProgramTest, MissingResourcesOrModelTableFailWithAMessage) {
    Outcome o = Run({"--headless", "--frames", "1", "--resources", (dir_ / "none").string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("does not exist"), std::string::npos) << o.err;
    fs::create_directories(dir_ / "empty");
    o = Run({"--headless", "--frames", "1", "--resources", (dir_ / "empty").string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("no model table \"VoxelAsset\""), std::string::npos) << o.err;
}

TEST_F(ProgramTest, SavesGoToThePerUserDataFolderWhereEarlierBuildsKeptThem) {
    // SDL_GetPrefPath("Tessera", "tessera") named $XDG_DATA_HOME/Tessera/tessera/.
    setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
    Outcome o = Run({"--headless", "--frames", "2", "--default-data-dir"});
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(o.status, 0) << o.err;
    fs::path folder = dir_ / "xdg" / "Tessera" / "tessera";
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::is_empty(folder)) << "the preferences store lives there";
}

TEST_F(ProgramTest, WithoutADisplayItSaysSoInsteadOfRunningInvisibly) {
    Outcome o = Run({"--frames", "2"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("no display"), std::string::npos) << o.err;
}

TEST_F(ProgramTest, ADisplayWhoseServerIsGoneIsNoDisplayToo) {
    // A display number with no X server behind it: no socket and no lock file.
    int number = 900;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
           fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    const std::string display = ":" + std::to_string(number);
    const char* was = std::getenv("DISPLAY");
    const std::string saved = was ? was : "";
    setenv("DISPLAY", display.c_str(), 1);
    Outcome o = Run({"--frames", "2"}, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    was ? setenv("DISPLAY", saved.c_str(), 1) : unsetenv("DISPLAY");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("no display"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("DISPLAY=" + display), std::string::npos) << "it names the display: " << o.err;
}

TEST_F(ProgramTest, HangupAndTerminateQuitTheWayClosingDoes) {
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
        pid_t pid = Start({"--headless", "--view", "propeller_plane"});
        ASSERT_GT(pid, 0);
        // The handlers are installed before the run starts; the log says when frames go.
        for (int i = 0; i < 200 && ReadText(dir_ / "err").find("viewing") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(pid, signal);
        Outcome o = Wait(pid);
        EXPECT_EQ(o.status, 0) << strsignal(signal) << " should end the run normally: " << o.err;
    }
}

TEST_F(ProgramTest, AWindowedRunOnADisplayShowsFramesAndExitsCleanly) {
    tessera::testing::XvfbDisplay xvfb;
    std::string why;
    if (!xvfb.Start(&why)) GTEST_SKIP() << why;
    Outcome o = Run({"--frames", "3", "--view", "bakery", "--window", "300x400"});
    EXPECT_EQ(o.status, 0) << o.err;
}

TEST_F(ProgramTest, AScriptedF11SwitchesFullScreenAsTheKeyDoes) {
    tessera::testing::XvfbDisplay xvfb;
    std::string why;
    if (!xvfb.Start(&why)) GTEST_SKIP() << why;
    const fs::path script = dir_ / "f11.txt";
    std::ofstream(script) << "frames 2\nstate\nkey F11\nframes 5\nstate\nkey F11\nframes 5\nstate\n";
    Outcome o = Run({"--script", script.string(), "--window", "300x400"});
    ASSERT_EQ(o.status, 0) << o.err;
    std::vector<bool> fullscreen;
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);)
        if (auto state = nlohmann::json::parse(line, nullptr, false); state.is_object())
            fullscreen.push_back(state["fullscreen"].get<bool>());
    EXPECT_EQ(fullscreen, (std::vector<bool>{false, true, false})) << o.out;
}

} // namespace
