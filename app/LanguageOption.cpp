/*
 * Accepts a --lang tag only when the game has texts for it, and otherwise builds the message that
 * names what would work. The checks after parsing use the parsed form, while the messages quote
 * the tag as typed.
 */
#include "app/LanguageOption.h"

#include <fmt/format.h>

#include "config/LanguageName.h"
#include "engine/platform/DeviceLanguage.h"

namespace {

constexpr const char* kKnown = "en, zh-Hans, zh-Hant, ja, ko, th, vi, id, es, pt, fr, ru";

} // namespace

std::optional<std::string> CheckLanguageOption(std::string_view tag, std::string* error) {
    std::optional<std::string> parsed = engine::ParseLocaleName(tag);
    if (!parsed) {
        *error = fmt::format("--lang \"{}\" is not a language tag; the game's languages are {}", tag, kKnown);
        return std::nullopt;
    }
    // Without a hyphen find gives npos and substr keeps the whole tag: "pt-BR" gives "pt", "fr"
    // stays "fr".
    std::string_view language = std::string_view(*parsed).substr(0, parsed->find('-'));
    // English is also the answer for a language without texts, so it counts as a match only when
    // the tag itself says "en".
    if (GameLanguageForDevice(*parsed) != LanguageName::c_english || language == "en") return parsed;
    if (language == "zh")
        *error = fmt::format("--lang \"{}\" does not say which Chinese: zh-Hans (Simplified) or zh-Hant "
                             "(Traditional), or a region such as zh-CN or zh-TW",
                             tag);
    else
        *error = fmt::format("the game has no texts in the language \"{}\" (--lang); its languages are {}",
                             tag, kKnown);
    return std::nullopt;
}
