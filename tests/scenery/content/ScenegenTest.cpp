// scenegen as the build runs it: a shipped terrain source with one spot removed or doubled fails
// naming the fault and writes nothing, the source as shipped passes, and --prune removes the files
// of sceneries that no source names.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A status of -1 means that the tool did not start or did not exit normally, so a crash cannot
// pass for the exit code 1 of a refused source. The output holds both standard output and error.
struct ToolRun {
    int status = -1;
    std::string output;
};

// Each test gets its own folder and the shipped source in `town`. It runs the real tool on that
// text, changed or not, and judges it by exit code, messages and the files in "out".
class Scenegen : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps tests running at the same time apart. The removal below clears what
        // an earlier run with the same id may have left.
        dir = fs::path(testing::TempDir()) / ("scenegen-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        std::ifstream in(fs::path(TESSERA_SOURCE_DIR) / "assets/sceneries/dream_town.scene");
        std::ostringstream text;
        text << in.rdbuf();
        town = text.str();
        // Without looks for this line and has no answer for a missing one. Should the shipped
        // source lose it, the test stops here with a plain reason.
        ASSERT_NE(town.find("\nspot 公交车 "), std::string::npos);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Every call overwrites town.scene but keeps the "out" folder, so files from one run are still
    // there in the next.
    ToolRun Run(const std::string& source) {
        const fs::path file = dir / "town.scene";
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before the tool starts.
        std::ofstream(file) << source;
        // The paths are quoted for the shell because they may hold spaces, and 2>&1 brings the
        // error messages into the pipe that is read below.
        const std::string command = std::string(SCENEGEN_PATH) +
                                    " --tables '" TESSERA_SOURCE_DIR
                                    "/assets/tables' --models '" TESSERA_SOURCE_DIR "/assets/models' '" +
                                    file.string() + "' '" + (dir / "out").string() + "' 2>&1";
        ToolRun run;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[512];
            // Reads to the end before pclose, so a tool with much to say does not lose output or
            // get stuck on a full pipe.
            while (size_t n = fread(buffer, 1, sizeof buffer, p))
                run.output.append(buffer, n);
            const int status = pclose(p);
            // pclose gives a wait status, not the exit code; the code has to be taken out of it,
            // and only after a normal exit.
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return run;
    }
    // The source without its line that starts with `prefix`.
    std::string Without(const std::string& prefix) const {
        // The leading newline ties the prefix to the start of a line. The newline after the
        // removed line is kept, so "a\nspot b\nc" becomes "a\nc".
        const size_t at = town.find("\n" + prefix);
        return town.substr(0, at) + town.substr(town.find('\n', at + 1));
    }

    fs::path dir;
    std::string town;
};

TEST_F(Scenegen, AMissingOrRepeatedModelFailsTheBuildAndWritesNothing) {
    ToolRun missing = Run(Without("spot 公交车 "));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("no spot for the model \"公交车\" of the scenery \"Dream Town\""),
              std::string::npos)
        << missing.output;

    // The added line relies on the source ending with a newline; otherwise it would be joined to
    // the last line.
    ToolRun twice = Run(town + "spot 公交车 40 28\n");
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.output.find("\"公交车\" has a spot already"), std::string::npos) << twice.output;

    ToolRun foreign = Run(town + "spot 灯塔 40 60\n");
    EXPECT_EQ(foreign.status, 1);
    EXPECT_NE(foreign.output.find("\"灯塔\" is not a model of the scenery \"Dream Town\""), std::string::npos)
        << foreign.output;
    // Checked after all three refused runs and before the good one, which writes into the same
    // folder and would make this check fail.
    EXPECT_FALSE(fs::exists(dir / "out" / "ScenePrefab"));

    ToolRun shipped = Run(town);
    EXPECT_EQ(shipped.status, 0) << shipped.output;
    for (const char* file : {"ScenePrefab/Dream Town.json", "ScenePrefab/Dream Town.vox",
                             "CreateScene/Sky_Dream Town.json", "SceneMap/Dream Town.png"})
        EXPECT_TRUE(fs::exists(dir / "out" / file)) << file;
}

TEST_F(Scenegen, PruneRemovesTheFilesOfSceneriesNoSourceNamesAndKeepsTheRest) {
    // A good run comes first so that the current scenery's files exist; the second list below
    // checks that pruning leaves them.
    ASSERT_EQ(Run(town).status, 0);
    const fs::path out = dir / "out";
    // Four files of a scenery without a source, and one in the same folder that belongs to no
    // single scenery and must stay.
    for (const char* file : {"ScenePrefab/Old Town.json", "ScenePrefab/Old Town.vox", "SceneMap/Old Town.png",
                             "CreateScene/Sky_Old Town.json", "CreateScene/AssetsCreatScene.json"})
        std::ofstream(out / file) << "x";
    // Still the source that Run wrote above, so Dream Town is the only scenery named to the
    // pruning call.
    const fs::path file = dir / "town.scene";
    const std::string command = std::string(SCENEGEN_PATH) + " --prune '" + out.string() + "' '" +
                                file.string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* gone : {"ScenePrefab/Old Town.json", "ScenePrefab/Old Town.vox", "SceneMap/Old Town.png",
                             "CreateScene/Sky_Old Town.json"})
        EXPECT_FALSE(fs::exists(out / gone)) << gone;
    for (const char* kept :
         {"CreateScene/AssetsCreatScene.json", "ScenePrefab/Dream Town.json", "ScenePrefab/Dream Town.vox",
          "SceneMap/Dream Town.png", "CreateScene/Sky_Dream Town.json"})
        EXPECT_TRUE(fs::exists(out / kept)) << kept;
}

} // namespace
