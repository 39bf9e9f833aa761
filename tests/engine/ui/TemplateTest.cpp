/*
 * Builds UI trees from JSON template text through Resources and checks that the result behaves
 * like a tree made in code. The first test goes from parsed template to live components, then
 * feeds touches through the run's Input and steps frames to see the button react. The second
 * clones part of the same template and then builds one with a bad enum value. Log captures tell a
 * clean build from one that had to warn.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/res/Resources.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"

namespace engine::ui::testing {
namespace {

class TemplateTest : public UiTest {
protected:
    // The templates name components by type string, so the UI types are registered before a test
    // body builds a tree.
    void SetUp() override { RegisterUiComponents(); }
    // Uses the base fixture's run, which is constructed before this member and destroyed after it.
    // The templates come from strings in the tests, not from this directory.
    Resources res{run, std::filesystem::temp_directory_path()};
};

// Anchors from 0 to 1 with a zero sizeDelta make the panel and the button's label fill their
// parents. The tests look nodes up by these names and compare these values, so change both
// together.
const char* kWindow = R"({
  "name": "Panel_Test",
  "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Canvas", "sortingOrder": 100},
    {"type": "TouchReceiver"}
  ],
  "children": [
    {"name": "Btn_Ok", "tag": "UI_Color", "components": [
      {"type": "RectTransform", "sizeDelta": [300, 120], "anchoredPosition": [0, -200]},
      {"type": "Image", "color": "#5B8DEFFF", "cornerRadius": 24, "shadowBlur": 12},
      {"type": "Button", "transition": "Scale", "pressedScale": 0.9}
    ], "children": [
      {"name": "Text", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "OK", "fontSize": 48, "alignment": "MiddleCenter", "raycastTarget": false}
      ]}
    ]},
    {"name": "Scroll View", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 400]},
      {"type": "RectMask"},
      {"type": "ScrollRect", "content": "Scroll View/Content", "horizontal": false, "movementType": "Clamped"}
    ], "children": [
      {"name": "Content", "components": [
        {"type": "RectTransform", "sizeDelta": [400, 900]},
        {"type": "GridLayoutGroup", "cellSize": [180, 180], "constraint": "FixedColumnCount", "constraintCount": 2}
      ]}
    ]}
  ]
})";

TEST_F(TemplateTest, TemplateBuildsAWorkingTree) {
    // Capturing starts before the build, so a warning raised while reading the template is seen.
    LogCapture log;
    Node* root = res.InstantiateJson(nlohmann::json::parse(kWindow), nullptr, "Panel_Test");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
    auto* btn = root->Find("Btn_Ok")->GetComponent<Button>();
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->transition, ButtonTransition::Scale);
    EXPECT_EQ(root->Find("Btn_Ok/Text")->GetComponent<Text>()->text(), "OK");
    auto* scroll = root->Find("Scroll View")->GetComponent<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // The template gives the content as a path from the window's root, not from the node that
    // holds the ScrollRect, and it must resolve to the component on that very node.
    EXPECT_EQ(scroll->content, root->Find("Scroll View/Content")->GetComponent<RectTransform>());
    EXPECT_FALSE(scroll->horizontal);

    // The button works through the run's input: a tap fed as the host would feed it.
    int clicks = 0;
    btn->AddListener([&] { ++clicks; });
    Input& input = Input::Of(run);
    // Px turns the button's centre (0, -200) into window pixel (540, 760). The touch is only
    // queued as input here; the checks follow a frame.
    input.OnTouch(0, TouchEvent::Down, Px({0, -200}));
    run.Frame(1 / 60.0f);
    EXPECT_TRUE(input.IsPointerOverUi(0));
    // One frame is enough for the pressed scale to reach the template's 0.9, and one frame after
    // the release brings it back to 1.
    EXPECT_NEAR(root->Find("Btn_Ok")->localScale().x, 0.9f, 1e-5);
    input.OnTouch(0, TouchEvent::Up, Px({0, -200}));
    run.Frame(1 / 60.0f);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(root->Find("Btn_Ok")->localScale().x, 1, 1e-5);
    // Window pixel (1040, 1860) is inside the panel but outside the button and the scroll view, so
    // the bare panel must not count as UI under the mouse.
    input.OnPointerMove(Px({500, 900}));
    run.Frame(1 / 60.0f);
    EXPECT_FALSE(input.IsPointerOverUi(Input::kMousePointerId));
}

TEST_F(TemplateTest, CloneKeepsWidgetFieldsAndBadValuesWarn) {
    Node* root = res.InstantiateJson(nlohmann::json::parse(kWindow), nullptr, "Panel_Test");
    ASSERT_NE(root, nullptr);
    Node* copy = res.Clone(root->Find("Btn_Ok"), root);
    ASSERT_NE(copy, nullptr);
    auto* img = copy->GetComponent<Image>();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->cornerRadius, 24);
    EXPECT_EQ(copy->GetComponent<Button>()->pressedScale, 0.9f);
    EXPECT_EQ(copy->Find("Text")->GetComponent<Text>()->style.alignment, TextAnchor::MiddleCenter);

    // Created after the good build and the clone, so the count below covers the bad template
    // alone.
    LogCapture log;
    auto bad = nlohmann::json::parse(
        R"({"name": "Bad", "components": [{"type": "Image", "imageType": "Filled", "fillMethod": "Spiral"}]})");
    Node* n = res.InstantiateJson(bad, nullptr, "bad");
    ASSERT_NE(n, nullptr);
    // The valid field beside the bad one still applies. The unknown fill method leaves Horizontal
    // and costs exactly one warning, not the whole node.
    EXPECT_EQ(n->GetComponent<Image>()->type, ImageType::Filled);
    EXPECT_EQ(n->GetComponent<Image>()->fillMethod, FillMethod::Horizontal);
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

} // namespace
} // namespace engine::ui::testing
