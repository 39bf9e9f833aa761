// The model list of the command line: names, keys and sceneries from the resources, models found
// by name or key, and one clear message for every way the resources can be missing.
#include "app/ModelCatalog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "tools/tablegen/TableWriter.h"

namespace {

namespace fs = std::filesystem;

// An ofstream does not create folders, so they are made first. The stream is a temporary, so the
// file is written out and closed by the end of the statement, and an existing file is replaced.
void Write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Builds a small resources folder on disk before a test and removes it afterwards, so a test may
// delete or damage its files freely.
class ModelCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Clearing the folder first also lets SetUp run again within one test.
        root_ = fs::temp_directory_path() / ("tessera-catalog-" + std::to_string(getpid()));
        fs::remove_all(root_);
        Write(root_ / "VoxelAsset.json", R"({"voxelFiles": [
            {"name": "小猫", "file": "Voxels/小猫"},
            {"name": "帆船", "file": "Voxels/帆船"},
            {"name": "cat", "file": "Voxels/cat"}]})");
        table::Table tables;
        table::mapinfoDefine cat;
        cat.ModleNamne = "小猫";
        cat.ID = "kitten";
        cat.SceneName = "Dream Home";
        table::mapinfoDefine boat;
        boat.ModleNamne = "帆船";
        boat.ID = "cat"; // a key that is another model's name: the name wins
        tables.mapinfo = {cat, boat};
        std::vector<uint8_t> bytes = tablegen::WriteTableFile(tables);
        // The length is passed explicitly because the table is binary and a zero byte would end a
        // C string early.
        Write(root_ / "Config.bytes",
              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        // Two cells under "0" and one under "1", so the count expected in the listing is 2 + 1 =
        // 3, summed over the groups.
        Write(root_ / "2d_X" / "小猫.json",
              R"({"0":[{"x":0,"y":0,"z":0,"Index":1,"ISdyeing":0,"r":1,"g":2,"b":3,"id":0},
                       {"x":1,"y":0,"z":0,"Index":1,"ISdyeing":0,"r":1,"g":2,"b":3,"id":1}],
                  "1":[{"x":2,"y":0,"z":0,"Index":2,"ISdyeing":0,"r":4,"g":5,"b":6,"id":2}]})");
        // Broken on purpose: counting must fail for this model alone and leave the catalog
        // loadable.
        Write(root_ / "2d_X" / "帆船.json", "{not json");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(ModelCatalogTest, ResolvesNamesAndKeysAndNothingElse) {
    std::string error;
    std::optional<ModelCatalog> catalog = ModelCatalog::Load(root_, &error);
    ASSERT_TRUE(catalog) << error;
    ASSERT_EQ(catalog->models().size(), 3u);
    EXPECT_EQ(catalog->Resolve("小猫"), "小猫");
    EXPECT_EQ(catalog->Resolve("kitten"), "小猫");
    EXPECT_EQ(catalog->Resolve("cat"), "cat") << "a model's name comes before another model's key";
    // An empty name, another letter case, the start of a key, the start of a name and a file path:
    // a match must be exact.
    for (std::string_view unknown : {"", "Kitten", "kitt", "小", "Voxels/小猫"})
        EXPECT_EQ(catalog->Resolve(unknown), std::nullopt) << unknown;
}

TEST_F(ModelCatalogTest, ListsEveryModelWithKeySceneryAndCells) {
    std::string error;
    std::optional<ModelCatalog> catalog = ModelCatalog::Load(root_, &error, ModelCatalog::Cells::Count);
    ASSERT_TRUE(catalog) << error;
    // The columns are name, key, scenery and cell count, split by tabs, with rows in the order of
    // VoxelAsset.json. A dash stands for a value that is not known, such as the scenery the boat's
    // row leaves unset.
    EXPECT_EQ(catalog->Listing(), "小猫\tkitten\tDream Home\t3\n"
                                  "帆船\tcat\t-\t-\n" // unreadable level data: cells unknown
                                  "cat\t-\t-\t-\n");  // no mapinfo row, no level data
    std::optional<ModelCatalog> uncounted = ModelCatalog::Load(root_, &error);
    ASSERT_TRUE(uncounted);
    EXPECT_EQ(uncounted->models()[0].cells, -1) << "cells are counted only for a listing";
}

TEST_F(ModelCatalogTest, WithoutTheTableFileModelsAreFoundByNameOnly) {
    fs::remove(root_ / "Config.bytes");
    std::string error;
    std::optional<ModelCatalog> catalog = ModelCatalog::Load(root_, &error);
    ASSERT_TRUE(catalog) << error;
    EXPECT_EQ(catalog->Resolve("小猫"), "小猫");
    // The key came from the removed table, so it no longer leads to a model, while names still
    // come from VoxelAsset.json.
    EXPECT_EQ(catalog->Resolve("kitten"), std::nullopt);
}

TEST_F(ModelCatalogTest, MissingResourcesOrModelTableFailWithAMessage) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* mentions;
    };
    const Case cases[] = {
        {"no resources folder", [&] { fs::remove_all(root_); }, "does not exist"},
        {"no model table", [&] { fs::remove(root_ / "VoxelAsset.json"); }, "no model table \"VoxelAsset\""},
        {"a damaged model table", [&] { Write(root_ / "VoxelAsset.json", "{\"voxelFiles\": 3}"); },
         "cannot be read"},
    };
    for (const Case& c : cases) {
        // Each case needs an intact folder, since the one before has spoiled it; the first case
        // even deletes the folder itself.
        SetUp();
        c.spoil();
        std::string error;
        EXPECT_FALSE(ModelCatalog::Load(root_, &error)) << c.what;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ModelCatalog, TheUnknownNameMessageSaysHowToListTheModels) {
    std::string message = ModelCatalog::UnknownModelMessage("zebra");
    EXPECT_NE(message.find("\"zebra\""), std::string::npos);
    EXPECT_NE(message.find("tessera --list"), std::string::npos);
}

TEST(ModelCatalog, TheBuildsModelsAllHaveKeysThatResolve) {
    std::string error;
    std::optional<ModelCatalog> catalog = ModelCatalog::Load(TESSERA_RESOURCES_DIR, &error);
    ASSERT_TRUE(catalog) << error;
    ASSERT_FALSE(catalog->models().empty());
    for (const CatalogModel& model : catalog->models()) {
        EXPECT_FALSE(model.key.empty()) << model.name;
        // This also catches clashes: if one model's key were another model's name, the name would
        // win and Resolve would return the other model.
        EXPECT_EQ(catalog->Resolve(model.key), model.name) << model.key;
    }
}

} // namespace
