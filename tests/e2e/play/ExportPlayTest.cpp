// Sharing a finished model from a script and from the command line: tessera --headless --script
// finishes it and exports it, then tessera --export writes the same files without a game run.
#include "tests/e2e/play/PlayFixture.h"

namespace {

using namespace play;
constexpr const char* kModel = "路灯"; // the smallest shipped model, one level

class ExportPlayTest : public ScriptedPlay {
protected:
    // A GIF89a with the loop extension, and the poster beside it.
    void ExpectShared(const fs::path& gif) {
        const std::string bytes = ReadFile(gif);
        ASSERT_GT(bytes.size(), 10000u) << gif;
        EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
        EXPECT_NE(bytes.find("NETSCAPE2.0"), std::string::npos);
        EXPECT_EQ(bytes.back(), ';') << "the trailer ends the file";
        fs::path poster = gif;
        poster.replace_extension(".png");
        EXPECT_EQ(ReadFile(poster).substr(1, 3), "PNG");
    }
    // No file of the folder but the ones named (no temporary ones).
    std::vector<std::string> FilesIn(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ExportPlayTest, AFinishedModelIsExportedByTheScriptAndByTheCommandLine) {
    fs::create_directories(dir_ / "out");
    const fs::path early = dir_ / "out" / "early.gif", scripted = dir_ / "out" / "lamp.gif";
    Result played = RunScript(OpenFirstTime(kModel) + "export " + early.string() + "\n");
    EXPECT_NE(played.status, 0) << "an unfinished model is not exported";
    EXPECT_NE(played.err.find("has not been finished"), std::string::npos) << played.err;
    EXPECT_TRUE(FilesIn(dir_ / "out").empty());

    played = RunScript("play " + std::string(kModel) +
                       "\nuntil layout\npaint-all\n"
                       "until window Panel_Settlement 15\nexport " +
                       scripted.string() + "\n");
    ASSERT_EQ(played.status, 0) << played.err;
    ExpectShared(scripted);

    // By name and by key, the same files; a folder that is not there fails cleanly.
    const fs::path byKey = dir_ / "out" / "key.gif";
    for (const auto& [model, file] : {std::pair{std::string(kModel), dir_ / "out" / "name.gif"},
                                      std::pair{std::string("street_lamp"), byKey}}) {
        Result r = Run({"--export", model, file.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("exported"), std::string::npos) << r.out;
        ExpectShared(file);
    }
    Result missing = Run({"--export", kModel, (dir_ / "nowhere" / "x.gif").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot write"), std::string::npos) << missing.err;
    EXPECT_EQ(FilesIn(dir_ / "out"), (std::vector<std::string>{"key.gif", "key.png", "lamp.gif", "lamp.png",
                                                               "name.gif", "name.png"}));
}

TEST_F(ExportPlayTest, TheCommandLineSaysWhyAModelCannotBeExported) {
    struct Case {
        std::string model, message;
    };
    const Case cases[] = {
        {"no such model", "no model named"},
        {kModel, "has not been finished yet"}, // never played in this folder
    };
    for (const Case& c : cases) {
        Result r = Run({"--export", c.model, (dir_ / "x.gif").string()});
        EXPECT_EQ(r.status, 1) << c.model;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "x.gif"));
    }
    Result alone = Run({"--export", kModel});
    EXPECT_EQ(alone.status, 2) << "a file is needed";
    EXPECT_NE(alone.err.find("--export needs a model and a file"), std::string::npos) << alone.err;
}

} // namespace
