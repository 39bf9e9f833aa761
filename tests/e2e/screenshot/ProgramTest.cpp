// The desktop program as a new user meets it: what it prints and how it exits when a model is
// unknown, the resources or the display are missing, or it is told to stop by a signal; and what a
// window left still costs.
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

// Last, for its macros (None, True, Bool).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// A window left still: the CPU time the program spends over two seconds, across all its threads,
// and the pictures of its window one second apart.
// The share of a core a still window may use. The sanitizers' build runs the game's update several
// times slower, so there the bound only tells skipped frames (about 0.2 of a core) from drawn ones
// (more than a core).
#if defined(__SANITIZE_ADDRESS__)
constexpr double kStillCores = 0.5;
#else
constexpr double kStillCores = 0.1;
#endif

class StillWindowTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::string why;
        if (!xvfb_.Start(&why, "480x640x24")) GTEST_SKIP() << why;
        x_ = XOpenDisplay(xvfb_.display().c_str());
        ASSERT_NE(x_, nullptr);
    }
    void TearDown() override {
        if (x_) XCloseDisplay(x_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            Outcome o = Wait(pid_);
            EXPECT_EQ(o.status, 0) << o.err;
        }
        ProgramTest::TearDown();
    }
    void Open(std::vector<std::string> args) {
        args.insert(args.end(), {"--window", "300x400"});
        pid_ = Start(std::move(args));
        ASSERT_GT(pid_, 0);
    }
    // Seconds of CPU the program used, user and system, all threads.
    double CpuSeconds() const {
        std::string stat = ReadText("/proc/" + std::to_string(pid_) + "/stat");
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i >= 14) ticks += std::stol(field);
        return double(ticks) / double(sysconf(_SC_CLK_TCK));
    }
    double CoreUsedOver(std::chrono::milliseconds span) const {
        double before = CpuSeconds();
        std::this_thread::sleep_for(span);
        return (CpuSeconds() - before) / std::chrono::duration<double>(span).count();
    }
    // Without a window manager the game's window is the root's mapped child.
    Window GameWindow() const {
        Window root = DefaultRootWindow(x_), parent = 0, *children = nullptr, found = 0;
        unsigned count = 0;
        if (XQueryTree(x_, root, &root, &parent, &children, &count))
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable)
                    found = children[i];
            }
        if (children) XFree(children);
        return found;
    }
    // The screen's rows from top down to bottom (the window lies in the middle of the screen).
    std::vector<char> Picture(int top = 0, int bottom = 640) const {
        XImage* image =
            XGetImage(x_, DefaultRootWindow(x_), 0, top, 480, unsigned(bottom - top), AllPlanes, ZPixmap);
        if (!image) return {};
        std::vector<char> bytes(image->data,
                                image->data + size_t(image->bytes_per_line) * size_t(image->height));
        XDestroyImage(image);
        return bytes;
    }
    // Wheel steps over the window's centre (button 4: towards the player, zooming in).
    void WheelIn(int steps) {
        Window window = GameWindow();
        ASSERT_NE(window, 0u);
        XWarpPointer(x_, None, window, 0, 0, 0, 0, 150, 200);
        XSync(x_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int i = 0; i < steps; ++i)
            for (int type : {ButtonPress, ButtonRelease}) {
                XEvent e{};
                e.xbutton.type = type;
                e.xbutton.display = x_;
                e.xbutton.window = window;
                e.xbutton.root = DefaultRootWindow(x_);
                e.xbutton.x = 150;
                e.xbutton.y = 200;
                e.xbutton.button = 4;
                e.xbutton.same_screen = True;
                XSendEvent(x_, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
                XSync(x_, False);
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        // Away from the window, so that nothing stays hovered.
        XWarpPointer(x_, None, DefaultRootWindow(x_), 0, 0, 0, 0, 470, 630);
        XSync(x_, False);
    }

    tessera::testing::XvfbDisplay xvfb_;
    Display* x_ = nullptr;
    pid_t pid_ = -1;
};

TEST_F(StillWindowTest, TheStillMenuUsesNextToNoCpu) {
    Open({});
    // The loading window's two seconds, then the menu's entrance.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    EXPECT_LT(CoreUsedOver(std::chrono::seconds(2)), kStillCores) << ReadText(dir_ / "err");
}

TEST_F(StillWindowTest, AStillZoomedFaceUsesNextToNoCpuAndItsStepCountdownTicks) {
    // Steps spent earlier, so that the panel counts down to the next one.
    const fs::path script = dir_ / "spend.txt";
    std::ofstream(script) << "play 路灯\nuntil window Panel_Guide\nwait 1\nclick close\nuntil layout\n"
                             "select 1\npaint 1 12\nquit\n";
    ASSERT_EQ(Run({"--headless", "--script", script.string()}).status, 0) << ReadText(dir_ / "err");
    Open({"--play", "路灯"});
    std::this_thread::sleep_for(std::chrono::seconds(4));
    // The model between the progress bar and the colour bar (the countdown is above).
    const std::vector<char> whole = Picture(200, 460);
    WheelIn(12);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_NE(Picture(200, 460), whole) << "the wheel zoomed in";
    std::vector<char> last = Picture();
    EXPECT_LT(CoreUsedOver(std::chrono::seconds(2)), kStillCores) << ReadText(dir_ / "err");
    // Still, but for the countdown: a second on, the picture has moved on each time.
    for (int second = 0; second < 3; ++second) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        std::vector<char> now = Picture();
        EXPECT_NE(now, last) << "second " << second;
        last = std::move(now);
    }
}
