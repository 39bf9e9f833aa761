// The player's own models on the command line: --import adds a model to the library in the data
// folder and --list shows it with the scenery "mine"; every bad input exits non-zero with one line
// and leaves the listing as it was; --remove takes a model out; a model whose files were damaged
// later is skipped with an error line while the rest still list; a finished one is shared.
#include "tests/e2e/play/PlayFixture.h"

#include "engine/platform/Png.h"

namespace {

using namespace play;

const fs::path kSharedVox = fs::path(TESSERA_SHARED_DIR) / "vox";

class ImportTest : public ScriptedPlay {
protected:
    std::string List() {
        Result r = Run({"--list"});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
    fs::path WriteBytes(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }
    fs::path Picture(const std::string& name, int w, int h, bool oneColour) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < w * h; ++i)
            rgba.insert(rgba.end(), {uint8_t(oneColour ? 90 : (i % w) * 255 / w), 90, 90, 255});
        return WriteBytes(name, *engine::EncodePng(w, h, rgba));
    }
};

TEST_F(ImportTest, AnImportedFileIsListedAsMineAndCanBeRemoved) {
    const fs::path file = kSharedVox / "character-chr_knight.vox";
    if (!fs::exists(file)) GTEST_SKIP() << "no " << file;
    Result r = Run({"--import", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "character-chr-knight\tcharacter-chr_knight\t125 cells\t17 numbers\tone model: 125 cells, 17 "
              "numbers from 17 colours\n");
    // The same file again is a second model under a name of its own.
    r = Run({"--import", file.string(), "--name", "Knight"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run({"--import", Picture("stripes.png", 40, 20, false).string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string list = List();
    EXPECT_NE(list.find("character-chr_knight\tcharacter-chr-knight\tmine\t125\n"), std::string::npos)
        << list;
    EXPECT_NE(list.find("Knight\tknight\tmine\t125\n"), std::string::npos) << list;
    EXPECT_NE(list.find("stripes\tstripes\tmine\t800\n"), std::string::npos) << list;

    // Progress made on it goes with it.
    ASSERT_EQ(RunScript("play knight\nuntil layout\nselect 1\npaint 1 3\nquit\n").status, 0);
    ASSERT_TRUE(Store().contains("GameDateKnight"));
    r = Run({"--remove", "knight"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Store().contains("GameDateKnight"));
    list = List();
    EXPECT_EQ(list.find("Knight\t"), std::string::npos) << list;
    EXPECT_NE(list.find("character-chr-knight"), std::string::npos) << list;
    EXPECT_FALSE(fs::exists(dir_ / "data" / "models" / "knight"));
}

// Plays a model to its finish: every cell painted, the replay run, the settlement shown.
std::string PlayToFinish(const std::string& key) {
    return "play " + key +
           "\nuntil layout\nstate\npaint-all\nuntil window Panel_Settlement 15\nstate\nquit\n";
}

TEST_F(ImportTest, AnImportedFilePlaysToItsFinishAndARestartFindsItFinishedInMyWorks) {
    const fs::path file = kSharedVox / "ogt-test_groups.vox";
    if (!fs::exists(file)) GTEST_SKIP() << "no " << file;
    ASSERT_EQ(Run({"--import", file.string(), "--name", "My group"}).status, 0);
    Result played = RunScript(PlayToFinish("my-group"));
    ASSERT_EQ(played.status, 0) << played.err;
    auto states = played.states();
    ASSERT_EQ(states.size(), 2u) << played.out;
    EXPECT_EQ(states[0]["scene"], "ColouringScene");
    EXPECT_EQ(states[0]["model"], "My group");
    EXPECT_EQ(states[0]["cells"], 689);
    EXPECT_EQ(states[0]["bar"].size(), 19u);
    EXPECT_EQ(states[1]["state"], "GamOverState");
    EXPECT_FLOAT_EQ(states[1]["saved"].get<float>(), 1.0f);
    EXPECT_EQ(states[1]["mine"], (nlohmann::json{{"My group", "my-group"}}));

    Result later = RunScript("until state UIState\nwait 1\nstate\nclick My Works\nwait 0.5\nstate\n");
    ASSERT_EQ(later.status, 0) << later.err;
    states = later.states();
    ASSERT_EQ(states.size(), 2u) << later.out;
    EXPECT_EQ(states[0]["cards"].back(), "My group") << "the Gallery ends with the player's models";
    EXPECT_EQ(states[1]["tab"], "My Works");
    EXPECT_EQ(states[1]["cards"], nlohmann::json::array({"My group"}));
}

// A picture is made 128 cells on its longer side unless the import asks for another side.
TEST_F(ImportTest, APicturesSideInCellsIsTheImportsToChoose) {
    const fs::path wide = Picture("wide.png", 400, 100, false);
    Result standard = Run({"--import", wide.string(), "--name", "standard"});
    ASSERT_EQ(standard.status, 0) << standard.err;
    Result small = Run({"--import", wide.string(), "--name", "small", "--picture-side", "40"});
    ASSERT_EQ(small.status, 0) << small.err;
    const std::string list = List();
    EXPECT_NE(list.find("standard\tstandard\tmine\t" + std::to_string(128 * 32) + "\n"), std::string::npos)
        << list;
    EXPECT_NE(list.find("small\tsmall\tmine\t" + std::to_string(40 * 10) + "\n"), std::string::npos) << list;
}

TEST_F(ImportTest, AnImportedPictureIsAReliefThatPlaysToItsFinish) {
    // Small enough to paint within one game's paint steps.
    ASSERT_EQ(Run({"--import", Picture("bands.png", 60, 30, false).string()}).status, 0);
    Result played = RunScript(PlayToFinish("bands"));
    ASSERT_EQ(played.status, 0) << played.err;
    auto states = played.states();
    ASSERT_EQ(states.size(), 2u) << played.out;
    EXPECT_EQ(states[0]["cells"], 60 * 30);
    // 60 shades, the closest of them near-identical: folded, then merged to at most 19.
    EXPECT_GE(states[0]["bar"].size(), 10u);
    EXPECT_LE(states[0]["bar"].size(), 19u);
    EXPECT_EQ(states[1]["state"], "GamOverState");
    EXPECT_FLOAT_EQ(states[1]["saved"].get<float>(), 1.0f);
    // Once finished it is shared as a shipped model is, from its files in the data folder.
    Result shared = Run({"--export", "bands", (dir_ / "bands.gif").string()});
    ASSERT_EQ(shared.status, 0) << shared.err;
    EXPECT_GT(fs::file_size(dir_ / "bands.gif"), 0u);
    EXPECT_GT(fs::file_size(dir_ / "bands.png"), 0u);
}

TEST_F(ImportTest, AnImportWhileTheGameRunsOpensTheModelAndItsCardIsInTheMenuAfter) {
    const fs::path picture = Picture("sky.png", 20, 10, false);
    Result r = RunScript("until state UIState\nwait 1\nimport " + (dir_ / "nothing.png").string() +
                         "\nstate\nimport " + picture.string() +
                         "\nuntil layout\nstate\nclick Btn_Return\nuntil window Panle_Menu\nwait 1\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto states = r.states();
    ASSERT_EQ(states.size(), 3u) << r.out << r.err;
    EXPECT_NE(r.err.find("import: nothing.png: the file cannot be read"), std::string::npos) << r.err;
    EXPECT_EQ(states[0]["scene"], "MainUIScene") << "a failed import leaves the player where they were";
    EXPECT_EQ(states[0]["mine"], nlohmann::json::object());
    EXPECT_EQ(states[1]["scene"], "ColouringScene");
    EXPECT_EQ(states[1]["model"], "sky");
    EXPECT_EQ(states[1]["cells"], 200);
    EXPECT_EQ(states[1]["mine"], (nlohmann::json{{"sky", "sky"}}));
    EXPECT_EQ(states[2]["cards"].back(), "sky");
    EXPECT_NE(List().find("sky\tsky\tmine\t200\n"), std::string::npos) << "kept for the next run";
}

TEST_F(ImportTest, EachBadInputExitsWithOneLineAndLeavesTheListAlone) {
    ASSERT_EQ(Run({"--import", Picture("good.png", 8, 8, false).string()}).status, 0);
    const std::string before = List();
    // A file of one empty model: header, main chunk, a size and no voxels.
    static const char kEmpty[] =
        "VOX \x96\0\0\0MAIN\0\0\0\0\x28\0\0\0SIZE\x0c\0\0\0\0\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0"
        "XYZI\x04\0\0\0\0\0\0\0\0\0\0\0";
    std::string empty(kEmpty, sizeof kEmpty - 1);
    std::string cut = empty.substr(0, 30);
    fs::create_directories(dir_ / "folder.vox");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"not a model", {"--import", WriteBytes("notes.vox", "just some text").string()}, "neither"},
        {"cut short", {"--import", WriteBytes("cut.vox", cut).string()}, "damaged"},
        {"empty model", {"--import", WriteBytes("empty.vox", empty).string()}, "no voxels"},
        {"one colour", {"--import", Picture("grey.png", 8, 8, true).string()}, "single colour"},
        {"a folder", {"--import", (dir_ / "folder.vox").string()}, "folder"},
        {"missing", {"--import", (dir_ / "none.png").string()}, "cannot be read"},
        {"a name no model may have",
         {"--import", Picture("fine.png", 8, 8, false).string(), "--name", "a/b"},
         "cannot be a model's name"},
        {"an unknown key", {"--remove", "no-such-model"}, "no imported model"},
    };
    for (const Case& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_EQ(List(), before) << c.what;
    }
    for (const auto& entry : fs::directory_iterator(dir_ / "data" / "models"))
        EXPECT_EQ(entry.path().filename(), "good") << "nothing partial is left behind";
}

TEST_F(ImportTest, AModelDamagedLaterIsSkippedAndTheRestStillList) {
    ASSERT_EQ(Run({"--import", Picture("first.png", 8, 8, false).string()}).status, 0);
    ASSERT_EQ(Run({"--import", Picture("second.png", 8, 8, false).string()}).status, 0);
    std::ofstream(dir_ / "data" / "models" / "first" / "level.json") << "{\"0\":[";
    Result r = Run({"--list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("first\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("second\tsecond\tmine\t64\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("first is skipped"), std::string::npos) << r.err;
}

} // namespace

namespace {

using namespace play;

// A long press on the player's own card in the menu asks, and Remove takes the model, its card and
// its progress away, as --remove does; an import while the game runs says in a toast what came of it.
TEST_F(ImportTest, HoldingAnImportedCardRemovesItAndImportsWhilePlayingToastTheirOutcome) {
    ASSERT_EQ(Run({"--import", Picture("sky.png", 20, 10, false).string()}).status, 0);
    // Painted and left, the started model is My Works' only card: the list's first place holds it.
    // Each toast has gone (3 s) before the next is looked for.
    const fs::path sea = Picture("sea.png", 12, 6, false);
    Result r =
        RunScript("play sky\nuntil layout\nselect 1\npaint 1 3\nimport " + sea.string() +
                  "\nstate\nclick Btn_Return\nuntil window Panle_Menu\nwait 3.5\nimport " +
                  (dir_ / "nothing.png").string() +
                  "\nstate\nwait 3.5\nclick My Works\nwait 0.5\ndrag 142 420 142 420 0.8\nwait 0.5\nstate\n"
                  "click remove\nwait 0.5\nstate\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto states = r.states();
    ASSERT_EQ(states.size(), 4u) << r.out << r.err;
    EXPECT_EQ(states[0]["model"], "sky") << "an import during a game does not open";
    EXPECT_TRUE(Shows(states[0], "Panel_Toast")) << "but its toast names it";
    states.erase(states.begin());
    EXPECT_GT(states[0]["saved"].get<float>(), 0.0f) << "progress to remove";
    EXPECT_TRUE(Shows(states[0], "Panel_Toast")) << "the failed import says so in the window";
    EXPECT_TRUE(Shows(states[1], "Panel_RemoveModel"));
    EXPECT_EQ(states[1]["scene"], "MainUIScene") << "the held card does not open its model";
    EXPECT_FALSE(Shows(states[2], "Panel_RemoveModel"));
    EXPECT_TRUE(Shows(states[2], "Panel_Toast"));
    EXPECT_TRUE(Shows(states[2], "Panle_Menu"));
    EXPECT_EQ(states[2]["tab"], "My Works") << "the player stays where they were";
    EXPECT_EQ(std::find(states[2]["cards"].begin(), states[2]["cards"].end(), "sky"),
              states[2]["cards"].end());
    EXPECT_EQ(states[2]["mine"], (nlohmann::json{{"sea", "sea"}}));
    const std::string list = List();
    EXPECT_EQ(list.find("sky\t"), std::string::npos) << list;
    EXPECT_NE(list.find("sea\t"), std::string::npos) << list;
    EXPECT_FALSE(Store().contains("GameDatesky"));
    EXPECT_FALSE(fs::exists(dir_ / "data" / "models" / "sky"));
}

} // namespace
