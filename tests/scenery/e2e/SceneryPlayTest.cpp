// The whole game by script: a Dream Town model coloured to the end, the finish window's way into
// its scenery, the model placed with the scenery window's card, the way back to the menu, and a
// second start that finds the model in its place. The shipped resources are linked into a folder
// of the test's own, with a small terrain holding the model's node.
#include "tests/e2e/play/PlayFixture.h"

#include <algorithm>

namespace {

using namespace play;
constexpr const char* kModel = "路灯"; // the smallest shipped model, of Dream Town
constexpr const char* kTown = "Dream Town";

// Runs the game on scripts against a resource folder assembled for each test. Everything is linked
// from the shipped resources except the terrains, of which there is a single small one.
class SceneryPlayTest : public ScriptedPlay {
protected:
    fs::path resources;

    void SetUp() override {
        // The base goes first, since the next line builds on its dir_.
        ScriptedPlay::SetUp();
        resources = dir_ / "resources";
        // This folder is a real one, not a link, so the terrain written below stays inside the
        // test's folder and never lands among the shipped resources.
        fs::create_directories(resources / "ScenePrefab");
        // ScenePrefab is skipped because a folder of that name was just created, and making a link
        // over an existing name would throw.
        for (const auto& entry : fs::directory_iterator(TESSERA_RESOURCES_DIR))
            if (entry.path().filename() != "ScenePrefab")
                fs::create_directory_symlink(entry.path(), resources / entry.path().filename());
        // Models comes first among the children and holds one inactive node at (2, 0, 1). The
        // ground is only a box, 30 by 30 and 0.2 thick, enough for rays to hit.
        const nlohmann::json terrain = {
            {"name", kTown},
            {"children",
             {{{"name", "Models"},
               {"children", {{{"name", kModel}, {"active", false}, {"position", {2, 0, 1}}}}}},
              {{"name", "Ground"}, {"components", {{{"type", "BoxCollider"}, {"size", {30, 0.2, 30}}}}}}}}};
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any game starts.
        std::ofstream(resources / "ScenePrefab" / (std::string(kTown) + ".json")) << terrain.dump(1);
    }
    // For scripts that must succeed. The status check is an EXPECT because gtest's ASSERT macros
    // cannot be used in a function that returns a value; callers therefore assert the number of
    // states before indexing them.
    std::vector<nlohmann::json> Play(const std::string& script) {
        Result r = RunScript(script);
        err_ = r.err;
        EXPECT_EQ(r.status, 0) << err_;
        return r.states();
    }
    // Leaves the exit status to the caller, which is what the tests of failing scripts need.
    Result RunScript(const std::string& script) {
        return Run({"--script", Write("script.txt", script).string()}, resources.string());
    }
    // Error output of the latest Play, added to failure messages; the next Play overwrites it.
    std::string err_;
};

TEST_F(SceneryPlayTest, AFinishedModelIsPlacedFromItsFinishWindowAndIsThereAtTheNextStart) {
    // The waits between a window appearing and the click on it are part of the script. The three
    // state commands report the bare scenery, the scenery after placing, and the menu.
    const std::vector<nlohmann::json> first =
        Play(OpenFirstTime(kModel) +
             "paint-all\n"
             "until window Panel_Settlement 15\nwait 1\nclick get_ad\n"
             "until window Panel_GameFinish 5\nwait 1\nclick btn_GOTO SCENES\n"
             "until window Panel_CreateScenery 5\nwait 0.5\nstate\n"
             "place " +
             std::string(kModel) +
             "\nwait 3\nstate\n"
             "click btn_backtoScenes\nuntil window Panle_Menu 5\nwait 0.5\nstate\n");
    ASSERT_EQ(first.size(), 3u) << err_;
    EXPECT_EQ(first[0]["scene"], "CreatScene");
    EXPECT_EQ(first[0]["scenery"], kTown);
    EXPECT_EQ(first[0]["placed"], nlohmann::json::array());
    EXPECT_EQ(first[0]["revealed"], nlohmann::json::array()) << "a bare terrain";
    EXPECT_EQ(first[1]["placed"], nlohmann::json::array({kModel}));
    EXPECT_EQ(first[1]["revealed"], nlohmann::json::array({kModel}));
    EXPECT_EQ(first[2]["scene"], "MainUIScene");
    EXPECT_EQ(first[2]["scenery"], "");
    EXPECT_EQ(first[2]["tab"], "Scenes");
    ASSERT_TRUE(first[2]["scenes"].contains(kTown)) << first[2].dump();
    const std::string label = first[2]["scenes"][kTown];
    // Comparing two characters, slash included, pins the first number to exactly 1: 1/12 passes
    // while 11/12 does not.
    EXPECT_EQ(label.substr(0, 2), "1/") << label;
    EXPECT_NE(label, "1/1") << "the town has more models than one";

    // The store keeps one entry per scenery, its key being creatModel followed by the scenery's
    // name. The placed model must have moved to usingNames, leaving models empty.
    const nlohmann::json saved = nlohmann::json::parse(Store().at("creatModel" + std::string(kTown)));
    EXPECT_EQ(saved["usingNames"], nlohmann::json::array({kModel}));
    EXPECT_TRUE(saved["models"].empty());
    EXPECT_EQ(saved["Times"], 1);

    // A new start shows the menu; the town's card opens the town with the model in its place.
    const std::vector<nlohmann::json> second =
        Play("until window Panle_Menu 10\nwait 1\nclick Scenes\nwait 0.5\n"
             "state\nclick Dream Town\n"
             "until window Panel_CreateScenery 5\nwait 0.5\nstate\n");
    ASSERT_EQ(second.size(), 2u) << err_ << second[0].dump();
    EXPECT_EQ(second[0]["scenes"][kTown], label);
    EXPECT_EQ(second[1]["scenery"], kTown);
    EXPECT_EQ(second[1]["placed"], nlohmann::json::array({kModel}));
    EXPECT_EQ(second[1]["revealed"], nlohmann::json::array({kModel}));
    // Times was 1 after the first run and is 2 now, so the count survives a restart and grows with
    // the second opening.
    EXPECT_EQ(nlohmann::json::parse(Store().at("creatModel" + std::string(kTown)))["Times"], 2);
}

TEST_F(SceneryPlayTest, AnUnfinishedCardStartsItsGameWhoseFinishLeadsBackToTheScenery) {
    const std::string model = kModel;
    // The script places the same card twice. The first time the model is unfinished and its game
    // opens; the second time, after colouring, it is put into the scenery.
    const std::vector<nlohmann::json> states =
        Play("until window Panle_Menu 10\nwait 1\nclick Scenes\nwait 1\nclick Dream Town\n"
             "until window Panel_CreateScenery 5\nwait 1\nstate\nplace " +
             model + "\nuntil window Panel_Guide 10\nstate\nwait 1\nclick close\nuntil layout\npaint-all\n" +
             "until window Panel_Settlement 15\nwait 1\nclick get_ad\n"
             "until window Panel_GameFinish 5\nwait 1\nclick btn_GOTO SCENES\n"
             "until window Panel_CreateScenery 5\nwait 1\nplace " +
             model + "\nwait 3\nstate\n");
    ASSERT_EQ(states.size(), 3u) << err_;
    EXPECT_EQ(states[0]["scenery"], kTown);
    // The card opened the model: its painting guide comes up as it loads.
    EXPECT_NE(std::find(states[1]["windows"].begin(), states[1]["windows"].end(), "Panel_Guide"),
              states[1]["windows"].end())
        << states[1].dump();
    EXPECT_EQ(states[1]["scenery"], "") << "the scenery was left";
    EXPECT_EQ(states[2]["scenery"], kTown);
    EXPECT_EQ(states[2]["placed"], nlohmann::json::array({kModel}));
    // The placement's report: the second opening, the way back from colouring.
    std::vector<nlohmann::json> placements;
    std::istringstream events(ReadFile(dir_ / "data" / "events.jsonl"));
    for (std::string line; std::getline(events, line);)
        if (auto e = nlohmann::json::parse(line, nullptr, false); e.value("event", "") == "click_creat_model")
            placements.push_back(e);
    // Two place commands but a single report: the first one only opened the game.
    ASSERT_EQ(placements.size(), 1u);
    // The key is compared exactly as the game writes it, spelling included, and both values are
    // text, not numbers.
    EXPECT_EQ(placements[0]["params"]["postion"], "1");
    EXPECT_EQ(placements[0]["params"]["times"], "2");
}

TEST_F(SceneryPlayTest, PlaceNamesACardTheSceneryWindowShows) {
    // Two ways for place to fail, each ending with status 2 and its own message: no scenery window
    // at all, and a window without the named card. The name is the whole rest of the line, spaces
    // included.
    Result r = RunScript("until window Panle_Menu 10\nplace " + std::string(kModel) + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the scenery window is not shown"), std::string::npos) << r.err;
    r = RunScript("until window Panle_Menu 10\nwait 1\nclick Scenes\nwait 0.5\nclick Dream Town\n"
                  "until window Panel_CreateScenery 5\nplace no such model\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("has no card \"no such model\""), std::string::npos) << r.err;
}

} // namespace
