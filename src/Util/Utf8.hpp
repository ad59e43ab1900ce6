// UTF-8 text. One decoder of well-formed sequences serves both readings of
// input: the lenient one of formula text and command lines, and the strict,
// incremental one of problem files (Problem/Parse.hpp).
//
//   decodeUtf8Sequence(bytes, i)   the sequence that starts at bytes[i]: its
//                                  code point and length, malformed, or cut off
//                                  by the end of the bytes
//   decodeUtf8(bytes)              a whole text; a byte that starts no
//                                  well-formed sequence becomes U+FFFD
//   appendUtf8(out, c)             the bytes of one code point
//   encodeUtf8(text)               the bytes of a text
//   codePointWidth(s)              number of code points of a UTF-8 string
#pragma once

#include "Util/Cxx20.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn::util {

struct Utf8Sequence {
  enum class Kind : std::uint8_t {
    Complete,   // codePoint, taking length bytes
    Malformed,  // no well-formed sequence starts here
    CutOff,     // well-formed so far, but the bytes end inside it
  };
  Kind kind;
  char32_t codePoint = 0;
  std::size_t length = 0;
};

// Well-formed: no overlong form, no surrogate, nothing above U+10FFFF. The
// admissible second bytes are narrowed by the first, so that these are
// rejected before the code point is assembled. Requires i < bytes.size().
inline Utf8Sequence decodeUtf8Sequence(std::string_view bytes, std::size_t i) {
  using K = Utf8Sequence::Kind;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned b0 = byte(i);
  if (b0 < 0x80) return {K::Complete, b0, 1};
  std::size_t len = 0;
  unsigned lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {K::Malformed};
  }
  std::size_t k = 1;
  for (; k < len && i + k < bytes.size(); ++k) {
    const unsigned b = byte(i + k);
    if (k == 1 ? b < lo || b > hi : b < 0x80 || b > 0xBF) return {K::Malformed};
  }
  if (k < len) return {K::CutOff};
  char32_t cp = b0 & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (std::size_t j = 1; j < len; ++j) cp = (cp << 6) | (byte(i + j) & 0x3F);
  return {K::Complete, cp, len};
}

std::u32string decodeUtf8(std::string_view utf8);
void appendUtf8(std::string& out, char32_t c);
std::string encodeUtf8(std::u32string_view text);

std::int64_t codePointWidth(std::string_view s);

}  // namespace tarn::util
