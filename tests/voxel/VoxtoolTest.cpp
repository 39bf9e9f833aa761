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

ToolRun Voxtool(const std::vector<uint8_t>& file) {
    fs::path path = fs::temp_directory_path() / ("voxtool_test_" + std::to_string(::getpid()) + ".vox");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    std::string command = std::string(VOXTOOL_PATH) + " info " + path.string() + " 2>&1";
    ToolRun run{-1, {}};
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            run.output.append(buffer, n);
        int status = pclose(p);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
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

} // namespace

#endif
