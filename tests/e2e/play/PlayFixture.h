// The desktop program run headless by a test: tessera --headless on a private data folder, with
// its output, its "state" lines and its store at hand afterwards.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

extern char** environ;

namespace play {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Result {
    int status = -1;
    std::string out, err;
    // The "state" lines, in order.
    std::vector<nlohmann::json> states() const {
        std::vector<nlohmann::json> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '{') lines.push_back(nlohmann::json::parse(line, nullptr, false));
        return lines;
    }
};

// Whether a "state" line lists that window as shown.
inline bool Shows(const nlohmann::json& state, const char* window) {
    for (const auto& w : state["windows"])
        if (w == window) return true;
    return false;
}

// The first play of a model of a scenery opens the painting guide over it; a player closes it
// before painting.
inline std::string OpenFirstTime(const std::string& model) {
    return "play " + model + "\nuntil window Panel_Guide\nwait 1\nclick close\nuntil layout\n";
}

class ScriptedPlay : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("play_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }
    // Runs the program headless on this test's data folder with the given arguments.
    Result Run(std::vector<std::string> args, const std::string& resources = TESSERA_RESOURCES_DIR) {
        return Reap(Spawn(std::move(args), resources));
    }
    // Starts the program as Run does and returns at once (0 when it could not start).
    pid_t Spawn(std::vector<std::string> args, const std::string& resources = TESSERA_RESOURCES_DIR) {
        std::vector<std::string> all = {TESSERA_PROGRAM,          "--headless",  "--data-dir",
                                        (dir_ / "data").string(), "--resources", resources};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // Waits for a spawned program to end; a signal's end has the status -1.
    Result Reap(pid_t pid) {
        Result result;
        if (pid > 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        result.out = ReadFile(dir_ / "stdout");
        result.err = ReadFile(dir_ / "stderr");
        return result;
    }
    // Waits (real time, up to `seconds`) until a spawned program has printed `count` state lines.
    bool WaitForStates(size_t count, double seconds = 60) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            Result now;
            now.out = ReadFile(dir_ / "stdout");
            if (now.states().size() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Runs a script (written to script.txt) with the given further arguments.
    Result RunScript(const std::string& script, std::vector<std::string> extra = {}) {
        extra.push_back("--script");
        extra.push_back(Write("script.txt", script).string());
        return Run(extra);
    }
    // Every key of the data folder's store with its value as text.
    std::map<std::string, std::string> Store() {
        std::map<std::string, std::string> keys;
        sqlite3* db = nullptr;
        const std::string file = (dir_ / "data" / "prefs.db").string();
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* rows = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &rows, nullptr) == SQLITE_OK)
                while (sqlite3_step(rows) == SQLITE_ROW) {
                    const auto* value = sqlite3_column_text(rows, 1);
                    keys[reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))] =
                        value ? reinterpret_cast<const char*>(value) : "";
                }
            sqlite3_finalize(rows);
        }
        sqlite3_close(db);
        return keys;
    }

    fs::path dir_;
};

// A scripted play that keeps the last run's standard error and "state" lines.
class StatePlay : public ScriptedPlay {
protected:
    // Runs a script headless; returns the exit status, with its output in err_ and states_.
    int Play(const std::string& script) {
        Result r = RunScript(script);
        err_ = r.err;
        states_ = r.states();
        return r.status;
    }
    std::string err_;
    std::vector<nlohmann::json> states_;
};

} // namespace play
