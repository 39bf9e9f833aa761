/*
 * Pins how a locale name becomes a language tag and which source decides the device language.
 * ParseLocaleName is tested alone first; the later tests go through DeviceLanguage, which asks the
 * override, then the LANGUAGE list, then LC_ALL, LC_MESSAGES and LANG, and falls back to "en". The
 * environment and the override both outlive a single call, so ScopedEnv puts the variables back
 * and the tests that read DeviceLanguage manage the override themselves.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/platform/DeviceLanguage.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

using testing::ScopedEnv;

TEST(DeviceLanguage, ParseLocaleNameTable) {
    // A name parses as a whole or not at all. The codeset after '.' and the modifier after '@' are
    // cut off, then case is normalised by position: language lower, script capitalised, region
    // upper, so "zh_hant_tw.UTF-8" gives "zh-Hant-TW". Subtags out of order, as in "zh-TW-Hant",
    // or left over, as in "zh-Hant-TW-x", reject the name.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"zh_TW.UTF-8", "zh-TW"},
        {"zh_CN.UTF-8", "zh-CN"},
        {"pt_BR", "pt-BR"},
        {"en_US.ISO-8859-1", "en-US"},
        {"de", "de"},
        {"ZH_tw", "zh-TW"},
        {"zh-TW", "zh-TW"},
        {"sr_RS@latin", "sr-RS"},
        {"de_DE.UTF-8@euro", "de-DE"},
        {"es_419", "es-419"},
        {"fil_PH", "fil-PH"},
        {"zh-Hans", "zh-Hans"},
        {"zh-Hant-TW", "zh-Hant-TW"},
        {"zh_hant_tw.UTF-8", "zh-Hant-TW"},
        {"sr_Latn_RS@latin", "sr-Latn-RS"},
        {"ZH-HANS-CN", "zh-Hans-CN"},
        {"C", std::nullopt},
        {"POSIX", std::nullopt},
        {"C.UTF-8", std::nullopt},
        {"", std::nullopt},
        {"en_", std::nullopt},
        {"e", std::nullopt},
        {"english", std::nullopt},
        {"en_USA", std::nullopt},
        {"e1_US", std::nullopt},
        {"/usr/share/locale", std::nullopt},
        {"zh-Hant-", std::nullopt},
        {"zh-Hantx", std::nullopt},
        {"zh-TW-Hant", std::nullopt},
        {"zh-Hant-TW-x", std::nullopt},
        {"zh-Ha1t", std::nullopt},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ParseLocaleName(name), expected) << '"' << name << '"';
}

TEST(DeviceLanguage, LanguageListFirstThenTheFirstSetLocaleVariable) {
    struct Case {
        // A null pointer means the variable is unset for that row.
        const char *language, *lcAll, *lcMessages, *lang, *expected;
    };
    // Among the locale variables, a set but unusable value ends the search: LC_ALL "POSIX" with
    // LANG "ja_JP.UTF-8" gives "en", not "ja".
    const Case cases[] = {
        {nullptr, "pt_BR.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "pt-BR"},
        {nullptr, "", "de_DE.UTF-8", "fr_FR.UTF-8", "de-DE"},
        {nullptr, nullptr, nullptr, "zh_TW.UTF-8", "zh-TW"},
        {nullptr, nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, nullptr, "C", "en"},
        {nullptr, "POSIX", nullptr, "ja_JP.UTF-8", "en"},
        {nullptr, nullptr, "garbage!", "ja_JP.UTF-8", "en"},
        // LANGUAGE, the desktop's list of preferences, comes before every locale variable.
        {"zh_TW:zh:en", "de_DE.UTF-8", nullptr, "fr_FR.UTF-8", "zh-TW"},
        {"ko", nullptr, nullptr, nullptr, "ko"},
        {"zh_Hant_TW", nullptr, nullptr, "en_US.UTF-8", "zh-Hant-TW"},
        // The first usable entry decides; empty and unusable entries are passed over.
        {"::C:not a language:pt_BR:fr", nullptr, nullptr, "de_DE.UTF-8", "pt-BR"},
        // Nothing usable in the list: the locale variables decide.
        {"", nullptr, nullptr, "fr_FR.UTF-8", "fr-FR"},
        {"C:POSIX", "ja_JP.UTF-8", nullptr, nullptr, "ja-JP"},
    };
    // An override left in place would win over the environment and make every row return the same
    // tag.
    ASSERT_TRUE(SetDeviceLanguageOverride(""));
    for (const auto& c : cases) {
        // These live for one iteration, so each row starts from the original environment.
        ScopedEnv list("LANGUAGE", c.language), a("LC_ALL", c.lcAll), m("LC_MESSAGES", c.lcMessages),
            l("LANG", c.lang);
        EXPECT_EQ(DeviceLanguage(), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST(DeviceLanguage, OverrideWinsAndABadOneIsReportedToTheCaller) {
    ScopedEnv list("LANGUAGE", "fr"), a("LC_ALL", "de_DE.UTF-8");
    EXPECT_TRUE(SetDeviceLanguageOverride("pt_br"));
    EXPECT_EQ(DeviceLanguage(), "pt-BR");
    // A refused override returns false and leaves the earlier one in force, which is why "pt-BR"
    // is still expected below.
    EXPECT_FALSE(SetDeviceLanguageOverride("not a language"));
    EXPECT_FALSE(SetDeviceLanguageOverride("zh-Hant-"));
    EXPECT_EQ(DeviceLanguage(), "pt-BR");
    // Script subtags, as a player types them for Chinese.
    EXPECT_TRUE(SetDeviceLanguageOverride("zh-Hant-TW"));
    EXPECT_EQ(DeviceLanguage(), "zh-Hant-TW");
    EXPECT_TRUE(SetDeviceLanguageOverride("zh-Hans"));
    EXPECT_EQ(DeviceLanguage(), "zh-Hans");
    // With the override gone, LANGUAGE decides again, ahead of LC_ALL. This also keeps the
    // override from leaking into later tests.
    EXPECT_TRUE(SetDeviceLanguageOverride(""));
    EXPECT_EQ(DeviceLanguage(), "fr");
}

} // namespace
} // namespace engine
