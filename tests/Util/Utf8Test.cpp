#include "Util/Utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace tarn::util;

namespace {

using K = Utf8Sequence::Kind;

// The boundaries of each sequence length, the forms that must be refused
// (overlong, surrogate, above U+10FFFF, stray continuation), and the
// difference between a sequence cut off by the end of the bytes and one whose
// next byte is wrong.
TEST(Utf8Sequence, WellFormedAtTheBoundariesOnly) {
  struct Case {
    std::string_view bytes;
    K kind;
    char32_t codePoint;
    std::size_t length;
  };
  const Case cases[] = {
      {"a", K::Complete, U'a', 1},
      {std::string_view("\0", 1), K::Complete, 0, 1},
      {"\x7F", K::Complete, 0x7F, 1},
      {"\xC2\x80", K::Complete, 0x80, 2},
      {"\xDF\xBF", K::Complete, 0x7FF, 2},
      {"\xE0\xA0\x80", K::Complete, 0x800, 3},
      {"\xED\x9F\xBF", K::Complete, 0xD7FF, 3},
      {"\xEE\x80\x80", K::Complete, 0xE000, 3},
      {"\xEF\xBF\xBF", K::Complete, 0xFFFF, 3},
      {"\xF0\x90\x80\x80", K::Complete, 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", K::Complete, 0x10FFFF, 4},
      {"\xCE\xB5z", K::Complete, 0x3B5, 2},  // stops after its own bytes
      {"\x80", K::Malformed, 0, 0},
      {"\xC0\xAF", K::Malformed, 0, 0},
      {"\xC1\xBF", K::Malformed, 0, 0},
      {"\xE0\x9F\xBF", K::Malformed, 0, 0},
      {"\xED\xA0\x80", K::Malformed, 0, 0},
      {"\xF0\x8F\xBF\xBF", K::Malformed, 0, 0},
      {"\xF4\x90\x80\x80", K::Malformed, 0, 0},
      {"\xF5\x80\x80\x80", K::Malformed, 0, 0},
      {"\xFF", K::Malformed, 0, 0},
      {"\xE2\x28\xA1", K::Malformed, 0, 0},
      {"\xE2\x86\x28", K::Malformed, 0, 0},
      {"\xE0\x80", K::Malformed, 0, 0},  // refused before the end is reached
      {"\xC3", K::CutOff, 0, 0},
      {"\xE2\x86", K::CutOff, 0, 0},
      {"\xF0\x9D\x90", K::CutOff, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    const Utf8Sequence seq = decodeUtf8Sequence(c.bytes, 0);
    EXPECT_EQ(seq.kind, c.kind);
    if (c.kind == K::Complete) {
      EXPECT_EQ(seq.codePoint, c.codePoint);
      EXPECT_EQ(seq.length, c.length);
    }
  }
}

TEST(Utf8Sequence, StartsWhereAsked) {
  const std::string_view bytes = "x\xE2\x86\x92y";
  const Utf8Sequence seq = decodeUtf8Sequence(bytes, 1);
  EXPECT_EQ(seq.kind, K::Complete);
  EXPECT_EQ(seq.codePoint, 0x2192);
  EXPECT_EQ(seq.length, 3u);
  EXPECT_EQ(decodeUtf8Sequence(bytes.substr(0, 3), 1).kind, K::CutOff);
}

// The lenient reading replaces one byte at a time and carries on, so a bad
// sequence costs as many U+FFFD as it has bytes up to the next good start.
TEST(Utf8Text, LenientDecodingReplacesByteByByte) {
  struct Case {
    std::string_view bytes;
    std::u32string chars;
  };
  const Case cases[] = {
      {"", U""},
      {"a\xE2\x86\x92"
       "b",
       U"a\u2192b"},
      {"\xED\xA0\x80"
       "a",
       U"\uFFFD\uFFFD\uFFFDa"},
      {"\xE2\x86"
       "a",
       U"\uFFFD\uFFFDa"},
      {"a\xF0\x9D\x90", U"a\uFFFD\uFFFD\uFFFD"},
      {"\x80\xCE\xB5", U"\uFFFD\u03B5"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.chars) << ::testing::PrintToString(std::string(c.bytes));
}

TEST(Utf8Text, EncodingInvertsDecoding) {
  const std::u32string text = U"a\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF";
  EXPECT_EQ(decodeUtf8(encodeUtf8(text)), text);
  std::string one;
  appendUtf8(one, 0x1D4AF);
  EXPECT_EQ(one, "\xF0\x9D\x92\xAF");
}

TEST(Utf8Text, WidthCountsCodePointsNotBytes) {
  EXPECT_EQ(codePointWidth(""), 0);
  EXPECT_EQ(codePointWidth("abc"), 3);
  EXPECT_EQ(codePointWidth("\xE2\x88\x80\xF0\x9D\x92\xAF"
                           "+\xCC\x82"),
            4);
}

}  // namespace
