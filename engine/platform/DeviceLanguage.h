// DeviceLanguage: the player's language as a tag, "ll" or "ll-RR" ("en", "zh-TW", "pt-BR").
//
// On the desktop it comes from the POSIX locale variables, the first set one of LC_ALL,
// LC_MESSAGES and LANG, as a name like "zh_TW.UTF-8" or "sr_RS@latin" (codeset and modifier are
// dropped). "C", "POSIX", an unset locale or a name that is not a language give "en". An override
// (the game's --lang flag) wins over the locale. Which of these tags the game has texts for is the
// game's business, not this module's; it does not read LANGUAGE lists or scripts ("zh-Hant").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string DeviceLanguage();
// Accepts either form ("pt_BR", "pt-BR"); an empty text clears the override. A text that is not a
// language tag is refused with a warning and leaves the previous choice.
void SetDeviceLanguageOverride(std::string tag);
// "zh_TW.UTF-8" -> "zh-TW", "de" -> "de"; none for "C", "POSIX", "" and names that are not languages.
std::optional<std::string> ParseLocaleName(std::string_view name);

} // namespace engine
