/*
 * Turns a decoded problem text into SProblem records with small parsers that share one State, the
 * reading position. parseProblemInput runs problemFile, which tries the layouts through
 * problemAlternatives; the layout that fits reads its blocks, and sortedBody or unsortedBody then
 * derives the name lists and the signature from the declarations and rules. Parsers made of
 * several steps mostly run them through a Seq, which gathers consumption and errors, so a step
 * without a value has to be answered with that Seq's fail(). The look-ahead for the undecodable
 * marker goes through detail::touch and detail::text, which end the run there. Nested terms live
 * in a deque of OpenTerm that openArguments fills and handOutwards empties.
 */
#include "Problem/Parse.hpp"

#include <functional>
#include <string_view>

#include <boost/unordered/unordered_flat_set.hpp>

#include "Util/Error.hpp"
#include "Util/Unicode.hpp"
#include "Util/Utf8.hpp"

namespace tarn::problem {

using util::Seq;
using util::SRule;
using util::STerm;

// ------------------------------------------------------------ decoding

void StrictUtf8Decoder::decode(std::string_view bytes, std::u32string& out, bool last) {
  // The marker ends the text for good: pieces that arrive after a failure are dropped, so nothing
  // can follow it in out.
  if (failed_) return;
  // Declared outside the if because bytes may become a view of it, and the loop below still reads
  // through that view.
  std::string joined;
  if (!pending_.empty()) {
    joined = pending_ + std::string(bytes);
    pending_.clear();
    bytes = joined;
  }
  std::size_t i = 0;
  while (i < bytes.size()) {
    const util::Utf8Sequence seq = util::decodeUtf8Sequence(bytes, i);
    if (seq.kind == util::Utf8Sequence::Kind::Complete) {
      out.push_back(seq.codePoint);
      i += seq.length;
      continue;
    }
    // A cut-off sequence is kept back whole and joined to the next piece. If one piece ends in E2
    // 82 and the next starts with AC, the first call appends nothing for those two bytes and the
    // second appends U+20AC. With last set no piece can follow, so the same two bytes give the
    // marker instead.
    if (seq.kind == util::Utf8Sequence::Kind::CutOff && !last) {
      pending_.assign(bytes.substr(i));
      return;
    }
    out.push_back(kUndecodable);
    failed_ = true;
    return;
  }
}

std::u32string decodeProblemText(std::string_view in) {
  std::u32string out;
  // A character takes at least one byte, and the marker replaces at least one, so the byte count
  // is always enough room.
  out.reserve(in.size());
  StrictUtf8Decoder().decode(in, out, true);
  return out;
}

namespace detail {

void stopUndecodable(const State& s) {
  util::fatal((s.source ? *s.source : std::string()) + ": hGetContents: invalid argument (invalid byte sequence)");
}

void stopTooDeep(const State& s) {
  util::fatal(util::showSourcePos(s.pos()) + ": terms nested more than " + std::to_string(kMaxTermDepth) +
              " deep are not supported");
}

void stopTooManyArguments(const State& s) {
  // The arity bound of SIG blocks, for the arities that rules give.
  util::fatal(util::showSourcePos(s.pos()) + ": terms with more than " + std::to_string(kMaxArity) +
              " arguments are not supported");
}

Reply<Unit> skip(State& s) {
  auto r = util::skipSpaces(s);
  touch(s);  // the skip looked at the character it stopped at
  return r;
}

Reply<char32_t> character(State& s, char32_t c) {
  touch(s);
  return util::exactChar(s, c);
}

// Compares ahead without moving s, because the marker may stand in the middle of the word. For the
// keyword COMMENT, the text "COM" followed by the marker stops the run, while "CX" followed by the
// marker is an ordinary mismatch: the comparison ends at the X and never reaches the marker.
Reply<std::u32string_view> text(State& s, std::u32string_view w) {
  std::size_t i = 0;
  while (i < w.size() && s.has(i) && s.at(i) == w[i]) ++i;
  if (i < w.size() && s.has(i) && s.at(i) == kUndecodable) {
    State at = s;
    for (std::size_t k = 0; k < i; ++k) at.advance();
    stopUndecodable(at);
  }
  return util::exactString(s, w);
}

bool openArguments(State& s, const State& before, std::deque<OpenTerm>& open, std::string f, Reply<char32_t>&& paren,
                   TermReply& done) {
  // open holds the terms already around this one, so kMaxTermDepth lists may be open at once and
  // the next "(" stops the run. The state before is used so that the message points at the
  // parenthesis itself.
  if (open.size() >= static_cast<std::size_t>(kMaxTermDepth)) stopTooDeep(before);
  OpenTerm& t = open.emplace_back(s, std::move(f));
  t.list.step(std::move(paren));
  // On success the new term stays last in open, where handOutwards looks for it. On failure its
  // outcome has to be taken into done before the pop destroys it.
  if (t.list(skip)) return true;
  done = t.list.fail();
  open.pop_back();
  return false;
}

namespace {

// Where an open term's argument list stands after a step.
enum class ListStep {
  Next,    // the next item follows (after an argument), or its term (after ",")
  Close,   // the arguments are over: ")" follows
  Failed,  // the list failed: done is its failure
};

// Gives done to t: as its first argument, or as the term of its current item.
ListStep takeArgument(OpenTerm& t, TermReply& done) {
  // Without an item the list is still at its first argument, the only one that may be missing. A
  // failure that read nothing therefore means "f()" and becomes an empty success that carries the
  // error along, whereas a failure after reading something fails the whole list.
  if (!t.item) {
    if (done.ok()) {
      t.args.push_back(std::move(*done.value));
      done.value.reset();
      t.list.step(std::move(done));
      return ListStep::Next;
    }
    if (done.consumed) {
      t.list.step(std::move(done));
      done = t.list.fail();
      return ListStep::Failed;
    }
    // No arguments.
    t.list.step(Reply<Unit>::emptyOk(Unit{}, std::move(done.error)));
    return ListStep::Close;
  }
  // Here the "," has already been read, so a term must follow: "f(x,)" fails and is not taken as a
  // list that ended after x.
  auto term = t.item->step(std::move(done));
  if (!term) {
    // A failed item consumed its ",": the list fails with it.
    t.list.step(Reply<Unit>(t.item->fail()));
    done = t.list.fail();
    return ListStep::Failed;
  }
  t.args.push_back(std::move(*term));
  t.anyItem = true;
  return ListStep::Next;
}

// After an argument of t: "," and white space, whose item's term follows
// (Next), or the end of the items (Close).
ListStep nextItem(State& s, OpenTerm& t, TermReply& done) {
  // Saved before the "," is tried, so that the position can be put back when the list turns out to
  // have no further item.
  t.itemStart = s;
  t.item.emplace(s);
  if (t.item->operator()(character, U',')) {
    if (t.item->operator()(skip)) {
      // The limit is tested once a "," announces one more argument, before that argument is read;
      // a list of exactly kMaxArity arguments passes.
      if (t.args.size() >= static_cast<std::size_t>(kMaxArity)) stopTooManyArguments(s);
      return ListStep::Next;
    }
    t.list.step(Reply<Unit>(t.item->fail()));
    done = t.list.fail();
    return ListStep::Failed;
  }
  TermReply end = t.item->fail();
  s = t.itemStart;
  // The end of the repetition counts as consuming only if some ", term" was read: "f(x)" gives an
  // empty success here, "f(x,y)" a consumed one.
  t.list.step(t.anyItem ? Reply<Unit>::consumedOk(Unit{}, std::move(end.error))
                        : Reply<Unit>::emptyOk(Unit{}, std::move(end.error)));
  return ListStep::Close;
}

// ")" and white space after the arguments of t: the outcome of t.
TermReply closeArguments(OpenTerm& t) {
  // Symbol and arguments are moved out of t only after the ")" and its white space are read; the
  // caller then removes t. On the spare-room test below: 64 arguments in room for 128 leave 64
  // free, more than 8, and are shrunk; 100 in room for 110 leave 10, not more than 12, and stay.
  if (!t.list(character, U')') || !t.list(skip)) return t.list.fail();
  // A long argument list keeps no more room than it needs.
  if (t.args.size() >= 64 && t.args.capacity() - t.args.size() > t.args.size() / 8) t.args.shrink_to_fit();
  return t.list.ok(util::STerm::Fun(std::move(t.symbol), std::move(t.args)));
}

}  // namespace

// For f(g(x),y), once x is read, open holds f and g. g takes x, finds no ",", is closed with ")"
// and becomes done; then f takes g(x), reads the "," and the call returns true so that y is read
// next.
bool handOutwards(State& s, std::deque<OpenTerm>& open, TermReply& done) {
  while (!open.empty()) {
    OpenTerm& t = open.back();
    ListStep step = takeArgument(t, done);
    if (step == ListStep::Next) step = nextItem(s, t, done);
    if (step == ListStep::Next) return true;  // read its term
    if (step == ListStep::Close) done = closeArguments(t);
    // Reached for a closed term and for a failed one alike. In both cases done now holds the
    // outcome that the next term outwards receives, so a failure passes through the enclosing
    // lists in the same way as a value.
    open.pop_back();
  }
  return false;
}

}  // namespace detail

// ------------------------------------------------------- tokens, blocks

Reply<char32_t> digitChar(State& s) {
  detail::touch(s);
  return util::satisfy(s, [](char32_t c) { return c >= U'0' && c <= U'9'; });
}

Reply<Unit> openingParen(State& s) {
  Seq seq(s);
  if (!seq(detail::character, U'(')) return seq.fail();
  if (!seq(detail::skip)) return seq.fail();
  return seq.ok(Unit{});
}

Reply<Unit> closingParen(State& s) {
  Seq seq(s);
  if (!seq(detail::character, U')')) return seq.fail();
  if (!seq(detail::skip)) return seq.fail();
  return seq.ok(Unit{});
}

Reply<Unit> endOfInput(State& s) {
  detail::touch(s);
  return util::eof(s);
}

Reply<Unit> commutationKeyword(State& s) {
  Seq seq(s);
  if (!seq(detail::text, U"COMMUTATION")) return seq.fail();
  if (!seq(detail::skip)) return seq.fail();
  return seq.ok(Unit{});
}

Reply<Unit> commutationHeader(State& s) { return block(s, U"PROBLEM", commutationKeyword); }

// ------------------------------------------------ names and declarations

bool identChar(char32_t c) { return !util::isWhiteSpace(c) && c != U'(' && c != U')' && c != U','; }

// Takes the longest run of identChar and tests for the arrow only at its end. "->" alone is
// refused, but "a->b" and "->b" are ordinary names, so an arrow has to be set off from the names
// beside it by white space or a parenthesis.
Reply<std::string> identifierChars(State& s) {
  using R = Reply<std::string>;
  std::u32string run;
  ParseError stop;
  for (;;) {
    detail::touch(s);
    auto r = util::satisfy(s, identChar);
    if (!r.ok()) {
      if (run.empty()) return std::move(r).failure();
      stop = std::move(r.error);
      break;
    }
    run.push_back(*r.value);
  }
  // The error of the test that ended the run is the refusal's whole error.
  if (run == U"->") return R::consumedError(std::move(stop));
  return R::consumedOk(util::encodeUtf8(run), std::move(stop));
}

// The attempt gives back a refused "->", which identifierChars has already consumed. This is what
// lets a repetition of names stop cleanly in front of an arrow.
Reply<std::string> identifierToken(State& s) {
  return util::attempt(s, [](State& st) -> Reply<std::string> {
    Seq seq(st);
    auto name = seq(identifierChars);
    if (!name) return seq.fail();
    if (!seq(detail::skip)) return seq.fail();
    return seq.ok(std::move(*name));
  });
}

Reply<Unit> arrowToken(State& s) {
  Seq seq(s);
  if (!seq(detail::text, U"->")) return seq.fail();
  if (!seq(detail::skip)) return seq.fail();
  return seq.ok(Unit{});
}

Reply<std::vector<std::string>> varBlock(State& s) {
  return block(s, keywordVar, [](State& st) { return util::many(st, identifierToken); });
}

// In "(f a b -> c)" the repetition takes a and b, stops at the arrow, and c becomes the result. In
// "(f a ->c)" it takes "->c" as a second name, and the profile fails at ")" for want of an arrow.
// Without argument sorts, as in "(f -> c)", the list is empty.
Reply<std::pair<std::vector<std::string>, std::string>> sortProfile(State& s) {
  Seq seq(s);
  auto args = seq([](State& st) { return util::many(st, identifierToken); });
  if (!args) return seq.fail();
  if (!seq(arrowToken)) return seq.fail();
  auto result = seq(identifierToken);
  if (!result) return seq.fail();
  return seq.ok(std::pair(std::move(*args), std::move(*result)));
}

Reply<SDecl> sortedDeclaration(State& s) {
  auto r = parens(s, identifierToken, sortProfile);
  if (!r.ok()) return std::move(r).failure();
  // The names are references into r.value, so the moves below take the strings out of r, while its
  // consumed flag and error remain for the reply.
  auto& [symbol, profile] = *r.value;
  SDecl d{std::move(symbol), std::move(profile.first), std::move(profile.second)};
  return r.consumed ? Reply<SDecl>::consumedOk(std::move(d), std::move(r.error))
                    : Reply<SDecl>::emptyOk(std::move(d), std::move(r.error));
}

Reply<SSignature> sortedSigBlock(State& s) {
  return block(s, keywordSig, [](State& st) { return util::many(st, sortedDeclaration); });
}

// ---------------------------------------------------------- comments

Reply<char32_t> commentTextChar(State& s) {
  detail::touch(s);
  return util::satisfy(s, [](char32_t c) { return c != parenthesisChars[0] && c != parenthesisChars[1]; });
}

// Read in one loop with a depth counter, so that neither long comments nor
// deep nesting grow the stack. The outcome is that of the grammar
//   body = "(" ws body ")" ws body | commentTextChar+ body | nothing
// with its errors: where a body stops, the failed group and run attempts
// there are merged behind the error of the last step that consumed. That
// error is rebuilt only where a body stops at depth 0 or at the end of the
// text; everywhere else a consuming step drops it.
Reply<std::string> commentBody(State& s) {
  using R = Reply<std::string>;
  // Parentheses and the white space after them are left out: "a (b c) d" gives "a b cd". A ")" at
  // depth 0 is not consumed; it belongs to the block around the comment.
  std::string out;
  bool consumed = false;
  bool lastWasParen = false;
  State lastAt = s;  // where the last consuming step's trailing test stood
  std::size_t depth = 0;
  // Repeats the test that ended the last consuming step on a copy of the state, so s does not
  // move. Only the stopping exits call it, which spares building an error for each character.
  auto lastError = [&] {
    State at = lastAt;
    return lastWasParen ? util::skipSpaces(at).error : commentTextChar(at).error;
  };
  auto paren = [&] {  // "(" or ")" and the white space after it
    s.advance();
    // Recorded before the white space is skipped, since lastError repeats that skip from here.
    lastAt = s;
    lastWasParen = true;
    consumed = true;
    while (!s.atEnd() && util::isWhiteSpace(s.peek())) s.advance();
  };
  for (;;) {
    detail::touch(s);
    if (!s.atEnd() && s.peek() == U'(') {
      paren();
      ++depth;
      continue;
    }
    if (!s.atEnd() && s.peek() != U')') {
      do {
        util::appendUtf8(out, s.peek());
        s.advance();
        detail::touch(s);
      } while (!s.atEnd() && s.peek() != U'(' && s.peek() != U')');
      lastAt = s;
      lastWasParen = false;
      consumed = true;
      continue;
    }
    // A body stops here, at ")" or at the end of the text. The ")" of a
    // group consumes, which drops the errors of the body it closes.
    if (depth > 0 && !s.atEnd()) {
      paren();
      --depth;
      continue;
    }
    ParseError here;
    {
      // Both attempts must fail at the same place, so s is put back after each one.
      const State at = s;
      auto group = openingParen(s);
      s = at;
      auto run = commentTextChar(s);
      s = at;
      here = util::merge(std::move(group.error), std::move(run.error));
    }
    if (depth == 0) {
      // Nothing was read, as in "(COMMENT )": the comment is the empty text and the success an
      // empty one.
      if (!consumed) return R::emptyOk(std::move(out), std::move(here));
      return R::consumedOk(std::move(out), util::merge(lastError(), std::move(here)));
    }
    // The text ended inside a group.
    auto close = closingParen(s);
    // An unclosed group, as in "(COMMENT a (b", fails as consumed, and the error of the missing
    // ")" is merged in last.
    return R::consumedError(util::merge(util::merge(lastError(), std::move(here)), std::move(close.error)));
  }
}

Reply<std::string> commentBlock(State& s) { return block(s, keywordComment, commentBody); }

Reply<std::string> tryCommentBlock(State& s) { return util::attempt(s, commentBlock); }

// ---------------------------------------------------- symbol and name lists

std::vector<std::string> ruleSymbols(const std::vector<SRule>& rules) {
  std::vector<std::string> out;
  for (const auto& r : rules) {
    util::appendFuns(r.lhs, out);
    util::appendFuns(r.rhs, out);
  }
  return out;
}

std::vector<std::string> ruleVariables(const std::vector<SRule>& rules) {
  std::vector<std::string> out;
  for (const auto& r : rules) {
    util::appendVars(r.lhs, out);
    util::appendVars(r.rhs, out);
  }
  return out;
}

namespace {

// Visits every node of the rules, rule by rule, left side first, in pre-order.
template <class Visit>
void visitRuleNodes(const std::vector<SRule>& rules, Visit&& visit) {
  for (const auto& r : rules)
    for (const STerm* side : {&r.lhs, &r.rhs})
      util::visitPreOrder(*side, [&](const STerm& u) {
        visit(u);
        return true;
      });
}

// A name with the number of arguments it was used with.
struct NameAndArity {
  // A view of a name held by the rules, so that collecting entries copies no strings; the rules
  // must stay in place while the set is in use.
  std::string_view name;
  std::size_t arity;
  bool operator==(const NameAndArity&) const = default;
};
struct NameAndArityHash {
  // The arity is part of the key: f with one argument and f with two are separate entries.
  std::size_t operator()(const NameAndArity& x) const { return std::hash<std::string_view>{}(x.name) * 31 + x.arity; }
};

}  // namespace

std::vector<std::string> distinctRuleSymbols(const std::vector<SRule>& rules) {
  // Holds views of the symbols inside the rules; only a name seen for the first time is copied,
  // into out.
  boost::unordered_flat_set<std::string_view> seen;
  std::vector<std::string> out;
  visitRuleNodes(rules, [&](const STerm& u) {
    if (u.isFun() && seen.insert(u.symbol()).second) out.push_back(u.symbol());
  });
  return out;
}

std::vector<std::string> distinctRuleVariables(const std::vector<SRule>& rules) {
  boost::unordered_flat_set<std::string_view> seen;
  std::vector<std::string> out;
  visitRuleNodes(rules, [&](const STerm& u) {
    if (u.isVar() && seen.insert(u.var()).second) out.push_back(u.var());
  });
  return out;
}

std::vector<std::string> declaredSymbols(const SSignature& sig) {
  // Repeated declarations give repeated names here; sortedBody removes them.
  std::vector<std::string> out;
  out.reserve(sig.size());
  for (const auto& d : sig) out.push_back(d.symbol);
  return out;
}

std::vector<std::string> declaredSorts(const SSignature& sig) {
  std::vector<std::string> out;
  for (const auto& d : sig) {
    out.push_back(d.resultSort);
    out.insert(out.end(), d.argSorts.begin(), d.argSorts.end());
  }
  return out;
}

namespace {

// The first occurrence of every element, in order.
template <class T>
std::vector<T> nub(std::vector<T> xs) {
  // Keeps its own copy of each element, so moving x into out afterwards leaves the stored keys
  // whole.
  boost::unordered_flat_set<T> seen;
  std::vector<T> out;
  for (auto& x : xs)
    if (seen.insert(x).second) out.push_back(std::move(x));
  return out;
}

}  // namespace

std::vector<std::string> firstOccurrences(std::vector<std::string> names) { return nub(std::move(names)); }
SSignature firstOccurrences(SSignature sig) { return nub(std::move(sig)); }

namespace {

// Gives a parser of one problem the same result type as the commutation layout. The consumed flag
// and the error are carried over unchanged, because the choice between the layouts depends on
// them.
template <class T>
Reply<std::vector<T>> asList(Reply<T>&& r) {
  using R = Reply<std::vector<T>>;
  if (!r.ok()) return std::move(r).failure();
  std::vector<T> v;
  v.push_back(std::move(*r.value));
  return r.consumed ? R::consumedOk(std::move(v), std::move(r.error)) : R::emptyOk(std::move(v), std::move(r.error));
}

}  // namespace

// ---------------------------------------------------- arity signatures

Reply<std::int64_t> arityNumber(State& s) {
  Seq seq(s);
  auto first = seq(digitChar);
  if (!first) return seq.fail();
  auto more = seq([](State& st) { return util::many(st, digitChar); });
  if (!more) return seq.fail();
  if (!seq(detail::skip)) return seq.fail();
  std::u32string digits(1, *first);
  digits.append(more->begin(), more->end());
  return seq.ok(util::decimalModulo64(digits));
}

Reply<util::RankedSymbol> arityPair(State& s) {
  auto r = parens(s, identifierToken, arityNumber);
  // An arity list is built per declaration; a huge one would exhaust memory.
  if (r.ok() && r.value->second > kMaxArity)
    util::fatal((s.source ? *s.source : std::string()) + ": " +
                util::arityAboveMaximum(r.value->first, r.value->second));
  return r;
}

// A "(" may also open the RULES block. Without the attempt that "(" would count as consumed when
// SIG does not follow, and optionalPart would report a failure and not a missing block.
Reply<util::RankedSignature> aritySigBlock(State& s) {
  return util::attempt(
      s, [](State& st) { return block(st, keywordSig, [](State& b) { return util::many(b, arityPair); }); });
}

SDecl aritySignatureEntry(const util::RankedSymbol& pair) {
  // Digits are taken modulo 2^64, so 18446744073709551615 arrives as -1. Numbers below zero are
  // brought to 0 before the cast, which would otherwise turn them into a huge count.
  const std::size_t n = pair.second > 0 ? static_cast<std::size_t>(pair.second) : 0;
  // (f 2) becomes f with the argument sorts "0", "0" and the result sort "0".
  return SDecl{pair.first, std::vector<std::string>(n, "0"), "0"};
}

SSignature signatureFromRules(const std::vector<SRule>& rules) {
  std::vector<std::pair<std::string, std::size_t>> occurrences;
  for (const auto& r : rules) {
    util::appendFunArities(r.lhs, occurrences);
    util::appendFunArities(r.rhs, occurrences);
  }
  SSignature out;
  out.reserve(occurrences.size());
  for (auto& [f, n] : occurrences) out.push_back(SDecl{std::move(f), std::vector<std::string>(n, "0"), "0"});
  return out;
}

SSignature distinctRuleSignature(const std::vector<SRule>& rules) {
  // Rules that use both f(x) and f(x,y) give two entries for f, one for each number of arguments.
  boost::unordered_flat_set<NameAndArity, NameAndArityHash> seen;
  SSignature out;
  visitRuleNodes(rules, [&](const STerm& u) {
    if (u.isFun() && seen.insert(NameAndArity{u.symbol(), u.args().size()}).second)
      out.push_back(SDecl{u.symbol(), std::vector<std::string>(u.args().size(), "0"), "0"});
  });
  return out;
}

bool eqSymbolDecl(const SDecl& a, const SDecl& b) {
  return a.symbol == b.symbol && a.argSorts == b.argSorts && a.resultSort == b.resultSort;
}

// ------------------------------------------------------------- layouts

Reply<SProblem> sortedBody(State& s, const SSignature& sig) {
  Seq seq(s);
  std::vector<std::string> symbols = nub(declaredSymbols(sig));
  // Owns copies of the names, so the test stays valid for as long as the rules are read.
  const boost::unordered_flat_set<std::string> declared(symbols.begin(), symbols.end());
  // This layout has no VAR block: a name counts as a variable exactly when the signature does not
  // declare it. Variables are tried before symbols, so an undeclared g in "g(x)" is taken as a
  // variable and the rule then fails at the "(".
  auto isVariable = [&](const std::string& name) { return !declared.contains(name); };
  auto rules = seq([&](State& st) {
    return rulesBlock(st, identifierToken, [&](State& v) { return variableToken(v, isVariable); });
  });
  if (!rules) return seq.fail();
  // The comment is not tried with backtracking: after its "(" only a COMMENT
  // block may stand.
  if (!seq([](State& st) { return detail::optionalPart(st, commentBlock); })) return seq.fail();
  SProblem p;
  p.sorts = nub(declaredSorts(sig));
  p.symbols = std::move(symbols);
  p.variables = distinctRuleVariables(*rules);
  p.signature = sig;
  // Moved last, because the variables above are collected from the rules.
  p.rules = std::move(*rules);
  return seq.ok(std::move(p));
}

Reply<SProblem> sortedProblem(State& s) {
  Seq seq(s);
  auto sig = seq(sortedSigBlock);
  if (!sig) return seq.fail();
  auto p = seq(sortedBody, *sig);
  if (!p) return seq.fail();
  return seq.ok(std::move(*p));
}

Reply<SProblem> unsortedBody(State& s, const std::vector<std::string>& declared) {
  Seq seq(s);
  // Two levels of optional: the outer one is empty when the step failed, the inner one when there
  // simply is no SIG block.
  auto arities = seq([](State& st) { return detail::optionalPart(st, aritySigBlock); });
  if (!arities) return seq.fail();
  const boost::unordered_flat_set<std::string> declaredSet(declared.begin(), declared.end());
  // The reverse of the sorted layout: only names given in the VAR block are variables, and any
  // other name is a symbol.
  auto isVariable = [&](const std::string& name) { return declaredSet.contains(name); };
  auto rules = seq([&](State& st) {
    return rulesBlock(st, identifierToken, [&](State& v) { return variableToken(v, isVariable); });
  });
  if (!rules) return seq.fail();
  // Backtracking matters here, because in the commutation layout a second system may follow and
  // its first "(" looks like the start of a comment. The attempt gives that "(" back.
  if (!seq([](State& st) { return detail::optionalPart(st, tryCommentBlock); })) return seq.fail();
  SProblem p;
  // The one sort of this layout, the same "0" that the signature entries below are built with.
  p.sorts = {"0"};
  p.symbols = distinctRuleSymbols(*rules);
  // Taken as declared, so variables that no rule uses stay in the list.
  p.variables = declared;
  // A SIG block decides the signature alone, while the symbols above still come from the rules. A
  // symbol that is declared but not used therefore appears in the signature and not among the
  // symbols.
  if (*arities) {
    SSignature sig;
    sig.reserve((*arities)->size());
    for (const auto& pair : **arities) sig.push_back(aritySignatureEntry(pair));
    p.signature = nub(std::move(sig));
  } else {
    p.signature = distinctRuleSignature(*rules);
  }
  // Moved only now, since the symbols and, without a SIG block, the signature are read off the
  // rules first.
  p.rules = std::move(*rules);
  return seq.ok(std::move(p));
}

// The VAR block is attempted because the "(" may open a SIG or RULES block instead. Without it the
// list of variables is empty, and each name in the rules is read as a symbol.
Reply<SProblem> unsortedProblem(State& s) {
  Seq seq(s);
  auto declared =
      seq([](State& st) { return detail::optionalPart(st, [](State& v) { return util::attempt(v, varBlock); }); });
  if (!declared) return seq.fail();
  auto p = seq(unsortedBody, declared->value_or(std::vector<std::string>{}));
  if (!p) return seq.fail();
  return seq.ok(std::move(*p));
}

Reply<std::vector<SProblem>> commutationProblem(State& s) {
  Seq seq(s);
  if (!seq(commutationHeader)) return seq.fail();
  if (!seq([](State& st) { return detail::optionalPart(st, tryCommentBlock); })) return seq.fail();
  // The second system starts where the first one ends; a comment between the two is read as part
  // of the first.
  auto first = seq(unsortedProblem);
  if (!first) return seq.fail();
  auto second = seq(unsortedProblem);
  if (!second) return seq.fail();
  std::vector<SProblem> out;
  out.push_back(std::move(*first));
  out.push_back(std::move(*second));
  return seq.ok(std::move(out));
}

// The layouts share their opening "(", so the first two are attempts that give back what they
// read. "(SIG (f 1))" shows the need: the sorted layout reads 1 as a sort, misses the arrow and is
// undone, and the unsorted one then reads 1 as an arity. The last alternative needs no attempt, as
// nothing is tried after it.
Reply<std::vector<SProblem>> problemAlternatives(State& s) {
  return util::choice(
      s, [](State& st) { return util::attempt(st, commutationProblem); },
      [](State& st) { return asList(util::attempt(st, sortedProblem)); },
      [](State& st) { return asList(unsortedProblem(st)); });
}

Reply<std::vector<SProblem>> problemFile(State& s) {
  Seq seq(s);
  if (!seq(detail::skip)) return seq.fail();
  auto ps = seq(problemAlternatives);
  if (!ps) return seq.fail();
  return seq.ok(std::move(*ps));
}

// ---------------------------------------------------------- whole texts

std::variant<std::vector<SProblem>, ParseError> parseProblemInput(const util::Input& input) {
  State s = input.start();
  Seq seq(s);
  auto ps = seq(problemFile);
  if (!ps) return seq.fail().error;
  // A layout can end before the text does: in "(RULES ) x" the rules are read without trouble, and
  // it is this test that rejects the x.
  if (!seq(endOfInput)) return seq.fail().error;
  return std::move(*ps);
}

}  // namespace tarn::problem
