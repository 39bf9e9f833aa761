/*
 * Checks what may be handed to the external program that opens addresses, and in what form.
 * IsOpenableUrl filters the address, OpenUrlWith starts a given program with it, and OpenFolder
 * turns an existing folder into a file address for the installed opener. The started program runs
 * apart from the test, so its effect is observed through a file it writes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/OpenUrl.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

TEST(OpenUrl, OnlyWebAndMailAddressesAreOpenable) {
    // Only http, https and mailto pass, whatever their case, and something must follow the scheme.
    // Blanks and line breaks are refused.
    const std::pair<const char*, bool> cases[] = {
        {"https://play.google.com/store/apps/details?id=x", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:feedback@example.com?subject=Tessera%20feedback", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"-e", false},
        {"", false},
        {"https://", false},
        {"mailto:", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"ftp://example.com", false},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(IsOpenableUrl(url), expected) << url;
}

TEST(OpenUrl, TheAddressReachesTheOpenerAsOneArgumentWithoutAShell) {
    testing::TempDir tmp;
    const std::filesystem::path out = tmp / "args";
    const std::filesystem::path opener = tmp / "opener";
    // The script records its argument count and first argument. It writes to a temporary name and
    // then renames it, so once the output file exists its content is complete.
    ASSERT_TRUE(WriteFileAtomic(opener, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + out.string() +
                                            ".tmp' && mv '" + out.string() + ".tmp' '" + out.string() +
                                            "'\n"));
    ::chmod(opener.c_str(), 0755);
    // A shell would expand these parts and create the "pwned" file. ${IFS} stands in for a blank,
    // which would get the address refused before it reached the opener.
    const std::string url =
        "https://example.com/?q=$(touch${IFS}" + (tmp / "pwned").string() + ")&x=`id`;exit";

    ASSERT_TRUE(OpenUrlWith(opener.string(), url));
    // A true result does not mean the opener has finished, so this polls for up to 500 × 10 ms,
    // about five seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(out), "1|" + url);
    EXPECT_FALSE(std::filesystem::exists(tmp / "pwned"));
}

TEST(OpenUrl, RefusedAddressesAndMissingOpenersAreReported) {
    LogCapture log;
    // The program is a harmless one, so the failure has to come from the address check, which logs
    // a warning.
    EXPECT_FALSE(OpenUrlWith("/bin/true", "file:///etc/passwd"));
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    // Here the address is acceptable and starting the program fails, which is logged as an error
    // instead.
    EXPECT_FALSE(OpenUrlWith("/nonexistent/opener", "https://example.com"));
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

TEST(OpenUrl, AFolderGoesToTheOpenerAsAnEscapedFileAddressAndNothingElseDoes) {
    testing::TempDir tmp;
    const std::filesystem::path folder = tmp / "Tessera pictures #1";
    std::filesystem::create_directories(folder);
    std::ofstream(tmp / "file.sh") << "#!/bin/sh\n";
    std::vector<std::string> opened;
    // The recorder holds a reference to the local vector, so it must be replaced before this test
    // returns.
    UrlOpener previous = SetUrlOpener([&](std::string_view url) {
        opened.emplace_back(url);
        return true;
    });
    EXPECT_TRUE(OpenFolder(folder));
    {
        LogCapture log;
        EXPECT_FALSE(OpenFolder(tmp / "file.sh")) << "a file is never handed on";
        EXPECT_FALSE(OpenFolder(tmp / "missing"));
        EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 2u);
    }
    // Restored ahead of the ASSERT below, since a failing ASSERT returns at once and would leave
    // the recorder installed with a dangling reference.
    SetUrlOpener(std::move(previous));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], FolderUrl(folder));
    // Slashes stay, while "é" becomes its two UTF-8 bytes. An unescaped '#' or '?' would start a
    // fragment or a query and cut the path short.
    EXPECT_EQ(FolderUrl("/a b/é#?"), "file:///a%20b/%C3%A9%23%3F");
}

} // namespace
} // namespace engine
