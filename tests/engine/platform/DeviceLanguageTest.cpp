/*
 * Checks how a locale name becomes a language tag and which source settles the device language.
 * One table drives ParseLocaleName by itself; the other tests go through DeviceLanguage, with the
 * locale variables set by ScopedEnv, which puts the old values back. The override outlives a
 * single call and beats the environment, so a test that wants the environment to count clears it
 * first with an empty string.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/DeviceLanguage.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

using testing::ScopedEnv;

TEST(DeviceLanguage, ParseLocaleNameTable) {
    // The codeset after the dot and the modifier after the @ are dropped, and case is normalised:
    // ZH_tw gives zh-TW. A three-digit region such as 419 passes, a three-letter one such as USA
    // does not.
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
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ParseLocaleName(name), expected) << '"' << name << '"';
}

TEST(DeviceLanguage, TheFirstSetVariableDecides) {
    struct Case {
        const char *lcAll, *lcMessages, *lang, *expected;
    };
    // nullptr removes a variable, while "" sets it to an empty text, which counts as not set. The
    // first variable with content decides even if it names no language: POSIX in LC_ALL gives en
    // although LANG names ja_JP.
    const Case cases[] = {
        {"pt_BR.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "pt-BR"},
        {"", "de_DE.UTF-8", "fr_FR.UTF-8", "de-DE"},
        {nullptr, nullptr, "zh_TW.UTF-8", "zh-TW"},
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "C", "en"},
        {"POSIX", nullptr, "ja_JP.UTF-8", "en"},
        {nullptr, "garbage!", "ja_JP.UTF-8", "en"},
    };
    SetDeviceLanguageOverride("");
    for (const auto& c : cases) {
        ScopedEnv a("LC_ALL", c.lcAll), m("LC_MESSAGES", c.lcMessages), l("LANG", c.lang);
        EXPECT_EQ(DeviceLanguage(), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST(DeviceLanguage, OverrideWinsAndABadOneIsRefused) {
    ScopedEnv a("LC_ALL", "de_DE.UTF-8");
    LogCapture log;
    SetDeviceLanguageOverride("pt_br");
    EXPECT_EQ(DeviceLanguage(), "pt-BR");
    // A refused override leaves the earlier one in force instead of clearing it.
    SetDeviceLanguageOverride("not a language");
    EXPECT_EQ(DeviceLanguage(), "pt-BR");
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    SetDeviceLanguageOverride("");
    EXPECT_EQ(DeviceLanguage(), "de-DE");
}

} // namespace
} // namespace engine
