// DeviceLanguage: the player's language as a tag, "ll", "ll-RR", "ll-Ssss" or "ll-Ssss-RR" ("en",
// "zh-TW", "pt-BR", "zh-Hant-TW"), a language with an optional script and region.
//
// On the desktop it comes from the environment as desktop programs read it: first LANGUAGE, a
// colon-separated list of preferences ("zh_TW:zh:en") of which the first usable entry decides,
// then the first set one of the POSIX locale variables LC_ALL, LC_MESSAGES and LANG, as a name
// like "zh_TW.UTF-8" or "sr_RS@latin" (codeset and modifier are dropped). "C", "POSIX", an unset
// locale or a name that is not a language give "en". An override (the game's --lang flag) wins
// over the environment. Which of these tags the game has texts for is the game's business, not
// this module's: it checks the form of a tag, not whether its language exists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string DeviceLanguage();
// Accepts either separator ("pt_BR", "pt-BR", "zh_Hant_TW"); an empty text clears the override.
// Returns false, and leaves the previous choice, for a text that is not a language tag: the caller
// tells the player (release builds show no warnings).
bool SetDeviceLanguageOverride(std::string_view tag);
// "zh_TW.UTF-8" -> "zh-TW", "zh-hant-tw" -> "zh-Hant-TW", "de" -> "de"; none for "C", "POSIX", ""
// and names that are not languages.
std::optional<std::string> ParseLocaleName(std::string_view name);

} // namespace engine
