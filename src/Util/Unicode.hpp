// Character classes of the input languages. Letters, numbers and the
// invisible characters follow the data of Unicode 12.1 (not the machine's own,
// newer data), so that the accepted names and the messages do not change with
// the platform.
#pragma once

#include "Util/Cxx20.hpp"

namespace tarn::util {

// General category Lu, Ll, Lt, Lm or Lo.
bool isUnicodeLetter(char32_t c);
// A letter, or general category Nd, Nl or No.
bool isUnicodeLetterOrNumber(char32_t c);
// A character that shows nothing of its own where it stands: general category
// Cc, Cf, Cs, Co or Cn (unassigned in Unicode 12.1), a separator (Zs, Zl, Zp)
// other than the blank U+0020, or a default-ignorable code point. False
// beyond U+10FFFF.
bool isUnicodeInvisible(char32_t c);

// Tab, line feed, vertical tab, form feed, carriage return, blank, no-break
// space, and the space separators U+1680, U+2000 to U+200A, U+202F, U+205F,
// U+3000. Next line, the line and paragraph separators, zero-width space and
// the byte-order mark are not white space.
constexpr bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace tarn::util
