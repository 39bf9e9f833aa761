// The bounded reading of JSON resources and the bounded preview of a tree for log lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/res/ResourceJson.h"
#include "tests/engine/res/ResFixture.h"

namespace engine::testing {
namespace {

std::string Nested(int depth, const char* leaf = "1") {
    return std::string(size_t(depth), '[') + leaf + std::string(size_t(depth), ']');
}

// A tree nested `depth` arrays deep, built without recursion.
nlohmann::json DeepTree(int depth) {
    nlohmann::json tree = nlohmann::json::array();
    for (int i = 1; i < depth; ++i) {
        nlohmann::json outer = nlohmann::json::array();
        outer.push_back(std::move(tree));
        tree = std::move(outer);
    }
    return tree;
}

TEST(ResourceJson, NestingIsBoundedAtParseTime) {
    std::string error;
    auto atBound = ParseResourceJson(Nested(kMaxResourceJsonDepth), &error);
    ASSERT_TRUE(atBound) << error;
    EXPECT_TRUE(error.empty());
    for (int depth : {kMaxResourceJsonDepth + 1, 60000}) {
        EXPECT_FALSE(ParseResourceJson(Nested(depth), &error)) << depth;
        EXPECT_EQ(error, "nested deeper than 256 levels") << depth;
    }
    // Objects count as levels too, and the bound is on the depth, not on the number of containers.
    std::string objects;
    for (int i = 0; i <= kMaxResourceJsonDepth; ++i)
        objects += "{\"a\":";
    objects += "1" + std::string(size_t(kMaxResourceJsonDepth + 1), '}');
    EXPECT_FALSE(ParseResourceJson(objects, &error));
    std::string wide = "[";
    for (int i = 0; i < 10000; ++i)
        wide += (i ? ",[[1]]" : "[[1]]");
    wide += "]";
    EXPECT_TRUE(ParseResourceJson(wide, &error)) << error;
}

TEST(ResourceJson, SyntaxErrorsAndCommentsAsTheStandardParserHasThem) {
    std::string error;
    EXPECT_FALSE(ParseResourceJson(std::string_view("{\"a\": [1, 2,}"), &error));
    EXPECT_NE(error.find("parse error"), std::string::npos) << error;
    EXPECT_FALSE(ParseResourceJson(std::string_view(""), &error));
    EXPECT_FALSE(error.empty());
    auto ok = ParseResourceJson(std::string_view("// note\n{\"a\": /* one */ 1}"), &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ((*ok)["a"], 1);
}

TEST(ResourceJson, LogPreviewIsBoundedInDepthAndLength) {
    EXPECT_EQ(JsonForLog(nlohmann::json::parse(R"({"name": "Cat", "file": 7})")),
              R"({"file":7,"name":"Cat"})");
    EXPECT_EQ(JsonForLog(nlohmann::json::parse("[[[[1]]], [], {}]")), "[[[[…]]],[],{}]");
    // A value that would serialise to megabytes, or recurse 60,000 times, gives a short line.
    EXPECT_EQ(JsonForLog(DeepTree(60000)), "[[[[…]]]]");
    std::string preview = JsonForLog(nlohmann::json(std::string(1 << 20, 'x')));
    EXPECT_LT(preview.size(), 200u);
    EXPECT_TRUE(preview.ends_with("…")) << preview;
    preview = JsonForLog(nlohmann::json(std::vector<int>(100000, 12345)));
    EXPECT_LT(preview.size(), 200u);
    EXPECT_TRUE(preview.starts_with("[12345,12345,")) << preview;
    // A cut never splits a character, and text that is not UTF-8 does not throw.
    preview = JsonForLog(nlohmann::json(std::string(300, 'a') + "猫猫猫"), 301);
    EXPECT_EQ(preview, "\"" + std::string(300, 'a') + "\"…");
    EXPECT_EQ(JsonForLog(nlohmann::json(std::string("\xff"))), "\"\xEF\xBF\xBD\"");
}

using ResourceDepthTest = ResFixture;

// Every kind of JSON resource goes through the same bound, and the error names the resource.
TEST_F(ResourceDepthTest, EveryJsonResourceRefusesDeepNesting) {
    const std::string deep = Nested(60000);
    Write("VoxelAsset.json", R"({"voxelFiles": [)" + deep + "]}");
    Write("Deep/Panel.json", R"({"name": "P", "children": [)" + deep + "]}");
    Write("Deep/Mat.json", R"({"shader": "S", "floats": {"_A": )" + deep + "}}");
    struct Case {
        const char* path;
        std::function<bool()> loads;
    } cases[] = {
        {"VoxelAsset", [&] { return res->LoadJson("VoxelAsset").has_value(); }},
        {"Deep/Panel", [&] { return res->Instantiate("Deep/Panel") != nullptr; }},
        {"Deep/Mat", [&] { return res->LoadMaterial("Deep/Mat") != nullptr; }},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_FALSE(c.loads()) << c.path;
        auto errors = log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.path;
        EXPECT_NE(errors[0].find(std::string("\"") + c.path + "\""), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("nested deeper than 256 levels"), std::string::npos) << errors[0];
    }
    // Nesting within the bound still loads.
    Write("Fine.json", R"({"list": )" + Nested(kMaxResourceJsonDepth - 1) + "}");
    EXPECT_TRUE(res->LoadJson("Fine"));
}

} // namespace
} // namespace engine::testing
