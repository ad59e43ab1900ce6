// Property keywords of the formula language and the fixed formulas they stand
// for.
//
// Builders (pure): the one-system formulas (crFormula, ...) take the system
// numbers and return FForall of a body that still refers to index 1, which
// the caller closes with one more FForall; the two-system formulas likewise,
// closed by the ground wrappers (gcomFormula, ...); the tagged pairs
// (comProperty, ...) hold the closed form. LCOM carries the tag COM.
//
// Parsers: twoSystemProperty / groundTwoSystemProperty read the keyword, "("
// and the first number list, yielding a function of the second list;
// finInfPredicate reads INF or FIN; property reads a whole property keyword
// (one-system over the context's trsIndices, or two-system with its lists).
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "FormulaLanguage/Lexer.hpp"

namespace tarn::formula {

struct PropertyMacro {
  util::Property tag;
  Formula formula;
  friend bool operator==(const PropertyMacro&, const PropertyMacro&) = default;
};

// ---------------------------------------------------------------- builders

// [] gives FAnd [] (FOr []); one formula stays itself; more give one node.
Formula mkAnd(std::vector<Formula> fs);
Formula mkOr(std::vector<Formula> fs);
Formula finAtom(RR2_rel r, Int x);  // FRR1 (R1Fin r) x
Formula infAtom(RR2_rel r, Int x);  // FRR1 (R1Inf r) x

std::vector<Trs> forwardRefs(const std::vector<Int>& ns);          // Fwd i ...
std::vector<Trs> backwardRefs(const std::vector<Int>& ns);         // Bwd i ...
std::vector<Trs> forwardBackwardRefs(const std::vector<Int>& ns);  // Fwd i ..., Bwd i ...

Formula crFormula(const std::vector<Int>& ts);
Formula wcrFormula(const std::vector<Int>& ts);
Formula scrFormula(const std::vector<Int>& ts);
Formula unrFormula(const std::vector<Int>& ts);
Formula uncFormula(const std::vector<Int>& ts);
Formula nfpFormula(const std::vector<Int>& ts);

Formula comFormula(const std::vector<Int>& a, const std::vector<Int>& b);
Formula lcomFormula(const std::vector<Int>& a, const std::vector<Int>& b);
Formula ceFormula(const std::vector<Int>& a, const std::vector<Int>& b);
Formula neFormula(const std::vector<Int>& a, const std::vector<Int>& b);

Formula gcomFormula(const std::vector<Int>& a, const std::vector<Int>& b);
Formula glcomFormula(const std::vector<Int>& a, const std::vector<Int>& b);
Formula gceFormula(const std::vector<Int>& a, const std::vector<Int>& b);
Formula gneFormula(const std::vector<Int>& a, const std::vector<Int>& b);

PropertyMacro comProperty(const std::vector<Int>& a, const std::vector<Int>& b);
PropertyMacro lcomProperty(const std::vector<Int>& a, const std::vector<Int>& b);
PropertyMacro ceProperty(const std::vector<Int>& a, const std::vector<Int>& b);
PropertyMacro neProperty(const std::vector<Int>& a, const std::vector<Int>& b);

// ---------------------------------------------------------------- keyword tables

// The first row whose spelling list matches gives its value; the rows' errors
// are merged like the alternatives of a choice. Never fails after consuming.
template <class T, std::size_t N>
util::Reply<T> keywordTable(util::State& s, const std::array<std::pair<const SpellingList*, T>, N>& rows) {
  util::ParseError carried;
  for (std::size_t k = 0; k < N; ++k) {
    auto m = keyword(s, *rows[k].first);
    if (m.consumed) return util::withValue(std::move(m), rows[k].second);
    util::ParseError e = k == 0 ? std::move(m.error) : util::merge(std::move(carried), std::move(m.error));
    if (m.ok()) return util::Reply<T>::emptyOk(rows[k].second, std::move(e));
    carried = std::move(e);
  }
  return util::Reply<T>::emptyError(std::move(carried));
}

// ---------------------------------------------------------------- parsers

using TwoSystemBuilder = PropertyMacro (*)(const std::vector<Int>&, const std::vector<Int>&);
using GroundTwoSystemBuilder = Formula (*)(const std::vector<Int>&, const std::vector<Int>&);
using FinInfBuilder = Formula (*)(RR2_rel, Int);

// A two-system builder with its first list given.
template <class Builder>
struct WithFirstList {
  Builder builder;
  std::vector<Int> first;
  auto operator()(const std::vector<Int>& second) const { return builder(first, second); }
};

util::Reply<TwoSystemBuilder> twoSystemKeywords(util::State& s);  // COM, NE, CE, LCOM
util::Reply<WithFirstList<TwoSystemBuilder>> twoSystemProperty(util::State& s);
util::Reply<GroundTwoSystemBuilder> groundTwoSystemKeywords(util::State& s);  // GCOM, GLCOM, GNE, GCE
util::Reply<WithFirstList<GroundTwoSystemBuilder>> groundTwoSystemProperty(util::State& s);
util::Reply<FinInfBuilder> finInfPredicate(util::State& s);  // INF, FIN

namespace property_detail {
enum class OneSystem : std::uint8_t { UNC, CR, NFP, UNR, WCR, SCR };
PropertyMacro oneSystemMacro(OneSystem p, const std::vector<Int>& ts);
util::Reply<OneSystem> oneSystemKeywords(util::State& s);
util::Reply<PropertyMacro> twoSystemMacro(util::State& s);
}  // namespace property_detail

// The context is read before any keyword is tried.
template <ContextReader R>
util::Reply<PropertyMacro> property(util::State& s, R& reader) {
  using namespace property_detail;
  const HeldContext<R> context(reader);
  return util::choice(
      s,
      [&](util::State& st) -> util::Reply<PropertyMacro> {
        auto k = oneSystemKeywords(st);
        if (!k.ok()) return std::move(k).failure();
        return util::withValue(std::move(k), oneSystemMacro(*k.value, context.get().trsIndices));
      },
      twoSystemMacro);
}

}  // namespace tarn::formula
