// Utf8: UTF-8 decoding to code points and encoding back.
//
// Malformed input decodes to U+FFFD, one per maximal bad sequence (overlong forms, surrogates,
// values past U+10FFFF and truncated sequences are all malformed), so bad text in a table or a
// file shows replacement marks instead of stopping the game. Encoding replaces surrogates and
// values past U+10FFFF the same way. No normalisation, case mapping or grapheme segmentation.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::u32string DecodeUtf8(std::string_view bytes);
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t codePoint);
constexpr char32_t kReplacementCharacter = 0xFFFD;

} // namespace engine
