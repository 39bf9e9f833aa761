/*
 * Turns the device's language string into one of the game's languages, and converts between
 * LanguageName values and their names. A device string is cut into lower-case subtags; the first
 * picks the language from a table, and only Chinese goes on to the later subtags. Whatever matches
 * nothing ends as English, so the choice cannot fail, while parsing a name can and then gives
 * nullopt.
 */
#include "config/LanguageName.h"

#include <string>
#include <vector>

namespace {

// In enumerator order, because ToString uses the enumerator's value as the index: c_cht has the
// value 2 and finds the third name.
constexpr std::array<std::string_view, 12> kNames = {
    "c_english",    "c_chs",       "c_cht",     "c_japanese",   "c_korean", "c_thai",
    "c_vietnamese", "c_indonesia", "c_spanish", "c_portuguese", "c_french", "c_russian",
};

// Changes only ASCII letters, independent of the locale; other bytes pass through as they are.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Splits "zh_Hant-TW.UTF-8" into lower-case subtags {"zh", "hant", "tw"}.
std::vector<std::string> Subtags(std::string_view tag) {
    tag = tag.substr(0, tag.find_first_of(".@"));
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= makes an empty tag yield one empty subtag, which front() in GameLanguageForDevice
    // relies on. For "pt-BR" the starts are 0 and 3, then 6 passes the size of 5 and ends the
    // loop.
    while (start <= tag.size()) {
        size_t end = tag.find_first_of("-_", start);
        if (end == std::string_view::npos) end = tag.size();
        parts.push_back(Lower(tag.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

LanguageName ChineseFor(const std::vector<std::string>& subtags) {
    // Starts after the language itself. The first subtag that decides wins, so "zh-Hans-HK" is
    // c_chs although "hk" alone would give c_cht.
    for (size_t i = 1; i < subtags.size(); ++i) {
        const std::string& s = subtags[i];
        if (s == "hans" || s == "cn" || s == "sg" || s == "my") return LanguageName::c_chs;
        if (s == "hant" || s == "tw" || s == "hk" || s == "mo") return LanguageName::c_cht;
    }
    return LanguageName::c_english;
}

} // namespace

std::string_view ToString(LanguageName language) {
    return kNames[size_t(language)];
}

std::optional<LanguageName> ParseLanguageName(std::string_view name) {
    // The match is exact and case-sensitive: "c_chs" is found, "chs" is not.
    for (LanguageName l : kLanguageNames)
        if (ToString(l) == name) return l;
    return std::nullopt;
}

LanguageName GameLanguageForDevice(std::string_view deviceLanguage) {
    const std::vector<std::string> subtags = Subtags(deviceLanguage);
    const std::string& lang = subtags.front();
    struct Entry {
        std::string_view code;
        LanguageName language;
    };
    // "in" is the old code for Indonesian that some phones still report.
    static constexpr Entry kByCode[] = {
        {"fr", LanguageName::c_french},    {"id", LanguageName::c_indonesia},
        {"in", LanguageName::c_indonesia}, {"ja", LanguageName::c_japanese},
        {"ko", LanguageName::c_korean},    {"pt", LanguageName::c_portuguese},
        {"ru", LanguageName::c_russian},   {"es", LanguageName::c_spanish},
        {"th", LanguageName::c_thai},      {"vi", LanguageName::c_vietnamese},
        {"en", LanguageName::c_english},
    };
    for (const Entry& e : kByCode)
        if (lang == e.code) return e.language;
    // Chinese is kept out of the table because the language code alone does not settle which
    // script to use.
    if (lang == "zh") return ChineseFor(subtags);
    return LanguageName::c_english;
}
