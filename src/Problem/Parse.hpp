// The grammar of problem files (FILE.trs operands).
//
// A problem file holds exactly one of three layouts, tried in this order:
//   commutation  (PROBLEM COMMUTATION) [COMMENT] system system
//   sorted       (SIG (f s1 .. sn -> s) ..) (RULES ..) [COMMENT]
//   unsorted     [(VAR x ..)] [(SIG (f n) ..)] (RULES ..) [COMMENT]
// where a system of the commutation layout is written as the unsorted one.
// Every token skips the white space after it; problemFile skips the white
// space before the first block.
//
// The parsers follow the layer in Util/Parser.hpp: `Reply<T> p(State&)`,
// with its rules for consumption, labels and error merging, which fix the
// texts users read when a file does not parse.
//
// Text is decoded from UTF-8 strictly, piece by piece as the grammar reads
// it. An undecodable byte sequence ends the decoded text with a marker
// character; the run stops with the decoding error as soon as the grammar
// looks at that character, so a file that fails to parse before that place
// reports its parse error instead.
//
// Files and whole texts are first read directly, off their bytes (Direct.hpp);
// the grammar reads only the texts that reading leaves to it (Reader.hpp).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Problem/Packed.hpp"
#include "Problem/Type.hpp"
#include "Util/Parser.hpp"
#include "Util/RankedSignature.hpp"
#include "Util/RuleClass.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::problem {

using util::ParseError;
using util::Reply;
using util::State;
using util::Unit;

using SDecl = util::SymbolDecl<std::string, std::string>;
using SSignature = util::SortedSignature<std::string, std::string>;

// Deepest nesting of argument lists read in a term, and largest arity an
// arity SIG block may give or an argument list in a rule may have; beyond
// them the run stops (see the .cpp).
inline constexpr int kMaxTermDepth = 1000;
inline constexpr std::int64_t kMaxArity = util::kMaxArity;

// ------------------------------------------------------------ decoding

// Stands for the first undecodable byte sequence; never a real character.
inline constexpr char32_t kUndecodable = 0x110000;

// Strict UTF-8 read in pieces: well-formed sequences only (no overlong
// forms, no surrogates, nothing above U+10FFFF). The first undecodable
// sequence becomes kUndecodable and ends the text; a sequence cut off by the
// end of a piece waits for the next piece.
class StrictUtf8Decoder {
 public:
  // Appends the characters that bytes complete; last marks the end of the
  // bytes, where an unfinished sequence is undecodable.
  void decode(std::string_view bytes, std::u32string& out, bool last);
  // Nothing follows the undecodable character.
  bool failed() const { return failed_; }

 private:
  std::string pending_;  // the start of a sequence cut off by the end of a piece
  bool failed_ = false;
};

// The code points of a UTF-8 text up to its first undecodable sequence,
// followed by kUndecodable when there is one.
std::u32string decodeProblemText(std::string_view bytes);

namespace detail {
[[noreturn]] void stopUndecodable(const State& s);
// Every look at a character goes through here first.
inline void touch(const State& s) {
  if (!s.atEnd() && s.peek() == kUndecodable) stopUndecodable(s);
}
// The layer's primitives, guarded by touch().
Reply<Unit> skip(State& s);
Reply<char32_t> character(State& s, char32_t c);
Reply<std::u32string_view> text(State& s, std::u32string_view w);

// `option`: an empty failure of p becomes an empty success without a value
// that carries p's error; other outcomes are p's.
template <class P>
Reply<std::optional<util::ValueOf<P>>> optionalPart(State& s, P&& p) {
  using R = Reply<std::optional<util::ValueOf<P>>>;
  auto r = p(s);
  if (r.ok()) {
    std::optional<util::ValueOf<P>> v(std::move(*r.value));
    return r.consumed ? R::consumedOk(std::move(v), std::move(r.error)) : R::emptyOk(std::move(v), std::move(r.error));
  }
  if (r.consumed) return std::move(r).failure();
  return R::emptyOk(std::nullopt, std::move(r.error));
}
}  // namespace detail

// ------------------------------------------------------- tokens, blocks

inline constexpr std::u32string_view keywordSig = U"SIG";
inline constexpr std::u32string_view keywordVar = U"VAR";
inline constexpr std::u32string_view keywordComment = U"COMMENT";
inline constexpr std::u32string_view keywordRules = U"RULES";
inline constexpr std::u32string_view parenthesisChars = U"()";

// One ASCII digit, no label.
Reply<char32_t> digitChar(State& s);
// "(" or ")", then white space.
Reply<Unit> openingParen(State& s);
Reply<Unit> closingParen(State& s);
// The end of the text, or an unexpected character in character form.
Reply<Unit> endOfInput(State& s);

// "(", p, q, ")": the pair of their values.
template <class P, class Q>
Reply<std::pair<util::ValueOf<P>, util::ValueOf<Q>>> parens(State& s, P&& p, Q&& q) {
  util::Seq seq(s);
  if (!seq(openingParen)) return seq.fail();
  auto a = seq(p);
  if (!a) return seq.fail();
  auto b = seq(q);
  if (!b) return seq.fail();
  if (!seq(closingParen)) return seq.fail();
  return seq.ok(std::pair<util::ValueOf<P>, util::ValueOf<Q>>(std::move(*a), std::move(*b)));
}

// "(", the keyword kw, white space, p, ")": the value of p. The keyword needs
// no word boundary after it.
template <class P>
Reply<util::ValueOf<P>> block(State& s, std::u32string_view kw, P&& p) {
  auto keyword = [kw](State& st) -> Reply<Unit> {
    util::Seq seq(st);
    if (!seq(detail::text, kw)) return seq.fail();
    if (!seq(detail::skip)) return seq.fail();
    return seq.ok(Unit{});
  };
  auto r = parens(s, keyword, p);
  if (!r.ok()) return std::move(r).failure();
  auto v = std::move(r.value->second);
  return r.consumed ? Reply<util::ValueOf<P>>::consumedOk(std::move(v), std::move(r.error))
                    : Reply<util::ValueOf<P>>::emptyOk(std::move(v), std::move(r.error));
}

Reply<Unit> commutationKeyword(State& s);
Reply<Unit> commutationHeader(State& s);

// ------------------------------------------------ names and declarations

// True for every character but white space, "(", ")" and ",".
bool identChar(char32_t c);
// One or more identChar; the run "->" is refused after consuming it.
Reply<std::string> identifierChars(State& s);
// identifierChars and white space, as one backtracking attempt.
Reply<std::string> identifierToken(State& s);
// "->" and white space.
Reply<Unit> arrowToken(State& s);
Reply<std::vector<std::string>> varBlock(State& s);
Reply<std::pair<std::vector<std::string>, std::string>> sortProfile(State& s);
Reply<SDecl> sortedDeclaration(State& s);
Reply<SSignature> sortedSigBlock(State& s);

// A name that passes test; a name that fails it is a failure after consuming
// it that adds no message of its own.
template <class Test>
Reply<std::string> variableToken(State& s, Test&& test) {
  util::Seq seq(s);
  auto name = seq(identifierToken);
  if (!name) return seq.fail();
  if (!test(std::as_const(*name))) {
    seq(util::zero);
    return seq.fail();
  }
  return seq.ok(std::move(*name));
}

// ---------------------------------------------------------- comments

// One character other than "(" and ")".
Reply<char32_t> commentTextChar(State& s);
// The longest stretch with balanced parentheses; its text without the
// parentheses and the white space right after each of them.
Reply<std::string> commentBody(State& s);
Reply<std::string> commentBlock(State& s);
// commentBlock as a backtracking attempt.
Reply<std::string> tryCommentBlock(State& s);

// ---------------------------------------------------- symbol and name lists

// Every occurrence, rule by rule, left side first, terms in pre-order.
std::vector<std::string> ruleSymbols(const std::vector<util::SRule>& rules);
std::vector<std::string> ruleVariables(const std::vector<util::SRule>& rules);
// The distinct elements of ruleSymbols and ruleVariables, in the order of
// their first occurrences, found without listing every occurrence.
std::vector<std::string> distinctRuleSymbols(const std::vector<util::SRule>& rules);
std::vector<std::string> distinctRuleVariables(const std::vector<util::SRule>& rules);
std::vector<std::string> declaredSymbols(const SSignature& sig);
// The first occurrence of every element, in order.
std::vector<std::string> firstOccurrences(std::vector<std::string> names);
SSignature firstOccurrences(SSignature sig);
// Per declaration its result sort, then its argument sorts.
std::vector<std::string> declaredSorts(const SSignature& sig);

// ------------------------------------------------------ terms and rules

namespace detail {
[[noreturn]] void stopTooDeep(const State& s);
[[noreturn]] void stopTooManyArguments(const State& s);

// A function-rooted term whose "(" has been read, while one of its arguments
// is being read: its argument list's sequence so far.
struct OpenTerm {
  OpenTerm(State& s, std::string f) : symbol(std::move(f)), list(s), itemStart(s) {}
  std::string symbol;
  std::vector<util::STerm> args;
  util::Seq list;                 // "(", white space, the arguments, ")", white space
  std::optional<util::Seq> item;  // the current ", term" after the first argument
  State itemStart;                // where the current item began
  bool anyItem = false;           // some ", term" has been read
};

// A term: a variable where vp accepts the name (tried with backtracking),
// otherwise a symbol read by fp with its optional argument list: nothing
// unless "(" follows; then terms separated by ",", and ")", each parenthesis
// and comma followed by white space. The outcome and error are those of
//   term = choice(attempt(vp), fp args)
//   args = option("(" ws (term many("," ws term))? ")" ws)
// under the layer's rules. The terms that are open around the one being
// read are kept in a list, not on the call stack, so the depth of a term
// costs no stack: termAt alternates between startTerm, which reads a term up
// to its "(", and handOutwards, which gives each finished term to the list
// around it.
using TermReply = Reply<util::STerm>;

// After the symbol f and its "(" (paren, read at before): the term opened in
// open, and the white space after the "(". True when its first argument is to
// be read; otherwise the list failed, its failure is done and the term is
// closed again.
bool openArguments(State& s, const State& before, std::deque<OpenTerm>& open, std::string f, Reply<char32_t>&& paren,
                   TermReply& done);

// A term nested in the argument lists of open, up to its "(": true when it
// opened an argument list, whose first argument is to be read; otherwise the
// outcome of the whole term (a variable, a symbol without arguments, or a
// failure) is done.
template <class FP, class VP>
bool startTerm(State& s, FP& fp, VP& vp, std::deque<OpenTerm>& open, TermReply& done) {
  const State saved = s;
  auto v = util::attempt(s, vp);
  if (v.ok()) {
    auto var = util::STerm::Var(std::move(*v.value));
    done = v.consumed ? TermReply::consumedOk(std::move(var), std::move(v.error))
                      : TermReply::emptyOk(std::move(var), std::move(v.error));
    return false;
  }
  if (v.consumed) {
    done = std::move(v).failure();
    return false;
  }
  s = saved;
  util::Seq fn(s);
  auto f = fn(fp);
  if (!f) {
    done = fn.fail();
  } else {
    const State before = s;
    auto paren = character(s, U'(');
    if (paren.ok()) return openArguments(s, before, open, std::move(*f), std::move(paren), done);
    // No argument list: an empty success of the list.
    fn.step(Reply<Unit>::emptyOk(Unit{}, std::move(paren.error)));
    done = fn.ok(util::STerm::Fun(std::move(*f), {}));
  }
  // A term that read nothing gets the error of the variable attempt in
  // front; if it failed, nothing of it stays read.
  if (!done.consumed) {
    done.error = util::merge(std::move(v.error), std::move(done.error));
    if (!done.ok()) s = saved;
  }
  return false;
}

// Hands done, the outcome of the term read last, to the open terms from the
// innermost outwards: true when one of them needs another argument; false
// when none is left open, and done is the outcome of the whole term.
bool handOutwards(State& s, std::deque<OpenTerm>& open, TermReply& done);

template <class FP, class VP>
Reply<util::STerm> termAt(State& s, FP& fp, VP& vp) {
  std::deque<OpenTerm> open;  // the innermost last
  TermReply done;             // the outcome of the term read last
  for (;;) {
    if (startTerm(s, fp, vp, open, done)) continue;  // its first argument
    if (!handOutwards(s, open, done)) return done;
  }
}
}  // namespace detail

// One term, labelled "term"; the terms inside argument lists carry no label.
template <class FP, class VP>
Reply<util::STerm> termParser(State& s, FP&& symbolParser, VP&& variableParser) {
  return util::label(s, "term", [&](State& st) { return detail::termAt(st, symbolParser, variableParser); });
}

// A term, "->", a term.
template <class FP, class VP>
Reply<util::SRule> ruleParser(State& s, FP&& symbolParser, VP&& variableParser) {
  util::Seq seq(s);
  auto lhs = seq.step(termParser(s, symbolParser, variableParser));
  if (!lhs) return seq.fail();
  if (!seq(arrowToken)) return seq.fail();
  auto rhs = seq.step(termParser(s, symbolParser, variableParser));
  if (!rhs) return seq.fail();
  return seq.ok(util::SRule{std::move(*lhs), std::move(*rhs)});
}

// (RULES rule ...): the rules in file order.
template <class FP, class VP>
Reply<std::vector<util::SRule>> rulesBlock(State& s, FP&& symbolParser, VP&& variableParser) {
  auto r = block(s, keywordRules, [&](State& st) {
    return util::many(st, [&](State& r) { return ruleParser(r, symbolParser, variableParser); });
  });
  if (r.ok()) r.value->shrink_to_fit();
  return r;
}

// ---------------------------------------------------- arity signatures

// Decimal digits (taken modulo 2^64 as a signed value), then white space.
Reply<std::int64_t> arityNumber(State& s);
// (name number); an arity above kMaxArity stops the run.
Reply<util::RankedSymbol> arityPair(State& s);
// (SIG (f n) ...) as a backtracking attempt.
Reply<util::RankedSignature> aritySigBlock(State& s);
// (f, n) -> (f, n copies of "0", "0"); no argument sorts for n <= 0.
SDecl aritySignatureEntry(const util::RankedSymbol& pair);
// One entry per symbol occurrence of the rules, in ruleSymbols order.
SSignature signatureFromRules(const std::vector<util::SRule>& rules);
// The distinct entries of signatureFromRules, in the order of their first
// occurrences, found without an entry per occurrence.
SSignature distinctRuleSignature(const std::vector<util::SRule>& rules);
bool eqSymbolDecl(const SDecl& a, const SDecl& b);

// ------------------------------------------------------------- layouts

Reply<SProblem> sortedBody(State& s, const SSignature& sig);
Reply<SProblem> sortedProblem(State& s);
Reply<SProblem> unsortedBody(State& s, const std::vector<std::string>& declared);
Reply<SProblem> unsortedProblem(State& s);
Reply<std::vector<SProblem>> commutationProblem(State& s);
Reply<std::vector<SProblem>> problemAlternatives(State& s);
// Leading white space, then one layout (no end-of-input test).
Reply<std::vector<SProblem>> problemFile(State& s);

// ---------------------------------------------------------- whole texts

// Parses a text with the grammar: problemFile, then the end of the text.
// Stops the run (FatalError) when the grammar reaches an undecodable byte
// sequence. Files and whole texts are read by Reader.hpp.
std::variant<std::vector<SProblem>, ParseError> parseProblemInput(const util::Input& input);

}  // namespace tarn::problem
