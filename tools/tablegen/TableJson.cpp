/*
 * Reads a combined table file from memory and turns it into JSON, either as row counts per list or
 * as the rows themselves. Both entry points first go through Read, which checks the header and
 * fills the tables only when it is valid, then walk the lists with ForEachList. Field names and
 * types come from the row schemas, so the JSON follows them without naming a field here.
 * OneLineJson is separate and only formats JSON that is already built.
 */
#include "tools/tablegen/TableJson.h"

#include <string>

#include <fmt/format.h>

#include "config/Table.h"

namespace tablegen {
namespace {

struct ReadFile {
    table::HeaderResult result;
    table::Table tables;
};

ReadFile Read(std::span<const uint8_t> file) {
    ReadFile out{};
    table::TableStream stream(file);
    table::TableReader reader(stream);
    out.result = reader.CheckHeader(table::Table::GetBuildID());
    // Skipped on a bad header, which leaves the tables as they were default-made, so callers can
    // walk them either way.
    if (out.result == table::HeaderResult::Valid) table::Deserialize(out.tables, reader);
    return out;
}

// The float as the shortest decimal that reads back to it, so 0.1f dumps as 0.1.
double ShortestDouble(float v) {
    // Widening 0.1f straight to double would print as 0.10000000149011612.
    return std::stod(fmt::format("{}", v));
}

template <class Row>
nlohmann::ordered_json RowJson(const Row& row) {
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
    for (const table::Field<Row>& f : table::RowSchema<Row>::kFields) {
        std::visit(
            [&](auto member) {
                const auto& value = row.*member;
                using T = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<T, float>)
                    obj[std::string(f.name)] = ShortestDouble(value);
                else
                    obj[std::string(f.name)] = value;
            },
            f.member);
    }
    return obj;
}

} // namespace

nlohmann::ordered_json CheckJson(std::span<const uint8_t> file) {
    const ReadFile read = Read(file);
    nlohmann::ordered_json rows = nlohmann::ordered_json::object();
    read.tables.ForEachList([&](const auto& list) {
        using Row = table::RowOf<std::remove_cvref_t<decltype(list)>>;
        rows[std::string(table::RowSchema<Row>::kList)] = list.size();
    });
    return {{"result", int(read.result)}, {"rows", rows}};
}

std::string OneLineJson(const nlohmann::ordered_json& json) {
    // Ends the recursion: numbers, strings and null have no children to space out.
    if (!json.is_structured()) return json.dump();
    std::string out(1, json.is_object() ? '{' : '[');
    bool first = true;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!first) out += ", ";
        first = false;
        // The key goes through a JSON value of its own so that dump() quotes and escapes it.
        if (json.is_object()) out += nlohmann::ordered_json(it.key()).dump() + ": ";
        out += OneLineJson(*it);
    }
    return out + (json.is_object() ? '}' : ']');
}

nlohmann::ordered_json DumpJson(std::span<const uint8_t> file) {
    const ReadFile read = Read(file);
    nlohmann::ordered_json tables = nlohmann::ordered_json::object();
    read.tables.ForEachList([&](const auto& list) {
        using Row = table::RowOf<std::remove_cvref_t<decltype(list)>>;
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const Row& row : list)
            rows.push_back(RowJson(row));
        tables[std::string(table::RowSchema<Row>::kList)] = rows;
    });
    return {{"result", int(read.result)}, {"tables", tables}};
}

} // namespace tablegen
