/*
 * Checks CheckLanguageOption, which turns a language name typed by the user into a tag or refuses
 * it with a message. One table holds spellings that must come back normalised with the error
 * string left empty. The other holds inputs that must return no value and a message quoting them.
 */
#include "app/LanguageOption.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageOption, TagsOfTheGamesLanguagesAreAcceptedInTheirUsualForm) {
    struct Case {
        const char* given;
        const char* tag;
    };
    for (Case c :
         {Case{"en", "en"}, Case{"en_GB", "en-GB"}, Case{"pt_BR", "pt-BR"}, Case{"zh-hans", "zh-Hans"},
          Case{"zh_Hant_TW", "zh-Hant-TW"}, Case{"zh-TW", "zh-TW"}, Case{"RU", "ru"}, Case{"in", "in"}}) {
        std::string error;
        std::optional<std::string> tag = CheckLanguageOption(c.given, &error);
        // Fatal on purpose: the next check dereferences the optional, which needs a value.
        ASSERT_TRUE(tag) << c.given << ": " << error;
        EXPECT_EQ(*tag, c.tag) << c.given;
        EXPECT_TRUE(error.empty()) << c.given;
    }
}

TEST(LanguageOption, AnythingThatWouldFallBackToEnglishIsRefusedWithTheLanguagesThatWork) {
    struct Case {
        const char* given;
        const char* says; // a part of the message
    };
    for (Case c : {Case{"de", "no texts in the language \"de\""}, Case{"sr_RS", "no texts in the language"},
                   Case{"english", "not a language tag"}, Case{"e", "not a language tag"},
                   Case{"C", "not a language tag"}, Case{"zh-Hanz", "which Chinese"},
                   Case{"zh", "zh-Hans (Simplified) or zh-Hant"}, Case{"zh-Latn", "which Chinese"}}) {
        std::string error;
        EXPECT_FALSE(CheckLanguageOption(c.given, &error)) << c.given;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.given << ": " << error;
        EXPECT_NE(error.find(c.given), std::string::npos) << "the message names what was given: " << error;
        bool chinese = std::string_view(c.given).starts_with("zh");
        // Both sides are booleans, so the list must appear for "de" or "english" and be absent for
        // "zh", "zh-Hanz" and "zh-Latn".
        EXPECT_EQ(error.find("zh-Hant, ja, ko") != std::string::npos, !chinese)
            << "all but a Chinese without a script list the tags: " << error;
    }
}

} // namespace
