/*
 * Pins down the UTF-8 conversions and the MD5 digest with fixed inputs and outputs. Malformed
 * input is no failure in either UTF-8 direction: it turns into replacement characters, and the
 * tables fix how many.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/platform/Md5.h"
#include "engine/platform/Utf8.h"

namespace engine {
namespace {

constexpr char32_t kBad = kReplacementCharacter;

struct DecodeCase {
    const char* name;
    std::string_view bytes;
    std::u32string expected;
};

TEST(Utf8, DecodeTable) {
    using namespace std::string_view_literals;
    // A cut-off sequence that was valid so far gives one replacement: E2 82 at the end becomes a
    // single one. Where the second byte already rules the sequence out, each byte gives its own:
    // E0 must be followed by A0 or more, so E0 80 AF becomes three. The sv suffix keeps the
    // embedded NUL, and "b" is a separate literal because the hex escape before it would swallow
    // it.
    const DecodeCase cases[] = {
        {"ascii", "Az", U"Az"},
        {"embedded NUL", "a\0b"sv, std::u32string(U"a\0b", 3)},
        {"two bytes", "\xC3\xA9", U"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", U"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"chinese model name", "\xE8\x9E\xBA\xE6\x97\x8B", U"\u87BA\u65CB"},
        {"last before surrogates", "\xED\x9F\xBF", U"\uD7FF"},
        {"highest code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"overlong two bytes", "\xC0\xAF", {kBad, kBad}},
        {"overlong three bytes", "\xE0\x80\xAF", {kBad, kBad, kBad}},
        {"overlong four bytes", "\xF0\x80\x80\xAF", {kBad, kBad, kBad, kBad}},
        {"high surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
        {"low surrogate", "\xED\xBF\xBF", {kBad, kBad, kBad}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
        {"lead byte past F4", "\xF5\x80", {kBad, kBad}},
        {"truncated at the end", "a\xE2\x82", {U'a', kBad}},
        {"truncated four bytes", "\xF0\x9F\x98", {kBad}},
        {"truncated before ascii",
         "\xE2\x82"
         "b",
         {kBad, U'b'}},
        {"lone continuation",
         "\x80"
         "x",
         {kBad, U'x'}},
        {"invalid byte", "\xFF\xFE", {kBad, kBad}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.name;
}

TEST(Utf8, EncodeRoundTripsAndReplacesWhatCannotBeEncoded) {
    // Holds sequences of one, two, three and four bytes.
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE8\x9E\xBA";
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(text)), text);
    // D800 is a surrogate and 110000 lies one past the last code point. UTF-8 has no form for
    // them, so each becomes EF BF BD, which is U+FFFD.
    EXPECT_EQ(EncodeUtf8(std::u32string{0xD800}), "\xEF\xBF\xBD");
    EXPECT_EQ(EncodeUtf8(std::u32string{0x110000}), "\xEF\xBF\xBD");
}

TEST(Md5, KnownVectors) {
    // The last two inputs cross MD5's 64-byte block. 62 bytes leave no room for the 8-byte length,
    // so the padding needs a second block; 80 bytes fill one block and run into the next.
    const std::pair<std::string_view, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, hex] : cases) {
        EXPECT_EQ(Md5Hex(input.data(), input.size()), hex) << input;
        // The raw digest put through ToHex must agree with the direct hex form.
        EXPECT_EQ(ToHex(Md5(input)), hex) << input;
    }
}

} // namespace
} // namespace engine
