// Lexical layer of the formula language: the parse context and the readers of
// it, the spelling tables, tokens, names, bound-variable references, numbers
// and the right-nested folds of operator chains.
//
// Every token skips the white space after itself, never before; no token tests
// a word boundary (the input CRx matches "CR" and leaves x), so every spelling
// list tries a longer spelling before its prefixes. Parsers follow the rules of
// Util/Parser.hpp.
//
// The grammar parsers that read the context are templates over ContextReader,
// the one way they reach it; their steps are ordinary calls in statement order:
//   r.currentContext()       the ParseContext in force: a reference, a copy,
//                            or a proxy that converts to a reference valid
//                            while the proxy lives; the grammar keeps the
//                            result (HeldContext) while it reads from it,
//                            with no withContext in between
//   r.withContext(f, m)      runs m() under the context f makes of the current
//                            one, restoring the current one on every exit
//   r.fromContext(g)         g applied to the context in force
// PlainReader is the simplest reader: it holds the context it is given. The
// lexical parsers below read no context and serve every reader alike.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FormulaLanguage/Type.hpp"
#include "Util/OpenTerms.hpp"
#include "Util/Parser.hpp"

namespace tarn::formula {

// ---------------------------------------------------------------- nesting

// Atoms and parenthesised relations nested deeper than this, counted together,
// are rejected ("formula nested too deeply", "relation nested too deeply").
// Parsing recurses with the nesting, on the caller's stack: a level that the
// stack left to the caller would not hold is rejected the same way, at the
// position where it begins (Util/Parser.hpp, nested).
inline constexpr std::int64_t kMaxNesting = 10000;

// ---------------------------------------------------------------- context

// Number of fresh constants per property tag (freshConstantCount or
// freshConstantCountLV). Always a function: there is no default, nullptr does
// not compile and a null pointer is refused when the value is made.
class PropertyConstants {
 public:
  using Count = std::int64_t (*)(util::Property);

  PropertyConstants(Count count);  // NOLINT: implicit, a function is the value
  PropertyConstants(std::nullptr_t) = delete;

  std::int64_t operator()(util::Property p) const { return count_(p); }
  // The same function.
  friend bool operator==(const PropertyConstants&, const PropertyConstants&) = default;

 private:
  Count count_;
};

struct ParseContext {
  std::vector<Int> trsIndices;
  PropertyConstants propertyConstants;
};

template <class R>
concept ContextReader = requires(R& r, const R& cr, ParseContext (*f)(const ParseContext&), int (*m)(),
                                 int (*g)(const ParseContext&)) {
  { cr.currentContext() } -> std::convertible_to<const ParseContext&>;
  { r.withContext(f, m) } -> std::same_as<int>;
  { cr.fromContext(g) } -> std::same_as<int>;
};

// One reading of the context: what currentContext() returned, kept for as
// long as the context is read from it. A reader may return a reference, a copy
// or a proxy whose reference lives no longer than the proxy; none is copied.
template <ContextReader R>
class HeldContext {
 public:
  explicit HeldContext(const R& reader)
      : held_(reader.currentContext()), context_(static_cast<const ParseContext&>(std::move(held_))) {}
  HeldContext(const HeldContext&) = delete;
  HeldContext& operator=(const HeldContext&) = delete;

  const ParseContext& get() const { return context_; }

 private:
  decltype(std::declval<const R&>().currentContext()) held_;
  const ParseContext& context_;
};

class PlainReader {
 public:
  explicit PlainReader(ParseContext context) : context_(std::move(context)) {}

  const ParseContext& currentContext() const { return context_; }

  template <class F, class M>
  auto withContext(F&& f, M&& m) -> decltype(m()) {
    ParseContext saved = std::forward<F>(f)(std::as_const(context_));
    std::swap(saved, context_);
    struct Restore {
      ParseContext& current;
      ParseContext& saved;
      ~Restore() { std::swap(current, saved); }
    } restore{context_, saved};
    return std::forward<M>(m)();
  }

  template <class G>
  auto fromContext(G&& g) const -> decltype(g(std::declval<const ParseContext&>())) {
    return std::forward<G>(g)(context_);
  }

 private:
  ParseContext context_;
};

static_assert(ContextReader<PlainReader>);

// ---------------------------------------------------------------- spellings

struct Spelling {
  std::u32string text;
  std::string shown;  // string form of text, for messages
};
using SpellingList = std::vector<Spelling>;

SpellingList makeSpellings(std::initializer_list<std::u32string_view> texts);

const SpellingList& openBracketSpellings();
const SpellingList& closeBracketSpellings();
const SpellingList& andSpellings();
const SpellingList& orSpellings();
const SpellingList& impliesSpellings();
const SpellingList& iffSpellings();
const SpellingList& notSpellings();
const SpellingList& openExtensionSpellings();
const SpellingList& closeBraceSpellings();
const SpellingList& openParenSpellings();
const SpellingList& closeParenSpellings();
const SpellingList& commaSpellings();

const SpellingList& uncSpellings();
const SpellingList& comSpellings();
const SpellingList& neSpellings();
const SpellingList& ceSpellings();
const SpellingList& lcomSpellings();
const SpellingList& finSpellings();
const SpellingList& infSpellings();
const SpellingList& unrSpellings();
const SpellingList& scrSpellings();
const SpellingList& nfSpellings();
const SpellingList& nfpSpellings();
const SpellingList& wcrSpellings();
const SpellingList& crSpellings();
const SpellingList& gceSpellings();
const SpellingList& gneSpellings();
const SpellingList& glcomSpellings();
const SpellingList& gcomSpellings();
const SpellingList& gscrSpellings();
const SpellingList& gwcrSpellings();
const SpellingList& gunrSpellings();
const SpellingList& gnfpSpellings();
const SpellingList& gcrSpellings();
const SpellingList& guncSpellings();
const SpellingList& snSpellings();
const SpellingList& wnSpellings();
const SpellingList& forallSpellings();
const SpellingList& existsSpellings();

// The relation operators, in the order the relation-name parser tries them.
inline constexpr std::size_t kRelationFamilies = 33;
const std::array<SpellingList, kRelationFamilies>& relationOperatorSpellings();
// The one item a failed relation name expects.
inline constexpr std::string_view relationLabel = "relation";

// ---------------------------------------------------------------- matchers

// The first spelling of the list that the input begins with, and the white
// space after it. Never fails after consuming input.
util::Reply<std::u32string_view> keyword(util::State& s, const SpellingList& list);
util::Reply<util::Unit> symbol(util::State& s, const SpellingList& list);

util::Reply<char32_t> letter(util::State& s);         // label "letter"
util::Reply<char32_t> letterOrDigit(util::State& s);  // label "letter or digit"
util::Reply<char32_t> digit(util::State& s);          // 0 to 9 only, label "digit"
util::Reply<char32_t> space(util::State& s);          // label "space"
util::Reply<util::Unit> whiteSpace(util::State& s);   // label "white space"; never fails
util::Reply<std::u32string> identifierBody(util::State& s);
util::Reply<util::Unit> endOfInput(util::State& s);

// ---------------------------------------------------------------- tokens

util::Reply<util::Unit> openBracket(util::State& s);
util::Reply<util::Unit> closeBracket(util::State& s);
util::Reply<util::Unit> andSymbol(util::State& s);
util::Reply<util::Unit> orSymbol(util::State& s);
util::Reply<util::Unit> impliesSymbol(util::State& s);
util::Reply<util::Unit> iffSymbol(util::State& s);
util::Reply<util::Unit> notSymbol(util::State& s);
util::Reply<util::Unit> openExtension(util::State& s);
util::Reply<util::Unit> closeBrace(util::State& s);
util::Reply<util::Unit> openParen(util::State& s);
util::Reply<util::Unit> closeParen(util::State& s);
util::Reply<util::Unit> comma(util::State& s);

// ---------------------------------------------------------------- names

// A letter, then letters and numbers, then white space.
util::Reply<std::u32string> identifier(util::State& s);
// The head of a quantifier's name list; the caller puts it in front of what
// commaIdentifiers reads.
inline util::Reply<std::u32string> consIdentifier(util::State& s) { return identifier(s); }
// Zero or more "," name.
util::Reply<std::vector<std::u32string>> commaIdentifiers(util::State& s);

// The names bound around a position, innermost binder first, as a list whose
// nodes live in the frames of the enclosing quantifiers.
struct BoundName {
  std::u32string_view name;
  const BoundName* outer = nullptr;
};
using BoundNames = const BoundName*;

// The de Bruijn index of a bound name. An unbound name fails after consuming,
// at the start of the name, with "variable `NAME': closed formula expected".
util::Reply<Int> variable(util::State& s, BoundNames env);

// ---------------------------------------------------------------- numbers

// Decimal digits modulo 2^64 as a signed value, then white space.
util::Reply<Int> natural(util::State& s);
util::Reply<std::vector<Int>> naturalList(util::State& s);            // natural {"," natural}
util::Reply<std::vector<Int>> numberList(util::State& s);             // "[" naturalList "]"
util::Reply<std::vector<Int>> firstSystemsArgument(util::State& s);   // "(" numberList
util::Reply<std::vector<Int>> secondSystemsArgument(util::State& s);  // "," numberList ")"

// "{+" n "}": wraps the following atom in FExtendSig _ n.
struct SignatureExtension {
  Int count = 0;
  Formula operator()(Formula f) const { return FExtendSig(std::move(f), count); }
};
util::Reply<SignatureExtension> signatureExtension(util::State& s);

// [Fwd i1, Bwd i1, Fwd i2, Bwd i2, ...]
std::vector<Trs> bothDirections(const std::vector<Int>& ns);

// ---------------------------------------------------------------- chains

// operand {op operand}: one operand as it is, more given to combine as a
// vector in text order. A missing operand after an operator fails after
// consuming; the failed operator attempt that ends the chain stays on record in
// the success's error.
//
// The nesting of a text recurses through the first operand of every chain, so
// that call keeps a small frame: the rest of the chain is read out of line.
template <class T, class Operand, class Op, class Combine>
[[gnu::noinline]] util::Reply<T> operandChainRest(util::Seq& q, T first, Operand& operand, Op& op, Combine& combine) {
  auto rest = q([&](util::State& st) {
    return util::many(st, [&](util::State& st2) -> util::Reply<T> {
      util::Seq q2(st2);
      if (!q2(op)) return q2.fail();
      auto x = q2.step(operand(st2));
      if (!x) return q2.fail();
      return q2.ok(std::move(*x));
    });
  });
  if (!rest) return q.fail();
  if (rest->empty()) return q.ok(std::move(first));
  std::vector<T> all;
  all.reserve(rest->size() + 1);
  all.push_back(std::move(first));
  for (auto& x : *rest) all.push_back(std::move(x));
  return q.ok(combine(std::move(all)));
}

template <class Operand, class Op, class Combine>
auto operandChain(util::State& s, Operand&& operand, Op&& op, Combine&& combine) -> util::ReplyOf<Operand> {
  util::Seq q(s);
  auto first = q.step(operand(s));
  if (!first) return q.fail();
  return operandChainRest(q, std::move(*first), operand, op, combine);
}

// ---------------------------------------------------------------- folds

// Right-nested folds of non-empty operand lists; one operand is returned as
// it is. An empty list is a fatal stop.
RR2_rel relIntersectionChain(const std::vector<RR2_rel>& rs);
RR2_rel relUnionChain(const std::vector<RR2_rel>& rs);
RR2_rel relImplicationChain(const std::vector<RR2_rel>& rs);
RR2_rel relEquivalenceChain(const std::vector<RR2_rel>& rs);
Formula implicationChain(const std::vector<Formula>& fs);
Formula equivalenceChain(const std::vector<Formula>& fs);

}  // namespace tarn::formula
