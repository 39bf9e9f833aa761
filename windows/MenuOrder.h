// MenuOrder: the rules behind the main menu's lists, apart from its nodes so they can be checked
// on their own — the daily Gallery order, the category pages, the calendar day count, the
// percentage text of a card and the "My Works" order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"

namespace table {
class Table;
struct mapinfoDefine;
} // namespace table

namespace MenuOrder {

// A calendar date as "YYYY-MM-DD" (the long date text the time record keeps), in local time.
std::string DateText(engine::WallTime t);
// Whole calendar days from a date text to the day of `now`, at least 0; nullopt for a text that is
// not a date.
std::optional<int> DaysSince(std::string_view dateText, engine::WallTime now);

// The list numbers of one DateSequence cell in order; a repeated number logs "有重复的排序ID" and
// is kept once, a part that is not a number is logged and left out.
std::vector<int32_t> ParseSequence(std::string_view cell);
// The Gallery's models on day `day` (counted from the first start): the DateSequence row
// day mod rows, and for each of its numbers the mapinfo rows of that ListIndex in table order. No
// rows, no models.
std::vector<const table::mapinfoDefine*> GalleryOrder(const table::Table& tables, int day);

// One category page: its label key and its model names, in the row's order.
struct Category {
    std::string type;
    std::vector<std::string> models;
};
// Every sortinfo row after the first whose type differs from the first row's.
std::vector<Category> CategoryPages(const table::Table& tables);
// The comma-separated parts of a cell, empty parts dropped.
std::vector<std::string> SplitNames(std::string_view cell);

// A card's percentage: progress × 100 cut to one decimal ("12.3"); a value that rounds below 0.1
// but is not 0 shows as "0.1".
std::string PercentText(float progress);

// Indices into `percents` in "My Works" order: started cards (0 < p < 100) by descending
// percentage, then the finished ones (p = 100); cards not started are left out. Equal cards keep
// their Gallery order.
std::vector<size_t> WorksOrder(const std::vector<float>& percents);

} // namespace MenuOrder
