/*
 * Turns UTF-8 bytes into code points and back, decoding by the lengths that decodeUtf8Sequence
 * reports and encoding by appending one code point at a time.
 */
#include "Util/Utf8.hpp"

namespace tarn::util {

std::u32string decodeUtf8(std::string_view in) {
  std::u32string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const Utf8Sequence seq = decodeUtf8Sequence(in, i);
    if (seq.kind == Utf8Sequence::Kind::Complete) {
      out.push_back(seq.codePoint);
      i += seq.length;
    } else {
      // A sequence cut off by the end is replaced byte by byte like a malformed one: a final E2 82
      // gives two U+FFFD.
      out.push_back(0xFFFD);
      ++i;
    }
  }
  return out;
}

// For example U+20AC takes the three-byte branch and yields E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  // A lower bound, reached when the text is pure ASCII.
  out.reserve(text.size());
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

// Every byte but a continuation byte starts a code point.
std::int64_t codePointWidth(std::string_view s) {
  std::int64_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace tarn::util
