// Relation names and relation expressions of the formula language, over any
// ContextReader r:
//
//   relationNameGeneric(s, r)  one of the 33 operator families over the systems
//                              of the context in force; fails only without
//                              consuming, expecting "relation"
//   relationExprGeneric(s, r)  "~" atom, "(" expr ")", names; then "&", "|",
//                              "=>", "<=>" from the tightest, each chain nested
//                              to the right
//
// relationName and relationExpr are the same parsers over a PlainReader.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "FormulaLanguage/Lexer.hpp"

namespace tarn::formula {

namespace relation_parse_detail {

// The systems a family is built over.
enum class Over : std::uint8_t { F, B, FB, None };

struct Family {
  RR2_rel::Tag tag;
  Over over;
};

// Values of the families, in the order of relationOperatorSpellings().
inline const std::array<Family, kRelationFamilies>& families() {
  using T = RR2_rel::Tag;
  static const std::array<Family, kRelationFamilies> table = {{
      {T::R2RootSteps, Over::F},      {T::R2RootStepsEq, Over::F},   {T::R2RootStepEq, Over::F},
      {T::R2RootStep, Over::F},       {T::R2NonRootSteps, Over::F},  {T::R2NonRootStepsEq, Over::F},
      {T::R2NonRootStepEq, Over::F},  {T::R2NonRootStep, Over::F},   {T::R2Steps, Over::F},
      {T::R2StepsEq, Over::F},        {T::R2StepEq, Over::F},        {T::R2StepsNF, Over::F},
      {T::R2Step, Over::F},           {T::R2ParStep, Over::F},       {T::R2StepsEq, Over::FB},
      {T::R2Step, Over::FB},          {T::R2RootSteps, Over::B},     {T::R2RootStepsEq, Over::B},
      {T::R2RootStepEq, Over::B},     {T::R2RootStep, Over::B},      {T::R2NonRootSteps, Over::B},
      {T::R2NonRootStepsEq, Over::B}, {T::R2NonRootStepEq, Over::B}, {T::R2NonRootStep, Over::B},
      {T::R2Steps, Over::B},          {T::R2StepsEq, Over::B},       {T::R2StepEq, Over::B},
      {T::R2StepsNF, Over::B},        {T::R2ParStep, Over::B},       {T::R2Step, Over::B},
      {T::R2Join, Over::F},           {T::R2Meet, Over::F},          {T::R2Eq, Over::None},
  }};
  return table;
}

RR2_rel familyValue(const Family& f, const std::vector<Int>& trsIndices);

}  // namespace relation_parse_detail

template <ContextReader R>
util::Reply<RR2_rel> relationNameGeneric(util::State& s, R& reader) {
  using Rep = util::Reply<RR2_rel>;
  // Read once, before any input; only the matching family builds its list.
  const HeldContext<R> context(reader);
  const std::vector<Int>& ts = context.get().trsIndices;
  const util::ParseError startError{s.pos(), {}};
  const auto& lists = relationOperatorSpellings();
  util::ParseError carried;
  for (std::size_t k = 0; k < kRelationFamilies; ++k) {
    auto m = keyword(s, lists[k]);
    if (m.ok() && m.consumed) {
      // Earlier errors are dropped.
      return Rep::consumedOk(relation_parse_detail::familyValue(relation_parse_detail::families()[k], ts),
                             std::move(m.error));
    }
    if (m.consumed) return std::move(m).failure();
    util::ParseError e = k == 0 ? std::move(m.error) : util::merge(std::move(carried), std::move(m.error));
    if (m.ok()) {
      if (!e.isUnknown()) e = util::expect(std::move(e), relationLabel);
      return Rep::emptyOk(relation_parse_detail::familyValue(relation_parse_detail::families()[k], ts),
                          util::merge(startError, std::move(e)));
    }
    carried = std::move(e);
  }
  return Rep::emptyError(util::merge(startError, util::expect(std::move(carried), relationLabel)));
}

template <ContextReader R>
util::Reply<RR2_rel> relationExprGeneric(util::State& s, R& reader);

namespace relation_parse_detail {

template <ContextReader R>
util::Reply<RR2_rel> relationAtom(util::State& s, R& reader) {
  // Complements are counted first so that a long run of them does not recurse.
  util::Seq q(s);
  std::size_t complements = 0;
  while (q(notSymbol)) ++complements;
  auto inner = q([&](util::State& st) {
    return util::choice(
        st,
        [&](util::State& st2) -> util::Reply<RR2_rel> {
          util::Seq q2(st2);
          if (!q2(openParen)) return q2.fail();
          auto e = q2([&](util::State& st3) {
            return util::nested(st3, kMaxNesting, "relation",
                                [&](util::State& st4) { return relationExprGeneric(st4, reader); });
          });
          if (!e) return q2.fail();
          if (!q2(closeParen)) return q2.fail();
          return q2.ok(std::move(*e));
        },
        [&](util::State& st2) { return relationNameGeneric(st2, reader); });
  });
  if (!inner) return q.fail();
  RR2_rel r = std::move(*inner);
  for (std::size_t i = 0; i < complements; ++i) r = r2Compl(r);
  return q.ok(std::move(r));
}

}  // namespace relation_parse_detail

template <ContextReader R>
util::Reply<RR2_rel> relationExprGeneric(util::State& s, R& reader) {
  using namespace relation_parse_detail;
  auto atom = [&](util::State& st) { return relationAtom(st, reader); };
  auto conj = [&](util::State& st) { return operandChain(st, atom, andSymbol, relIntersectionChain); };
  auto disj = [&](util::State& st) { return operandChain(st, conj, orSymbol, relUnionChain); };
  auto impl = [&](util::State& st) { return operandChain(st, disj, impliesSymbol, relImplicationChain); };
  return operandChain(s, impl, iffSymbol, relEquivalenceChain);
}

inline util::Reply<RR2_rel> relationName(util::State& s, PlainReader& reader) { return relationNameGeneric(s, reader); }
inline util::Reply<RR2_rel> relationExpr(util::State& s, PlainReader& reader) { return relationExprGeneric(s, reader); }

}  // namespace tarn::formula
