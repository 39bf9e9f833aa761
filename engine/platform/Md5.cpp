/*
 * Computes an MD5 digest in one pass over a buffer, with an OpenSSL context that lives for that
 * call, and renders digests as hexadecimal text.
 */
#include "engine/platform/Md5.h"

#include <memory>

#include <openssl/evp.h>

namespace engine {

Md5Digest Md5(const void* data, size_t size) {
    Md5Digest out{};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned int len = 0;
    if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1 &&
        EVP_DigestUpdate(ctx.get(), data, size) == 1)
        EVP_DigestFinal_ex(ctx.get(), out.data(), &len);
    return out;
}

std::string ToHex(const Md5Digest& digest) {
    static const char* kHex = "0123456789abcdef";
    std::string s;
    s.reserve(32);
    for (uint8_t b : digest) {
        // The high half goes first: 0xA7 gives 'a' (10), then '7'.
        s.push_back(kHex[b >> 4]);
        s.push_back(kHex[b & 15]);
    }
    return s;
}

std::string Md5Hex(const void* data, size_t size) {
    return ToHex(Md5(data, size));
}

} // namespace engine
