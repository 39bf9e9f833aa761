// Md5: MD5 digests through OpenSSL's EVP interface.
//
// The configuration table file carries an MD5 of its payload, and this is what checks it. It is a
// checksum against damaged files, not security: nothing here signs, salts or compares in constant
// time, and there is no streaming interface (the table file is read whole).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

using Md5Digest = std::array<uint8_t, 16>;

Md5Digest Md5(const void* data, size_t size);
inline Md5Digest Md5(std::string_view bytes) {
    return Md5(bytes.data(), bytes.size());
}
// Lower-case hexadecimal, 32 characters.
std::string Md5Hex(const void* data, size_t size);
std::string ToHex(const Md5Digest& digest);

} // namespace engine
