/*
 * Drives VoxelManager mainly through the game's events, with a real resources folder on disk for
 * it to load from. Game_Start loads the model table and the controller template, and has to be
 * raised before a model can be loaded. LoadModle then finds the bytes by name and has the
 * controller build them, while its level and the later events decide whether the whole model is
 * visible. Cell operations are called on the manager, which turns positions into grid cells and
 * passes them to the controller. The last tests use the VoxelAssets table by itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/res/Resources.h"
#include "game/GameRespons.h"
#include "tests/voxel/VoxelModelFixture.h"
#include "voxel/VoxelManager.h"

using engine::LogLevel;
using engine::Node;
using engine::Vec2;
using engine::Vec3;
namespace fs = std::filesystem;

namespace {

// Declared only in this test, so CaculatePaintedNumber must accept any box type with these two
// members. The number is text here and has to be converted.
struct Box {
    std::string number;
    Vec3 pos;
};

// A resources root in a temp folder with a model table, the models' files, the controller's
// template and its materials.
class VoxelManagerTest : public VoxelRunTest {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders, which TearDown deletes whole.
        root_ = fs::temp_directory_path() / ("voxel_manager_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_ / "Voxels");
        Write("Voxels/Front.vox", ModelFile(4, 3, 2, FilledFront(4, 3)));
        // Seven bytes: the four of the id and three of the version, so the file stops in the
        // middle of its header.
        Write("Voxels/Broken.vox", std::vector<uint8_t>{'V', 'O', 'X', ' ', 150, 0, 0});
        // The table gives paths without an extension, although the files on disk end in .vox.
        Write("VoxelAsset.json", R"({"voxelFiles": [{"name": "Front", "file": "Voxels/Front"},
                                                     {"name": "Broken", "file": "Voxels/Broken"}]})");
        Write("Materials/Paint.json", R"({"shader": "Game/CustomVoxel", "floats": {"_NumberAlpha": 0.5}})");
        Write("Materials/Model.json", R"({"shader": "Game/CustomVoxel"})");
        Write("CoustomVoxel.json", R"({"name": "CoustomVoxel", "components": [{"type": "VoxelController",
            "voxelMat": "Materials/Paint", "voxelTransparentMat": "Materials/Model", "CalculateAO": true,
            "AOStrength": 0.25}]})");
        engine::InstallResources(run, root_);
        manager_ = VoxelManager::Instance();
    }
    void TearDown() override { fs::remove_all(root_); }
    void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
        fs::create_directories((root_ / path).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the content is on
        // disk before anything reads it.
        std::ofstream(root_ / path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void Write(const std::string& path, const std::string& text) {
        Write(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // ASSERT macros cannot be used in a function that returns a value. The condition is therefore
    // tested again in the return, which keeps a missing model from being dereferenced.
    bool ModelShown() {
        VoxelController* c = VoxelController::InstanceNotAutoCreate();
        EXPECT_TRUE(c && !c->runTimeTransParent.empty());
        return c && !c->runTimeTransParent.empty() && c->runTimeTransParent[0]->activeSelf();
    }
    float NumberAlpha() {
        return VoxelController::Instance()->runtimePaintedVoxelMat->GetFloat("_NumberAlpha", -1);
    }

    fs::path root_;
    VoxelManager* manager_ = nullptr;
};

TEST_F(VoxelManagerTest, GameStartLoadsTheTableAndTheControllerTemplate) {
    GameRespons::Game_Start.Raise();
    ASSERT_TRUE(manager_->m_VoxelAssets);
    EXPECT_NE(manager_->m_VoxelAssets->GetFile("Front"), nullptr);
    VoxelController* c = VoxelController::InstanceNotAutoCreate();
    ASSERT_NE(c, nullptr);
    // The controller hangs under the manager's node, so the two belong to one part of the scene
    // tree.
    EXPECT_EQ(c->node()->parent(), manager_->node());
    EXPECT_TRUE(c->CalculateAO);
    EXPECT_FLOAT_EQ(c->AOStrength, 0.25f);
    // The 0.5 comes from the material file and has survived the copying. The _ClipY below is in no
    // file, so it shows that Init ran on the loaded template.
    EXPECT_EQ(c->runtimePaintedVoxelMat->GetFloat("_NumberAlpha", -1), 0.5f);
    EXPECT_EQ(c->runtimePaintedVoxelMat->GetFloat("_ClipY", -1), 256.0f);
}

TEST_F(VoxelManagerTest, LevelDecidesWhetherTheModelShows) {
    GameRespons::Game_Start.Raise();
    GameRespons::LoadModle.Raise("Front", 256);
    EXPECT_TRUE(ModelShown());
    // Loading at level 256 shows the model and sets the number alpha to 0. Loading at level 0
    // hides the model and leaves the alpha as it was, which the 0.7 below proves.
    EXPECT_EQ(NumberAlpha(), 0.0f);

    VoxelController::Instance()->ChangePaintedNumberAlpha(0.7f);
    GameRespons::LoadModle.Raise("Front", 0);
    EXPECT_FALSE(ModelShown());
    EXPECT_FLOAT_EQ(NumberAlpha(), 0.7f);

    struct Case {
        std::function<void()> raise;
        bool shown;
    };
    // The cases run in order, each starting from the state the one before left. SceneFlash shows
    // the model only above 256: 257 does and 256 does not, whereas LoadModle already shows it at
    // 256.
    const Case cases[] = {
        {[] { GameRespons::SceneFlash.Raise(257); }, true},
        {[] { GameRespons::SceneFlash.Raise(5); }, false},
        {[] { GameRespons::GameFinish_ForMesh.Raise(); }, true},
        {[] { GameRespons::Animation_StarPlay.Raise(); }, false},
        {[] { GameRespons::Animation_ColoringOver.Raise(1); }, true},
        {[] { GameRespons::Replay.Raise(); }, true},
        {[] { GameRespons::SceneFlash.Raise(256); }, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        cases[i].raise();
        EXPECT_EQ(ModelShown(), cases[i].shown) << i;
    }
}

TEST_F(VoxelManagerTest, NumberAlphaIsClamped) {
    GameRespons::Game_Start.Raise();
    // Only the first pair needs its type spelled out; the others take theirs from it.
    for (auto [given, expected] : {std::pair{1.4f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}}) {
        GameRespons::OnNumberAlpha.Raise(given);
        EXPECT_FLOAT_EQ(NumberAlpha(), expected) << given;
    }
}

TEST_F(VoxelManagerTest, CellOperationsTruncateThePositionAndIgnoreDepth) {
    GameRespons::Game_Start.Raise();
    GameRespons::LoadModle.Raise("Front", 0);
    VoxelController* c = VoxelController::Instance();
    PaintedChunk* chunk = c->GetPaintedChunk(0);
    VoxelBlock* b = c->GetPaintedBlock({3, 2, 0});
    // The fractions are cut off, not rounded: (3.9, 2.2) is cell (3, 2), where rounding would give
    // x = 4, outside the model. The depth of 7 plays no part.
    manager_->ShowBlock(Vec3(3.9f, 2.2f, 7), true);
    EXPECT_EQ(chunk->mesh->uv2[b->vertBeginIndex], Vec2(0, 0));
    manager_->SubmitPaintedChunkBlockAlpha();
    EXPECT_EQ(chunk->mesh->uv2[b->vertBeginIndex], Vec2(1, 0));
    EXPECT_EQ(chunk->mesh->uv2[0], Vec2(0, 0));

    manager_->PaintedBlock(Vec3(3.5f, 2.99f, -4));
    manager_->ChangeBlockColor(Vec3(0.2f, 0.2f, 0), engine::Color(1, 0, 0, 1));
    manager_->SubmitPaintedChunkColors();
    EXPECT_EQ(chunk->mesh->colors[b->vertBeginIndex].a, 0.0f);
    // Position (0.2, 0.2) is cell (0, 0), whose quad starts at vertex 0. It was never painted, so
    // its alpha stays 1.
    EXPECT_EQ(chunk->mesh->colors[0], engine::Color(1, 0, 0, 1));
}

TEST_F(VoxelManagerTest, NumberingUploadsEachTouchedChunkOnce) {
    GameRespons::Game_Start.Raise();
    GameRespons::LoadModle.Raise("Front", 0);
    VoxelController* c = VoxelController::Instance();
    PaintedChunk* chunk = c->GetPaintedChunk(0);
    // Planted in a cell that no box below refers to. It must survive, because numbering rewrites
    // only the cells in the list.
    chunk->uv->at(c->GetPaintedBlock({0, 1, 0})->vertBeginIndex) = Vec2(0.5f, 0.5f); // an earlier number
    uint64_t version = chunk->mesh->version();
    // The first box falls in cell (1, 0) and the second in (3, 2). The third has y = 7, outside
    // the 4 x 3 face, and is skipped.
    std::vector<Box> boxes = {{"9", Vec3(1.2f, 0.7f, 3)}, {"63", Vec3(3, 2, 0)}, {"5", Vec3(2, 7, 0)}};
    manager_->CaculatePaintedNumber(boxes);
    // Two cells changed in one chunk, yet the version rises by one: all boxes are handled first
    // and each touched chunk is uploaded afterwards.
    EXPECT_EQ(chunk->mesh->version(), version + 1);
    VoxelBlock* nine = c->GetPaintedBlock({1, 0, 0});
    EXPECT_EQ(chunk->mesh->uv[nine->vertBeginIndex], Vec2(0.125f, 0.125f));
    EXPECT_EQ(chunk->mesh->uv[nine->vertBeginIndex + 2], Vec2(0.25f, 0.25f));
    // Number 63 is the atlas cell at column 7, row 7. Its far corner is 0.875 + 0.125 = 1 on both
    // axes.
    EXPECT_EQ(chunk->mesh->uv[c->GetPaintedBlock({3, 2, 0})->vertBeginIndex + 2], Vec2(1, 1));
    EXPECT_EQ(chunk->mesh->uv[c->GetPaintedBlock({0, 1, 0})->vertBeginIndex], Vec2(0.5f, 0.5f));
    // Boxes held by pointer work the same.
    std::vector<Box*> pointers = {&boxes[0], nullptr};
    manager_->CaculatePaintedNumber(pointers);
    EXPECT_EQ(chunk->mesh->version(), version + 2);
    // A list that touches no chunk uploads nothing.
    manager_->CaculatePaintedNumber(std::vector<Box>{{"1", Vec3(2, 7, 0)}});
    EXPECT_EQ(chunk->mesh->version(), version + 2);
}

TEST_F(VoxelManagerTest, BadNamesAndFilesAreLoggedAndTheGameGoesOn) {
    engine::LogCapture log;
    GameRespons::LoadModle.Raise("Front", 0); // before Game_Start: nothing
    EXPECT_EQ(VoxelController::InstanceNotAutoCreate(), nullptr);
    GameRespons::Game_Start.Raise();
    GameRespons::LoadModle.Raise("Front", 0);
    // Removes the model first, so that whatever exists after the next load must have been built by
    // it.
    GameRespons::Btn_Return.Raise(0);
    run.Frame(0.016f);
    EXPECT_EQ(manager_->GetRuntimeVoxelTrans(), nullptr);

    // An unknown name rebuilds the last model.
    GameRespons::LoadModle.Raise("Nope", 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "voxelBytes read null"));
    ASSERT_NE(manager_->GetRuntimeVoxelTrans(), nullptr);
    // The 4 x 3 front has 12 cells, which identifies the rebuilt model as Front.
    EXPECT_EQ(VoxelController::Instance()->paintingBlocks->Count(), 12u);

    GameRespons::LoadModle.Raise("Broken", 0);
    auto errors = log.Texts(LogLevel::Error);
    // Guards the call to back() below, which is undefined on an empty list.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("voxel model \"Broken\" cannot be read"), std::string::npos)
        << errors.back();
}

TEST_F(VoxelManagerTest, ReturnHidesAndClears) {
    GameRespons::Game_Start.Raise();
    GameRespons::LoadModle.Raise("Front", 256);
    Node* box = run.scene().CreateNode("boxs");
    // Hangs the model under the box, so that Btn_Return has to clear it from there and not only
    // from where it was built.
    GameRespons::GetCenterPoint.Raise(Vec3(), nullptr, box);
    EXPECT_EQ(manager_->GetRuntimeVoxelTrans()->parent(), box);
    GameRespons::Btn_Return.Raise(0);
    EXPECT_EQ(manager_->GetRuntimeVoxelTrans(), nullptr);
    EXPECT_TRUE(VoxelController::Instance()->paintingChunkDict.empty());
}

TEST(VoxelAssets, LookupsThatGiveNone) {
    VoxelAssets assets;
    assets.voxelFiles.push_back({"Cat", std::make_shared<const VoxelBytes>(VoxelBytes{1, 2})});
    // GetFile looks in the dictionary, not in the list, so an entry added to voxelFiles is not
    // found until InitDict has run.
    EXPECT_EQ(assets.GetFile("Cat"), nullptr); // no InitDict yet
    assets.InitDict();
    ASSERT_NE(assets.GetFile("Cat"), nullptr);
    EXPECT_EQ(*assets.GetFile("Cat"), (VoxelBytes{1, 2}));
    EXPECT_EQ(assets.GetFile(""), nullptr);
    EXPECT_EQ(assets.GetFile("Dog"), nullptr);
}

TEST(VoxelAssets, TableEntriesThatCannotLoadAreLeftOut) {
    engine::LogCapture log;
    // One entry of four can load. B has no file, the loader finds nothing for C, and 7 is not an
    // object; each of these logs one error and the rest of the table is still read.
    auto table = nlohmann::json::parse(R"({"voxelFiles": [{"name": "A", "file": "a"}, {"name": "B"},
                                                          {"name": "C", "file": "missing"}, 7]})");
    VoxelAssets assets =
        VoxelAssets::FromJson(table, [](const std::string& path) -> std::optional<VoxelBytes> {
            if (path == "a") return VoxelBytes{9};
            return std::nullopt;
        });
    ASSERT_EQ(assets.voxelFiles.size(), 1u);
    EXPECT_EQ(assets.voxelFiles[0].name, "A");
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 3u);
    // A table that is not an object gives an empty result. The loader passed here is an empty
    // function that would throw if called, so it must not be reached.
    EXPECT_TRUE(VoxelAssets::FromJson(nlohmann::json::array(), {}).voxelFiles.empty());
}

} // namespace
