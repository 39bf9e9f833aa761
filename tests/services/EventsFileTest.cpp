// The analytics file: what each event writes, its cap and rotation, and a folder it cannot write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "services/EventsFile.h"

namespace {

namespace fs = std::filesystem;

// A line that is not complete JSON makes parse throw, so a half-written line fails the test that
// reads it. A missing file simply gives an empty list.
std::vector<nlohmann::json> ReadLines(const fs::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Each test gets an empty folder and a clock that stands at a known moment.
class EventsFileTest : public ::testing::Test {
protected:
    fs::path dir;
    // Seconds and milliseconds since the epoch, chosen together: they come out as
    // 2026-12-25T09:30:00.250Z, the text the first test expects.
    engine::FakeClock clock{engine::WallTime{} + std::chrono::seconds(1798191000) +
                            std::chrono::milliseconds(250)};

    void SetUp() override {
        // The process id separates test processes running at once, and the counter separates tests
        // within one process: process 4321 gets names ending in 4321-1, 4321-2 and so on.
        static int serial = 0;
        dir = fs::temp_directory_path() /
              ("tessera-events-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Write permission is restored first, because entries cannot be removed from a folder its
        // owner may not write to.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
};

TEST_F(EventsFileTest, EachEventIsOneLineWithUtcTimeNameChannelAndTypedParameters) {
    EventsFile file(dir);
    // The explicit types matter: the checks below want the integer, the text and the fraction to
    // keep their kinds in the JSON.
    file.Append(clock, "s_prop_use", {{"stage", int64_t(3)}, {"type", std::string("b")}, {"time", 2.5}});
    file.Append(clock, "Town_Deploy", {{"count", std::string("4")}}, "attribution");
    file.Append(clock, "s_game_start", {});

    std::vector<nlohmann::json> lines = ReadLines(dir / "events.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["time"], "2026-12-25T09:30:00.250Z");
    EXPECT_EQ(lines[0]["event"], "s_prop_use");
    // Without a channel argument the key is left out altogether; it is not written as an empty
    // text.
    EXPECT_FALSE(lines[0].contains("channel"));
    EXPECT_TRUE(lines[0]["params"]["stage"].is_number_integer());
    EXPECT_TRUE(lines[0]["params"]["type"].is_string());
    EXPECT_TRUE(lines[0]["params"]["time"].is_number_float());
    EXPECT_EQ(lines[0]["params"]["time"], 2.5);
    EXPECT_EQ(lines[1]["channel"], "attribution");
    EXPECT_EQ(lines[1]["params"]["count"], "4");
    // An event without parameters still has its (empty) object.
    EXPECT_TRUE(lines[2]["params"].is_object());
    EXPECT_TRUE(lines[2]["params"].empty());
}

TEST_F(EventsFileTest, PastTheCapTheFileMovesAsideAndOnlyOneOldFileIsKept) {
    EventsFile file(dir);
    const std::string big(4000, 'x');
    // The extra byte is the newline. Dividing the cap by this length gives the whole lines that
    // fit: with a cap of 10000 and lines of 4100 bytes that would be 2.
    const size_t lineBytes = EventsFile::Line(clock, "e", {{"v", big}}, {}).size() + 1;
    const size_t perFile = EventsFile::kMaxBytes / lineBytes;
    for (size_t i = 0; i < perFile; ++i)
        file.Append(clock, "e", {{"v", big}});
    EXPECT_FALSE(fs::exists(dir / "events.1.jsonl"));
    EXPECT_LE(fs::file_size(dir / "events.jsonl"), EventsFile::kMaxBytes);

    // One more line of this size cannot fit, so it must trigger the move and become the first line
    // of the new file.
    file.Append(clock, "first_of_second", {{"v", big}});
    ASSERT_TRUE(fs::exists(dir / "events.1.jsonl"));
    EXPECT_EQ(ReadLines(dir / "events.1.jsonl").size(), perFile);
    ASSERT_EQ(ReadLines(dir / "events.jsonl").size(), 1u);
    EXPECT_EQ(ReadLines(dir / "events.jsonl")[0]["event"], "first_of_second");

    // A second rotation replaces the old file: never more than two files.
    for (size_t i = 0; i < perFile; ++i)
        file.Append(clock, "third", {{"v", big}});
    // The current file already held one line, so perFile more had to overflow it. The old file now
    // starts with that line, which shows that the earlier old file was replaced.
    EXPECT_EQ(ReadLines(dir / "events.1.jsonl").front()["event"], "first_of_second");
    EXPECT_EQ(ReadLines(dir / "events.jsonl").front()["event"], "third");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 2u);
}

TEST_F(EventsFileTest, AFileThatCannotBeWrittenLosesEventsWithOneErrorLineAndNoHalfLine) {
    struct Case {
        const char* what;
        // Breaks the given folder in one particular way before an EventsFile is made for it.
        std::function<bool(const fs::path&)> spoil; // false: the case cannot be set up here
    };
    const Case cases[] = {
        {"the events file is a folder",
         [](const fs::path& d) { return fs::create_directory(d / "events.jsonl"); }},
        // Opened for writing, a FIFO with no reader would hold the game up for ever.
        {"the events file is a FIFO",
         [](const fs::path& d) { return ::mkfifo((d / "events.jsonl").c_str(), 0600) == 0; }},
        {"the disk is full",
         [](const fs::path& d) {
             if (!fs::exists("/dev/full")) return false;
             fs::create_symlink("/dev/full", d / "events.jsonl");
             return true;
         }},
        {"the folder is read-only",
         [](const fs::path& d) {
             if (::geteuid() == 0) return false; // root writes anyway
             fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case has its own folder, so the damage done by one cannot affect another.
        const fs::path caseDir = dir / c.what;
        fs::create_directories(caseDir);
        if (!c.spoil(caseDir)) continue;
        // Capturing starts before the EventsFile is made, so an error raised while constructing it
        // would count towards the single line allowed.
        engine::LogCapture log;
        EventsFile file(caseDir);
        for (int i = 0; i < 5; ++i)
            file.Append(clock, "s_game_start", {{"stage", int64_t(i)}});
        EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
        // Access is given back before the folder is inspected, and because TearDown restores only
        // the top folder, not the ones inside it.
        fs::permissions(caseDir, fs::perms::owner_all, fs::perm_options::add);
        // The check follows links, so the case linked to /dev/full sees a device there and not a
        // regular file.
        EXPECT_FALSE(fs::is_regular_file(caseDir / "events.jsonl"));
    }
}

TEST_F(EventsFileTest, NoFolderWritesNothing) {
    // An empty path switches the file off. That is a normal state, so unlike an unwritable folder
    // it must not log anything.
    EventsFile file{fs::path{}};
    engine::LogCapture log;
    file.Append(clock, "s_game_start", {});
    EXPECT_FALSE(file.enabled());
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
