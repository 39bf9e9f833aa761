// What the build put into the resources root: the model table names every model once, and each
// model has its .vox file, its level data cut from that file (numbered 1 to 19), and its
// thumbnail; the voxel controller's template loads with its materials and builds the default
// model's painting face.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Png.h"
#include "engine/res/Resources.h"
#include "modelmaker/LevelData.h"
#include "modelmaker/VoxFile.h"
#include "voxel/VoxelController.h"
#include "voxel/VoxelManager.h"

namespace {

// Set at compile time by the build, so the tests read the generated resources and not a fixture.
const std::filesystem::path kRoot = TESSERA_RESOURCES_DIR;

TEST(Content, EveryModelOfTheTableHasItsFiles) {
    auto tableText = engine::ReadFile(kRoot / "VoxelAsset.json");
    ASSERT_TRUE(tableText) << "no VoxelAsset.json in " << kRoot;
    nlohmann::json table = nlohmann::json::parse(*tableText);
    const auto& files = table.at("voxelFiles");
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files[0].at("name"), "螺旋桨飞机"); // the default model leads
    std::set<std::string> names;
    for (const auto& entry : files) {
        std::string name = entry.at("name");
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
        EXPECT_EQ(entry.at("file"), "Voxels/" + name);

        auto vox = engine::ReadFile(kRoot / "Voxels" / (name + ".vox"));
        ASSERT_TRUE(vox) << name;
        std::string error;
        auto model =
            ReadVoxModel(std::span(reinterpret_cast<const std::uint8_t*>(vox->data()), vox->size()), error);
        ASSERT_TRUE(model) << name << ": " << error;

        auto levelText = engine::ReadFile(kRoot / "2d_X" / (name + ".json"));
        ASSERT_TRUE(levelText) << name;
        nlohmann::json level = nlohmann::json::parse(*levelText);
        ASSERT_EQ(level.size(), 1u) << name;
        LevelData expected = BuildLevelData(*model);
        EXPECT_EQ(level.at("0").size(), expected.cells.size()) << name;
        // The colour bar's buttons 1 to 19 hold the numbers; 0 is "nothing selected". Numbers
        // run from 1 without a gap, one colour each, and the model needed no merging.
        EXPECT_FALSE(TooManyColours(expected)) << name << ": " << TooManyColours(expected).value_or("");
        std::map<int, std::array<int, 3>> colourOf;
        for (const auto& cell : level.at("0")) {
            int number = cell.at("Index");
            ASSERT_GE(number, 1) << name;
            ASSERT_LE(number, 19) << name;
            std::array<int, 3> rgb = {cell.at("r"), cell.at("g"), cell.at("b")};
            EXPECT_EQ(colourOf.try_emplace(number, rgb).first->second, rgb) << name << ": number " << number;
        }
        ASSERT_FALSE(colourOf.empty()) << name;
        EXPECT_EQ(colourOf.rbegin()->first, int(colourOf.size())) << name << ": a gap in the numbers";

        auto thumbnail = engine::ReadPng(kRoot / "Thumbnails" / (name + ".png"));
        ASSERT_TRUE(thumbnail) << name;
        EXPECT_EQ(std::max(thumbnail->width, thumbnail->height) % std::max(model->SizeX(), model->SizeY()), 0)
            << name;
    }
}

TEST(Content, TheControllerTemplateBuildsTheDefaultModel) {
    engine::Engine run;
    engine::InstallResources(run, kRoot);
    // Captures from here on, so messages from the start of the game and from loading the model
    // both count.
    engine::LogCapture log;
    VoxelManager::Instance()->Game_Start();
    // Only looks the controller up, so null means that Game_Start did not bring one in from the
    // template.
    VoxelController* controller = VoxelController::InstanceNotAutoCreate();
    ASSERT_TRUE(controller) << "no VoxelController from \"CoustomVoxel\"";
    ASSERT_TRUE(controller->voxelMat);
    ASSERT_TRUE(controller->voxelTransparentMat);
    EXPECT_EQ(controller->voxelMat->shader(), "Game/PaintingFace");
    EXPECT_EQ(controller->voxelTransparentMat->shader(), "Game/CustomVoxel");
    EXPECT_TRUE(controller->CalculateAO);

    VoxelManager::Instance()->LoadModle("螺旋桨飞机", 0);
    // The message after the check is evaluated only on failure, when the list has a first entry.
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << log.Texts(engine::LogLevel::Error)[0];
    EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty()) << log.Texts(engine::LogLevel::Warning)[0];
    ASSERT_TRUE(controller->paintingBlocks);
    auto levelText = engine::ReadFile(kRoot / "2d_X" / "螺旋桨飞机.json");
    ASSERT_TRUE(levelText);
    // The painting face must have one block for each cell in the level file.
    EXPECT_EQ(controller->paintingBlocks->Count(), nlohmann::json::parse(*levelText).at("0").size());
}

} // namespace
