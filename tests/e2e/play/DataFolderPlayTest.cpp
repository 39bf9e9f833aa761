// The data folder under strain: a second game on it, a folder that takes no writes and a disk
// that fills up while a model is painted and has room again later.
#include "tests/e2e/play/PlayFixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using namespace play;
constexpr const char* kModel = "路灯"; // the smallest shipped model

// The painted cells of a model's record in the store as it is on disk.
int PaintedOnDisk(const std::map<std::string, std::string>& store, const std::string& model) {
    auto it = store.find("GameDate" + model);
    if (it == store.end()) return -1;
    const nlohmann::json record = nlohmann::json::parse(it->second, nullptr, false);
    if (!record.is_object() || !record["SceneMap"].is_object()) return -1;
    int painted = 0;
    for (const auto& [id, state] : record["SceneMap"].items())
        painted += state == 1;
    return painted;
}

class DataFolderPlayTest : public ScriptedPlay {
protected:
    // Starts the program as Spawn does, but with the child's file size limit settable (the limit
    // a full disk shows as: writes past it fail) and, for a read-only run, as a user who may not
    // write the data folder (root writes everywhere, so it plays "nobody"). Its output goes
    // through pipes, which no file size limit touches, to the usual files.
    pid_t SpawnLimited(std::vector<std::string> args, bool asNobody) {
        std::vector<std::string> all = {TESSERA_PROGRAM,          "--headless",  "--data-dir",
                                        (dir_ / "data").string(), "--resources", TESSERA_RESOURCES_DIR};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return 0;
        const int pipes[] = {out[0], out[1], err[0], err[1]};
        pid_t pid = fork();
        if (pid == 0) {
            if (dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) _exit(120);
            for (int fd : pipes)
                ::close(fd);
            // A write past the file size limit then fails with an error rather than a signal.
            std::signal(SIGXFSZ, SIG_IGN);
            if (asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(121);
            execv(argv[0], argv.data());
            _exit(122);
        }
        for (auto [from, file] : {std::pair{out[0], dir_ / "stdout"}, std::pair{err[0], dir_ / "stderr"}}) {
            pid_t copier = fork();
            if (copier == 0) {
                int to = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                for (int fd : pipes)
                    if (fd != from) ::close(fd);
                char buffer[4096];
                for (ssize_t n; (n = ::read(from, buffer, sizeof buffer)) > 0;)
                    if (::write(to, buffer, size_t(n)) != n) break;
                _exit(0);
            }
            copiers_.push_back(copier);
        }
        for (int fd : pipes)
            ::close(fd);
        return pid;
    }
    // Reaps the program and then its output's copiers, so that the files are whole.
    Result ReapLimited(pid_t pid) {
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        for (pid_t copier : copiers_)
            waitpid(copier, nullptr, 0);
        copiers_.clear();
        Result result = Reap(0);
        result.status = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
    static void LimitFileSize(pid_t pid, rlim_t bytes) {
        struct rlimit limit = {bytes, RLIM_INFINITY};
        ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &limit, nullptr), 0) << std::strerror(errno);
    }
    std::vector<pid_t> copiers_;
};

TEST_F(DataFolderPlayTest, ASecondGameOnTheSameFolderSaysSoAndEndsAndTheFirstPlaysOn) {
    pid_t first = Spawn({"--script", Write("first.txt", "until state UIState\nstate\nwait 3000\n").string()});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitForStates(1)) << ReadFile(dir_ / "stderr");
    // The second one's output goes to files of its own.
    const fs::path mine = dir_ / "second";
    fs::create_directories(mine);
    std::vector<std::string> args = {TESSERA_PROGRAM, "--headless",
                                     "--data-dir",    (dir_ / "data").string(),
                                     "--script",      Write("second.txt", "state\nquit\n").string()};
    std::string command;
    for (const auto& a : args)
        command += "'" + a + "' ";
    const int status =
        std::system((command + "> " + (mine / "out").string() + " 2> " + (mine / "err").string()).c_str());
    const std::string err = ReadFile(mine / "err");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << err;
    EXPECT_NE(err.find("another Tessera is running on the data folder"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(mine / "out").find('{'), std::string::npos) << "it never started";

    kill(first, SIGTERM);
    Result a = Reap(first);
    EXPECT_EQ(a.status, 0) << a.err;
    // With the first one gone the folder is free again.
    EXPECT_EQ(RunScript("state\nquit\n").status, 0);
}

TEST_F(DataFolderPlayTest, AReadOnlyFolderShowsItsProgressAndSaysOnScreenThatNothingIsSaved) {
    ASSERT_EQ(RunScript(OpenFirstTime(kModel) + "select 1\npaint 1 3\nquit\n").status, 0);
    const auto before = Store();
    ASSERT_EQ(PaintedOnDisk(before, kModel), 3);
    if (geteuid() != 0) fs::permissions(dir_ / "data", fs::perms::owner_write, fs::perm_options::remove);
    // Everyone may read the folder and the test's files; only its owner may write there.
    fs::permissions(dir_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    const std::string script =
        "until layout\nstate\nselect 1\npaint 1 2\nuntil window Panel_NoSave 10\nstate\nquit\n";
    fs::path file = Write("readonly.txt", script);
    fs::permissions(file, fs::perms::others_read, fs::perm_options::add);
    Result r = ReapLimited(SpawnLimited({"--script", file.string()}, true));
    fs::permissions(dir_ / "data", fs::perms::owner_write, fs::perm_options::add);
    ASSERT_EQ(r.status, 0) << r.err;
    auto states = r.states();
    ASSERT_EQ(states.size(), 2u) << r.out << r.err;
    EXPECT_EQ(states[0]["model"], kModel) << "the saved model is resumed";
    EXPECT_EQ(states[0]["painted"], 3) << "with its cells";
    EXPECT_TRUE(Shows(states[1], "Panel_NoSave")) << states[1].dump();
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
    EXPECT_EQ(Store(), before) << "nothing was written";
}

TEST_F(DataFolderPlayTest, AFullDiskIsToldOnScreenAndWhatWasPaintedIsSavedOnceThereIsRoom) {
    // A model left in the middle, which the next start resumes.
    ASSERT_EQ(RunScript(OpenFirstTime(kModel) + "select 2\npaint 2 1\nquit\n").status, 0);
    // 1: the disk fills up; 2: the notice is up, room comes back; 3: a few seconds later.
    const std::string script =
        "until layout\nstate\nwait 20\nselect 1\npaint 1\nuntil window Panel_NoSave 30\n"
        "state\nwait 20\nstate\nwait 3000\n";
    pid_t pid = SpawnLimited({"--script", Write("full.txt", script).string()}, false);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForStates(1)) << ReadFile(dir_ / "stderr");
    LimitFileSize(pid, 1);
    ASSERT_TRUE(WaitForStates(2)) << ReadFile(dir_ / "stderr");
    const int beforeRoom = PaintedOnDisk(Store(), kModel);
    LimitFileSize(pid, RLIM_INFINITY);
    ASSERT_TRUE(WaitForStates(3)) << ReadFile(dir_ / "stderr");
    // A kill has no quit and saves nothing itself: what is on disk now was saved by the retries.
    kill(pid, SIGKILL);
    Result r = ReapLimited(pid);
    auto states = r.states();
    ASSERT_EQ(states.size(), 3u) << r.out;
    EXPECT_TRUE(Shows(states[1], "Panel_NoSave")) << states[1].dump();
    const int painted = states[1]["numbers"]["1"][1].get<int>();
    ASSERT_GT(painted, 0) << states[1].dump();
    EXPECT_EQ(beforeRoom, 1) << "the full disk took none of it";
    EXPECT_EQ(PaintedOnDisk(Store(), kModel), painted + 1) << r.err;
    EXPECT_NE(r.err.find("no room on the disk"), std::string::npos) << r.err;
}

// Nothing played in a folder that cannot hold the saves would be kept: that is no start.
TEST_F(DataFolderPlayTest, AnUnusableDataFolderEndsTheStartWithAMessage) {
    Write("a file", "x");
    fs::create_directories(dir_ / "store is a folder" / "prefs.db");
    for (const char* folder : {"a file", "store is a folder"}) {
        SCOPED_TRACE(folder);
        Result r = Run(
            {"--data-dir", (dir_ / folder).string(), "--script", Write("s.txt", "state\nquit\n").string()});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("so the game does not start"), std::string::npos) << r.err;
        EXPECT_TRUE(r.states().empty()) << r.out;
    }
}

} // namespace
