// The field lists of the row records: one description per field (name, index, member), from which
// the reader fills a row, the exporter writes one and the dump names its fields. Keeping the tags in
// one place is what lets a text table, the binary file and the game agree.
//
// Records use 32-bit integers, floats and strings only; a field's tag is its type code in the upper
// half and its position in the record's declaration order in the lower half.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "config/TableReader.h"

namespace table {

template <class Row>
struct Field {
    using Member = std::variant<int32_t Row::*, float Row::*, std::string Row::*>;

    std::string_view name;
    uint16_t index;
    Member member;
    // A comma-separated list of names (split on "," only, so its items carry no spaces).
    bool isList = false;

    constexpr FieldType type() const {
        switch (member.index()) {
        case 0:
            return FieldType::Int32;
        case 1:
            return FieldType::Float;
        default:
            return FieldType::String;
        }
    }
    constexpr int32_t tag() const { return MakeTag(type(), index); }
};

// Specialised once per row record (TableRecords.h): its list's name in the combined file, that
// list's position, and its fields in declaration order.
template <class Row>
struct RowSchema;

template <class Row>
const Field<Row>* FindField(int32_t tag) {
    for (const Field<Row>& f : RowSchema<Row>::kFields)
        if (f.tag() == tag) return &f;
    return nullptr;
}

template <class Row>
const Field<Row>* FindField(std::string_view name) {
    for (const Field<Row>& f : RowSchema<Row>::kFields)
        if (f.name == name) return &f;
    return nullptr;
}

// Fills one row from its struct body: known tags overwrite their field (the last occurrence wins),
// unknown tags are ignored without skipping anything, and the bound of the struct ends the row.
template <class Row>
void DeserializeRow(Row& row, TableReader& reader) {
    for (int32_t tag = reader.ReadTag(); tag != -1; tag = reader.ReadTag()) {
        const Field<Row>* f = FindField<Row>(tag);
        if (!f) {
            reader.NoteUnknownTag();
            continue;
        }
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(row.*member)>;
                if constexpr (std::is_same_v<T, int32_t>)
                    row.*member = reader.ReadInt32();
                else if constexpr (std::is_same_v<T, float>)
                    row.*member = reader.ReadFloat();
                else
                    row.*member = reader.ReadString();
            },
            f->member);
    }
}

} // namespace table
