/*
 * Turns characters of the formula text into tokens, names and numbers, and folds the operands of
 * operator chains into right-nested trees. A token function hands its spelling list to keyword,
 * which tries the spellings in list order, rewinds after a miss and skips the white space behind a
 * match. Larger readers chain smaller ones through a Seq, which gathers their replies and gives up
 * at the first failure. Because a token leaves the input at the next visible character, readers
 * can follow one another without skipping spaces first. The folds at the end read no input: they
 * work on operand vectors that were already collected.
 */
#include "FormulaLanguage/Lexer.hpp"

#include "Util/Error.hpp"
#include "Util/Unicode.hpp"

namespace tarn::formula {

using util::ParseError;
using util::Reply;
using util::Seq;
using util::State;
using util::Unit;

// ---------------------------------------------------------------- context

PropertyConstants::PropertyConstants(Count count) : count_(count) {
  if (count == nullptr) util::fatal("Formula.Lexer.PropertyConstants: the fresh-constant function is null");
}

// ---------------------------------------------------------------- spellings

SpellingList makeSpellings(std::initializer_list<std::u32string_view> texts) {
  // The error text is computed here once per spelling, so keyword can pass a view of it on every
  // attempt without converting again.
  SpellingList out;
  out.reserve(texts.size());
  for (auto t : texts) out.push_back(Spelling{std::u32string(t), util::stringForm(t)});
  return out;
}

// The list is a function-local static, built on the first call and alive until the program ends.
// The views that keyword returns point into its strings, so a list made on the fly would have to
// outlive them.
#define TARN_SPELLINGS(name, ...)                                  \
  const SpellingList& name() {                                     \
    static const SpellingList list = makeSpellings({__VA_ARGS__}); \
    return list;                                                   \
  }

// The longer-first order protects within one list, as with UNR before UN, but not between lists.
// The UNR list also matches the start of UNC, the GUNR list that of GUNC, and the NF list that of
// NFP, so a parser choosing among them has to try the longer word first.
TARN_SPELLINGS(openBracketSpellings, U"[")
TARN_SPELLINGS(closeBracketSpellings, U"]")
TARN_SPELLINGS(andSpellings, U"&", U"\u2227")
TARN_SPELLINGS(orSpellings, U"|", U"\u2228")
TARN_SPELLINGS(impliesSpellings, U"=>", U"\u21D2")
TARN_SPELLINGS(iffSpellings, U"<=>", U"\u21D4")
TARN_SPELLINGS(notSpellings, U"~", U"\u00AC")
TARN_SPELLINGS(openExtensionSpellings, U"{+")
TARN_SPELLINGS(closeBraceSpellings, U"}")
TARN_SPELLINGS(openParenSpellings, U"(")
TARN_SPELLINGS(closeParenSpellings, U")")
TARN_SPELLINGS(commaSpellings, U",")

TARN_SPELLINGS(uncSpellings, U"UNC")
TARN_SPELLINGS(comSpellings, U"COM", U"Com")
TARN_SPELLINGS(neSpellings, U"NE")
TARN_SPELLINGS(ceSpellings, U"CE")
TARN_SPELLINGS(lcomSpellings, U"LCOM", U"LCom")
TARN_SPELLINGS(finSpellings, U"FIN", U"Fin")
TARN_SPELLINGS(infSpellings, U"INF", U"Inf")
TARN_SPELLINGS(unrSpellings, U"UNR", U"UN")
TARN_SPELLINGS(scrSpellings, U"SCR")
TARN_SPELLINGS(nfSpellings, U"NF")
TARN_SPELLINGS(nfpSpellings, U"NFP")
TARN_SPELLINGS(wcrSpellings, U"WCR")
TARN_SPELLINGS(crSpellings, U"CR")
TARN_SPELLINGS(gceSpellings, U"GCE")
TARN_SPELLINGS(gneSpellings, U"GNE")
TARN_SPELLINGS(glcomSpellings, U"GLCOM", U"GLCom")
TARN_SPELLINGS(gcomSpellings, U"GCOM", U"GCom")
TARN_SPELLINGS(gscrSpellings, U"GSCR")
TARN_SPELLINGS(gwcrSpellings, U"GWCR")
TARN_SPELLINGS(gunrSpellings, U"GUNR", U"GUN")
TARN_SPELLINGS(gnfpSpellings, U"GNFP")
TARN_SPELLINGS(gcrSpellings, U"GCR")
TARN_SPELLINGS(guncSpellings, U"GUNC")
TARN_SPELLINGS(snSpellings, U"SN")
TARN_SPELLINGS(wnSpellings, U"WN")
TARN_SPELLINGS(forallSpellings, U"forall", U"\u2200")
TARN_SPELLINGS(existsSpellings, U"exists", U"\u2203")

#undef TARN_SPELLINGS

const std::array<SpellingList, kRelationFamilies>& relationOperatorSpellings() {
  // A spelling comes before every spelling that is a prefix of it.
  static const std::array<SpellingList, kRelationFamilies> lists = {
      makeSpellings({U"->e+", U"->\u03B5+", U"\u2192e+", U"\u2192\u03B5+"}),
      makeSpellings({U"->e*", U"->\u03B5*", U"\u2192e*", U"\u2192\u03B5*"}),
      makeSpellings({U"->e=", U"->\u03B5=", U"\u2192e=", U"\u2192\u03B5="}),
      makeSpellings({U"->e", U"->\u03B5", U"\u2192e", U"\u2192\u03B5"}),
      makeSpellings({U"->be+", U"->\u2304\u03B5+", U"\u2192be+", U"\u2192\u2304\u03B5+"}),
      makeSpellings({U"->be*", U"->\u2304\u03B5*", U"\u2192be*", U"\u2192\u2304\u03B5*"}),
      makeSpellings({U"->be=", U"->\u2304\u03B5=", U"\u2192be=", U"\u2192\u2304\u03B5="}),
      makeSpellings({U"->be", U"->\u2304\u03B5", U"\u2192be", U"\u2192\u2304\u03B5"}),
      makeSpellings({U"->+", U"\u2192+"}),
      makeSpellings({U"->*", U"\u2192*"}),
      makeSpellings({U"->=", U"\u2192="}),
      makeSpellings({U"->!", U"\u2192!"}),
      makeSpellings({U"->", U"\u2192"}),
      makeSpellings({U"-||->", U"\u21FB"}),
      makeSpellings({U"<->*", U"\u2194*"}),
      makeSpellings({U"<->", U"\u2194"}),
      makeSpellings({U"+e<-", U"+\u03B5<-", U"+e\u2190", U"+\u03B5\u2190"}),
      makeSpellings({U"*e<-", U"*\u03B5<-", U"*e\u2190", U"*\u03B5\u2190"}),
      makeSpellings({U"=e<-", U"=\u03B5<-", U"=e\u2190", U"=\u03B5\u2190"}),
      makeSpellings({U"e<-", U"\u03B5<-", U"e\u2190", U"\u03B5\u2190"}),
      makeSpellings({U"+be<-", U"+\u2304\u03B5<-", U"+be\u2190", U"+\u2304\u03B5\u2190"}),
      makeSpellings({U"*be<-", U"*\u2304\u03B5<-", U"*be\u2190", U"*\u2304\u03B5\u2190"}),
      makeSpellings({U"=be<-", U"=\u2304\u03B5<-", U"=be\u2190", U"=\u2304\u03B5\u2190"}),
      makeSpellings({U"be<-", U"\u2304\u03B5<-", U"be\u2190", U"\u2304\u03B5\u2190"}),
      makeSpellings({U"+<-", U"+\u2190"}),
      makeSpellings({U"*<-", U"*\u2190"}),
      makeSpellings({U"=<-", U"=\u2190"}),
      makeSpellings({U"!<-", U"!\u2190", U"<-!", U"\u2190!"}),
      makeSpellings({U"<-||-", U"\u21FA"}),
      makeSpellings({U"<-", U"\u2190"}),
      makeSpellings({U"join", U"\u2193"}),
      makeSpellings({U"meet", U"\u2191"}),
      makeSpellings({U"="}),
  };
  // The order counts across families too. On the input <->* the family of <- would match two
  // characters and leave >* behind, so both <-> families stand before it; = comes last because =<-
  // and =e<- begin with it.
  return lists;
}

// ---------------------------------------------------------------- matchers

Reply<std::u32string_view> keyword(State& s, const SpellingList& list) {
  using R = Reply<std::u32string_view>;
  // Collects what the failed spellings expected, so that a failure of the whole list reports them
  // together and not just the last one.
  ParseError carried;
  bool tried = false;
  for (const Spelling& sp : list) {
    // The attempt of the spelling followed by the white space after it.
    R r = util::attempt(s, [&](State& st) -> R {
      // The white space belongs to the attempt, so a success leaves the input behind it, while a
      // mismatch partway through a spelling is undone and the next spelling starts from the same
      // place.
      Seq q(st);
      auto w = q(util::exactStringShown, std::u32string_view(sp.text), std::string_view(sp.shown));
      if (!w) return q.fail();
      if (!q(whiteSpace)) return q.fail();
      return q.ok(*w);
    });
    // The attempt turns a failure into one that consumed nothing, so a consumed reply here is a
    // match and the remaining spellings are not tried.
    if (r.consumed) return r;
    // On the first round there is nothing to merge with, hence the flag: carried is still a
    // default error without a meaningful position.
    r.error = tried ? util::merge(std::move(carried), std::move(r.error)) : std::move(r.error);
    if (r.ok()) return r;
    carried = std::move(r.error);
    tried = true;
  }
  // The closing zero adds nothing but its position when no spelling was tried.
  ParseError z{s.pos(), {}};
  return R::emptyError(tried ? util::merge(std::move(carried), std::move(z)) : std::move(z));
}

// Drops the matched text; a caller that must know which spelling was used calls keyword instead.
Reply<Unit> symbol(State& s, const SpellingList& list) { return util::withValue(keyword(s, list), Unit{}); }

Reply<char32_t> letter(State& s) { return util::charTest(s, util::isUnicodeLetter, "letter"); }
Reply<char32_t> letterOrDigit(State& s) { return util::charTest(s, util::isUnicodeLetterOrNumber, "letter or digit"); }
Reply<char32_t> digit(State& s) {
  return util::charTest(
      s, [](char32_t c) { return c >= U'0' && c <= U'9'; }, "digit");
}
Reply<char32_t> space(State& s) { return util::spaceChar(s); }
Reply<Unit> whiteSpace(State& s) { return util::skipSpaces(s); }

// Stops right after the last character and leaves white space alone; identifier adds that step.
// One letter is enough, and a leading digit fails before anything is consumed.
Reply<std::u32string> identifierBody(State& s) {
  Seq q(s);
  auto first = q(letter);
  if (!first) return q.fail();
  auto rest = q([](State& st) { return util::many(st, letterOrDigit); });
  if (!rest) return q.fail();
  std::u32string name(1, *first);
  name.append(rest->begin(), rest->end());
  return q.ok(std::move(name));
}

Reply<Unit> endOfInput(State& s) { return util::eof(s); }

// ---------------------------------------------------------------- tokens

Reply<Unit> openBracket(State& s) { return symbol(s, openBracketSpellings()); }
Reply<Unit> closeBracket(State& s) { return symbol(s, closeBracketSpellings()); }
Reply<Unit> andSymbol(State& s) { return symbol(s, andSpellings()); }
Reply<Unit> orSymbol(State& s) { return symbol(s, orSpellings()); }
Reply<Unit> impliesSymbol(State& s) { return symbol(s, impliesSpellings()); }
Reply<Unit> iffSymbol(State& s) { return symbol(s, iffSpellings()); }
Reply<Unit> notSymbol(State& s) { return symbol(s, notSpellings()); }
// The brace and the plus form one token, so no space may stand between them, though spaces may
// follow: {+ 2 } is read, { +2} is not.
Reply<Unit> openExtension(State& s) { return symbol(s, openExtensionSpellings()); }
Reply<Unit> closeBrace(State& s) { return symbol(s, closeBraceSpellings()); }
Reply<Unit> openParen(State& s) { return symbol(s, openParenSpellings()); }
Reply<Unit> closeParen(State& s) { return symbol(s, closeParenSpellings()); }
Reply<Unit> comma(State& s) { return symbol(s, commaSpellings()); }

// ---------------------------------------------------------------- names

Reply<std::u32string> identifier(State& s) {
  // Spelling lists are not consulted, so a word such as forall is accepted as a name here; whoever
  // calls this has to try the keyword first where both could stand.
  Seq q(s);
  auto name = q(identifierBody);
  if (!name) return q.fail();
  if (!q(whiteSpace)) return q.fail();
  return q.ok(std::move(*name));
}

namespace {

// Once the comma is read, a missing name is a failure after consuming. That makes the surrounding
// many fail as well, so a trailing comma is an error and not the end of the list.
Reply<std::u32string> commaIdentifier(State& s) {
  Seq q(s);
  if (!q(comma)) return q.fail();
  auto name = q(identifier);
  if (!name) return q.fail();
  return q.ok(std::move(*name));
}

Reply<Int> commaNatural(State& s) {
  Seq q(s);
  if (!q(comma)) return q.fail();
  auto n = q(natural);
  if (!n) return q.fail();
  return q.ok(*n);
}

}  // namespace

// Without a comma at the current position the result is an empty vector and a success.
Reply<std::vector<std::u32string>> commaIdentifiers(State& s) { return util::many(s, commaIdentifier); }

Reply<Int> variable(State& s, BoundNames env) {
  // Taken before the name is read, since the position has moved past the name and its white space
  // by the time the lookup can fail.
  const util::SourcePos start = s.pos();
  auto r = identifier(s);
  if (!r.ok()) return std::move(r).failure();
  Int index = 0;
  // Walks outwards from the innermost binder and stops at the first equal name, so an inner binder
  // shadows an outer one. With y bound inside x, y gives 0 and x gives 1; a null env rejects every
  // name.
  for (BoundNames e = env; e != nullptr; e = e->outer, ++index) {
    if (e->name == *r.value) return util::withValue(std::move(r), index);
  }
  return util::failUnexpected(start, "variable `" + util::nameForm(*r.value) + "': closed formula expected");
}

// ---------------------------------------------------------------- numbers

Reply<Int> natural(State& s) {
  // Spaces are skipped after the last digit only, so 1 2 reads as 1 and leaves the 2. Large
  // numbers wrap instead of failing: 18446744073709551615 becomes -1 and 18446744073709551616
  // becomes 0.
  Seq q(s);
  auto first = q(digit);
  if (!first) return q.fail();
  auto rest = q([](State& st) { return util::many(st, digit); });
  if (!rest) return q.fail();
  if (!q(whiteSpace)) return q.fail();
  std::u32string digits(1, *first);
  digits.append(rest->begin(), rest->end());
  return q.ok(util::decimalModulo64(digits));
}

Reply<std::vector<Int>> naturalList(State& s) {
  Seq q(s);
  auto first = q(natural);
  if (!first) return q.fail();
  auto rest = q([](State& st) { return util::many(st, commaNatural); });
  if (!rest) return q.fail();
  std::vector<Int> out{*first};
  out.insert(out.end(), rest->begin(), rest->end());
  return q.ok(std::move(out));
}

// At least one number is required, so [] fails after its opening bracket was consumed.
Reply<std::vector<Int>> numberList(State& s) {
  Seq q(s);
  if (!q(openBracket)) return q.fail();
  auto ns = q(naturalList);
  if (!ns) return q.fail();
  if (!q(closeBracket)) return q.fail();
  return q.ok(std::move(*ns));
}

// Reads the opening parenthesis whose partner secondSystemsArgument reads, so the two must run in
// that order. For ([0],[1]) this one takes ([0] and the other takes ,[1]).
Reply<std::vector<Int>> firstSystemsArgument(State& s) {
  Seq q(s);
  if (!q(openParen)) return q.fail();
  auto ns = q(numberList);
  if (!ns) return q.fail();
  return q.ok(std::move(*ns));
}

Reply<std::vector<Int>> secondSystemsArgument(State& s) {
  Seq q(s);
  if (!q(comma)) return q.fail();
  auto ns = q(numberList);
  if (!ns) return q.fail();
  if (!q(closeParen)) return q.fail();
  return q.ok(std::move(*ns));
}

Reply<SignatureExtension> signatureExtension(State& s) {
  Seq q(s);
  if (!q(openExtension)) return q.fail();
  auto n = q(natural);
  if (!n) return q.fail();
  if (!q(closeBrace)) return q.fail();
  return q.ok(SignatureExtension{*n});
}

// Keeps the order and any repetitions: 0, 2 gives Fwd 0, Bwd 0, Fwd 2, Bwd 2, and an empty list
// stays empty.
std::vector<Trs> bothDirections(const std::vector<Int>& ns) {
  std::vector<Trs> out;
  out.reserve(2 * ns.size());
  for (Int i : ns) {
    out.push_back(Fwd(i));
    out.push_back(Bwd(i));
  }
  return out;
}

// ---------------------------------------------------------------- folds

namespace {

// Folds from the end so that no recursion grows with the chain.
template <class T, class Combine>
T foldRight(const std::vector<T>& xs, const char* name, Combine combine) {
  // Must come before back(), which is undefined on an empty vector.
  if (xs.empty()) util::fatal(std::string(name) + ": empty list");
  T acc = xs.back();
  // The test compares before it decrements, so the unsigned index does not wrap inside the body.
  // For a, b, c the start value is c, then i = 1 gives combine(b, c) and i = 0 gives combine(a,
  // that); for a single operand the body does not run.
  for (std::size_t i = xs.size() - 1; i-- > 0;) acc = combine(xs[i], acc);
  return acc;
}

}  // namespace

RR2_rel relIntersectionChain(const std::vector<RR2_rel>& rs) {
  return foldRight(rs, "relIntersectionChain", [](const RR2_rel& a, const RR2_rel& t) { return R2Inter(a, t); });
}

RR2_rel relUnionChain(const std::vector<RR2_rel>& rs) {
  return foldRight(rs, "relUnionChain", [](const RR2_rel& a, const RR2_rel& t) { return R2Union(a, t); });
}

// The nesting side matters here: a, b, c becomes a implies (b implies c), with the earlier operand
// as the premise and the folded tail as the conclusion.
RR2_rel relImplicationChain(const std::vector<RR2_rel>& rs) {
  return foldRight(rs, "relImplicationChain", [](const RR2_rel& a, const RR2_rel& t) { return r2Implies(a, t); });
}

RR2_rel relEquivalenceChain(const std::vector<RR2_rel>& rs) {
  return foldRight(rs, "relEquivalenceChain", [](const RR2_rel& a, const RR2_rel& t) { return r2Iff(a, t); });
}

Formula implicationChain(const std::vector<Formula>& fs) {
  return foldRight(fs, "implicationChain", [](const Formula& a, const Formula& t) { return fImplies(a, t); });
}

Formula equivalenceChain(const std::vector<Formula>& fs) {
  return foldRight(fs, "equivalenceChain", [](const Formula& a, const Formula& t) { return fIff(a, t); });
}

}  // namespace tarn::formula
