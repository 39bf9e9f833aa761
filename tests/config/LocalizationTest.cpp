/*
 * Checks how a device's language tag becomes one of the game's language columns, and how
 * LocalizationMgr picks a language, looks texts up and tells listeners of a change. The manager is
 * reached through static calls, so the fixture tests share its state; each gets a new engine run
 * in SetUp, and the last test holds the manager to starting afresh with such a run. A test that
 * needs texts adds them first, then chooses a language with CheckSystemLanguage, then reads
 * through GetString or TextOrKey.
 */
#include <gtest/gtest.h>

#include "config/LanguageName.h"
#include "config/LocalizationMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceLanguage.h"

namespace config_testing {
namespace {

using engine::LogLevel;

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override { run = std::make_unique<engine::Engine>(); }
    void TearDown() override {
        engine::SetDeviceLanguageOverride("");
        run.reset();
    }
    std::unique_ptr<engine::Engine> run;
    // As a member it exists before SetUp creates the engine and outlives the reset in TearDown.
    engine::LogCapture log;
};

// The language part has to match whole: "french" starts with "fr" yet falls to English, as
// unsupported languages do. Case and the separator don't matter, so "ZH_tw" equals "zh-TW".
// Indonesian has two codes, "id" and the older "in". Chinese needs a region or script to choose
// between c_chs and c_cht; a bare "zh" gives English.
TEST(LanguageNameTest, DeviceLanguagesMapToGameLanguages) {
    struct Case {
        const char* device;
        LanguageName expected;
    } cases[] = {
        {"fr", LanguageName::c_french},        {"fr-CA", LanguageName::c_french},
        {"id", LanguageName::c_indonesia},     {"in-ID", LanguageName::c_indonesia},
        {"ja-JP", LanguageName::c_japanese},   {"ko", LanguageName::c_korean},
        {"pt-BR", LanguageName::c_portuguese}, {"pt_PT.UTF-8", LanguageName::c_portuguese},
        {"ru", LanguageName::c_russian},       {"es-MX", LanguageName::c_spanish},
        {"th", LanguageName::c_thai},          {"vi-VN", LanguageName::c_vietnamese},
        {"zh-CN", LanguageName::c_chs},        {"zh-SG", LanguageName::c_chs},
        {"zh-Hans", LanguageName::c_chs},      {"zh-TW", LanguageName::c_cht},
        {"zh-HK", LanguageName::c_cht},        {"zh-Hant-TW", LanguageName::c_cht},
        {"ZH_tw", LanguageName::c_cht},        {"zh", LanguageName::c_english},
        {"en-US", LanguageName::c_english},    {"de", LanguageName::c_english},
        {"de-DE", LanguageName::c_english},    {"", LanguageName::c_english},
        {"fil", LanguageName::c_english},      {"french", LanguageName::c_english},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameLanguageForDevice(c.device), c.expected) << c.device;
}

TEST(LanguageNameTest, NamesAreTheColumnsInDeclarationOrder) {
    EXPECT_EQ(ToString(LanguageName::c_english), "c_english");
    EXPECT_EQ(ToString(LanguageName::c_russian), "c_russian");
    for (size_t i = 0; i < kLanguageNames.size(); ++i) {
        // Each value equals its position, so a language can serve directly as a column index;
        // reordering the enum or the array alone breaks this.
        EXPECT_EQ(size_t(kLanguageNames[i]), i);
        EXPECT_EQ(ParseLanguageName(ToString(kLanguageNames[i])), kLanguageNames[i]);
    }
    // An unknown name gives no value instead of falling back to English as an unknown device
    // language does.
    EXPECT_EQ(ParseLanguageName("c_german"), std::nullopt);
}

TEST_F(LocalizationTest, IndonesianDeviceShowsIndonesianAndGermanShowsEnglish) {
    LocalizationMgr::AddLanguage("c_english", "Gallery", "Gallery");
    LocalizationMgr::AddLanguage("c_indonesia", "Gallery", "Galeri");
    LocalizationMgr::CheckSystemLanguage(true, "id-ID");
    EXPECT_EQ(LocalizationMgr::GetCurrentLanguageName(), "c_indonesia");
    EXPECT_EQ(LocalizationMgr::GetString("Gallery"), "Galeri");
    // A second call with true still replaces the language, so the flag does not limit the choice
    // to one time.
    LocalizationMgr::CheckSystemLanguage(true, "de-DE");
    EXPECT_EQ(LocalizationMgr::GetString("Gallery"), "Gallery");
}

TEST_F(LocalizationTest, TheLangOverrideReachesTheCheck) {
    engine::SetDeviceLanguageOverride("ko_KR");
    LocalizationMgr::CheckSystemLanguage(true);
    EXPECT_EQ(LocalizationMgr::GetCurrentLanguageName(), "c_korean");
    // The tag is kept in normalized form: the underscore of "ko_KR" has become a hyphen.
    EXPECT_EQ(LocalizationMgr::currentSysLanguage, "ko-KR");
}

TEST_F(LocalizationTest, MissingTextLogsAndLabelsShowTheirKey) {
    const std::string key = "Do you like our game?Please grade it~";
    EXPECT_EQ(LocalizationMgr::GetString(key), std::nullopt);
    EXPECT_TRUE(log.Contains(LogLevel::Error, key + " 当前语言没有配置"));
    EXPECT_EQ(LocalizationMgr::TextOrKey(key), key);
    LocalizationMgr::AddLanguage("c_english", "Gallery", "Gallery");
    LocalizationMgr::CheckSystemLanguage(true, "fr"); // French has no texts at all
    EXPECT_EQ(LocalizationMgr::TextOrKey("Gallery"), "Gallery");
}

TEST_F(LocalizationTest, KeysAreTrimmedToFindTheirText) {
    LocalizationMgr::AddLanguage("c_english", "My Works", "My Works");
    // Only the ends are cut; the space inside the key stays, since it is part of the name being
    // looked up.
    EXPECT_EQ(LocalizationMgr::TrimKey("  My Works \t\n"), "My Works");
    EXPECT_EQ(LocalizationMgr::TrimKey(" \t "), "");
    EXPECT_EQ(LocalizationMgr::TextOrKey(LocalizationMgr::TrimKey(" My Works ")), "My Works");
    EXPECT_FALSE(log.HasErrors());
}

TEST_F(LocalizationTest, OnlyALaterChangeOfDeviceLanguageNotifies) {
    int notified = 0;
    // The callback refers to the local counter, so it has to be removed before this test returns.
    const uint64_t id = LocalizationMgr::AddOnLocalLize([&] { ++notified; });
    LocalizationMgr::CheckSystemLanguage(true, "ja");
    EXPECT_EQ(notified, 0);
    // With false a change is announced, but "ja" is already current, so nobody is called. Only the
    // move to "th" below counts.
    LocalizationMgr::CheckSystemLanguage(false, "ja");
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(LocalizationMgr::GetCurrentLanguageName(), "c_japanese");
    LocalizationMgr::CheckSystemLanguage(false, "th");
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(LocalizationMgr::GetCurrentLanguageName(), "c_thai");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "检测到需要动态切换语言c_thai"));
    LocalizationMgr::RemoveOnLocalLize(id);
    // A real change from "th", so a count still at 1 shows that the removed callback is no longer
    // called.
    LocalizationMgr::CheckSystemLanguage(false, "ko");
    EXPECT_EQ(notified, 1);
}

TEST_F(LocalizationTest, ANewRunStartsInEnglishWithNoTexts) {
    LocalizationMgr::AddLanguage("c_english", "Gallery", "Gallery");
    LocalizationMgr::CheckSystemLanguage(true, "vi");
    // Destroys the old engine before the new one is built; the assignment alone would construct
    // the second while the first still lives.
    run.reset();
    run = std::make_unique<engine::Engine>();
    EXPECT_EQ(LocalizationMgr::GetCurrentLanguageName(), "c_english");
    EXPECT_TRUE(LocalizationMgr::m_AllLanguage.empty());
}

} // namespace
} // namespace config_testing
