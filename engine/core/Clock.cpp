/*
 * Converts wall time to and from ISO 8601 text through a broken-down std::tm. Formatting uses the
 * local zone; parsing picks mktime or timegm by the text's ending.
 */
#include "engine/core/Clock.h"

#include <cstdio>
#include <ctime>

namespace engine {

std::string FormatIsoTime(WallTime t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

bool ParseIsoTime(const std::string& text, WallTime* out) {
    std::tm tm{};
    int n = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &n) != 6)
        return false;
    // The month is checked while still 1 to 12; the shift to tm's zero-based months comes
    // afterwards.
    if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 60)
        return false;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // A closing "Z" marks UTC; anything else is read as local time.
    if (size_t(n) + 1 == text.size() && text[size_t(n)] == 'Z') {
        *out = std::chrono::system_clock::from_time_t(timegm(&tm));
        return true;
    }
    // A negative value makes mktime work out daylight saving for that date; the zero from tm{}
    // would claim standard time.
    tm.tm_isdst = -1;
    std::time_t tt = std::mktime(&tm);
    if (tt == static_cast<std::time_t>(-1)) return false;
    *out = std::chrono::system_clock::from_time_t(tt);
    return true;
}

} // namespace engine
