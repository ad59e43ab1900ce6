#include "Problem/Direct.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include <boost/unordered/unordered_flat_set.hpp>

#include "Problem/Parse.hpp"
#include "Util/Check.hpp"
#include "Util/Unicode.hpp"
#include "Util/Utf8.hpp"

namespace tarn::problem {

// ------------------------------------------------------------ the bytes

TextBytes::TextBytes(int fd, std::size_t sizeHint) : fd_(fd) {
  // A file of known size is held in one piece of its size; when that much
  // cannot be had, it grows as it is read.
  if (sizeHint > 0) {
    try {
      buffer_.reserve(sizeHint);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
  }
}

TextBytes::~TextBytes() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextBytes::extend(std::size_t i) {
  while (i >= size_ && more()) {
  }
  return i < size_;
}

bool TextBytes::more() {
  if (error_ != 0) throw ReadError{error_};
  if (ended_) return false;
  // The piece is held on the heap: inlined into every reader that looks
  // ahead, a piece on the stack made each of their frames as large.
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  if (!piece_) piece_ = std::make_unique_for_overwrite<char[]>(kPiece);
  for (;;) {
    const ssize_t n = ::read(fd_, piece_.get(), kPiece);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      throw ReadError{error_};
    }
    if (n == 0) {
      ended_ = true;
      return false;
    }
    buffer_.append(piece_.get(), static_cast<std::size_t>(n));
    data_ = buffer_.data();
    size_ = buffer_.size();
    return true;
  }
}

namespace {

// ------------------------------------------------------------ the reader

// The direct reading leaves the text to the grammar.
struct Undecided {};

// The outcomes of the grammar's parsers that the reading tells apart: a
// success, a failure that consumed nothing, a failure after consuming.
enum class Got { Ok, Empty, Consumed };

struct AsciiClasses {
  std::array<bool, 128> space{};
  std::array<bool, 128> name{};  // identChar
};

constexpr AsciiClasses makeAsciiClasses() {
  AsciiClasses c;
  for (char32_t b = 0; b < 128; ++b) {
    c.space[b] = util::isWhiteSpace(b);
    c.name[b] = !util::isWhiteSpace(b) && b != U'(' && b != U')' && b != U',';
  }
  return c;
}

constexpr AsciiClasses kAscii = makeAsciiClasses();

// Which names of a system are variables: those in a set (the VAR block's),
// or those outside it (the symbols a sorted signature declares). Decided
// once per name, in the order the builder numbers them.
class NameKinds {
 public:
  NameKinds(std::vector<std::string> names, bool varWhenListed)
      : listed_(names.begin(), names.end()), varWhenListed_(varWhenListed) {}
  bool isVar(std::uint32_t n, std::string_view name) {
    if (n < known_.size()) return known_[n];
    TARN_CHECK(n == known_.size());
    known_.push_back(listed_.contains(std::string(name)) == varWhenListed_);
    return known_.back();
  }

 private:
  boost::unordered_flat_set<std::string> listed_;
  bool varWhenListed_;
  std::vector<bool> known_;
};

class Reader {
 public:
  explicit Reader(TextBytes& in) : in_(in) {}

  std::optional<std::vector<PackedProblem>> file() {
    skip();
    const std::size_t start = at_;
    std::optional<std::vector<PackedProblem>> out = commutation();
    if (!out) {
      at_ = start;
      if (auto p = sorted()) out = single(std::move(*p));
    }
    if (!out) {
      at_ = start;
      if (auto p = unsorted()) out = single(std::move(*p));
    }
    // The grammar's parse ends here, so must the text.
    if (!out || in_.has(at_)) return std::nullopt;
    return out;
  }

 private:
  struct Char {
    char32_t c = 0;
    std::size_t length = 0;  // 0 at the end of the text
  };

  static std::vector<PackedProblem> single(PackedProblem p) {
    std::vector<PackedProblem> out;
    out.push_back(std::move(p));
    return out;
  }

  // ---------------------------------------------------------- characters

  // The character at byte i, its bytes read no further than the strict
  // decoder reads them.
  Char charAt(std::size_t i) {
    if (!in_.has(i)) return {};
    const unsigned b = in_[i];
    if (b < 0x80) return {b, 1};
    for (std::size_t n = 1;; ++n) {
      const util::Utf8Sequence seq = util::decodeUtf8Sequence(in_.slice(i, i + n), 0);
      if (seq.kind == util::Utf8Sequence::Kind::Complete) return {seq.codePoint, seq.length};
      if (seq.kind == util::Utf8Sequence::Kind::Malformed || !in_.has(i + n)) throw Undecided{};
    }
  }

  void skip() {
    for (;;) {
      if (!in_.has(at_)) return;
      const unsigned b = in_[at_];
      if (b < 0x80) {
        if (!kAscii.space[b]) return;
        ++at_;
        continue;
      }
      const Char c = charAt(at_);
      if (!util::isWhiteSpace(c.c)) return;
      at_ += c.length;
    }
  }

  // One ASCII character.
  bool lit(char c) {
    if (!in_.has(at_) || in_[at_] != static_cast<unsigned char>(c)) return false;
    ++at_;
    return true;
  }

  // exactString on an ASCII word.
  Got text(std::string_view w) {
    std::size_t i = 0;
    while (i < w.size() && in_.has(at_ + i) && in_[at_ + i] == static_cast<unsigned char>(w[i])) ++i;
    if (i < w.size()) return i == 0 ? Got::Empty : Got::Consumed;
    at_ += i;
    return Got::Ok;
  }

  // identifierChars: the longest run of name characters, refused when it is "->".
  Got nameRun(std::size_t& begin, std::size_t& end) {
    begin = at_;
    for (;;) {
      if (!in_.has(at_)) break;
      const unsigned b = in_[at_];
      if (b < 0x80) {
        if (!kAscii.name[b]) break;
        ++at_;
        continue;
      }
      const Char c = charAt(at_);
      if (util::isWhiteSpace(c.c)) break;
      at_ += c.length;
    }
    end = at_;
    if (begin == end) return Got::Empty;
    if (end - begin == 2 && in_[begin] == '-' && in_[begin + 1] == '>') return Got::Consumed;
    return Got::Ok;
  }

  // identifierToken: a name and the white space after it, or nothing read.
  Got name(std::size_t& begin, std::size_t& end) {
    const std::size_t start = at_;
    if (nameRun(begin, end) != Got::Ok) {
      at_ = start;
      return Got::Empty;
    }
    skip();
    return Got::Ok;
  }
  std::string nameText(std::size_t begin, std::size_t end) const { return std::string(in_.slice(begin, end)); }

  Got arrow() {
    if (const Got g = text("->"); g != Got::Ok) return g;
    skip();
    return Got::Ok;
  }

  // -------------------------------------------------------------- blocks

  // "(", the keyword, white space, body, ")"; every token followed by white space.
  template <class Body>
  Got block(std::string_view keyword, Body&& body) {
    if (!lit('(')) return Got::Empty;
    skip();
    if (text(keyword) != Got::Ok) return Got::Consumed;
    skip();
    if (body() != Got::Ok) return Got::Consumed;
    if (!lit(')')) return Got::Consumed;
    skip();
    return Got::Ok;
  }

  // many(p) for a p that yields Got: stops at an empty failure.
  template <class P>
  static Got many(P&& p) {
    for (;;) {
      const Got g = p();
      if (g == Got::Ok) continue;
      return g == Got::Empty ? Got::Ok : Got::Consumed;
    }
  }

  // Restores the position when p fails: attempt(p), and an option around it.
  template <class P>
  bool attempt(P&& p) {
    const std::size_t start = at_;
    if (p() == Got::Ok) return true;
    at_ = start;
    return false;
  }

  Got varBlock(std::vector<std::string>& names) {
    return block("VAR", [&] {
      return many([&] {
        std::size_t b, e;
        if (name(b, e) != Got::Ok) return Got::Empty;
        names.push_back(nameText(b, e));
        return Got::Ok;
      });
    });
  }

  Got sortedDeclaration(SSignature& sig) {
    if (!lit('(')) return Got::Empty;
    skip();
    std::size_t b, e;
    if (name(b, e) != Got::Ok) return Got::Consumed;
    SDecl d{nameText(b, e), {}, {}};
    while (name(b, e) == Got::Ok) d.argSorts.push_back(nameText(b, e));
    if (arrow() != Got::Ok) return Got::Consumed;
    if (name(b, e) != Got::Ok) return Got::Consumed;
    d.resultSort = nameText(b, e);
    if (!lit(')')) return Got::Consumed;
    skip();
    sig.push_back(std::move(d));
    return Got::Ok;
  }

  Got sortedSigBlock(SSignature& sig) {
    return block("SIG", [&] { return many([&] { return sortedDeclaration(sig); }); });
  }

  bool digitHere() { return in_.has(at_) && in_[at_] >= '0' && in_[at_] <= '9'; }

  Got arityPair(util::RankedSignature& pairs) {
    if (!lit('(')) return Got::Empty;
    skip();
    std::size_t b, e;
    if (name(b, e) != Got::Ok) return Got::Consumed;
    if (!digitHere()) return Got::Consumed;
    // Taken modulo 2^64 and read as a signed value, as decimalModulo64 does.
    std::uint64_t v = 0;
    while (digitHere()) v = v * 10u + (in_[at_++] - '0');
    skip();
    if (!lit(')')) return Got::Consumed;
    skip();
    const auto arity = static_cast<std::int64_t>(v);
    // The grammar stops the run here.
    if (arity > kMaxArity) throw Undecided{};
    pairs.emplace_back(nameText(b, e), arity);
    return Got::Ok;
  }

  Got aritySigBlock(util::RankedSignature& pairs) {
    return block("SIG", [&] { return many([&] { return arityPair(pairs); }); });
  }

  // The balanced text of a comment; it fails only when the text ends inside
  // a group.
  Got commentBody() {
    std::size_t depth = 0;
    for (;;) {
      if (!in_.has(at_)) return depth == 0 ? Got::Ok : Got::Consumed;
      const unsigned b = in_[at_];
      if (b == '(') {
        ++depth;
      } else if (b == ')') {
        if (depth == 0) return Got::Ok;
        --depth;
      } else if (b >= 0x80) {
        at_ += charAt(at_).length;
        continue;
      }
      ++at_;
    }
  }

  Got commentBlock() {
    return block("COMMENT", [&] { return commentBody(); });
  }

  // --------------------------------------------------------------- terms

  // A term into out; Empty when no name begins here. The argument lists
  // open around the current term are kept in open_, not on the call stack.
  Got term(PackedSystem::Builder& out, NameKinds& kinds) {
    open_.clear();
    for (;;) {
      std::size_t b, e;
      if (name(b, e) != Got::Ok) {
        if (open_.empty()) return Got::Empty;
        // A "," consumed before it; else the list right after "(" is empty.
        if (open_.back().args > 0) return Got::Consumed;
      } else {
        const std::string_view text = in_.slice(b, e);
        const std::uint32_t n = out.name(text);
        const bool var = kinds.isVar(n, text);
        if (!var && lit('(')) {
          if (open_.size() >= static_cast<std::size_t>(kMaxTermDepth)) throw Undecided{};
          skip();
          open_.push_back(Open{out.open(), n, 0});
          continue;
        }
        out.node(n, 0, var);
        if (open_.empty()) return Got::Ok;
        ++open_.back().args;
      }
      // After an argument: "," and the next one, or ")" and the end of a list.
      for (;;) {
        Open& t = open_.back();
        if (t.args > 0 && lit(',')) {
          skip();
          if (t.args >= static_cast<std::uint32_t>(kMaxArity)) throw Undecided{};
          break;
        }
        if (!lit(')')) return Got::Consumed;
        skip();
        out.close(t.node, t.name, t.args);
        open_.pop_back();
        if (open_.empty()) return Got::Ok;
        ++open_.back().args;
      }
    }
  }

  Got rule(PackedSystem::Builder& out, NameKinds& kinds) {
    const std::size_t lhs = out.nodeCount();
    if (const Got g = term(out, kinds); g != Got::Ok) return g;
    const std::size_t rhs = out.nodeCount();
    if (arrow() != Got::Ok) return Got::Consumed;
    if (term(out, kinds) != Got::Ok) return Got::Consumed;
    out.addRule(lhs, rhs);
    return Got::Ok;
  }

  Got rulesBlock(PackedSystem::Builder& out, NameKinds& kinds) {
    return block("RULES", [&] { return many([&] { return rule(out, kinds); }); });
  }

  // ------------------------------------------------------------- layouts

  std::optional<PackedProblem> sortedBody(const SSignature& sig) {
    std::vector<std::string> symbols = firstOccurrences(declaredSymbols(sig));
    NameKinds kinds(symbols, false);
    PackedSystem::Builder rules;
    if (rulesBlock(rules, kinds) != Got::Ok) return std::nullopt;
    // No backtracking: after its "(" only a COMMENT block may stand.
    if (commentBlock() == Got::Consumed) return std::nullopt;
    PackedProblem p;
    p.rules = std::move(rules).finish();
    p.sorts = firstOccurrences(declaredSorts(sig));
    p.symbols = std::move(symbols);
    p.variables = distinctVariables(p.rules);
    p.signature = sig;
    return p;
  }

  std::optional<PackedProblem> sorted() {
    SSignature sig;
    if (sortedSigBlock(sig) != Got::Ok) return std::nullopt;
    return sortedBody(sig);
  }

  std::optional<PackedProblem> unsortedBody(std::vector<std::string> declared) {
    util::RankedSignature pairs;
    const bool arities = attempt([&] { return aritySigBlock(pairs); });
    NameKinds kinds(declared, true);
    PackedSystem::Builder rules;
    if (rulesBlock(rules, kinds) != Got::Ok) return std::nullopt;
    attempt([&] { return commentBlock(); });
    PackedProblem p;
    p.rules = std::move(rules).finish();
    p.sorts = {"0"};
    p.symbols = distinctSymbols(p.rules);
    p.variables = std::move(declared);
    if (arities) {
      SSignature sig;
      sig.reserve(pairs.size());
      for (const auto& pair : pairs) sig.push_back(aritySignatureEntry(pair));
      p.signature = firstOccurrences(std::move(sig));
    } else {
      p.signature = distinctSignature(p.rules);
    }
    return p;
  }

  std::optional<PackedProblem> unsorted() {
    std::vector<std::string> declared;
    if (!attempt([&] { return varBlock(declared); })) declared.clear();
    return unsortedBody(std::move(declared));
  }

  std::optional<std::vector<PackedProblem>> commutation() {
    const Got header = block("PROBLEM", [&] {
      if (text("COMMUTATION") != Got::Ok) return Got::Consumed;
      skip();
      return Got::Ok;
    });
    if (header != Got::Ok) return std::nullopt;
    attempt([&] { return commentBlock(); });
    auto first = unsorted();
    if (!first) return std::nullopt;
    auto second = unsorted();
    if (!second) return std::nullopt;
    std::vector<PackedProblem> out;
    out.push_back(std::move(*first));
    out.push_back(std::move(*second));
    return out;
  }

  struct Open {
    std::size_t node;
    std::uint32_t name;
    std::uint32_t args;
  };

  TextBytes& in_;
  std::size_t at_ = 0;
  std::vector<Open> open_;
};

}  // namespace

std::optional<std::vector<PackedProblem>> readDirect(TextBytes& text) {
  try {
    return Reader(text).file();
  } catch (const Undecided&) {
  } catch (const TextBytes::ReadError&) {
    // The grammar meets the failure again where it reads that far.
  }
  return std::nullopt;
}

}  // namespace tarn::problem
