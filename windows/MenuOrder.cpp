/*
 * Turns table cells, dates and progress values into the lists and texts the menu shows.
 * GalleryOrder picks a table row by day number and sends its cell through ParseSequence, which
 * splits it with SplitNames; CategoryPages uses the same splitter for model names. No state is
 * kept between calls, though the date functions also depend on the local time zone. GalleryOrder
 * returns pointers into the table's own rows, so the table must outlive the list and keep its rows
 * in place.
 */
#include "windows/MenuOrder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <set>

#include <fmt/format.h>

#include "config/Table.h"
#include "engine/core/Log.h"

namespace MenuOrder {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    // January and February count as months of the year before, which puts the leap day at the very
    // end of the shifted year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the year counted from 1 March: 1 March gives 0 and 1 January gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant moves day 0 to 1970-01-01. For that date era is 4, yoe 369, doy 306 and doe
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + int64_t(doe) - 719468;
}

std::tm LocalDate(engine::WallTime t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm out{};
    localtime_r(&seconds, &out);
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::string DateText(engine::WallTime t) {
    const std::tm d = LocalDate(t);
    return fmt::format("{:04}-{:02}-{:02}", d.tm_year + 1900, d.tm_mon + 1, d.tm_mday);
}

std::optional<int> DaysSince(std::string_view text, engine::WallTime now) {
    int y = 0;
    unsigned m = 0, d = 0;
    text = Trim(text);
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](size_t at, size_t n, auto& out) {
        auto r = std::from_chars(text.data() + at, text.data() + at + n, out);
        // The number must fill its whole field, so "2024-1 -05" fails although its month begins
        // with a digit.
        return r.ec == std::errc() && r.ptr == text.data() + at + n;
    };
    if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d) || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    const std::tm today = LocalDate(now);
    const int64_t days =
        DaysFromCivil(today.tm_year + 1900, unsigned(today.tm_mon + 1), unsigned(today.tm_mday)) -
        DaysFromCivil(y, m, d);
    // A date later than today counts as 0 days, and the upper bound keeps the cast to int in
    // range.
    return int(std::clamp<int64_t>(days, 0, 1 << 30));
}

std::vector<int32_t> ParseSequence(std::string_view cell) {
    std::vector<int32_t> out;
    std::set<int32_t> seen;
    for (const std::string& part : SplitNames(cell)) {
        int32_t value = 0;
        auto r = std::from_chars(part.data(), part.data() + part.size(), value);
        if (r.ec != std::errc() || r.ptr != part.data() + part.size()) {
            engine::Log::Error(fmt::format("DateSequence: \"{}\" is not a list number; left out", part));
            continue;
        }
        // The first occurrence keeps its place: "3,1,3" gives 3, 1.
        if (!seen.insert(value).second) {
            engine::Log::Error("有重复的排序ID");
            continue;
        }
        out.push_back(value);
    }
    return out;
}

std::vector<const table::mapinfoDefine*> GalleryOrder(const table::Table& tables, int day) {
    std::vector<const table::mapinfoDefine*> out;
    if (tables.DateSequence.empty()) return out;
    // Negative days count as day 0, and the rows repeat in a cycle: with 5 rows, day 7 uses row 2.
    const size_t row = size_t(std::max(day, 0)) % tables.DateSequence.size();
    for (int32_t value : ParseSequence(tables.DateSequence[row].ModelSequence))
        for (const table::mapinfoDefine& model : tables.mapinfo)
            if (model.ListIndex == value) out.push_back(&model);
    return out;
}

std::vector<std::string> SplitNames(std::string_view cell) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= cell.size()) {
        size_t comma = cell.find(',', start);
        if (comma == std::string_view::npos) comma = cell.size();
        std::string_view part = Trim(cell.substr(start, comma - start));
        if (!part.empty()) out.emplace_back(part);
        // At the last part comma equals the cell's size, so start moves past it and ends the loop.
        // "a, ,b" gives "a" and "b".
        start = comma + 1;
    }
    return out;
}

std::vector<Category> CategoryPages(const table::Table& tables) {
    std::vector<Category> out;
    if (tables.sortinfo.empty()) return out;
    const std::string& first = tables.sortinfo.front().type;
    for (const table::sortinfoDefine& row : tables.sortinfo)
        if (row.type != first) out.push_back({row.type, SplitNames(row.ModelName)});
    return out;
}

std::string PercentText(float progress) {
    // In float, in this order, as the percentage has always been computed: 0.12345 → 12.3.
    float scaled = progress * 10.0f;
    scaled *= 100.0f;
    // Cutting keeps an unfinished model from being rounded up: 0.9999 becomes 999 and shows 99.9.
    const float value = std::trunc(scaled) * 0.1f + 0.0f; // no "-0.0"
    std::string text = fmt::format("{:.1f}", value);
    const float shown = std::stof(text);
    if (shown < 0.1f && shown != 0) text = "0.1";
    return text;
}

std::vector<size_t> WorksOrder(const std::vector<float>& percents) {
    std::vector<size_t> started, finished;
    for (size_t i = 0; i < percents.size(); ++i) {
        if (percents[i] == 100)
            finished.push_back(i);
        else if (percents[i] > 0)
            started.push_back(i);
    }
    // The sort must be stable to keep equal cards in input order. Percentages 50, 100, 0, 80 give
    // the indices 3, 0, 1.
    std::stable_sort(started.begin(), started.end(),
                     [&](size_t a, size_t b) { return percents[a] > percents[b]; });
    started.insert(started.end(), finished.begin(), finished.end());
    return started;
}

} // namespace MenuOrder
