// The desktop program played by scripts, headless: tessera --headless --script on shipped models,
// through the real touch path, with a private data folder per test.
#include "tests/e2e/play/PlayFixture.h"

#include <sys/stat.h>

namespace {

using namespace play;
constexpr const char* kModel = "路灯"; // the smallest shipped model

class PlayTest : public ScriptedPlay {};

TEST_F(PlayTest, PaintAllFinishesTheModel) {
    fs::path script = Write("all.txt", OpenFirstTime(kModel) + "state\npaint-all\nstate\n");
    Result r = Run({"--script", script.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto states = r.states();
    ASSERT_EQ(states.size(), 2u) << r.out;
    EXPECT_EQ(states[0]["model"], kModel);
    EXPECT_EQ(states[0]["scene"], "ColouringScene");
    EXPECT_EQ(states[0]["painted"], 0);
    EXPECT_GT(states[0]["cells"].get<int>(), 0);
    EXPECT_EQ(states[1]["painted"], states[1]["cells"]);
    EXPECT_FLOAT_EQ(states[1]["progress"].get<float>(), 1.0f);
    EXPECT_EQ(states[1]["state"], "GamOverState");
}

TEST_F(PlayTest, PaintedCellsSurviveAQuitAndANewStart) {
    fs::path first = Write("first.txt", OpenFirstTime(kModel) +
                                            "select 1\npaint 1 12\nselect 2\npaint 2 5\nstate\nquit\n");
    Result a = Run({"--script", first.string()});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(a.states().size(), 1u);
    nlohmann::json before = a.states()[0];
    ASSERT_EQ(before["painted"], 17) << a.out;

    fs::path second = Write("second.txt", "until layout\nstate\n");
    Result b = Run({"--play", kModel, "--script", second.string()});
    ASSERT_EQ(b.status, 0) << b.err;
    ASSERT_EQ(b.states().size(), 1u);
    nlohmann::json after = b.states()[0];
    EXPECT_EQ(after["painted"], 17);
    EXPECT_EQ(after["numbers"], before["numbers"]);
    EXPECT_FLOAT_EQ(after["progress"].get<float>(), before["progress"].get<float>());
}

TEST_F(PlayTest, AClockMovedBackADayAndForwardAYearKeepsTheStepsInRangeAndTheRestOfTheSaves) {
    // Spend a few steps; the quit saves the budget with the progress.
    // Back in the menu, so that the next starts open the menu and store nothing of the model.
    fs::path first =
        Write("first.txt", OpenFirstTime(kModel) +
                               "select 1\npaint 1 12\nstate\nclick Btn_Return\nuntil state UIState\n"
                               "until scene MainUIScene\n");
    Result a = Run({"--script", first.string()});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(a.states().size(), 1u);
    const int spent = a.states()[0]["steps"];
    ASSERT_LT(spent, a.states()[0]["stepCap"].get<int>()) << a.out;
    const std::map<std::string, std::string> before = Store();
    ASSERT_EQ(before.count("timeforgame"), 1u);

    // The clock goes back a day while the app is away, then forward a year; the quit saves a time a
    // year ahead, which the third run's clock is then behind.
    fs::path second =
        Write("second.txt", "until state UIState\nstate\nclock -86400\nstate\nclock +31536000\nstate\n");
    Result b = Run({"--script", second.string()});
    ASSERT_EQ(b.status, 0) << b.err;
    Result c = Run({"--script", Write("third.txt", "until state UIState\nstate\n").string()});
    ASSERT_EQ(c.status, 0) << c.err;
    std::vector<nlohmann::json> states = b.states();
    ASSERT_EQ(states.size(), 3u) << b.out;
    ASSERT_EQ(c.states().size(), 1u) << c.out;
    states.push_back(c.states()[0]);
    int last = spent;
    for (const nlohmann::json& state : states) {
        SCOPED_TRACE(state.dump());
        const int steps = state["steps"], sec = state["stepSeconds"];
        EXPECT_EQ(state["stepCap"], 3000);
        EXPECT_GE(steps, last); // no step is ever taken away
        EXPECT_LE(steps, 99999);
        EXPECT_GE(sec, 0);
        EXPECT_LE(sec, 360);
        last = steps;
    }
    EXPECT_EQ(states[1]["steps"], spent); // a day back earns nothing
    EXPECT_EQ(states[2]["steps"], 3000);  // a year on fills the budget
    EXPECT_EQ(states[2]["stepSeconds"], 0);
    EXPECT_EQ(states[3]["steps"], 3000); // and a clock a year behind keeps it

    // Only the step record has changed, and in it only the budget and its time.
    const std::map<std::string, std::string> after = Store();
    std::map<std::string, std::string> others = before, othersAfter = after;
    others.erase("timeforgame");
    othersAfter.erase("timeforgame");
    EXPECT_EQ(othersAfter, others);
    nlohmann::json oldSteps = nlohmann::json::parse(before.at("timeforgame"));
    nlohmann::json newSteps = nlohmann::json::parse(after.at("timeforgame"));
    EXPECT_EQ(newSteps["stepnumber"], 3000);
    EXPECT_EQ(newSteps["time"], 0);
    for (const char* unchanged : {"gameStartTime", "LimtStep"})
        EXPECT_EQ(newSteps[unchanged], oldSteps[unchanged]) << unchanged;
}

TEST_F(PlayTest, ABadScriptLineIsNamedAndEndsWithStatusTwo) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"state\njump 3\n", ":2: unknown command \"jump\""},
        {"# a comment\n\ntap 10 ten\n", ":3: \"ten\" is not a number"},
        {"until painted\n", ":1: until painted needs an argument"},
        {"clock soon\n", ":1: \"soon\" is not a number of seconds"},
        {"play 没有这个模型\n", ":1: no model named"},
        {std::string("play ").append(kModel).append("\nuntil painted 5 0.5\n").c_str(),
         ":2: until painted 5"},
        // Numbers beyond what their command can take, or not whole where a count belongs.
        {"frames 1e30\n", ":1: \"1e30\" is out of range"},
        {"state\nselect 1e30\n", ":2: \"1e30\" is out of range"},
        {"clock +9.3e9\n", ":1: \"+9.3e9\" is out of range"},
        {"paint 3 -1\n", ":1: \"-1\" is out of range"},
        {"wheel 10 10 2.5\n", ":1: \"2.5\" is out of range"},
        {"drag 0 0 10 10 1e9\n", ":1: \"1e9\" is out of range"},
        {"until painted 1e12\n", ":1: \"1e12\" is out of range"},
        {"until layout 0\n", ":1: \"0\" is not a timeout"},
        // Each move is in range, but together they would take the clock past what it holds.
        {"clock +3e9\nclock +3e9\n", ":2: the clock would be"},
    };
    for (const Case& c : cases) {
        fs::path script = Write("bad.txt", c.text);
        Result r = Run({"--script", script.string()});
        EXPECT_EQ(r.status, 2) << c.text;
        EXPECT_NE(r.err.find(script.string() + c.message), std::string::npos) << c.text << " -> " << r.err;
    }
}

TEST_F(PlayTest, AFileThatIsNotAScriptIsRefusedAtOnceWithStatusTwo) {
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge((1u << 20) + 1, '\n');
    const std::string longLine = "state\n" + std::string(5000, 'x') + "\n";
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero: a device, not a script file"},
        {dir_.string(), dir_.string() + ": a folder, not a script file"},
        {fifo.string(), fifo.string() + ": a pipe (FIFO), not a script file"},
        {Write("huge.txt", huge).string(), "huge.txt: longer than 1048576 bytes"},
        {Write("long.txt", longLine).string(), "long.txt:2: a line is longer than 4096 bytes"},
        {(dir_ / "missing.txt").string(), "missing.txt: cannot open the script"},
    };
    for (const Case& c : cases) {
        Result r = Run({"--script", c.file});
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.file << " -> " << r.err;
        EXPECT_LT(r.err.size(), 1000u) << "nothing of the file is echoed";
    }
}

TEST_F(PlayTest, AMessageQuotesOnlyAShortPrintableExcerptOfTheLine) {
    Result r = RunScript("state\n\x01\x1b[2J" + std::string(3000, 'z') + "\n");
    EXPECT_EQ(r.status, 2);
    const size_t at = r.err.find("script.txt:2: unknown command \"??[2Jzzz");
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
    EXPECT_LT(line.size(), 120u) << line;
    EXPECT_NE(line.find("...\""), std::string::npos) << line;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no control character reaches the terminal";
}

TEST_F(PlayTest, AnUnknownModelNamesTheWayToListThem) {
    Result r = Run({"--play", "没有这个模型"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--list"), std::string::npos) << r.err;
}

TEST_F(PlayTest, ALevelMapThatDoesNotReadIsReportedWithoutHanging) {
    // A copy of the resources whose level data for the model is not JSON.
    const fs::path resources = dir_ / "resources";
    fs::copy(TESSERA_RESOURCES_DIR, resources, fs::copy_options::recursive);
    std::ofstream(resources / "2d_X" / (std::string(kModel) + ".json")) << "{not json";
    fs::path script = Write("broken.txt", std::string("play ") + kModel + "\nwait 3\nstate\n");
    Result r = Run({"--script", script.string()}, resources.string());
    ASSERT_EQ(r.status, 0) << r.err;
    auto states = r.states();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_NE(states[0]["error"].get<std::string>(), "");
    EXPECT_NE(states[0]["scene"], "ColouringScene");
    for (const auto& window : states[0]["windows"])
        EXPECT_NE(window, "Panle_Loading") << "no loading window left behind";
    EXPECT_NE(r.err.find(kModel), std::string::npos) << r.err;
}

} // namespace
