/*
 * Turns the bytes of a table file into JSON, either the row count of each list or the rows in
 * full. Both forms share one read pass, which checks the header, then takes the body record by
 * record and counts what is lost on the way. Those counts enter the JSON only when something was
 * lost, so a missing "dropped" key is what marks a complete read.
 */
#include "tools/tablegen/TableJson.h"

#include <map>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "config/Table.h"

namespace tablegen {
namespace {

struct ReadFile {
    table::HeaderResult result;
    table::Table tables;
    nlohmann::ordered_json dropped = nlohmann::ordered_json::object();
};

// The body read as the game reads it (table::Deserialize), noting on the way what the game would
// silently lose: rows cut short by the end of the data, which are left out, and tags that no
// record knows, which are stepped over four bytes at a time and leave what follows misread.
ReadFile Read(std::span<const uint8_t> file) {
    ReadFile out{};
    table::TableStream stream(file);
    table::TableReader reader(stream);
    out.result = reader.CheckHeader(table::Table::GetBuildID());
    if (out.result != table::HeaderResult::Valid) return out;
    std::map<std::string_view, size_t> cut;
    for (int32_t tag = reader.ReadTag(); tag != -1; tag = reader.ReadTag()) {
        // The visitor has no way to stop ForEachList, so known makes the visits after a match
        // return at once. If it is still false afterwards, the tag belongs to no list.
        bool known = false;
        out.tables.ForEachList([&](auto& list) {
            using Row = table::RowOf<std::remove_reference_t<decltype(list)>>;
            if (known || tag != table::ListTag<Row>()) return;
            known = true;
            auto row =
                reader.ReadStruct<Row>([](Row& r, table::TableReader& body) { table::Deserialize(r, body); });
            if (row)
                list.push_back(std::move(*row));
            else
                ++cut[table::RowSchema<Row>::kList];
        });
        if (!known) reader.NoteUnknownTag();
    }
    for (const auto& [list, count] : cut)
        out.dropped[std::string(list)] = count;
    if (reader.unknownTags() > 0) out.dropped["unknown tags"] = reader.unknownTags();
    return out;
}

// The float as the shortest decimal that reads back to it, so 0.1f dumps as 0.1.
double ShortestDouble(float v) {
    // A plain cast to double would print 0.1f as 0.10000000149011612. fmt gives the shortest text
    // that identifies the float, "0.1", and parsing that as a double gives 0.1.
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
    // The library makes an object, not an array, of a braced list of pairs that each begin with a
    // string.
    nlohmann::ordered_json out = {{"result", int(read.result)}, {"rows", rows}};
    if (!read.dropped.empty()) out["dropped"] = read.dropped;
    return out;
}

// Recursive: scalars are left to dump(), but objects and arrays are joined here, because dump()
// either writes no spaces or breaks the lines. {"a":[1,2]} becomes {"a": [1, 2]}.
std::string OneLineJson(const nlohmann::ordered_json& json) {
    if (!json.is_structured()) return json.dump();
    std::string out(1, json.is_object() ? '{' : '[');
    bool first = true;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!first) out += ", ";
        first = false;
        // Wrapping the key in a JSON value lets dump() add the quotes and any escapes.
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
    nlohmann::ordered_json out = {{"result", int(read.result)}, {"tables", tables}};
    if (!read.dropped.empty()) out["dropped"] = read.dropped;
    return out;
}

// A missing "result" counts as -1, so an object without one does not pass as whole.
bool ReadsWhole(const nlohmann::ordered_json& json) {
    return json.value("result", -1) == 0 && !json.contains("dropped");
}

} // namespace tablegen
