/*
 * Exercises the user data folder and whole-file reads and writes against real folders on disk.
 * Each test works in its own TempDir, and the UserDataDir tests steer the result through
 * environment variables. Failures show up twice, in the return value and in the log, so LogCapture
 * is set up before the call it watches. Counting directory entries reveals a temporary file that
 * was left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

size_t EntryCount(const std::filesystem::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

TEST(UserDataDir, FollowsXdgDataHomeAndFallsBackToHomeForARelativeOne) {
    TempDir tmp;
    {
        ScopedEnv xdg("XDG_DATA_HOME", (tmp / "xdg").c_str());
        EXPECT_EQ(UserDataDir("tessera"), tmp / "xdg" / "tessera");
        EXPECT_TRUE(std::filesystem::is_directory(tmp / "xdg" / "tessera"));
    }
    ScopedEnv xdg("XDG_DATA_HOME", "relative/dir"); // the XDG rules say a relative path is ignored
    ScopedEnv home("HOME", (tmp / "home").c_str());
    EXPECT_EQ(UserDataDir("tessera"), tmp / "home" / ".local" / "share" / "tessera");
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "home" / ".local" / "share" / "tessera"));
}

TEST(UserDataDir, AFolderThatCannotBeCreatedGivesEmptyAndAnError) {
    TempDir tmp;
    // A regular file now stands where the parent folder should be, so creating "tessera" below it
    // has to fail.
    ASSERT_TRUE(WriteFileAtomic(tmp / "file", "x"));
    ScopedEnv xdg("XDG_DATA_HOME", (tmp / "file").c_str());
    LogCapture log;
    EXPECT_TRUE(UserDataDir("tessera").empty());
    EXPECT_TRUE(log.HasErrors());
}

TEST(Files, WriteAtomicReplacesTheFileAndLeavesNoTemporaryBehind) {
    TempDir tmp;
    // The explicit length of 10 (three bytes plus the seven of "payload") keeps the leading NUL;
    // without it the string would be empty.
    const std::string binary("\0\x01\xFFpayload", 10);
    ASSERT_TRUE(WriteFileAtomic(tmp / "shot.png", "old"));
    ASSERT_TRUE(WriteFileAtomic(tmp / "shot.png", binary));
    EXPECT_EQ(ReadFile(tmp / "shot.png"), binary);
    EXPECT_EQ(EntryCount(tmp.path()), 1u);
    ASSERT_TRUE(WriteFileAtomic(tmp / "empty", ""));
    // An empty file reads as an empty string, which differs from the nullopt of a missing file.
    EXPECT_EQ(ReadFile(tmp / "empty"), std::string());
}

TEST(Files, AFailedWriteLeavesTheTargetUntouchedAndSaysSo) {
    TempDir tmp;
    LogCapture log;
    EXPECT_FALSE(WriteFileAtomic(tmp / "missing" / "file", "data"));
    EXPECT_TRUE(log.HasErrors());
    // A folder in the way of the rename: the write fails and the temporary file is removed.
    std::filesystem::create_directory(tmp / "dir");
    ASSERT_TRUE(WriteFileAtomic(tmp / "dir" / "keep", "keep"));
    EXPECT_FALSE(WriteFileAtomic(tmp / "dir", "data"));
    EXPECT_EQ(ReadFile(tmp / "dir" / "keep"), "keep");
    // Only "dir" is left, so the first failed write did not create the "missing" folder either.
    EXPECT_EQ(EntryCount(tmp.path()), 1u);
}

TEST(Files, ReadingAMissingFileIsQuietAnUnreadableOneIsLogged) {
    TempDir tmp;
    LogCapture log;
    EXPECT_EQ(ReadFile(tmp / "none"), std::nullopt);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(ReadFile(tmp.path()), std::nullopt); // a folder
    EXPECT_TRUE(log.HasErrors());
}

} // namespace
} // namespace engine
