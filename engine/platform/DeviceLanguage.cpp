/*
 * Picks the device language from an override or else from the locale environment variables,
 * passing both through one parser that yields forms such as "en" or "zh-TW". The override is
 * shared state, read and written under a mutex. English is the answer when no usable name is
 * found.
 */
#include "engine/platform/DeviceLanguage.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::mutex gOverrideMutex;
std::string gOverride;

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

bool AllOf(std::string_view s, bool (*pred)(char)) {
    return std::all_of(s.begin(), s.end(), pred);
}

} // namespace

std::optional<std::string> ParseLocaleName(std::string_view name) {
    // Drops encoding and modifier: "zh_TW.UTF-8" becomes "zh_TW".
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") return std::nullopt;
    size_t sep = name.find_first_of("_-");
    std::string_view language = name.substr(0, sep);
    std::string_view region = sep == std::string_view::npos ? std::string_view{} : name.substr(sep + 1);
    if (language.size() < 2 || language.size() > 3 || !AllOf(language, IsAlpha)) return std::nullopt;
    // A region is two letters or three digits, as in "es-419".
    bool regionOk = region.empty() || (region.size() == 2 && AllOf(region, IsAlpha)) ||
                    (region.size() == 3 && AllOf(region, IsDigit));
    // A separator with nothing after it, as in "en_", is refused.
    if (sep != std::string_view::npos && (region.empty() || !regionOk)) return std::nullopt;
    std::string tag;
    for (char c : language)
        tag.push_back(Lower(c));
    if (!region.empty()) {
        tag.push_back('-');
        for (char c : region)
            tag.push_back(Upper(c));
    }
    return tag;
}

void SetDeviceLanguageOverride(std::string tag) {
    std::optional<std::string> parsed;
    // An empty tag skips parsing and clears the override; an invalid one leaves the current
    // override in place.
    if (!tag.empty()) {
        parsed = ParseLocaleName(tag);
        if (!parsed) {
            Log::Warning(
                fmt::format("language \"{}\" is not a language tag like \"en\" or \"zh-TW\"; ignored", tag));
            return;
        }
    }
    std::lock_guard lock(gOverrideMutex);
    gOverride = parsed.value_or(std::string{});
}

std::string DeviceLanguage() {
    {
        std::lock_guard lock(gOverrideMutex);
        if (!gOverride.empty()) return gOverride;
    }
    // With LC_ALL=C and LANG=fr_FR the result is "en", since LC_ALL is read first. A variable set
    // to an empty string counts as unset.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        // The first set variable decides, as it does for the C library; a bad one is not skipped.
        return ParseLocaleName(value).value_or("en");
    }
    return "en";
}

} // namespace engine
