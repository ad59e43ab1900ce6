// A small parser-combinator layer shared by the formula parser, the problem-file
// reader and the option-value parsers.
//
// Input and positions
//   The text is decoded from UTF-8 to code points once (`Input`), whole or
//   piece by piece as the parsers look at it; a `State` is a cheap cursor
//   into it. Columns count code points. A line feed starts the
//   next line at column 1, a tab moves to the next of the columns 1, 9, 17, ...,
//   every other character (carriage return included) adds one column.
//
// Parsers
//   A parser is any callable `Reply<T> p(State& s)`. It ends in one of four
//   outcomes: consumed success, consumed failure, empty success, empty
//   failure. On success the state has been advanced past what was read. A
//   parser that ends in an empty outcome leaves the state as it found it; one
//   that ends in a consumed failure may leave it anywhere (the combinators
//   below restore it where they backtrack). The error carried by a success
//   says what else could have been read where the parser stopped.
//
// Combination rules (these fix the error texts users see)
//   merge(e1, e2): an error without messages never displaces one with
//     messages; otherwise the further position wins whole (source name, then
//     line, then column); at equal positions e1's messages come first.
//   Sequencing is ordinary statement order through `Seq`:
//       Seq q(s);
//       auto a = q(p);  if (!a) return q.fail();
//       auto b = q(r);  if (!b) return q.fail();
//       return q.ok(combine(*a, *b));
//     A consumed step keeps its own error and drops the carried one; an empty
//     step merges its error behind the carried one; the whole is consumed as
//     soon as one step consumed. A failing step ends the sequence: a consumed
//     failure with its error unchanged, an empty one merged as above.
//   choice(s, p1, ..., pn): the first alternative that does not fail empty
//     decides; a later alternative runs only after an empty failure of all
//     earlier ones, from the same state. A consumed outcome of a later
//     alternative drops the earlier errors; an empty one has them merged in
//     front, in the order of the alternatives.
//   attempt(s, p): a consumed failure becomes an empty failure with the same
//     error (the state is restored); other outcomes are unchanged.
//   label(s, L, p): an empty failure, and an empty success whose error has
//     messages, get expect(e, L): every Expect message is removed and Expect L
//     put in front of the rest. Consumed outcomes are unchanged.
//   many(s, p) / skipMany(s, p): repeat p while it succeeds after consuming.
//     The repetition stops at the first empty failure of p and keeps that
//     failure's error alone (the errors of earlier successes are dropped); it
//     is consumed when at least one repetition consumed. A consumed failure of
//     p is the result. An operand that succeeds without consuming would loop
//     forever and is a fatal stop.
//   zero(s): empty failure with a message-less error at the current position.
//
// Primitives
//   satisfy(s, pred): one character; at the end of the input an empty failure
//     with SysUnExpect "", on a mismatch an empty failure with SysUnExpect of
//     the character's string form; on a match a consumed success with a
//     message-less error at the new position. charTest adds a label.
//   exactString(s, w): w character by character, no word boundary. A mismatch
//     at the first character fails empty, a later one fails consumed; either
//     way at the position where w began with Expect (string form of w) and
//     SysUnExpect (the differing character, "" at the end of the input).
//   eof(s): empty success at the end of the input with Expect "end of input",
//     SysUnExpect ""; otherwise an empty failure at the next character with
//     Expect "end of input", UnExpect (character form of it).
//   spaceChar / skipSpaces: one white-space character (label "space") / zero
//     or more of them (label "white space"); skipSpaces never fails.
//   failUnexpected(pos, text): a consumed failure at pos with exactly one
//     SysUnExpect message, whatever the state.
//   nested(s, max, what, p): p one nesting level deeper, failing beyond max
//     levels or when the stack of the calling thread would not hold another.
//
// showParseError renders an error as the positioned text that users read;
// withCharactersShown writes the escaped characters of such a text out.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Util/Error.hpp"
#include "Util/Unicode.hpp"
#include "Util/Utf8.hpp"

namespace tarn::util {

// ---------------------------------------------------------------- positions

struct SourcePos {
  std::string name;
  std::int64_t line = 1;
  std::int64_t column = 1;

  // Source name (text order, which for UTF-8 is code point order), then line,
  // then column.
  friend bool operator==(const SourcePos&, const SourcePos&) = default;
  friend std::strong_ordering operator<=>(const SourcePos&, const SourcePos&) = default;
};

// The position after reading c at (line, column).
void advancePosition(std::int64_t& line, std::int64_t& column, char32_t c);
SourcePos advancePosition(SourcePos pos, char32_t c);

// "\"name\" (line l, column c)"; just "(line l, column c)" for an empty name.
std::string showSourcePos(const SourcePos& pos);

// ------------------------------------------------------------------- errors

enum class MessageKind { SysUnExpect, UnExpect, Expect, Message };

struct Message {
  MessageKind kind;
  std::string text;  // UTF-8

  friend bool operator==(const Message&, const Message&) = default;
};

inline Message sysUnExpect(std::string text) { return {MessageKind::SysUnExpect, std::move(text)}; }
inline Message unExpect(std::string text) { return {MessageKind::UnExpect, std::move(text)}; }
inline Message expectMsg(std::string text) { return {MessageKind::Expect, std::move(text)}; }
inline Message plainMsg(std::string text) { return {MessageKind::Message, std::move(text)}; }

struct ParseError {
  SourcePos pos;
  std::vector<Message> messages;

  bool isUnknown() const { return messages.empty(); }
  friend bool operator==(const ParseError&, const ParseError&) = default;
};

ParseError merge(ParseError e1, ParseError e2);
// e's position; Expect label first, then e's messages of the other kinds.
ParseError expect(ParseError e, std::string_view label);

// The error as users read it: position, a colon, then the message lines.
std::string showParseError(const ParseError& e);

// shown (a text of showParseError) with the decimal escapes of the string and
// character forms written as the characters themselves, where a reader sees
// those: from U+00A0 on, except for the invisible ones (isUnicodeInvisible).
// Every other escape stays.
std::string withCharactersShown(std::string_view shown);

// String form of a text ("\"...\"" with escapes) and character form of one
// character ("'...'"), as used inside messages.
std::string stringForm(std::u32string_view text);
std::string charForm(char32_t c);
// A name within a message: the name itself, but for its invisible characters,
// which take the escapes of the string form.
std::string nameForm(std::u32string_view name);

// --------------------------------------------------------------- the input

// Supplies the characters of a text piece by piece, so that a text can be
// parsed while it is read: the input asks for more only when a parser looks
// past what it holds.
class CharFeed {
 public:
  virtual ~CharFeed() = default;
  // Appends at least one character to out, or returns false at the end of
  // the text (then out is unchanged).
  virtual bool more(std::u32string& out) = 0;
};

class Input;

struct State {
  const Input* input = nullptr;
  std::size_t index = 0;  // of the next character in the input's text
  const std::string* source = nullptr;
  std::int64_t line = 1;
  std::int64_t column = 1;
  std::int64_t depth = 0;  // nesting level of recursive grammars (see nested)

  // These read from the feed as far as they look, and no further.
  bool atEnd() const { return !has(0); }
  // The k-th character from here exists.
  bool has(std::size_t k) const;
  char32_t peek() const { return at(0); }  // not at the end
  char32_t at(std::size_t k) const;        // has(k)
  // Everything from here on: reads the text to its end.
  std::u32string_view rest() const;
  SourcePos pos() const { return SourcePos{source ? *source : std::string(), line, column}; }
  // Consumes the next character (not at the end).
  void advance() {
    advancePosition(line, column, peek());
    ++index;
  }
};

// Owns the text and the source name; states point into it, so it must
// outlive every state made from it. The text is given whole or comes from a
// feed; what a feed delivered stays, since a parser may return to it.
class Input {
 public:
  Input(std::string_view utf8, std::string sourceName) : text_(decodeUtf8(utf8)), name_(std::move(sourceName)) {}
  Input(std::u32string text, std::string sourceName) : text_(std::move(text)), name_(std::move(sourceName)) {}
  Input(std::unique_ptr<CharFeed> feed, std::string sourceName)
      : name_(std::move(sourceName)), feed_(std::move(feed)) {}
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Line 1, column 1.
  State start() const { return State{this, 0, &name_, 1, 1, 0}; }
  const std::string& sourceName() const { return name_; }

  // Character i exists; reads from the feed until it does or the text ends.
  bool has(std::size_t i) const { return i < text_.size() || extend(i); }
  char32_t at(std::size_t i) const { return text_[i]; }
  std::u32string_view from(std::size_t i) const;

 private:
  bool extend(std::size_t i) const;

  // Reading more does not change the text, only how much of it is known.
  mutable std::u32string text_;
  std::string name_;
  mutable std::unique_ptr<CharFeed> feed_;
};

inline bool State::has(std::size_t k) const { return input->has(index + k); }
inline char32_t State::at(std::size_t k) const { return input->at(index + k); }
inline std::u32string_view State::rest() const { return input->from(index); }

// ------------------------------------------------------------------ replies

struct Unit {
  friend bool operator==(Unit, Unit) = default;
};

// A failure of any value type.
struct Failure {
  bool consumed = false;
  ParseError error;
};

template <class T>
struct Reply {
  using value_type = T;

  bool consumed = false;
  std::optional<T> value;  // set exactly on success
  ParseError error;

  Reply() = default;
  Reply(Failure f) : consumed(f.consumed), error(std::move(f.error)) {}  // NOLINT: implicit on purpose

  static Reply consumedOk(T v, ParseError e) { return Reply(true, std::move(v), std::move(e)); }
  static Reply emptyOk(T v, ParseError e) { return Reply(false, std::move(v), std::move(e)); }
  static Reply consumedError(ParseError e) { return Reply(Failure{true, std::move(e)}); }
  static Reply emptyError(ParseError e) { return Reply(Failure{false, std::move(e)}); }

  bool ok() const { return value.has_value(); }
  // The failure of this (failed) reply, to be returned as a reply of another type.
  Failure failure() && { return Failure{consumed, std::move(error)}; }

 private:
  Reply(bool c, T v, ParseError e) : consumed(c), value(std::move(v)), error(std::move(e)) {}
};

template <class P>
using ReplyOf = std::invoke_result_t<P&, State&>;
template <class P>
using ValueOf = typename ReplyOf<P>::value_type;

// Replaces a success value, keeping outcome, state and error.
template <class U, class T>
Reply<U> withValue(Reply<T>&& r, U v) {
  if (!r.ok()) return std::move(r).failure();
  return r.consumed ? Reply<U>::consumedOk(std::move(v), std::move(r.error))
                    : Reply<U>::emptyOk(std::move(v), std::move(r.error));
}

// ---------------------------------------------------------------- sequencing

class Seq {
 public:
  explicit Seq(State& s) : s_(s) {}
  Seq(const Seq&) = delete;
  Seq& operator=(const Seq&) = delete;

  // Runs p (with extra arguments after the state) as the next step. Yields
  // the value on success, nothing on failure (then fail() is the result).
  template <class P, class... A>
  auto operator()(P&& p, A&&... args) {
    auto r = std::forward<P>(p)(s_, std::forward<A>(args)...);
    absorb(r.consumed, std::move(r.error));
    return std::move(r.value);
  }

  // Hands a reply obtained otherwise to the sequence as its next step.
  template <class T>
  std::optional<T> step(Reply<T>&& r) {
    absorb(r.consumed, std::move(r.error));
    return std::move(r.value);
  }

  // The failure of the sequence after a failed step.
  Failure fail() { return Failure{consumed_, takeError()}; }

  // The success of the sequence with value v.
  template <class T>
  Reply<std::decay_t<T>> ok(T&& v) {
    using R = Reply<std::decay_t<T>>;
    return consumed_ ? R::consumedOk(std::forward<T>(v), takeError()) : R::emptyOk(std::forward<T>(v), takeError());
  }

  bool consumed() const { return consumed_; }
  State& state() { return s_; }

 private:
  void absorb(bool consumed, ParseError e) {
    if (consumed || !started_) {
      err_ = std::move(e);
    } else {
      err_ = merge(std::move(err_), std::move(e));
    }
    started_ = true;
    consumed_ = consumed_ || consumed;
  }
  ParseError takeError() {
    if (!started_) return ParseError{s_.pos(), {}};
    return std::move(err_);
  }

  State& s_;
  ParseError err_;
  bool started_ = false;
  bool consumed_ = false;
};

// -------------------------------------------------------------- combinators

inline Reply<Unit> zero(State& s) { return Reply<Unit>::emptyError(ParseError{s.pos(), {}}); }

template <class P>
ReplyOf<P> attempt(State& s, P&& p) {
  const State saved = s;
  auto r = std::forward<P>(p)(s);
  if (r.consumed && !r.ok()) {
    s = saved;
    r.consumed = false;
  }
  return r;
}

namespace detail {
// The outcome of one more alternative after empty failures of all earlier
// ones, whose merged error r carries; true when it decides.
template <class R>
[[gnu::noinline]] bool choiceDecides(State& s, const State& saved, R& r, R&& next) {
  if (!next.consumed) next.error = merge(std::move(r.error), std::move(next.error));
  r = std::move(next);
  if (r.consumed || r.ok()) return true;
  s = saved;
  return false;
}

// A recursive grammar nests choices as deeply as its text: each alternative
// runs in a small frame of its own, the merging out of line.
template <class R, class P>
[[gnu::noinline]] bool choiceStep(State& s, const State& saved, R& r, P&& p) {
  s = saved;
  return choiceDecides(s, saved, r, std::forward<P>(p)(s));
}
}  // namespace detail

template <class P, class... Ps>
ReplyOf<P> choice(State& s, P&& p, Ps&&... ps) {
  using R = ReplyOf<P>;
  const State saved = s;
  R r = std::forward<P>(p)(s);
  if constexpr (sizeof...(Ps) > 0) {
    if (r.consumed || r.ok()) return r;
    (detail::choiceStep(s, saved, r, std::forward<Ps>(ps)) || ...);
  }
  return r;
}

template <class P>
ReplyOf<P> label(State& s, std::string_view name, P&& p) {
  auto r = std::forward<P>(p)(s);
  if (!r.consumed && (!r.ok() || !r.error.isUnknown())) r.error = expect(std::move(r.error), name);
  return r;
}

[[noreturn]] void fatalEmptyRepetition();

template <class P>
Reply<std::vector<ValueOf<P>>> many(State& s, P&& p) {
  using R = Reply<std::vector<ValueOf<P>>>;
  std::vector<ValueOf<P>> values;
  bool consumedAny = false;
  for (;;) {
    const State saved = s;
    auto r = p(s);
    if (r.ok()) {
      if (!r.consumed) fatalEmptyRepetition();
      values.push_back(std::move(*r.value));
      consumedAny = true;
      continue;
    }
    if (r.consumed) return std::move(r).failure();
    s = saved;
    return consumedAny ? R::consumedOk(std::move(values), std::move(r.error))
                       : R::emptyOk(std::move(values), std::move(r.error));
  }
}

template <class P>
Reply<Unit> skipMany(State& s, P&& p) {
  bool consumedAny = false;
  for (;;) {
    const State saved = s;
    auto r = p(s);
    if (r.ok()) {
      if (!r.consumed) fatalEmptyRepetition();
      consumedAny = true;
      continue;
    }
    if (r.consumed) return std::move(r).failure();
    s = saved;
    return consumedAny ? Reply<Unit>::consumedOk(Unit{}, std::move(r.error))
                       : Reply<Unit>::emptyOk(Unit{}, std::move(r.error));
  }
}

// --------------------------------------------------------------- primitives

template <class Pred>
Reply<char32_t> satisfy(State& s, Pred&& pred) {
  if (s.atEnd()) return Reply<char32_t>::emptyError(ParseError{s.pos(), {sysUnExpect("")}});
  const char32_t c = s.peek();
  if (!pred(c)) return Reply<char32_t>::emptyError(ParseError{s.pos(), {sysUnExpect(stringForm({&c, 1}))}});
  s.advance();
  return Reply<char32_t>::consumedOk(c, ParseError{s.pos(), {}});
}

template <class Pred>
Reply<char32_t> charTest(State& s, Pred&& pred, std::string_view name) {
  return label(s, name, [&](State& st) { return satisfy(st, pred); });
}

Reply<char32_t> exactChar(State& s, char32_t c);  // label: the string form of c

// w must not be empty for a consuming match; `shown` is w's string form when
// the caller has it at hand (spelling tables), computed otherwise.
Reply<std::u32string_view> exactString(State& s, std::u32string_view w);
Reply<std::u32string_view> exactStringShown(State& s, std::u32string_view w, std::string_view shown);

Reply<Unit> eof(State& s);

Reply<char32_t> spaceChar(State& s);
Reply<Unit> skipSpaces(State& s);

// Consumed failure at pos with the single message SysUnExpect text.
Failure failUnexpected(const SourcePos& pos, std::string text);

// Empty failure at the current position with one UnExpect message.
Failure unexpected(const State& s, std::string text);

// The stack left to the calling thread below the caller's frame, in bytes;
// the largest value when the thread's stack bounds cannot be read or the
// caller runs on a stack of its own making.
std::size_t stackLeft();

// The stack that one more nesting level must find left: a level of the
// formula grammar takes up to about 3.4 KB in an optimised build and 5.5 KB in
// an unoptimised one, and the work below the deepest level less than a level.
inline constexpr std::size_t kNestingStackReserve = std::size_t{64} << 10;

// Runs p one nesting level deeper. Beyond maxDepth levels, or when less than
// kNestingStackReserve of the thread's stack is left, it fails after
// consuming, at the current position, with the plain message
// "<what> nested too deeply": a recursive grammar reports absurd input on any
// thread instead of exhausting its stack.
template <class P>
ReplyOf<P> nested(State& s, std::int64_t maxDepth, std::string_view what, P&& p) {
  if (s.depth >= maxDepth || stackLeft() < kNestingStackReserve) {
    return Failure{true, ParseError{s.pos(), {plainMsg(std::string(what) + " nested too deeply")}}};
  }
  const std::int64_t depth = s.depth++;
  auto r = std::forward<P>(p)(s);
  s.depth = depth;
  return r;
}

// Decimal digits taken modulo 2^64 and read as a two's-complement signed value.
std::int64_t decimalModulo64(std::u32string_view digits);

}  // namespace tarn::util
