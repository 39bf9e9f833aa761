// Small combined table files built field by field, so each test shows the bytes it is about.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/Table.h"
#include "tools/tablegen/TableWriter.h"

namespace config_testing {

using table::FieldType;
using tablegen::BodyWriter;

// A struct body holding one string field.
inline BodyWriter StringField(uint16_t index, std::string_view text) {
    BodyWriter w;
    w.Tag(FieldType::String, index);
    w.Bytes(text);
    return w;
}

// A row of list `list` whose struct body is `fields`.
inline void AppendRow(BodyWriter& body, uint16_t list, const BodyWriter& fields) {
    body.Tag(FieldType::TableRow, list);
    body.Struct(fields);
}

inline table::Table ReadAll(const std::vector<uint8_t>& file, table::HeaderResult* result = nullptr,
                            size_t* unknownTags = nullptr) {
    table::TableStream stream(file);
    table::TableReader reader(stream);
    table::HeaderResult r = reader.CheckHeader(table::Table::GetBuildID());
    if (result) *result = r;
    table::Table t;
    if (r == table::HeaderResult::Valid) table::Deserialize(t, reader);
    if (unknownTags) *unknownTags = reader.unknownTags();
    return t;
}

// The model list index of mapinfo in the combined file.
inline constexpr uint16_t kMapinfo = 3;
inline constexpr uint16_t kSceneinfo = 6;
inline constexpr uint16_t kGameProps = 1;
inline constexpr uint16_t kDateSequence = 0;

} // namespace config_testing
