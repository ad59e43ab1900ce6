/*
 * Backs the header's templates with their non-template parts: position arithmetic, merging and
 * rendering of errors, quoting of text for messages, reading ahead from a feed, the character
 * primitives, and the measure of free stack. A primitive looks at characters through State, which
 * pulls from the feed via Input::extend. It returns a Reply whose ParseError already holds quoted
 * text from stringForm or charForm. Those errors travel through merge and expect until
 * showParseError turns them into lines. withCharactersShown works on that finished text, so it has
 * to understand exactly the escapes that appendEscaped and runsInto produce.
 */
#include "Util/Parser.hpp"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace tarn::util {

// ---------------------------------------------------------------- positions

void advancePosition(std::int64_t& line, std::int64_t& column, char32_t c) {
  if (c == U'\n') {
    ++line;
    column = 1;
  } else if (c == U'\t') {
    // Columns start at 1, so the remainder is taken of column - 1: from column 1 or 8 a tab leads
    // to 9, and from 9 to 17.
    column = column + 8 - ((column - 1) % 8);
  } else {
    ++column;
  }
}

SourcePos advancePosition(SourcePos pos, char32_t c) {
  advancePosition(pos.line, pos.column, c);
  return pos;
}

std::string showSourcePos(const SourcePos& pos) {
  std::string lc = "(line " + std::to_string(pos.line) + ", column " + std::to_string(pos.column) + ")";
  if (pos.name.empty()) return lc;
  return "\"" + pos.name + "\" " + lc;
}

// ------------------------------------------------------------------- errors

ParseError merge(ParseError e1, ParseError e2) {
  if (e2.messages.empty() && !e1.messages.empty()) return e1;
  if (e1.messages.empty() && !e2.messages.empty()) return e2;
  // Positions are compared only when both errors have messages or neither has, so a bare error
  // further on cannot hide a useful earlier one.
  const auto c = e1.pos <=> e2.pos;
  if (c > 0) return e1;
  if (c < 0) return e2;
  if (e1.messages.empty()) {
    e1.messages = std::move(e2.messages);
  } else {
    e1.messages.reserve(e1.messages.size() + e2.messages.size());
    for (auto& m : e2.messages) e1.messages.push_back(std::move(m));
  }
  return e1;
}

ParseError expect(ParseError e, std::string_view label) {
  // The label comes first even if e held no Expect message, and messages of other kinds keep their
  // relative order.
  std::vector<Message> out;
  out.reserve(e.messages.size() + 1);
  out.push_back(expectMsg(std::string(label)));
  for (auto& m : e.messages) {
    if (m.kind != MessageKind::Expect) out.push_back(std::move(m));
  }
  e.messages = std::move(out);
  return e;
}

namespace {

// Drops empty and repeated texts, keeping first occurrences.
std::vector<std::string> cleanTexts(std::vector<std::string> texts) {
  std::vector<std::string> out;
  for (auto& t : texts) {
    // Empty texts are dropped here, so a list holding nothing else makes showMany return an empty
    // string, which showParseError then skips as a line.
    if (t.empty()) continue;
    bool seen = false;
    for (const auto& o : out) seen = seen || o == t;
    if (!seen) out.push_back(std::move(t));
  }
  return out;
}

// "a", "a or b", "a, b or c".
std::string commasOr(const std::vector<std::string>& ts) {
  if (ts.empty()) return "";
  if (ts.size() == 1) return ts[0];
  std::string out;
  for (std::size_t i = 0; i + 1 < ts.size(); ++i) {
    if (i > 0) out += ", ";
    out += ts[i];
  }
  return out + " or " + ts.back();
}

std::string showMany(const std::string& prefix, std::vector<std::string> texts) {
  auto ts = cleanTexts(std::move(texts));
  if (ts.empty()) return "";
  return prefix.empty() ? commasOr(ts) : prefix + " " + commasOr(ts);
}

}  // namespace

std::string showParseError(const ParseError& e) {
  std::string out = showSourcePos(e.pos) + ":";
  if (e.messages.empty()) return out + "unknown parse error";
  std::vector<std::string> sys, unexp, exp, plain;
  for (const auto& m : e.messages) {
    switch (m.kind) {
      case MessageKind::SysUnExpect: sys.push_back(m.text); break;
      case MessageKind::UnExpect: unexp.push_back(m.text); break;
      case MessageKind::Expect: exp.push_back(m.text); break;
      case MessageKind::Message: plain.push_back(m.text); break;
    }
  }
  std::string sysLine;
  // A SysUnExpect is shown only when no UnExpect is present, and then only the first one, since
  // after merging several may describe the same spot. Its empty text stands for the end of the
  // input.
  if (unexp.empty() && !sys.empty())
    sysLine = sys.front().empty() ? "unexpected end of input" : "unexpected " + sys.front();
  std::vector<std::string> lines;
  for (auto& l : {sysLine, showMany("unexpected", unexp), showMany("expecting", exp), showMany("", plain)}) {
    if (l.empty()) continue;
    bool seen = false;
    for (const auto& o : lines) seen = seen || o == l;
    if (!seen) lines.push_back(l);
  }
  for (const auto& l : lines) out += "\n" + l;
  return out;
}

namespace {

// Indexed by the code of the control character. Entries 7 to 13 are letters, so that with the
// backslash in front they read \a, \b, \t, \n, \v, \f and \r.
constexpr std::array<const char*, 32> kControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "a",   "b",   "t",  "n",   "v",   "f",  "r",  "SO", "SI",
    "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US"};

// The escape of c shared by both quoted forms; the quote marks are the
// callers' business.
void appendEscaped(std::string& out, char32_t c) {
  // The backslash has to be tested before the printable range, which contains it; otherwise it
  // would come out single and read as the start of an escape.
  if (c == U'\\') {
    out += "\\\\";
  } else if (c >= 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
  } else if (c == 0x7F) {
    out += "\\DEL";
  } else if (c < 0x20) {
    out += '\\';
    out += kControlNames[c];
  } else {
    out += '\\';
    out += std::to_string(static_cast<std::uint32_t>(c));
  }
}

// Whether the escape of c, before next, needs the empty escape "\&" so as not
// to run into it: a decimal escape into a digit, \SO into H.
bool runsInto(char32_t c, char32_t next) {
  // For example U+00E9 before "1" gives \233\&1, since \2331 would name another character; U+000E
  // before "H" gives \SO\&H, since \SOH is the name of U+0001.
  return (c >= 0x80 && next >= U'0' && next <= U'9') || (c == 0x0E && next == U'H');
}

}  // namespace

std::string stringForm(std::u32string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'"') {
      out += "\\\"";
      continue;
    }
    appendEscaped(out, c);
    if (i + 1 < text.size() && runsInto(c, text[i + 1])) out += "\\&";
  }
  return out + "\"";
}

std::string charForm(char32_t c) {
  std::string out = "'";
  if (c == U'\'') {
    out += "\\'";
  } else if (c == U'"') {
    out += '"';
  } else {
    appendEscaped(out, c);
  }
  return out + "'";
}

std::string nameForm(std::u32string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char32_t c = name[i];
    // Visible characters go out raw, a backslash or quote included, so the result is for reading
    // and cannot be decoded unambiguously.
    if (!isUnicodeInvisible(c)) {
      appendUtf8(out, c);
      continue;
    }
    appendEscaped(out, c);
    if (i + 1 < name.size() && runsInto(c, name[i + 1])) out += "\\&";
  }
  return out;
}

namespace {

// Code points that a reader sees as themselves; the escapes of the others
// stay, so that no character hides or reorders the line. The escapes write
// every character below U+00A0 but the controls as itself.
bool readsAsItself(std::uint32_t c) { return c >= 0xA0 && c <= 0x10FFFF && !isUnicodeInvisible(c); }

}  // namespace

std::string withCharactersShown(std::string_view shown) {
  std::string out;
  out.reserve(shown.size());
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  while (i < shown.size()) {
    if (shown[i] != '\\' || i + 1 == shown.size()) {
      out += shown[i++];
      continue;
    }
    // Both characters of such an escape are copied together, so the second backslash of an escaped
    // pair is never taken for the start of a decimal escape: \\233 stays as it is.
    if (!isDigit(shown[i + 1])) {
      // Any other escape, the escaped backslash included, as it stands.
      out.append(shown, i, 2);
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    std::uint32_t c = 0;
    // The value stops growing once it exceeds 0x10FFFF, so it is at most 11141119 and cannot
    // overflow, while j still passes every digit of the run.
    for (; j < shown.size() && isDigit(shown[j]); ++j) c = c > 0x10FFFF ? c : c * 10 + (shown[j] - '0');
    if (!readsAsItself(c)) {
      out.append(shown, i, j - i);
      i = j;
      continue;
    }
    appendUtf8(out, static_cast<char32_t>(c));
    i = j;
    // The separator kept the escape from running into a digit; the character
    // itself does not.
    if (shown.substr(i, 2) == "\\&") i += 2;
  }
  return out;
}

// --------------------------------------------------------------- the input

bool Input::extend(std::size_t i) const {
  // A feed may deliver as little as one character per call, hence the loop. It is released once it
  // reports the end, so it is never asked again.
  while (feed_ && i >= text_.size()) {
    if (!feed_->more(text_)) feed_.reset();
  }
  return i < text_.size();
}

std::u32string_view Input::from(std::size_t i) const {
  // Asking for the character just past the held text forces one more read each time, until the
  // feed is gone. After that the text no longer grows, so the returned view is not invalidated by
  // later lookahead.
  while (extend(text_.size())) {
  }
  return std::u32string_view(text_).substr(std::min(i, text_.size()));
}

// -------------------------------------------------------------- combinators

void fatalEmptyRepetition() {
  fatal("Util.Parser.many: combinator is applied to a parser that accepts an empty string");
}

// --------------------------------------------------------------- primitives

Reply<char32_t> exactChar(State& s, char32_t c) {
  return charTest(
      s, [c](char32_t x) { return x == c; }, stringForm({&c, 1}));
}

Reply<std::u32string_view> exactString(State& s, std::u32string_view w) {
  return exactStringShown(s, w, stringForm(w));
}

Reply<std::u32string_view> exactStringShown(State& s, std::u32string_view w, std::string_view shown) {
  using R = Reply<std::u32string_view>;
  // An empty w succeeds without consuming, so it must not be the operand of many or skipMany,
  // which stop fatally on that.
  if (w.empty()) return R::emptyOk(w, ParseError{s.pos(), {}});
  const auto failAt = [&](const State& start, std::string found) {
    return ParseError{start.pos(), {expectMsg(std::string(shown)), sysUnExpect(std::move(found))}};
  };
  // Looks no further than the first character that differs.
  const std::size_t n = w.size();
  // has must come before at, because has is what reads from the feed and at does not check its
  // index.
  std::size_t i = 0;
  while (i < n && s.has(i) && s.at(i) == w[i]) ++i;
  if (i == n) {
    // The state moves only after the whole of w has matched, one character at a time so that line
    // and column follow line feeds and tabs.
    for (char32_t c : w) {
      (void)c;
      s.advance();
    }
    return R::consumedOk(w, ParseError{s.pos(), {}});
  }
  std::string found;
  if (s.has(i)) {
    const char32_t c = s.at(i);
    found = stringForm({&c, 1});
  }
  // With w "forall" and input "fox", i ends at 2: a consumed failure placed at the "f", naming "x"
  // as the unexpected character. The consumed flag alone keeps choice from trying its later
  // alternatives.
  if (i == 0) return R::emptyError(failAt(s, std::move(found)));
  return R::consumedError(failAt(s, std::move(found)));
}

Reply<Unit> eof(State& s) {
  // The success carries messages too, so that merging with the error of a neighbouring empty step
  // can still mention the end of input.
  if (s.atEnd()) return Reply<Unit>::emptyOk(Unit{}, ParseError{s.pos(), {expectMsg("end of input"), sysUnExpect("")}});
  return Reply<Unit>::emptyError(ParseError{s.pos(), {expectMsg("end of input"), unExpect(charForm(s.peek()))}});
}

Reply<char32_t> spaceChar(State& s) { return charTest(s, isWhiteSpace, "space"); }

Reply<Unit> skipSpaces(State& s) {
  // label changes empty outcomes only: with no space read the error expects "white space", but
  // after at least one it keeps the "space" of the last spaceChar attempt.
  return label(s, "white space", [](State& st) { return skipMany(st, spaceChar); });
}

Failure failUnexpected(const SourcePos& pos, std::string text) {
  return Failure{true, ParseError{pos, {sysUnExpect(std::move(text))}}};
}

Failure unexpected(const State& s, std::string text) {
  return Failure{false, ParseError{s.pos(), {unExpect(std::move(text))}}};
}

namespace {

// The stack of the calling thread, read once per thread: [low, high), both 0
// when it cannot be read.
struct StackBounds {
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
  bool read = false;
};

thread_local StackBounds threadStack;

const StackBounds& currentStack() {
  StackBounds& b = threadStack;
  if (b.read) return b;
  // Set before the query, so a failed attempt is not repeated and leaves both bounds at 0.
  b.read = true;
  pthread_attr_t attr;
  // For the main thread the size is the one the stack may grow to under its
  // resource limit.
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return b;
  void* addr = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
    b.low = reinterpret_cast<std::uintptr_t>(addr);
    b.high = b.low + size;
  }
  // The attribute object filled by pthread_getattr_np may own memory, so it is destroyed whether
  // or not the bounds could be read.
  pthread_attr_destroy(&attr);
  return b;
}

}  // namespace

std::size_t stackLeft() {
  const StackBounds& b = currentStack();
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  // Bounds of 0 also end up here, because any address is at or above high. nested is then limited
  // by its maxDepth alone.
  if (here <= b.low || here >= b.high) return std::numeric_limits<std::size_t>::max();
  // The stack grows downwards, so what remains is the distance to its lowest address.
  return here - b.low;
}

std::int64_t decimalModulo64(std::u32string_view digits) {
  std::uint64_t v = 0;
  // Unsigned arithmetic makes the wrap-around well defined: 18446744073709551615 becomes -1. The
  // characters must be "0" to "9", which is not checked here, and an empty text gives 0.
  for (char32_t d : digits) v = v * 10u + static_cast<std::uint64_t>(d - U'0');
  return static_cast<std::int64_t>(v);
}

}  // namespace tarn::util
