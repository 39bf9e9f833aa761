// LanguageName: the game's languages, and the choice of one from the device's language.
//
// A language is named by its enumerator name, which is also its column in the language table.
// Device languages arrive as "ll", "ll-RR", "ll-Ssss" or "ll-Ssss-RR" (an ISO 639 language,
// optionally a script and a region); for Chinese the script decides before the region ("zh-Hans",
// "zh-Hant-TW"). Any language that the game has no texts for, and Chinese with neither region nor
// script, falls back to English.
#pragma once

#include <array>
#include <optional>
#include <string_view>

enum class LanguageName {
    c_english,
    c_chs,
    c_cht,
    c_japanese,
    c_korean,
    c_thai,
    c_vietnamese,
    c_indonesia,
    c_spanish,
    c_portuguese,
    c_french,
    c_russian,
};

inline constexpr std::array<LanguageName, 12> kLanguageNames = {
    LanguageName::c_english,    LanguageName::c_chs,       LanguageName::c_cht,
    LanguageName::c_japanese,   LanguageName::c_korean,    LanguageName::c_thai,
    LanguageName::c_vietnamese, LanguageName::c_indonesia, LanguageName::c_spanish,
    LanguageName::c_portuguese, LanguageName::c_french,    LanguageName::c_russian,
};

std::string_view ToString(LanguageName language);
std::optional<LanguageName> ParseLanguageName(std::string_view name);

// The game language for a device language such as "fr", "pt-BR", "zh-TW" or "zh-Hans-CN"
// (case and "_" separators are accepted, and a ".UTF-8" or "@variant" suffix is ignored).
LanguageName GameLanguageForDevice(std::string_view deviceLanguage);
