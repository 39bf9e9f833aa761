// The desktop program for real: tessera --view under a private X server with Mesa's software
// renderer, its screenshot read back and compared with the model's own colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "engine/platform/Png.h"
#include "tests/e2e/screenshot/Xvfb.h"
#include "voxel/VoxelParse.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
const char* const kModel = "螺旋桨飞机";

std::optional<std::vector<uint8_t>> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The model file of a name, through the resources' model table.
std::optional<std::vector<uint8_t>> ModelFile(const std::string& name) {
    fs::path root = TESSERA_RESOURCES_DIR;
    std::ifstream table(root / "VoxelAsset.json");
    if (!table) return std::nullopt;
    nlohmann::json json = nlohmann::json::parse(table, nullptr, false, true);
    for (const auto& entry : json.value("voxelFiles", nlohmann::json::array()))
        if (entry.value("name", "") == name) return ReadAll(root / (entry.value("file", "") + ".vox"));
    return std::nullopt;
}

int RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Screenshot, ViewerShowsTheModelInItsOwnColours) {
    std::optional<std::vector<uint8_t>> file = ModelFile(kModel);
    ASSERT_TRUE(file) << "the build's resources lack the model " << kModel;
    // The colours of the painting face: the frontmost block of every column.
    VoxelParse parse;
    VoxelPalettePtr palette;
    std::string error;
    VoxelGridPtr grid = parse.ParseExternal(std::span<const uint8_t>(*file), palette, &error);
    ASSERT_TRUE(grid && error.empty()) << error;
    std::set<std::array<int, 3>> front;
    for (int y = 0; y < grid->sizeY(); ++y)
        for (int x = 0; x < grid->sizeX(); ++x)
            for (int z = 0; z < grid->sizeZ(); ++z)
                if (VoxelBlock* b = grid->Get(x, y, z)) {
                    engine::Color32 c = (*palette)[b->colorIndex].ToColor32();
                    front.insert({c.r, c.g, c.b});
                    break;
                }
    ASSERT_GE(front.size(), 2u);

    tessera::testing::XvfbDisplay xvfb;
    std::string why;
    if (!xvfb.Start(&why)) GTEST_SKIP() << why;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // In a sanitizer build the program's exit report would be about the system's GL stack
    // (see Xvfb.cpp); this test is about the picture.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    fs::path dir = fs::temp_directory_path() / ("tessera-shot-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path shot = dir / "out.png";
    int rc = RunProgram({TESSERA_PROGRAM, "--view", kModel, "--frames", "4", "--window", "540x960",
                         "--screenshot", shot.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(rc, 0);
    std::optional<engine::PngImage> image = engine::ReadPng(shot);
    fs::remove_all(dir);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 540);
    ASSERT_EQ(image->height, 960);

    // Pixels of the model's colours, and which of its colours show.
    size_t pixels = size_t(image->width) * image->height, modelPixels = 0;
    std::map<std::array<int, 3>, int> seen;
    std::map<std::array<int, 3>, size_t> histogram;
    for (size_t i = 0; i < pixels; ++i) {
        std::array<int, 3> p{image->rgba[i * 4], image->rgba[i * 4 + 1], image->rgba[i * 4 + 2]};
        ++histogram[p];
        for (const auto& c : front)
            if (std::abs(p[0] - c[0]) <= 3 && std::abs(p[1] - c[1]) <= 3 && std::abs(p[2] - c[2]) <= 3) {
                ++modelPixels;
                ++seen[c];
                break;
            }
    }
    int coloursShown = 0;
    for (const auto& [c, n] : seen)
        coloursShown += n >= 20;
    EXPECT_GT(modelPixels, pixels / 50) << "the model's colours hardly show";
    EXPECT_GE(coloursShown, std::min<int>(3, int(front.size()))) << "only some of the model's colours show";
    size_t commonest = 0;
    for (const auto& [c, n] : histogram)
        commonest = std::max(commonest, n);
    EXPECT_LT(commonest, pixels * 9 / 10) << "one colour fills the picture: only the background was drawn";
}

// Full screen on an X server without a window manager: the window covers the display and the
// menu is drawn across it, not in a window-sized patch at the bottom left.
TEST(Screenshot, FullScreenWithoutAWindowManagerDrawsTheMenuAcrossTheDisplay) {
    tessera::testing::XvfbDisplay xvfb;
    std::string why;
    if (!xvfb.Start(&why, "1920x1080x24")) GTEST_SKIP() << why;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    fs::path dir = fs::temp_directory_path() / ("tessera-full-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path shot = dir / "full.png", script = dir / "script.txt";
    std::ofstream(script) << "until window Panle_Menu 60\nwait 1\nscreenshot " << shot.string() << "\nquit\n";
    int rc = RunProgram({TESSERA_PROGRAM, "--fullscreen", "--script", script.string(), "--data-dir",
                         (dir / "data").string()});
    std::optional<engine::PngImage> image = engine::ReadPng(shot);
    fs::remove_all(dir);
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 1920);
    ASSERT_EQ(image->height, 1080);
    // Nothing is left undrawn (black), in any quarter of the screen.
    for (int quarter = 0; quarter < 4; ++quarter) {
        const int x0 = (quarter % 2) * 960, y0 = (quarter / 2) * 540;
        size_t black = 0;
        for (int y = y0; y < y0 + 540; ++y)
            for (int x = x0; x < x0 + 960; ++x) {
                const uint8_t* p = &image->rgba[(size_t(y) * 1920 + size_t(x)) * 4];
                black += p[0] < 8 && p[1] < 8 && p[2] < 8;
            }
        EXPECT_LT(black, size_t(960 * 540 / 100)) << "quarter " << quarter << " is undrawn";
    }
    // The menu's column stands in the middle: its white cards show there, and not at the sides.
    auto whiteIn = [&](int x0, int x1) {
        size_t white = 0;
        for (int y = 0; y < 1080; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &image->rgba[(size_t(y) * 1920 + size_t(x)) * 4];
                white += p[0] > 250 && p[1] > 250 && p[2] > 250;
            }
        return white;
    };
    EXPECT_GT(whiteIn(700, 1220), size_t(520 * 1080 / 5)) << "the menu's cards";
    EXPECT_LT(whiteIn(0, 400), size_t(400 * 1080 / 100)) << "the background fills the sides";
}

// A finished model stands on ground that fades into the sky: down the background beside the
// model no row jumps in brightness from the last, as a hard horizon line across it would.
TEST(Screenshot, TheFinishedModelsGroundMeltsIntoTheSkyWithoutAHorizonLine) {
    tessera::testing::XvfbDisplay xvfb;
    std::string why;
    if (!xvfb.Start(&why)) GTEST_SKIP() << why;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const fs::path dir = fs::temp_directory_path() / ("tessera-ground-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path shot = dir / "finished.png", data = dir / "data";
    auto script = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    // One run finishes the lamp; the next opens it finished, with no confetti in the air.
    ASSERT_EQ(RunProgram({TESSERA_PROGRAM, "--headless", "--data-dir", data.string(), "--script",
                          script("finish.txt", "play street_lamp\nuntil window Panel_Guide 20\nwait 1\n"
                                               "click close\nuntil layout 20\npaint-all\n"
                                               "until window Panel_Settlement 20\nquit\n")}),
              0);
    ASSERT_EQ(RunProgram({TESSERA_PROGRAM, "--window", "540x960", "--data-dir", data.string(), "--play",
                          "street_lamp", "--script",
                          script("look.txt", "until scene ColouringScene 20\nwait 1\nscreenshot " +
                                                 shot.string() + "\nquit\n")}),
              0);
    std::optional<engine::PngImage> image = engine::ReadPng(shot);
    fs::remove_all(dir);
    ASSERT_TRUE(image);
    // The background left of the lamp, from the middle of the sky down to the bottom.
    auto luma = [&](int x, int y) {
        const size_t i = (size_t(y) * image->width + x) * 4;
        return (299 * image->rgba[i] + 587 * image->rgba[i + 1] + 114 * image->rgba[i + 2]) / 1000;
    };
    int previous = -1, largestStep = 0, stepAt = -1;
    for (int y = image->height / 2 + 120; y >= 40; --y) {
        std::vector<int> row;
        for (int x = 10; x < 100; x += 6)
            row.push_back(luma(x, y));
        std::nth_element(row.begin(), row.begin() + row.size() / 2, row.end());
        const int median = row[row.size() / 2];
        if (previous >= 0 && std::abs(median - previous) > largestStep) {
            largestStep = std::abs(median - previous);
            stepAt = y;
        }
        previous = median;
    }
    EXPECT_LE(largestStep, 4) << "a hard line " << image->height - 1 - stepAt << " px from the top";
}

} // namespace
