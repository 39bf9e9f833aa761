/*
 * Turns locale names into language tags and picks the one for the player. ParseLocaleName serves
 * both the override and the environment, so a tag has the same form whichever it came from.
 * DeviceLanguage checks the override first, under the mutex that SetDeviceLanguageOverride also
 * takes, and reads the environment afresh on each call that finds none.
 */
#include "engine/platform/DeviceLanguage.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace engine {
namespace {

std::mutex gOverrideMutex;
std::string gOverride;

// Plain ASCII ranges here and in the helpers below keep the result independent of the process's C
// locale, unlike isalpha or tolower.
bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True for empty text, so callers check the length as well.
bool AllOf(std::string_view s, bool (*pred)(char)) {
    return std::all_of(s.begin(), s.end(), pred);
}

} // namespace

std::optional<std::string> ParseLocaleName(std::string_view name) {
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") return std::nullopt;
    // language [sep script] [sep region]; a separator always has a subtag after it.
    std::vector<std::string_view> parts;
    // Adds at least one part, even for an empty name, so parts[0] exists. A trailing separator, as
    // in "en_", adds an empty part that fails the region test.
    for (size_t start = 0;;) {
        size_t sep = name.find_first_of("_-", start);
        parts.push_back(
            name.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    std::string_view language = parts[0], script, region;
    if (language.size() < 2 || language.size() > 3 || !AllOf(language, IsAlpha)) return std::nullopt;
    size_t next = 1;
    // Length tells script from region: in "zh_TW" the second part has two letters, so it falls
    // through to the region.
    if (next < parts.size() && parts[next].size() == 4 && AllOf(parts[next], IsAlpha)) script = parts[next++];
    if (next < parts.size()) {
        // Three digits are an area code, as in "es_419".
        std::string_view r = parts[next++];
        if ((r.size() == 2 && AllOf(r, IsAlpha)) || (r.size() == 3 && AllOf(r, IsDigit)))
            region = r;
        else
            return std::nullopt;
    }
    // Anything left over rejects the whole name: "en_US_x" has three parts but next stops at 2.
    if (next != parts.size()) return std::nullopt;
    std::string tag;
    for (char c : language)
        tag.push_back(Lower(c));
    if (!script.empty()) {
        tag.push_back('-');
        tag.push_back(Upper(script[0]));
        for (char c : script.substr(1))
            tag.push_back(Lower(c));
    }
    if (!region.empty()) {
        tag.push_back('-');
        for (char c : region)
            tag.push_back(Upper(c));
    }
    return tag;
}

bool SetDeviceLanguageOverride(std::string_view tag) {
    // Parsed before locking, so a bad tag returns with the old override in place. For an empty tag
    // this stays unset and the override is cleared.
    std::optional<std::string> parsed;
    if (!tag.empty()) {
        parsed = ParseLocaleName(tag);
        if (!parsed) return false;
    }
    std::lock_guard lock(gOverrideMutex);
    gOverride = parsed.value_or(std::string{});
    return true;
}

std::string DeviceLanguage() {
    {
        std::lock_guard lock(gOverrideMutex);
        if (!gOverride.empty()) return gOverride;
    }
    // LANGUAGE lists preferences; entries that are not languages ("C", a typo) are passed over.
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string_view rest = list;
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            // With "C:pt_BR:en", "C" gives none, the text up to its colon is dropped, and "pt_BR"
            // returns "pt-BR".
            if (auto tag = ParseLocaleName(rest.substr(0, colon))) return *tag;
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        // A variable set to nothing counts as unset, so the next one is tried.
        if (!value || !*value) continue;
        // The first set variable decides, as it does for the C library; a bad one is not skipped.
        return ParseLocaleName(value).value_or("en");
    }
    return "en";
}

} // namespace engine
