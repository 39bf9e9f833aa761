// TableJson: what a combined table file holds, as JSON for designers and scripts.
//
// CheckJson gives {"result": N, "rows": {LIST: COUNT, ...}} and DumpJson gives
// {"result": N, "tables": {LIST: [ROW, ...], ...}}, with N the header check's result code, the nine
// lists in list order and each row as an object of all its fields by name (numbers as numbers,
// text as strings). As in the game, a file that fails its header check shows nine empty lists.
// A file whose header is right but whose body does not read whole also has
// "dropped": {LIST: ROWS, ..., "unknown tags": COUNT}: the rows of each list that the end of the data
// cut short (the game leaves them out), and the tags that no record knows (the game steps over them
// four bytes at a time, so what follows is misread).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

namespace tablegen {

nlohmann::ordered_json CheckJson(std::span<const uint8_t> file);
nlohmann::ordered_json DumpJson(std::span<const uint8_t> file);
// True for a CheckJson or DumpJson result of a valid file that read whole.
bool ReadsWhole(const nlohmann::ordered_json& json);

// One line with a space after each ":" and ",", as in {"result": 0, "rows": {"DateSequence": 7}}.
std::string OneLineJson(const nlohmann::ordered_json& json);

} // namespace tablegen
