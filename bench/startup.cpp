// links: SDL2::SDL2
// The game's start as a player meets it: the real program (release build, shipped content) on a
// fresh data folder, from the moment it is started to the first drawn frame of the loading window
// ("first_ms": the state line a script prints once frame 1 has been drawn) and to the menu taking
// input after the start's 2 s wait ("menu_ms"; "beyond_ms" = menu_ms − 2000, and "after_first_ms" =
// menu_ms − first_ms − 2000, what the start adds to the wait once it is on screen). "rss_mib" is the
// program's resident memory on the menu. Argument 1 runs with a window on a private X server
// (Mesa's software renderer, frames paced as on a desktop); argument 0 runs headless, where frames
// are unpaced and the 2 s of game time pass as fast as 120 frames can be made.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/e2e/screenshot/Xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct Start {
    double first = 0, menu = 0, rss = 0;
    bool ok = false;
};

Start RunOnce(bool window, const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const fs::path script = dir / "script.txt";
    std::ofstream(script) << "frames 1\nstate\nuntil state UIState\nstate\nwait 0.5\n";
    std::vector<std::string> args = {TESSERA_PROGRAM, "--data-dir",          (dir / "data").string(),
                                     "--resources",   TESSERA_RESOURCES_DIR, "--script",
                                     script.string()};
    if (!window) args.push_back("--headless");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Start result;
    const auto started = Clock::now();
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (!spawned) {
        close(out[0]);
        return {};
    }
    std::string text;
    int lines = 0;
    char buffer[4096];
    while (lines < 2) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) break;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        const double at = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        for (ssize_t i = 0; i < n; ++i)
            if (buffer[i] == '\n' && ++lines <= 2) {
                (lines == 1 ? result.first : result.menu) = at;
                if (lines == 2) result.rss = ResidentMiB(pid);
            }
    }
    result.ok = lines >= 2;
    close(out[0]);
    if (!result.ok) kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return result;
}

void BM_Startup(benchmark::State& state) {
    const bool window = state.range(0) == 1;
    tessera::testing::XvfbDisplay display;
    std::string why;
    if (window && !display.Start(&why, "540x960x24")) {
        state.SkipWithError(("no X server: " + why).c_str());
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("bench_startup_" + std::to_string(getpid()));
    double first = 0, menu = 0, rss = 0;
    int runs = 0;
    for (auto _ : state) {
        Start s = RunOnce(window, dir);
        if (!s.ok) {
            state.SkipWithError("the program did not reach the menu");
            break;
        }
        state.SetIterationTime(s.menu / 1000.0);
        first += s.first;
        menu += s.menu;
        rss += s.rss;
        ++runs;
    }
    fs::remove_all(dir);
    if (runs == 0) return;
    state.counters["first_ms"] = first / runs;
    state.counters["menu_ms"] = menu / runs;
    state.counters["beyond_ms"] = menu / runs - 2000;
    state.counters["after_first_ms"] = (menu - first) / runs - 2000;
    state.counters["rss_mib"] = rss / runs;
}
BENCHMARK(BM_Startup)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
