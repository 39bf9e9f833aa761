/*
 * Drives a VoxelManager the way the game does, by raising GameRespons events and calling its cell
 * operations, and reads the outcome from the controller's chunk meshes, its material, LoadError
 * and the captured log. The fixture writes a small resources root to disk and gets the manager,
 * but a controller exists only once Game_Start has been raised. LoadModle then builds the model,
 * the cell operations edit data held per chunk, and the Submit calls carry those edits to the
 * mesh. The closing tests leave the manager out and check the model table alone, from parsed JSON.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/res/Resources.h"
#include "hub/GameRespons.h"
#include "tests/voxel/VoxelModelFixture.h"
#include "voxel/VoxelManager.h"

using engine::LogLevel;
using engine::Node;
using engine::Vec2;
using engine::Vec3;
namespace fs = std::filesystem;

namespace {

// This type is local to the test, so CaculatePaintedNumber accepts it by its members, number and
// pos, and not by its type. The tests pass it both in a vector of values and in a vector of
// pointers.
struct Box {
    std::string number;
    Vec3 pos;
};

// A resources root in a temp folder with a model table, the models' files, the controller's
// template and its materials.
class VoxelManagerTest : public VoxelRunTest {
protected:
    // The files are in place before the resources are installed, and the manager is fetched last.
    // Game_Start is what loads the table and the template, so a test can still replace either file
    // after SetUp, as long as it does so before raising that event.
    void SetUp() override {
        // The process id and the test name keep runs in parallel processes out of each other's
        // folder, which TearDown deletes.
        root_ = fs::temp_directory_path() / ("voxel_manager_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_ / "Voxels");
        Write("Voxels/Front.vox", ModelFile(4, 3, 2, FilledFront(4, 3)));
        // The four tag bytes are followed by three of the four bytes the next field needs. Reading
        // therefore stops at byte 4 with 3 left, which is the text the load error test expects.
        Write("Voxels/Broken.vox", std::vector<uint8_t>{'V', 'O', 'X', ' ', 150, 0, 0});
        Write("VoxelAsset.json", R"({"voxelFiles": [{"name": "Front", "file": "Voxels/Front"},
                                                     {"name": "Broken", "file": "Voxels/Broken"}]})");
        Write("Materials/Paint.json", R"({"shader": "Game/PaintingFace", "floats": {"_NumberAlpha": 0.5}})");
        Write("Materials/Model.json", R"({"shader": "Game/CustomVoxel"})");
        // The ambient occlusion values are checked after Game_Start, to show that the controller
        // in use is the one described here.
        Write("CoustomVoxel.json", R"({"name": "CoustomVoxel", "components": [{"type": "VoxelController",
            "voxelMat": "Materials/Paint", "voxelTransparentMat": "Materials/Model", "CalculateAO": true,
            "AOStrength": 0.25}]})");
        engine::InstallResources(run, root_);
        manager_ = VoxelManager::Instance();
    }
    void TearDown() override { fs::remove_all(root_); }
    void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
        // The parent folder is made on each write, so a path may name a folder that does not exist
        // yet, as the Materials files do.
        fs::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void Write(const std::string& path, const std::string& text) {
        Write(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // Looks the controller up without creating one, so that asking cannot change what is tested.
    // EXPECT_TRUE records a failure but does not stop the function, hence the same test again
    // before the element is read.
    bool ModelShown() {
        VoxelController* c = VoxelController::InstanceNotAutoCreate();
        EXPECT_TRUE(c && !c->runTimeTransParent.empty());
        return c && !c->runTimeTransParent.empty() && c->runTimeTransParent[0]->activeSelf();
    }
    // The fallback of -1 lies outside the 0 to 1 range the alpha is clamped to, so a material
    // without the property cannot pass for one with a valid value.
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
    EXPECT_EQ(c->node()->parent(), manager_->node());
    EXPECT_TRUE(c->CalculateAO);
    EXPECT_FLOAT_EQ(c->AOStrength, 0.25f);
    EXPECT_EQ(c->runtimePaintedVoxelMat->GetFloat("_NumberAlpha", -1), 0.5f);
    // Paint.json sets no _ClipY, so this value does not come from the material file.
    EXPECT_EQ(c->runtimePaintedVoxelMat->GetFloat("_ClipY", -1), 256.0f);
}

// Loading at level 256 shows the model and puts the number alpha at 0. Loading at level 0 hides
// the model and leaves the alpha as it was last set, here 0.7.
TEST_F(VoxelManagerTest, LevelDecidesWhetherTheModelShows) {
    GameRespons::Game_Start.Raise();
    GameRespons::LoadModle.Raise("Front", 256);
    EXPECT_TRUE(ModelShown());
    EXPECT_EQ(NumberAlpha(), 0.0f);

    VoxelController::Instance()->ChangePaintedNumberAlpha(0.7f);
    GameRespons::LoadModle.Raise("Front", 0);
    EXPECT_FALSE(ModelShown());
    EXPECT_FLOAT_EQ(NumberAlpha(), 0.7f);

    struct Case {
        std::function<void()> raise;
        bool shown;
    };
    // The cases run in order on one controller, so each starts from the state the one before left.
    // SceneFlash shows the model at 257 and hides it at 256, although LoadModle shows it at 256.
    // Replay changes nothing: it expects true because Animation_ColoringOver has just shown the
    // model.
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
    // The list's element type is deduced from the first entry, so that one has to spell out
    // std::pair.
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
    // x 3.9 and y 2.2 truncate to cell (3, 2), and z 7 plays no part. The mesh still holds (0, 0)
    // afterwards, because ShowBlock changes pending data that reaches uv2 with the submit.
    manager_->ShowBlock(Vec3(3.9f, 2.2f, 7), true);
    EXPECT_EQ(chunk->mesh->uv2[b->vertBeginIndex], Vec2(0, 0));
    manager_->SubmitPaintedChunkBlockAlpha();
    EXPECT_EQ(chunk->mesh->uv2[b->vertBeginIndex], Vec2(1, 0));
    EXPECT_EQ(chunk->mesh->uv2[0], Vec2(0, 0));

    // The two edits hit different cells, (3, 2) and (0, 0), and one submit carries both. A painted
    // block ends with colour alpha 0, while the recoloured block, whose vertices start at index 0,
    // turns red.
    manager_->PaintedBlock(Vec3(3.5f, 2.99f, -4));
    manager_->ChangeBlockColor(Vec3(0.2f, 0.2f, 0), engine::Color(1, 0, 0, 1));
    manager_->SubmitPaintedChunkColors();
    EXPECT_EQ(chunk->mesh->colors[b->vertBeginIndex].a, 0);
    EXPECT_EQ(chunk->mesh->colors[0], engine::Color(1, 0, 0, 1));
}

TEST_F(VoxelManagerTest, NumberingUploadsEachTouchedChunkOnce) {
    GameRespons::Game_Start.Raise();
    GameRespons::LoadModle.Raise("Front", 0);
    VoxelController* c = VoxelController::Instance();
    PaintedChunk* chunk = c->GetPaintedChunk(0);
    // Written to the chunk's own uv list, not to the mesh. The upload sends the whole list, so
    // this value must turn up in mesh->uv even though no box names its cell.
    chunk->uv->at(c->GetPaintedBlock({0, 1, 0})->vertBeginIndex) = Vec2(0.5f, 0.5f); // an earlier number
    uint64_t version = chunk->mesh->version();
    // Numbers pick a tile from an 8 by 8 sheet, each tile 0.125 wide. 9 is column 1, row 1, so it
    // spans 0.125 to 0.25; 63 is column 7, row 7, and ends at (1, 1). The third box has y 7 in a
    // model 3 high, so it matches no block and is skipped.
    std::vector<Box> boxes = {{"9", Vec3(1.2f, 0.7f, 3)}, {"63", Vec3(3, 2, 0)}, {"5", Vec3(2, 7, 0)}};
    manager_->CaculatePaintedNumber(boxes);
    EXPECT_EQ(chunk->mesh->version(), version + 1);
    VoxelBlock* nine = c->GetPaintedBlock({1, 0, 0});
    EXPECT_EQ(chunk->mesh->uv[nine->vertBeginIndex], Vec2(0.125f, 0.125f));
    EXPECT_EQ(chunk->mesh->uv[nine->vertBeginIndex + 2], Vec2(0.25f, 0.25f));
    EXPECT_EQ(chunk->mesh->uv[c->GetPaintedBlock({3, 2, 0})->vertBeginIndex + 2], Vec2(1, 1));
    EXPECT_EQ(chunk->mesh->uv[c->GetPaintedBlock({0, 1, 0})->vertBeginIndex], Vec2(0.5f, 0.5f));
    // Boxes held by pointer work the same.
    std::vector<Box*> pointers = {&boxes[0], nullptr};
    // The null pointer is skipped. The box repeats a number its cell already has, yet the version
    // rises: an upload follows from touching a chunk, not from a changed value.
    manager_->CaculatePaintedNumber(pointers);
    EXPECT_EQ(chunk->mesh->version(), version + 2);
    // A list that touches no chunk uploads nothing.
    manager_->CaculatePaintedNumber(std::vector<Box>{{"1", Vec3(2, 7, 0)}});
    EXPECT_EQ(chunk->mesh->version(), version + 2);
}

// Every load that builds no model tells the caller why, and builds nothing in its place.
TEST_F(VoxelManagerTest, LoadErrorTellsTheCallerWhyNothingWasBuilt) {
    std::vector<GameBlock> lattice; // 56^3 separate blocks: 1,053,696 faces
    for (int y = 0; y < 112; y += 2)
        for (int x = 0; x < 112; x += 2)
            for (int z = 0; z < 112; z += 2)
                lattice.push_back({x, y, z, 3});
    Write("Voxels/Lattice.vox", ModelFile(112, 112, 112, lattice));
    // "Gone" has a row in the table but no file on disk, while "Nope", used below, has no row at
    // all. The two give different errors.
    Write("VoxelAsset.json", R"({"voxelFiles": [{"name": "Front", "file": "Voxels/Front"},
        {"name": "Broken", "file": "Voxels/Broken"}, {"name": "Gone", "file": "Voxels/Gone"},
        {"name": "Lattice", "file": "Voxels/Lattice"}]})");
    engine::LogCapture log;
    EXPECT_EQ(manager_->LoadError(), "");
    GameRespons::LoadModle.Raise("Front", 0);
    EXPECT_EQ(manager_->LoadError(), "model \"Front\" was asked for before the voxel engine started");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "VoxelManager: LoadModle before Game_Start is ignored"));
    EXPECT_EQ(VoxelController::InstanceNotAutoCreate(), nullptr);

    GameRespons::Game_Start.Raise();
    struct Case {
        const char* name;
        std::string error;
    };
    // A load replaces the error of the one before. "Front" comes again at the end to show that a
    // good load clears the message after a run of failures.
    const Case cases[] = {
        {"Front", ""},
        {"Nope", "no model \"Nope\" in the model table"},
        {"Gone", "model \"Gone\": its file \"Voxels/Gone\" is missing"},
        {"", "no model \"\" in the model table"},
        {"Broken",
         "voxel model \"Broken\" cannot be read: unexpected end of data at byte 4 (needs 4 more, 3 left)"},
        {"Lattice", "voxel model \"Lattice\" cannot be read: the model shows 1053696 faces, more than the "
                    "1000000 the game builds"},
        {"Front", ""},
    };
    for (const Case& c : cases) {
        // Takes away the model of the previous case; otherwise the null check below could meet the
        // one "Front" built. The log is cleared after this, so HasErrors speaks for the load
        // alone.
        GameRespons::Btn_Return.Raise(0);
        run.Frame(0.016f);
        log.Clear();
        GameRespons::LoadModle.Raise(c.name, 0);
        EXPECT_EQ(manager_->LoadError(), c.error) << c.name;
        if (c.error.empty()) {
            EXPECT_NE(manager_->GetRuntimeVoxelTrans(), nullptr) << c.name;
            EXPECT_FALSE(log.HasErrors()) << c.name;
        } else {
            EXPECT_EQ(manager_->GetRuntimeVoxelTrans(), nullptr)
                << c.name << ": nothing is built in its place";
            EXPECT_TRUE(log.HasErrors()) << c.name;
        }
    }
}

// A model table that does not load (here one nested 60,000 deep) is one error line, not a crash,
// and every load then says so.
TEST_F(VoxelManagerTest, ModelTableThatDoesNotLoadIsALoadError) {
    // The brackets balance, so depth is the one thing wrong with this JSON.
    Write("VoxelAsset.json",
          R"({"voxelFiles": [)" + std::string(60000, '[') + std::string(60000, ']') + "]}");
    engine::LogCapture log;
    GameRespons::Game_Start.Raise();
    EXPECT_FALSE(manager_->m_VoxelAssets);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Resources: \"VoxelAsset\" is not valid JSON: nested deeper than 256 levels"));
    GameRespons::LoadModle.Raise("Front", 0);
    EXPECT_EQ(manager_->LoadError(), "model \"Front\": the model table \"VoxelAsset\" did not load");
    EXPECT_EQ(manager_->GetRuntimeVoxelTrans(), nullptr);
}

// Before Game_Start there is no controller; an event or operation then must not make a plain one,
// or the template's controller (its materials: numbers and hidden cells) would never be adopted.
TEST_F(VoxelManagerTest, EventsBeforeGameStartAreErrorsAndTheTemplatesControllerIsAdopted) {
    engine::LogCapture log;
    Node* box = run.scene().CreateNode("boxs");
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // Each name must match the log text letter for letter, as the expected line is put together
    // from it. Events and direct calls on the manager are held to the same rule.
    const Case cases[] = {
        {"LoadModle", [] { GameRespons::LoadModle.Raise("Front", 0); }},
        {"SceneFlash", [] { GameRespons::SceneFlash.Raise(3); }},
        {"GetCenterPoint", [box] { GameRespons::GetCenterPoint.Raise(Vec3(), nullptr, box); }},
        {"Btn_Return", [] { GameRespons::Btn_Return.Raise(0); }},
        {"GameFinish_ForMesh", [] { GameRespons::GameFinish_ForMesh.Raise(); }},
        {"Animation_ColoringOver", [] { GameRespons::Animation_ColoringOver.Raise(1); }},
        {"Animation_StarPlay", [] { GameRespons::Animation_StarPlay.Raise(); }},
        {"OnNumberAlpha", [] { GameRespons::OnNumberAlpha.Raise(0.5f); }},
        {"ShowBlock", [this] { manager_->ShowBlock(Vec3(1, 1, 0), true); }},
        {"PaintedBlock", [this] { manager_->PaintedBlock(Vec3(1, 1, 0)); }},
        {"ChangeBlockColor", [this] { manager_->ChangeBlockColor(Vec3(1, 1, 0), engine::Color()); }},
        {"SubmitPaintedChunkColors", [this] { manager_->SubmitPaintedChunkColors(); }},
        {"SubmitPaintedChunkBlockAlpha", [this] { manager_->SubmitPaintedChunkBlockAlpha(); }},
        {"CaculatePaintedNumber",
         [this] {
             manager_->CaculatePaintedNumber(std::vector<Box>{{"1", Vec3()}});
         }},
    };
    for (const Case& c : cases) {
        log.Clear();
        c.call();
        // Comparing the whole list demands exactly one error line per call, so a second message
        // from deeper down would fail as well.
        EXPECT_EQ(log.Texts(LogLevel::Error),
                  std::vector<std::string>{std::string("VoxelManager: ") + c.name +
                                           " before Game_Start is ignored"});
        EXPECT_EQ(VoxelController::InstanceNotAutoCreate(), nullptr) << c.name;
    }
    // Kept out of the table above, since each case there must log an error.
    GameRespons::Replay.Raise(); // does nothing at any time
    EXPECT_EQ(VoxelController::InstanceNotAutoCreate(), nullptr);

    log.Clear();
    GameRespons::Game_Start.Raise();
    VoxelController* c = VoxelController::InstanceNotAutoCreate();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->node()->parent(), manager_->node());
    // This shader comes from the template's material. A plain controller would draw with
    // "Game/CustomVoxel" instead.
    EXPECT_EQ(c->runtimePaintedVoxelMat->shader(), "Game/PaintingFace");
    EXPECT_FALSE(log.HasErrors());
    GameRespons::LoadModle.Raise("Front", 0);
    EXPECT_EQ(manager_->LoadError(), "");
    manager_->ShowBlock(Vec3(1, 1, 0), true);
    manager_->SubmitPaintedChunkBlockAlpha();
    VoxelBlock* b = c->GetPaintedBlock({1, 1, 0});
    EXPECT_EQ(c->GetPaintedChunk(b->subMeshIndex)->mesh->uv2[b->vertBeginIndex], Vec2(1, 0));
}

// Here the template is a bare node. Both problems are logged as errors, but they only reduce what
// is drawn: the model still loads and LoadError stays empty.
TEST_F(VoxelManagerTest, TemplateWithoutAControllerIsAnError) {
    Write("CoustomVoxel.json", R"({"name": "CoustomVoxel"})");
    engine::LogCapture log;
    GameRespons::Game_Start.Raise();
    EXPECT_TRUE(log.Contains(
        LogLevel::Error, "VoxelManager: \"CoustomVoxel\" brought no VoxelController; a plain one is made"));
    GameRespons::LoadModle.Raise("Front", 0);
    EXPECT_EQ(manager_->LoadError(), "");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "VoxelController: no base material for the painting face "
                                              "(voxelMat); a plain \"Game/CustomVoxel\" material draws it "
                                              "without numbers or hidden cells"));
}

TEST_F(VoxelManagerTest, ReturnHidesAndClears) {
    GameRespons::Game_Start.Raise();
    GameRespons::LoadModle.Raise("Front", 256);
    Node* box = run.scene().CreateNode("boxs");
    // Moves the model under the box node, so Btn_Return has to clear a model that no longer hangs
    // where it was built.
    GameRespons::GetCenterPoint.Raise(Vec3(), nullptr, box);
    EXPECT_EQ(manager_->GetRuntimeVoxelTrans()->parent(), box);
    GameRespons::Btn_Return.Raise(0);
    EXPECT_EQ(manager_->GetRuntimeVoxelTrans(), nullptr);
    EXPECT_TRUE(VoxelController::Instance()->paintingChunkDict.empty());
}

// GetFile searches the dictionary that InitDict fills from voxelFiles, so an entry pushed by hand
// cannot be found until InitDict has run.
TEST(VoxelAssets, LookupsThatGiveNone) {
    VoxelAssets assets;
    assets.voxelFiles.push_back({"Cat", std::make_shared<const VoxelBytes>(VoxelBytes{1, 2})});
    EXPECT_EQ(assets.GetFile("Cat"), nullptr); // no InitDict yet
    assets.InitDict();
    ASSERT_NE(assets.GetFile("Cat"), nullptr);
    EXPECT_EQ(*assets.GetFile("Cat"), (VoxelBytes{1, 2}));
    EXPECT_EQ(assets.GetFile(""), nullptr);
    EXPECT_EQ(assets.GetFile("Dog"), nullptr);
}

TEST(VoxelAssets, TableEntriesThatCannotLoadAreLeftOut) {
    engine::LogCapture log;
    // A loads, B has no file, C names a file the reader cannot give, and 7 is not an object: three
    // errors in all. Of these C alone has both a name and a path, so it alone is recorded in
    // missingFiles.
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
    EXPECT_EQ(assets.missingFiles, (std::unordered_map<std::string, std::string>{{"C", "missing"}}));
    EXPECT_TRUE(VoxelAssets::FromJson(nlohmann::json::array(), {}).voxelFiles.empty());
}

// A bad entry is named in its error line by a bounded preview, never serialised whole: a tree
// nested 60,000 deep would overflow the stack on the way.
TEST(VoxelAssets, BadEntryIsShownByABoundedPreview) {
    nlohmann::json deep = nlohmann::json::array();
    // Wraps the array from the inside out, without recursion. Counting starts at 1 because the
    // innermost array is already one level. The moves avoid copying the growing tree at each step.
    for (int i = 1; i < 60000; ++i) {
        nlohmann::json outer = nlohmann::json::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    nlohmann::json table = {
        {"voxelFiles", nlohmann::json::array({std::move(deep), {{"name", std::string(5000, 'x')}}})}};
    engine::LogCapture log;
    VoxelAssets assets = VoxelAssets::FromJson(table, [](const std::string&) { return std::nullopt; });
    EXPECT_TRUE(assets.voxelFiles.empty());
    auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    // The preview stops after four levels and marks the rest with an ellipsis.
    EXPECT_EQ(errors[0], "VoxelAsset: entry without name or file: [[[[…]]]]");
    // The second entry has a 5000-character name and no file, so staying below 300 shows that long
    // strings are cut too.
    EXPECT_LT(errors[1].size(), 300u);
}

} // namespace
