/*
 * Checks that a text component with a key shows the current language's text and keeps up when the
 * language changes. The fixture loads one key in three languages and starts in English; tests then
 * create labels, switch language and compare text(), which is what the label holds, with Drawn(),
 * which goes through the drawing path and may refresh it. Switches reach enabled labels by
 * notification, and drawing catches what no notification announced. The last test builds and
 * clones the component through the resource system.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "config/LocalizationMgr.h"
#include "config/LocalizationText.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Resources.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

namespace config_testing {
namespace {

using engine::LogLevel;

// Draws its text the way the UI does, through DisplayText.
class Label : public LocalizationText {
public:
    const std::string& Drawn() { return DisplayText(); }
};

class LocalizationTextTest : public ::testing::Test {
protected:
    // The run already exists here because its member initializer made it; texts added before it
    // would not belong to this run.
    void SetUp() override {
        LocalizationMgr::AddLanguage("c_english", "Gallery", "Gallery");
        LocalizationMgr::AddLanguage("c_indonesia", "Gallery", "Galeri");
        LocalizationMgr::AddLanguage("c_chs", "Gallery", "画廊");
        LocalizationMgr::CheckSystemLanguage(true, "en-US");
    }
    // The component belongs to its node in the run's scene, so the returned pointer is only
    // borrowed.
    Label* MakeLabel(std::string_view key) {
        auto* label = run->scene().CreateNode("Text")->AddComponent<Label>();
        label->SetKeyString(key);
        return label;
    }
    const std::string& FontLanguage() { return engine::ui::UiSystem::Of(*run).fonts().language(); }

    // Declared before log, so the engine is created before capturing starts and destroyed after it
    // has stopped.
    std::unique_ptr<engine::Engine> run = std::make_unique<engine::Engine>();
    engine::LogCapture log;
};

TEST_F(LocalizationTextTest, ShowsTheCurrentLanguagesTextAndFollowsASwitch) {
    Label* label = MakeLabel("  Gallery \t");
    EXPECT_EQ(label->keyString(), "Gallery");
    EXPECT_EQ(label->Drawn(), "Gallery");
    EXPECT_EQ(FontLanguage(), "en");

    LocalizationMgr::CheckSystemLanguage(false, "id-ID");
    EXPECT_EQ(label->text(), "Galeri"); // refreshed by the notification, before any drawing
    EXPECT_EQ(label->Drawn(), "Galeri");
    EXPECT_EQ(FontLanguage(), "id");
    LocalizationMgr::CheckSystemLanguage(false, "zh-CN");
    EXPECT_EQ(label->text(), "画廊");
    // The fonts are given a lower-case tag that keeps the region for Chinese, while en-US and
    // id-ID were shortened to "en" and "id".
    EXPECT_EQ(FontLanguage(), "zh-cn");
    EXPECT_FALSE(log.HasErrors());
}

TEST_F(LocalizationTextTest, ALanguageChosenWithoutNoticeShowsAtTheNextDrawing) {
    Label* label = MakeLabel("Gallery");
    LocalizationMgr::CheckSystemLanguage(true, "id"); // the start-up choice notifies nobody
    EXPECT_EQ(label->Drawn(), "Galeri");
}

TEST_F(LocalizationTextTest, ADisabledLabelStopsListeningAndCatchesUpWhenEnabled) {
    Label* label = MakeLabel("Gallery");
    label->SetEnabled(false);
    LocalizationMgr::CheckSystemLanguage(false, "id");
    // The switch passed the disabled label by, so it still holds the English text.
    EXPECT_EQ(label->text(), "Gallery");
    label->SetEnabled(true);
    // Enabling refreshes the text at once, without a drawing, and the next switch shows that the
    // label listens again.
    EXPECT_EQ(label->text(), "Galeri");
    LocalizationMgr::CheckSystemLanguage(false, "zh-Hans");
    EXPECT_EQ(label->text(), "画廊");
}

TEST_F(LocalizationTextTest, AKeyWithoutTextShowsTheKeyAndLogsOnceUntilTheTableHasIt) {
    const std::string key = "Please give us some encouragement, thank you!";
    Label* label = MakeLabel(key);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(label->Drawn(), key);
    // Three drawings look the key up but leave one error.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, key + " 当前语言没有配置"));

    LocalizationMgr::AddLanguage("c_english", key, "Thank you!"); // tables read after the label was made
    // No language switch happened: a label showing its bare key looks again when drawn and finds
    // the new text.
    EXPECT_EQ(label->Drawn(), "Thank you!");
}

TEST_F(LocalizationTextTest, AnEmptyCellShowsTheKeyNotABlankLabel) {
    LocalizationMgr::AddLanguage("c_thai", "Gallery", "");
    Label* label = MakeLabel("Gallery");
    LocalizationMgr::CheckSystemLanguage(false, "th");
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(label->Drawn(), "Gallery");
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Gallery 当前语言没有配置"});
}

TEST_F(LocalizationTextTest, AnEmptyKeyLeavesAPlainText) {
    // The key trims to nothing, so the label never looks anything up and keeps what SetText gave
    // it.
    Label* label = MakeLabel(" ");
    label->SetText("42%");
    EXPECT_EQ(label->Drawn(), "42%");
    EXPECT_FALSE(log.HasErrors());
}

TEST_F(LocalizationTextTest, TemplatesBuildItAndCopiesKeepTheKey) {
    // Both registrations come before InstantiateJson, which finds component types by the names in
    // the template.
    engine::ui::RegisterUiComponents();
    RegisterLocalizationText();
    engine::Resources res(*run, std::filesystem::temp_directory_path());
    const auto tree = nlohmann::json::parse(R"({"name": "Title", "components": [
        {"type": "LocalizationText", "key": " Gallery ", "fontSize": 52, "alignment": "MiddleCenter"}]})");
    engine::Node* node = res.InstantiateJson(tree, nullptr, "Title");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty()) << log.Texts(LogLevel::Warning).front();
    auto* label = node->GetComponent<LocalizationText>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->keyString(), "Gallery");
    EXPECT_EQ(label->text(), "Gallery");
    EXPECT_EQ(label->fontSize(), 52);

    // The snapshot holds the trimmed key, not the " Gallery " of the template, and the clone must
    // end up with the same key.
    EXPECT_EQ(res.Snapshot(*node)["components"][0]["key"], "Gallery");
    engine::Node* copy = res.Clone(node);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty()) << log.Texts(LogLevel::Warning).front();
    auto* copied = copy->GetComponent<LocalizationText>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->keyString(), "Gallery");
    EXPECT_EQ(copied->fontSize(), 52);
    // One switch has to reach both labels, so the copy must have subscribed for itself.
    LocalizationMgr::CheckSystemLanguage(false, "id");
    EXPECT_EQ(copied->text(), "Galeri");
    EXPECT_EQ(label->text(), "Galeri");
}

} // namespace
} // namespace config_testing
