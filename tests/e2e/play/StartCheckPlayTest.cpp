// The start on a copy of the resources with an essential file spoiled, on a data folder whose
// events file is a FIFO, and in a language other than English.
#include "tests/e2e/play/PlayFixture.h"

#include <csignal>
#include <functional>
#include <sys/stat.h>

namespace {

using namespace play;

class StartCheckPlayTest : public ScriptedPlay {
protected:
    // Reaps the program, killing it when it has not ended within `seconds` (then status -1).
    Result ReapWithin(pid_t pid, double seconds, bool* hung) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        *hung = false;
        // The steady clock keeps the deadline clear of wall-clock changes. WNOHANG makes waitpid
        // return 0 while the program runs, so the loop looks again after 20 ms rather than
        // blocking past the limit.
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                Result r;
                // A program ended by a signal has no exit code and reads as -1, so it cannot pass
                // for a clean 0.
                r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                r.out = ReadFile(dir_ / "stdout");
                r.err = ReadFile(dir_ / "stderr");
                return r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        *hung = true;
        // SIGKILL cannot be caught or ignored, so the reaping that follows does not wait on a
        // stuck program.
        kill(pid, SIGKILL);
        return Reap(pid);
    }
};

TEST_F(StartCheckPlayTest, AnEssentialResourceMissingOrDamagedEndsTheStartWithAMessage) {
    struct Case {
        const char* what;
        const char* file; // under the resources root
        std::function<void(const fs::path&)> spoil;
        const char* says;
    };
    // Keeps the file's size and changes a single bit: a file of 101 bytes has the byte at offset
    // 50 altered, so a check of size alone would not notice.
    const auto flipMiddleByte = [](const fs::path& file) {
        std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
        const auto middle = std::streamoff(fs::file_size(file) / 2);
        io.seekg(middle);
        const char byte = char(io.get() ^ 0x01);
        // Reading moved the position one byte on, and a stream must seek between a read and a
        // write.
        io.seekp(middle);
        io.put(byte);
    };
    // Leaves the first half intact, 50 bytes of 101, so the file exists and begins correctly.
    const auto cutInHalf = [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); };
    const auto remove = [](const fs::path& file) { fs::remove(file); };
    const Case cases[] = {
        {"one byte of the tables flipped", "Config.bytes", flipMiddleByte, "is damaged"},
        {"no tables", "Config.bytes", remove, "is missing"},
        {"no menu template", "UIPrefabs/Common/Panle_Menu.json", remove, "is missing"},
        {"a cut colouring template", "UIPrefabs/Common/Panle_Game.json", cutInHalf, "is damaged"},
        {"no colour button template", "UIPrefabs/ColorBtton.json", remove, "is missing"},
    };
    const fs::path resources = dir_ / "resources";
    fs::copy(TESSERA_RESOURCES_DIR, resources, fs::copy_options::recursive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = resources / c.file;
        const fs::path kept = dir_ / "kept";
        // The copy from the case before is still there, hence overwrite_existing.
        fs::copy_file(file, kept, fs::copy_options::overwrite_existing);
        c.spoil(file);
        // The message is matched on the bare file name, for example "Panle_Menu.json is missing",
        // without its folder.
        const std::string says = fs::path(c.file).filename().string() + " " + c.says;
        Result r =
            Run({"--script", Write("menu.txt", "until state UIState\nstate\n").string()}, resources.string());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.states().empty()) << "the game did not start: " << r.out;
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
        // A model asked for by its key, which only the tables know, is told the same.
        r = Run({"--play", "fairy_castle", "--frames", "1"}, resources.string());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
        // Puts the file back, even after a removal, so the next case has one spoiled file only.
        // The checks above are EXPECTs, so a failed one still gets here.
        fs::copy_file(kept, file, fs::copy_options::overwrite_existing);
    }
    // The same copy, made whole again, starts.
    Result r =
        Run({"--script", Write("menu.txt", "until state UIState\nstate\n").string()}, resources.string());
    // Shows that the failures above came from the spoiled files and not from running on a copy.
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(StartCheckPlayTest, AFifoInPlaceOfTheEventsFileDoesNotHoldTheStartUp) {
    ASSERT_EQ(::mkfifo((dir_ / "data" / "events.jsonl").c_str(), 0600), 0);
    // Spawned rather than run to its end, because opening a FIFO can block for good and the test
    // needs its own time limit.
    pid_t pid = Spawn({"--script", Write("menu.txt", "until state UIState\nstate\n").string()});
    ASSERT_GT(pid, 0);
    bool hung = false;
    Result r = ReapWithin(pid, 60, &hung);
    ASSERT_FALSE(hung) << "the start waited for a reader of the FIFO";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.states().size(), 1u);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << "said once: " << r.err;
}

TEST_F(StartCheckPlayTest, TheStartInAnotherLanguageFindsTheLoadingWindowsText) {
    Result r = RunScript("until state UIState\nstate\n", {"--lang", "ja"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A zero exit is not enough: stderr must also be free of this message, which says that the
    // current language has no configuration.
    EXPECT_EQ(r.err.find("当前语言没有配置"), std::string::npos) << r.err;
}

} // namespace
