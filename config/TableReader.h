// TableReader: walks the combined table file, a header with a checksum and then tagged fields.
//
// All values are little-endian. A tag is a 32-bit integer with the field type code in its upper
// half and the field index in its lower half; a struct is a 32-bit body length and a body of tagged
// fields. The reader never looks past the end of the data: a value, length prefix or struct body
// that runs past it ends the read as the end of the data does (the stream jumps to its end and every
// later tag read gives -1), so a forged length can neither overrun the buffer nor make it allocate.
// Within the data, only the tag read looks at a struct's bound; a value that crosses the bound of
// its struct is not detected (the exporter writes exactly these records).
//
// The reader does not own the bytes and does not skip unknown tags (they carry no length); it
// counts them so that the loader can report them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace table {

enum class FieldType : uint16_t {
    Int32 = 1,
    Int64 = 2,
    UInt32 = 3,
    UInt64 = 4,
    Float = 5,
    String = 6,
    Bool = 7,
    Enum = 8,
    Struct = 9,
    TableRow = 10,
};

constexpr int32_t MakeTag(FieldType type, uint16_t index) {
    return int32_t((uint32_t(type) << 16) | index);
}

// Header check results, in the order the checks run.
enum class HeaderResult {
    Valid = 0,
    WrongMagic = 1,
    WrongVersion = 2,
    WrongBuildId = 3,
    ChecksumMismatch = 4,
};

inline constexpr std::string_view kMagic = "TT";
inline constexpr int32_t kFormatVersion = 4;

// The bytes of one file and the read position, shared by a reader and the readers of its structs.
class TableStream {
public:
    explicit TableStream(std::span<const uint8_t> data) : data_(data) {}
    size_t position() const { return position_; }
    size_t length() const { return data_.size(); }
    // A value or a length ran past the end of the data.
    bool truncated() const { return truncated_; }

private:
    friend class TableReader;
    std::span<const uint8_t> data_;
    size_t position_ = 0;
    bool truncated_ = false;
};

class TableReader {
public:
    // The top-level reader: its bound is the end of the data.
    explicit TableReader(TableStream& stream) : stream_(&stream), bound_(stream.length()) {}

    // Magic, version, build id (compared only when expectedBuildId is given) and checksum; on
    // Valid the stream stands at the first body byte.
    HeaderResult CheckHeader(std::optional<std::string_view> expectedBuildId);

    // The next 32-bit integer, or -1 (nothing consumed) when fewer than 4 bytes remain before the bound.
    int32_t ReadTag();

    int32_t ReadInt32();
    int64_t ReadInt64();
    uint32_t ReadUInt32();
    uint64_t ReadUInt64();
    float ReadFloat();
    bool ReadBool();
    std::string ReadBytes();
    // UTF-8 text; bytes that are not valid UTF-8 become U+FFFD.
    std::string ReadString();

    // One struct: its body length, then fill(row, structReader) on a reader bounded by the body.
    // A body that runs past the data, or a value inside it that does, gives no row: the read ends
    // as truncated data does, and a half row would be worse than none.
    template <class Row, class Fill>
    std::optional<Row> ReadStruct(Fill&& fill) {
        std::optional<TableReader> body = OpenStruct();
        if (!body) return std::nullopt;
        Row row{};
        fill(row, *body);
        unknownTags_ += body->unknownTags_;
        if (stream_->truncated()) return std::nullopt;
        return row;
    }

    // Counts a tag that the caller did not know (it is ignored, its payload is not skipped).
    void NoteUnknownTag() { ++unknownTags_; }
    size_t unknownTags() const { return unknownTags_; }
    TableStream& stream() const { return *stream_; }

private:
    TableReader(TableStream& stream, size_t bound) : stream_(&stream), bound_(bound) {}
    std::optional<TableReader> OpenStruct();
    // Copies n bytes at the position; when fewer remain, marks the stream truncated and moves it to
    // its end.
    bool Take(void* out, size_t n);
    uint64_t ReadLittleEndian(size_t n);

    TableStream* stream_;
    size_t bound_;
    size_t unknownTags_ = 0;
};

} // namespace table
