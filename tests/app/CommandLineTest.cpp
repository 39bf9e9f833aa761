/*
 * Checks how argument lists become a CommandLine or are refused with a message. The cases go
 * through the local Parse helper, which gives either the options or an empty optional with the
 * reason in the error text. The accepting tests read the fields, one test walks a table of bad
 * lists, and the last two search the usage text.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

std::optional<CommandLine> Parse(std::vector<std::string_view> args, std::string* error) {
    return CommandLine::Parse(args, error);
}

TEST(CommandLine, DefaultsAreAPortraitWindowRunningUntilClosed) {
    std::string error;
    auto cl = Parse({}, &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->windowWidth, 540);
    EXPECT_EQ(cl->windowHeight, 960);
    // 0 is what the field holds when --frames is absent; the option itself refuses 0, so the two
    // cannot be confused.
    EXPECT_EQ(cl->frames, 0);
    EXPECT_FALSE(cl->headless || cl->fullscreen || cl->help || cl->version);
}

TEST(CommandLine, ReadsEveryOptionInBothSpellings) {
    std::string error;
    // A value may be the next argument or follow an equals sign, and this list mixes both forms;
    // 800x600 is split at the x into width 800 and height 600.
    auto cl = Parse({"--window", "800x600", "--frames=12", "--screenshot", "out.png", "--view=螺旋桨飞机",
                     "--data-dir", "/tmp/d", "--resources=/tmp/r", "--lang", "zh-TW", "--fullscreen"},
                    &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->windowWidth, 800);
    EXPECT_EQ(cl->windowHeight, 600);
    EXPECT_EQ(cl->frames, 12);
    EXPECT_EQ(cl->screenshot, "out.png");
    EXPECT_EQ(cl->view, "螺旋桨飞机");
    EXPECT_EQ(cl->dataDir, "/tmp/d");
    EXPECT_EQ(cl->resources, "/tmp/r");
    EXPECT_EQ(cl->lang, "zh-TW");
    EXPECT_TRUE(cl->fullscreen);
}

TEST(CommandLine, ReadsTheGameOptions) {
    std::string error;
    auto cl = Parse({"--play", "propeller_plane", "--no-rewards", "--no-analytics"}, &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->play, "propeller_plane");
    EXPECT_TRUE(cl->noRewards);
    EXPECT_TRUE(cl->noAnalytics);
    EXPECT_FALSE(cl->list);
    EXPECT_FALSE(cl->fixedStep()) << "a game run follows the clock";
    // Each Parse replaces the whole result, so the checks that follow see only the options of
    // their own list.
    cl = Parse({"--list"}, &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->list);
    cl = Parse({"--headless", "--frames=3"}, &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->fixedStep()) << "a timed run steps 1/60 s a frame";
    cl = Parse({"--import", "sun.png", "--picture-side", "256"}, &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->importFile, "sun.png");
    // 256 is the largest side accepted; the table of bad input has 257 and 8, which fall outside
    // the range of 16 to 256.
    EXPECT_EQ(cl->pictureSide, 256);
}

TEST(CommandLine, RejectsBadInputWithAMessageNamingTheOption) {
    struct Case {
        std::vector<std::string_view> args;
        // A part of the expected message, not all of it, so the rest of the wording is free to
        // change.
        std::string mentions;
    };
    // Besides malformed values, the rows cover options that clash or depend on another:
    // --screenshot is refused in a headless run even with --frames, and in a window without it.
    const Case cases[] = {
        {{"--window", "800"}, "--window"},
        {{"--window", "0x600"}, "--window"},
        {{"--window", "800x-6"}, "--window"},
        {{"--window=99999x10"}, "--window"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames", "5x"}, "--frames"},
        {{"--frames"}, "--frames needs a value"},
        {{"--view="}, "--view needs a value"},
        {{"--headless=yes"}, "takes no value"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"stray"}, "unknown option \"stray\""},
        {{"--script"}, "--script needs a value"},
        {{"--play"}, "--play needs a value"},
        {{"--list=yes"}, "takes no value"},
        {{"--no-rewards=1"}, "takes no value"},
        {{"--view", "a", "--play", "b"}, "--view and --play"},
        {{"--headless", "--frames", "3", "--screenshot", "a.png"}, "--screenshot"},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames"},
        {{"--import", "a.png", "--picture-side", "8"}, "--picture-side wants a whole number from 16 to 256"},
        {{"--import", "a.png", "--picture-side=257"}, "--picture-side wants"},
        {{"--picture-side", "64"}, "it needs --import FILE"},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so a message left by an earlier row cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(Parse(c.args, &error)) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos)
            << "message \"" << error << "\" for " << c.args[0];
    }
}

TEST(CommandLine, UsageListsEveryOption) {
    std::string usage = CommandLine::Usage();
    // The list is kept by hand: a new option is checked here only once it is added.
    for (const char* option :
         {"--help", "--version", "--data-dir", "--resources", "--window", "--fullscreen", "--headless",
          "--frames", "--screenshot", "--lang", "--view", "--script", "--play", "--list", "--no-rewards",
          "--no-analytics", "--import", "--picture-side"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(CommandLine, UsageTellsTheControlsAndWhereSavesAre) {
    std::string usage = CommandLine::Usage();
    for (const char* text :
         {"F11", "Alt+Enter", "Escape", "wheel", "pinch", "Tab or Space", "Tessera/tessera"})
        EXPECT_NE(usage.find(text), std::string::npos) << text;
}

} // namespace
