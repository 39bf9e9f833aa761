/*
 * Builds a table file in memory as a flat run of bytes, with Int32 as the base for floats, lengths
 * and tags.
 */
#include "tools/tablegen/TableWriter.h"

#include <bit>

#include "engine/platform/Md5.h"

namespace tablegen {

void BodyWriter::Int32(int32_t v) {
    // Shifting the unsigned value gives the low byte first on every host: 258 is written as 2, 1,
    // 0, 0.
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        bytes_.push_back(uint8_t(u >> (8 * i)));
}

void BodyWriter::Float(float v) {
    Int32(int32_t(std::bit_cast<uint32_t>(v)));
}

void BodyWriter::Bytes(std::string_view bytes) {
    Int32(int32_t(bytes.size()));
    Raw(bytes);
}

void BodyWriter::Raw(std::string_view bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void BodyWriter::Struct(const BodyWriter& body) {
    Int32(int32_t(body.bytes_.size()));
    bytes_.insert(bytes_.end(), body.bytes_.begin(), body.bytes_.end());
}

std::vector<uint8_t> WriteTableFile(const std::vector<uint8_t>& body, std::string_view buildId) {
    BodyWriter header;
    header.Bytes(table::kMagic);
    header.Int32(table::kFormatVersion);
    header.Bytes(buildId);
    // The digest covers the body alone, so the body must be complete before the header is made.
    header.Bytes(engine::Md5Hex(body.data(), body.size()));
    std::vector<uint8_t> file = header.bytes();
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::vector<uint8_t> WriteTableFile(const table::Table& tables) {
    BodyWriter body;
    tables.ForEachList([&](const auto& list) {
        // Rows follow each other without a count; the row tag in front of each one names its list.
        for (const auto& row : list)
            body.WriteRow(row);
    });
    return WriteTableFile(body.bytes());
}

} // namespace tablegen
