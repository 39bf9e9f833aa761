/*
 * Reads little-endian values from a shared stream and checks the file header. Struct readers move
 * the same position as their parent and differ only in their bound. Any read past the data moves
 * the stream to its end and sets its truncated flag, so callers can check once after many reads.
 */
#include "config/TableReader.h"

#include <bit>
#include <cstring>

#include "engine/platform/Md5.h"
#include "engine/platform/Utf8.h"

namespace table {

bool TableReader::Take(void* out, size_t n) {
    TableStream& s = *stream_;
    // Compares with the bytes left instead of adding n to the position, which could overflow; the
    // position never exceeds the size.
    if (s.data_.size() - s.position_ < n) {
        s.position_ = s.data_.size();
        s.truncated_ = true;
        return false;
    }
    std::memcpy(out, s.data_.data() + s.position_, n);
    s.position_ += n;
    return true;
}

// n is at most 8. The bytes 01 02 00 00 give 0x0201, which is 513.
uint64_t TableReader::ReadLittleEndian(size_t n) {
    uint8_t bytes[8] = {};
    if (!Take(bytes, n)) return 0;
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v |= uint64_t(bytes[i]) << (8 * i);
    return v;
}

int32_t TableReader::ReadTag() {
    const size_t pos = stream_->position_;
    // A value may have crossed the struct's bound, and the unsigned subtraction would then wrap
    // around to a huge number.
    if (pos > bound_ || bound_ - pos < 4) return -1;
    return ReadInt32();
}

int32_t TableReader::ReadInt32() {
    return int32_t(uint32_t(ReadLittleEndian(4)));
}
int64_t TableReader::ReadInt64() {
    return int64_t(ReadLittleEndian(8));
}
uint32_t TableReader::ReadUInt32() {
    return uint32_t(ReadLittleEndian(4));
}
uint64_t TableReader::ReadUInt64() {
    return ReadLittleEndian(8);
}
float TableReader::ReadFloat() {
    return std::bit_cast<float>(uint32_t(ReadLittleEndian(4)));
}
bool TableReader::ReadBool() {
    return ReadLittleEndian(1) != 0;
}

std::string TableReader::ReadBytes() {
    const int32_t n = ReadInt32();
    TableStream& s = *stream_;
    // Checked before allocating: a forged length must not reserve gigabytes.
    if (n < 0 || size_t(n) > s.data_.size() - s.position_) {
        s.position_ = s.data_.size();
        s.truncated_ = true;
        return {};
    }
    std::string bytes(reinterpret_cast<const char*>(s.data_.data() + s.position_), size_t(n));
    s.position_ += size_t(n);
    return bytes;
}

std::string TableReader::ReadString() {
    return engine::EncodeUtf8(engine::DecodeUtf8(ReadBytes()));
}

std::optional<TableReader> TableReader::OpenStruct() {
    const int32_t n = ReadInt32();
    TableStream& s = *stream_;
    // A failed length read gives 0, which only this flag tells apart from an empty struct.
    if (s.truncated_) return std::nullopt;
    if (n < 0 || size_t(n) > s.data_.size() - s.position_) {
        s.position_ = s.data_.size();
        s.truncated_ = true;
        return std::nullopt;
    }
    // At position 100 with a length of 20 the new bound is 120.
    return TableReader(s, s.position_ + size_t(n));
}

HeaderResult TableReader::CheckHeader(std::optional<std::string_view> expectedBuildId) {
    if (ReadString() != kMagic) return HeaderResult::WrongMagic;
    if (ReadInt32() != kFormatVersion) return HeaderResult::WrongVersion;
    const std::string buildId = ReadString();
    if (expectedBuildId && buildId != *expectedBuildId) return HeaderResult::WrongBuildId;
    // Read as raw bytes: the stored digest is compared exactly, not as decoded text.
    const std::string stored = ReadBytes();
    if (stream_->truncated_) return HeaderResult::ChecksumMismatch;
    const TableStream& s = *stream_;
    // Hashes everything after the header without moving the position, so the body can be read
    // next.
    const std::string digest = engine::Md5Hex(s.data_.data() + s.position_, s.data_.size() - s.position_);
    if (digest != stored) return HeaderResult::ChecksumMismatch;
    return HeaderResult::Valid;
}

} // namespace table
