// TableWriter: writes combined table files, the one format the game's configuration ships in.
//
// BodyWriter appends tagged little-endian fields; WriteTableFile puts the header in front of a
// body: "TT", format version 4, the build id and the MD5 digest of the body as lowercase hex.
// Rows are written list by list in list-index order, every field of a row in declaration order, so
// an export of the same tables is byte-for-byte the same file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/Table.h"

namespace tablegen {

class BodyWriter {
public:
    void Int32(int32_t v);
    void Float(float v);
    void Bytes(std::string_view bytes); // 32-bit length, then the bytes
    void Tag(table::FieldType type, uint16_t index) { Int32(table::MakeTag(type, index)); }
    // A struct: its 32-bit body length, then the body.
    void Struct(const BodyWriter& body);
    void Raw(std::string_view bytes);

    // All fields of a row, as a struct with the row tag of its list in front.
    template <class Row>
    void WriteRow(const Row& row);

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// The header (with the checksum of body) followed by body.
std::vector<uint8_t> WriteTableFile(const std::vector<uint8_t>& body,
                                    std::string_view buildId = table::Table::GetBuildID());
std::vector<uint8_t> WriteTableFile(const table::Table& tables);

template <class Row>
void BodyWriter::WriteRow(const Row& row) {
    BodyWriter fields;
    for (const table::Field<Row>& f : table::RowSchema<Row>::kFields) {
        fields.Int32(f.tag());
        std::visit(
            [&](auto member) {
                const auto& value = row.*member;
                using T = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<T, int32_t>)
                    fields.Int32(value);
                else if constexpr (std::is_same_v<T, float>)
                    fields.Float(value);
                else
                    fields.Bytes(value);
            },
            f.member);
    }
    Int32(table::ListTag<Row>());
    Struct(fields);
}

} // namespace tablegen
