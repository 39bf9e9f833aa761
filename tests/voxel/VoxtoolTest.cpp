// voxtool info: the JSON report of a model file, and the failure on a file it cannot read.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/voxel/VoxelModelFixture.h"

#ifdef VOXTOOL_PATH

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status;
    std::string output;
};

ToolRun VoxtoolOn(const fs::path& path) {
    std::string command = std::string(VOXTOOL_PATH) + " info '" + path.string() + "' 2>&1";
    ToolRun run{-1, {}};
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            run.output.append(buffer, n);
        int status = pclose(p);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

ToolRun Voxtool(const std::vector<uint8_t>& file) {
    fs::path path = fs::temp_directory_path() / ("voxtool_test_" + std::to_string(::getpid()) + ".vox");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    ToolRun run = VoxtoolOn(path);
    fs::remove(path);
    return run;
}

TEST(Voxtool, ReportsTheModelAsTheGameBuildsIt) {
    // A one-deep 60 x 50 front of two colours, plus one block behind the corner.
    std::vector<GameBlock> blocks = FilledFront(60, 50, 3);
    blocks[1].colorByte = 9;
    blocks.push_back({0, 0, 1, 3});
    ToolRun run = Voxtool(ModelFile(60, 50, 2, blocks));
    ASSERT_EQ(run.status, 0) << run.output;
    nlohmann::json info = nlohmann::json::parse(run.output);
    const nlohmann::json expected = {
        {"version", 150},
        {"sizeX", 60},
        {"sizeY", 50},
        {"sizeZ", 2},
        {"voxels", 3001},
        {"colors", 2},
        {"cells", 3000},
        // front and back of the slab, its rim, and the corner block's five faces minus the one it hides
        {"faces", 2 * 3000 + 2 * (60 + 50) + 5 - 1},
        {"vertices", 4 * (2 * 3000 + 2 * (60 + 50) + 4)},
        {"submeshes", 1},
        // 1500 + 1500 cells and the empty last one
        {"paintingSubmeshes", 3},
    };
    EXPECT_EQ(info, expected);
}

TEST(Voxtool, AFileItCannotReadFails) {
    auto file = ModelFile(4, 4, 4, FilledFront(4, 4));
    file.resize(file.size() - 30);
    ToolRun run = Voxtool(file);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("end of data"), std::string::npos) << run.output;
}

// A folder is not a model file: one clear line and status 1, not an abort.
TEST(Voxtool, AFolderIsRefusedWithAReason) {
    fs::path folder = fs::temp_directory_path() / ("voxtool_folder_" + std::to_string(::getpid()) + ".vox");
    fs::create_directories(folder);
    ToolRun run = VoxtoolOn(folder);
    fs::remove_all(folder);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, "voxtool: " + folder.string() + ": is a folder, not a model file\n");
}

// The game refuses a model past its face budget, and so does the report, before building it.
TEST(Voxtool, AModelPastTheFaceBudgetIsRefused) {
    std::vector<GameBlock> lattice; // 56^3 separate blocks: 1,053,696 faces
    for (int y = 0; y < 112; y += 2)
        for (int x = 0; x < 112; x += 2)
            for (int z = 0; z < 112; z += 2)
                lattice.push_back({x, y, z, 3});
    ToolRun run = Voxtool(ModelFile(112, 112, 112, lattice));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("the model shows 1053696 faces, more than the 1000000 the game builds"),
              std::string::npos)
        << run.output;
}

} // namespace

#endif
