// The model table and the upkeep of generated model files: any name survives the table exactly
// (quotes once broke every model), the default model leads, and a renamed model's old files go
// while the current ones and writes in progress stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "tests/engine/platform/TempDir.h"
#include "tools/voxwrite/ModelTable.h"

namespace {

TEST(ModelTable, AnyNameReadsBackExactly) {
    const std::vector<std::string> names = {"小汽车", "Tom's \"fast\" car", "back\\slash", "tab\there",
                                            "螺旋桨飞机"};
    nlohmann::json table = nlohmann::json::parse(ModelTableJson(names));
    const auto& files = table.at("voxelFiles");
    ASSERT_EQ(files.size(), names.size());
    // The default model first, the others in the order given.
    const std::vector<std::string> expected = {"螺旋桨飞机", "小汽车", "Tom's \"fast\" car", "back\\slash",
                                               "tab\there"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(files[i].at("name"), expected[i]);
        EXPECT_EQ(files[i].at("file"), "Voxels/" + expected[i]);
        EXPECT_EQ(files[i].size(), 2u);
    }
}

TEST(ModelTable, WithoutTheDefaultModelOrAnyModelItIsStillATable) {
    nlohmann::json two = nlohmann::json::parse(ModelTableJson({"b", "a"}));
    EXPECT_EQ(two["voxelFiles"][0]["name"], "b");
    nlohmann::json none = nlohmann::json::parse(ModelTableJson({}));
    EXPECT_TRUE(none.at("voxelFiles").is_array());
    EXPECT_TRUE(none["voxelFiles"].empty());
}

TEST(ModelTable, NamesThatCannotBeResourceNames) {
    const std::pair<std::string, bool> cases[] = {
        {"螺旋桨飞机", true}, {"Tom's \"car\"", true}, {"a.b", true},       {"", false},
        {"a/b", false},       {"a\\b", false},         {"a;b", false},      {".", false},
        {"..", false},        {"a\nb", false},         {"\xff\xfe", false},
    };
    for (const auto& [name, usable] : cases)
        EXPECT_EQ(!BadModelName(name).has_value(), usable) << '"' << name << '"';
}

void Touch(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

TEST(ModelTable, ARenamedModelLeavesNoFilesBehind) {
    engine::testing::TempDir dir;
    const std::filesystem::path root = dir.path();
    const std::vector<std::string> current = {"小汽车", "a.b"};
    const char* kinds[][2] = {{"Voxels", ".vox"}, {"2d_X", ".json"}, {"Thumbnails", ".png"}};
    for (const auto& kind : kinds) {
        for (const std::string& name : current)
            Touch(root / kind[0] / (name + kind[1]));
        Touch(root / kind[0] / (std::string("旧汽车") + kind[1])); // the model's name before a rename
    }
    Touch(root / "2d_X" / "小汽车.json.tmp-Ab12Cd"); // levelgen writing at this moment
    Touch(root / "Sounds" / "旧汽车.vox");           // not a folder of generated models
    Touch(root / "Thumbnails" / "旧汽车.json");      // not the kind this folder holds

    std::vector<std::filesystem::path> removed = RemoveStaleModelFiles(root, current);
    EXPECT_EQ(std::set<std::filesystem::path>(removed.begin(), removed.end()),
              (std::set<std::filesystem::path>{root / "Voxels" / "旧汽车.vox", root / "2d_X" / "旧汽车.json",
                                               root / "Thumbnails" / "旧汽车.png"}));
    for (const auto& kind : kinds) {
        EXPECT_FALSE(std::filesystem::exists(root / kind[0] / (std::string("旧汽车") + kind[1])));
        for (const std::string& name : current)
            EXPECT_TRUE(std::filesystem::exists(root / kind[0] / (name + kind[1]))) << name << kind[1];
    }
    EXPECT_TRUE(std::filesystem::exists(root / "2d_X" / "小汽车.json.tmp-Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(root / "Sounds" / "旧汽车.vox"));
    EXPECT_TRUE(std::filesystem::exists(root / "Thumbnails" / "旧汽车.json"));
    // A root without the folders (a first build) is not an error.
    EXPECT_TRUE(RemoveStaleModelFiles(root / "missing", current).empty());
}

} // namespace
