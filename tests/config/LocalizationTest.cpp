/*
 * Checks the way from a device's language tag to the text a player sees. Plain tests cover the
 * mapping from tags to LanguageName and the names of its values. The LocalizationTest fixture adds
 * texts, chooses a language with CheckSystemLanguage and reads them back with GetString or
 * TextOrKey. That state is static and is cleared with the engine run, so every fixture test gets a
 * run of its own. The last test needs no engine: it imports the language table from the source
 * tree and checks its cells.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "config/LanguageName.h"
#include "config/LocalizationMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/platform/Files.h"
#include "tools/tablegen/TsvImport.h"

namespace config_testing {
namespace {

using engine::LogLevel;

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override { run = std::make_unique<engine::Engine>(); }
    void TearDown() override {
        // Takes back the tag a test may have set, so that a later CheckSystemLanguage without a
        // tag does not pick it up.
        engine::SetDeviceLanguageOverride("");
        run.reset();
    }
    std::unique_ptr<engine::Engine> run;
    engine::LogCapture log;
};

// Case, the separator and a suffix such as .UTF-8 do not matter, but the language part must match
// as a whole: "fil" and "french" are not "fr". "in" is the older code for Indonesian. Only Chinese
// depends on script or region, and a bare "zh" says neither, so it falls back to English like any
// unsupported language.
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
        // The array position and the enum value must agree, so a new language goes to the same
        // place in both.
        EXPECT_EQ(size_t(kLanguageNames[i]), i);
        EXPECT_EQ(ParseLanguageName(ToString(kLanguageNames[i])), kLanguageNames[i]);
    }
    // An unknown column name gives no value; the fallback to English belongs to device tags only.
    EXPECT_EQ(ParseLanguageName("c_german"), std::nullopt);
}

TEST_F(LocalizationTest, IndonesianDeviceShowsIndonesianAndGermanShowsEnglish) {
    LocalizationMgr::AddLanguage("c_english", "Gallery", "Gallery");
    LocalizationMgr::AddLanguage("c_indonesia", "Gallery", "Galeri");
    LocalizationMgr::CheckSystemLanguage(true, "id-ID");
    EXPECT_EQ(LocalizationMgr::GetCurrentLanguageName(), "c_indonesia");
    EXPECT_EQ(LocalizationMgr::GetString("Gallery"), "Galeri");
    // German has no column of its own, so the choice moves from Indonesian to English and the same
    // key now gives the English text.
    LocalizationMgr::CheckSystemLanguage(true, "de-DE");
    EXPECT_EQ(LocalizationMgr::GetString("Gallery"), "Gallery");
}

TEST_F(LocalizationTest, TheLangOverrideReachesTheCheck) {
    // tag is what the override is given, device is the form the manager then reports, with
    // underscores turned into hyphens, and language is the column chosen.
    struct Case {
        const char* tag;
        const char* device;
        const char* language;
    } cases[] = {
        {"ko_KR", "ko-KR", "c_korean"},        {"zh-Hans", "zh-Hans", "c_chs"},
        {"zh-Hant-TW", "zh-Hant-TW", "c_cht"}, {"zh_Hant", "zh-Hant", "c_cht"},
        {"zh-Hans-HK", "zh-Hans-HK", "c_chs"}, // the script outranks the region
    };
    for (const Case& c : cases) {
        // Stops at a tag that is refused, because the checks below would then judge some other
        // language.
        ASSERT_TRUE(engine::SetDeviceLanguageOverride(c.tag)) << c.tag;
        // Called without a tag, so it has to ask the device, and that is where the override comes
        // in.
        LocalizationMgr::CheckSystemLanguage(true);
        EXPECT_EQ(LocalizationMgr::GetCurrentLanguageName(), c.language) << c.tag;
        EXPECT_EQ(LocalizationMgr::currentSysLanguage, c.device) << c.tag;
    }
}

TEST_F(LocalizationTest, MissingTextLogsAndLabelsShowTheirKey) {
    const std::string key = "Do you like our game?Please grade it~";
    // GetString reports a missing text as no value and logs it, while TextOrKey turns the same
    // case into something that can be shown.
    EXPECT_EQ(LocalizationMgr::GetString(key), std::nullopt);
    EXPECT_TRUE(log.Contains(LogLevel::Error, key + " 当前语言没有配置"));
    EXPECT_EQ(LocalizationMgr::TextOrKey(key), key);
    LocalizationMgr::AddLanguage("c_english", "Gallery", "Gallery");
    LocalizationMgr::CheckSystemLanguage(true, "fr"); // French has no texts at all
    EXPECT_EQ(LocalizationMgr::TextOrKey("Gallery"), "Gallery");
}

TEST_F(LocalizationTest, AnEmptyTextIsMissingAndLoggedOncePerLanguage) {
    LocalizationMgr::AddLanguage("c_english", "Rate", "Rate");
    // The empty cell is stored, yet lookups treat it just like an absent one.
    LocalizationMgr::AddLanguage("c_korean", "Rate", ""); // a cell nobody filled in
    LocalizationMgr::CheckSystemLanguage(true, "ko");
    // Labels ask again on every frame, so the error may not repeat: six lookups here leave one
    // message.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(LocalizationMgr::GetString("Rate"), std::nullopt);
        EXPECT_EQ(LocalizationMgr::TextOrKey("Rate"), "Rate");
    }
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Rate 当前语言没有配置"});
    // Another language without the text logs it once more; one with it shows it.
    LocalizationMgr::CheckSystemLanguage(false, "th");
    EXPECT_EQ(LocalizationMgr::TextOrKey("Rate"), "Rate");
    EXPECT_EQ(LocalizationMgr::TextOrKey("Rate"), "Rate");
    // Thai has no entry at all. Its two lookups add a single message to the Korean one, which
    // makes two.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
    LocalizationMgr::CheckSystemLanguage(false, "en");
    EXPECT_EQ(LocalizationMgr::GetString("Rate"), "Rate");
}

TEST_F(LocalizationTest, KeysAreTrimmedToFindTheirText) {
    LocalizationMgr::AddLanguage("c_english", "My Works", "My Works");
    // Only the ends are trimmed; the space inside the key stays. A key of nothing but white space
    // becomes empty.
    EXPECT_EQ(LocalizationMgr::TrimKey("  My Works \t\n"), "My Works");
    EXPECT_EQ(LocalizationMgr::TrimKey(" \t "), "");
    EXPECT_EQ(LocalizationMgr::TextOrKey(LocalizationMgr::TrimKey(" My Works ")), "My Works");
    EXPECT_FALSE(log.HasErrors());
}

TEST_F(LocalizationTest, OnlyALaterChangeOfDeviceLanguageNotifies) {
    int notified = 0;
    // The callback refers to a local variable, so it is removed by its id before the test ends.
    const uint64_t id = LocalizationMgr::AddOnLocalLize([&] { ++notified; });
    // The first argument marks the start-up choice, which sets the language without telling
    // listeners.
    LocalizationMgr::CheckSystemLanguage(true, "ja");
    EXPECT_EQ(notified, 0);
    // The device still reports Japanese, so nothing has changed and nobody is called.
    LocalizationMgr::CheckSystemLanguage(false, "ja");
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(LocalizationMgr::GetCurrentLanguageName(), "c_japanese");
    LocalizationMgr::CheckSystemLanguage(false, "th");
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(LocalizationMgr::GetCurrentLanguageName(), "c_thai");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "检测到需要动态切换语言c_thai"));
    LocalizationMgr::RemoveOnLocalLize(id);
    // The language changes again, but the removed listener is no longer called and the count stays
    // at 1.
    LocalizationMgr::CheckSystemLanguage(false, "ko");
    EXPECT_EQ(notified, 1);
}

TEST_F(LocalizationTest, ANewRunStartsInEnglishWithNoTexts) {
    LocalizationMgr::AddLanguage("c_english", "Gallery", "Gallery");
    LocalizationMgr::CheckSystemLanguage(true, "vi");
    // The old run is ended first. Assigning a new engine directly would construct it while the old
    // one still existed, and the old one's teardown would come last.
    run.reset();
    run = std::make_unique<engine::Engine>();
    EXPECT_EQ(LocalizationMgr::GetCurrentLanguageName(), "c_english");
    EXPECT_TRUE(LocalizationMgr::m_AllLanguage.empty());
}

// The shipped texts: every language has every text, and the wording native speakers chose stays.
TEST(ShippedTexts, EveryTextInEveryLanguageInNativeWording) {
    // Reads the table's source text and not the packed Config, so a gap is reported by key and
    // column.
    const std::string file = TESSERA_SOURCE_DIR "/assets/tables/language.tsv";
    auto text = engine::ReadFile(file);
    ASSERT_TRUE(text) << file;
    std::vector<table::languageDefine> rows;
    std::vector<std::string> errors;
    tablegen::ImportList(file, *text, rows, errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_FALSE(rows.empty());
    std::map<std::string, std::map<std::string, std::string>> texts; // key → language → text
    for (const table::languageDefine& row : rows)
        for (const auto& field : table::RowSchema<table::languageDefine>::kFields) {
            // The field's member is a variant, and std::get throws if it holds another type. Every
            // column of this row, ID included, therefore has to be a string.
            const std::string& cell = row.*std::get<std::string table::languageDefine::*>(field.member);
            if (field.name == "ID") continue;
            EXPECT_FALSE(cell.empty()) << row.ID << " has no " << field.name;
            texts[row.ID][std::string(field.name)] = cell;
        }
    struct Wording {
        const char *key, *language, *text;
    };
    // Fixed wordings for texts that are easily replaced by a literal translation. A deliberate
    // change in the table needs the same change here.
    const Wording wordings[] = {
        {"Home", "c_korean", "집"},
        {"Scenes", "c_korean", "꾸미기"},
        {"Scenes", "c_russian", "Локации"},
        {"OK", "c_chs", "确定"},
        {"OK", "c_cht", "確定"},
        {"Go to Scenes", "c_chs", "前往场景"},
        {"Gallery", "c_chs", "图库"},
        {"Replay", "c_chs", "重播"},
        {"Replay", "c_cht", "重播"},
        {"Replay", "c_spanish", "Repetir"},
        {"Replay", "c_portuguese", "Ver de novo"},
        {"Claim", "c_spanish", "Recoger"},
        {"Get more paint steps", "c_cht", "取得更多畫筆次數"},
        {"Get more paint steps", "c_russian", "Получить ещё мазков"},
        {"Get more paint steps", "c_thai", "รับจำนวนครั้งที่ระบายเพิ่ม"},
    };
    // A key or language that has vanished from the table is created empty by [], so it fails as a
    // wrong text rather than ending the test.
    for (const Wording& w : wordings)
        EXPECT_EQ(texts[w.key][w.language], w.text) << w.key << " in " << w.language;
}

} // namespace
} // namespace config_testing
