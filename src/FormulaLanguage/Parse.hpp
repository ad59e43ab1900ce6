// The formula grammar and its entries.
//
//   parseFormula(propertyConstants, trsIndices, text)
//       the FORMULA text as a Formula, or the ParseError at "<formula>"
//   topFormulaGeneric(s, reader)
//       white space, one formula, end of input, read under any ContextReader;
//       parseFormula is this entry over a PlainReader
//   formulaGeneric / atomGeneric / atomChoiceGeneric / restrictFormulaGeneric
//       the grammar's levels for callers that bring their own reader
//
// Levels, loosest first: "<=>" (right-nested), "=>" (right-nested), "|" and
// "&" (one flat FOr / FAnd), prefix "~". Atoms: "(" formula ")", then in this
// order: term predicates and FIN/INF atoms (one group that gives back what it
// read whenever it fails), system keywords, ground two-system properties,
// properties (wrapped in FExtendSig by the tag's number of fresh constants),
// "forall", "exists", the restriction "[ns]" and the extension "{+n}" (each
// prefixes one atom), and the binary atom x REL y. Every other alternative
// commits after its first token.
//
// The grammar is written once, over a ContextReader (FormulaGrammar<R>, the
// parsers of one reader). Each atom reads the context in force when it gets
// to the term predicates, to the system keywords and to the properties; a
// restriction runs its operand atom, and nothing else, under withContext.
// Every entry parses on the caller's thread and stack. Parsing recurses with
// the nesting of the text: nesting deeper than kMaxNesting, or deeper than the
// caller's stack holds, is rejected (FormulaLanguage/Lexer.hpp); a caller that must
// read every nesting up to kMaxNesting gives the parse a stack that holds it.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "FormulaLanguage/Lexer.hpp"
#include "FormulaLanguage/Properties.hpp"
#include "FormulaLanguage/Relation.hpp"

namespace tarn::formula {

// ---------------------------------------------------------------- builders

// The term predicates, open in the variable x.
enum class TermPredicate : std::uint8_t { CR, WCR, WN, NFP, SN, NF, SCR, UNR };
Formula termPredicateFormula(TermPredicate p, const std::vector<Int>& ts, Int x);

// The keywords without argument, closed.
enum class SystemKeyword : std::uint8_t { WN, SN, GUNC, GCR, GNFP, GUNR, GWCR, GSCR };
Formula systemKeywordFormula(SystemKeyword k, const std::vector<Int>& ts);
Formula wnFormula(const std::vector<Int>& ts);
Formula snFormula(const std::vector<Int>& ts);

namespace grammar_detail {
util::Reply<TermPredicate> termPredicateKeywords(util::State& s);
util::Reply<SystemKeyword> systemKeywords(util::State& s);
util::Reply<Formula> groundTwoSystemAtom(util::State& s);

// Reads the run of "~" in front of an atom as steps of q; their number.
std::size_t signs(util::Seq& q);
// name {"," name}: the names a quantifier binds.
util::Reply<std::vector<std::u32string>> quantifiedNames(util::State& s);
// The binder nodes of a quantifier's names: the last name innermost.
std::vector<BoundName> bindNames(const std::vector<std::u32string>& names, BoundNames env);

}  // namespace grammar_detail

// ---------------------------------------------------------------- grammar

template <ContextReader R>
class FormulaGrammar {
 public:
  explicit FormulaGrammar(R& reader) : r_(reader) {}

  // White space, then a formula with no names bound.
  util::Reply<Formula> topFormula(util::State& s) {
    util::Seq q(s);
    if (!q(whiteSpace)) return q.fail();
    auto f = q([&](util::State& st) { return formula(st, nullptr); });
    if (!f) return q.fail();
    return q.ok(std::move(*f));
  }

  // A property keyword, else a formula; no leading white space.
  util::Reply<std::variant<PropertyMacro, Formula>> propertyOrFormula(util::State& s) {
    using V = std::variant<PropertyMacro, Formula>;
    return util::choice(
        s,
        [&](util::State& st) -> util::Reply<V> {
          auto p = property(st, r_);
          if (!p.ok()) return std::move(p).failure();
          return util::withValue(std::move(p), V(*p.value));
        },
        [&](util::State& st) -> util::Reply<V> {
          auto f = formula(st, nullptr);
          if (!f.ok()) return std::move(f).failure();
          return util::withValue(std::move(f), V(*f.value));
        });
  }

  util::Reply<std::variant<PropertyMacro, Formula>> topPropertyOrFormula(util::State& s) {
    util::Seq q(s);
    if (!q(whiteSpace)) return q.fail();
    auto v = q([&](util::State& st) { return propertyOrFormula(st); });
    if (!v) return q.fail();
    return q.ok(std::move(*v));
  }

  // The equivalence level for the names bound in env.
  util::Reply<Formula> formula(util::State& s, BoundNames env) {
    auto impl = [&](util::State& st) { return implication(st, env); };
    return operandChain(s, impl, iffSymbol, [](std::vector<Formula>&& fs) { return equivalenceChain(fs); });
  }

  // "(" formula ")", else the alternatives of atomChoice.
  util::Reply<Formula> atom(util::State& s, BoundNames env) {
    return util::nested(s, kMaxNesting, "formula", [&](util::State& st) {
      return util::choice(
          st,
          [&](util::State& st2) -> util::Reply<Formula> {
            util::Seq q(st2);
            if (!q(openParen)) return q.fail();
            auto f = q.step(formula(st2, env));
            if (!f) return q.fail();
            if (!q(closeParen)) return q.fail();
            return q.ok(std::move(*f));
          },
          [&](util::State& st2) { return atomChoice(st2, env); });
    });
  }

  // The atom alternatives in their order. Each reading of the context serves
  // the alternatives up to the next one; none of them replaces it.
  util::Reply<Formula> atomChoice(util::State& s, BoundNames env) {
    return util::choice(
        s,
        [&](util::State& st) {
          const HeldContext<R> context(r_);
          return termPredicateGroup(st, env, context.get());
        },
        [&](util::State& st) {
          const HeldContext<R> context(r_);
          return systemKeywordAtom(st, context.get());
        },
        grammar_detail::groundTwoSystemAtom, [&](util::State& st) { return propertyAtom(st); },
        [&](util::State& st) { return quantifierAtom(st, env, forallSpellings(), FForall); },
        [&](util::State& st) { return quantifierAtom(st, env, existsSpellings(), FExists); },
        [&](util::State& st) { return restrictionAtom(st, env); },
        [&](util::State& st) { return signatureExtensionAtom(st, env); },
        [&](util::State& st) { return binaryAtom(st, env); });
  }

  // One atom read with the systems renumbered 0 .. k-1 for the k numbers of
  // list (the fresh-constant function stays), wrapped in FRestrict _ list.
  // The replaced context covers exactly this atom, however it ends.
  util::Reply<Formula> restrictFormula(util::State& s, BoundNames env, std::vector<Int> list) {
    const std::size_t k = list.size();
    auto renumber = [k](const ParseContext& c) {
      ParseContext inner{std::vector<Int>(k), c.propertyConstants};
      for (std::size_t i = 0; i < k; ++i) inner.trsIndices[i] = static_cast<Int>(i);
      return inner;
    };
    auto operand = r_.withContext(renumber, [&] { return atom(s, env); });
    if (!operand.ok()) return std::move(operand).failure();
    Formula f = FRestrict(std::move(*operand.value), std::move(list));
    return util::withValue(std::move(operand), std::move(f));
  }

 private:
  util::Reply<Formula> implication(util::State& s, BoundNames env) {
    auto disj = [&](util::State& st) { return disjunction(st, env); };
    return operandChain(s, disj, impliesSymbol, [](std::vector<Formula>&& fs) { return implicationChain(fs); });
  }

  util::Reply<Formula> disjunction(util::State& s, BoundNames env) {
    auto conj = [&](util::State& st) { return conjunction(st, env); };
    return operandChain(s, conj, orSymbol, [](std::vector<Formula>&& fs) { return mkOr(std::move(fs)); });
  }

  util::Reply<Formula> conjunction(util::State& s, BoundNames env) {
    auto neg = [&](util::State& st) { return negation(st, env); };
    return operandChain(s, neg, andSymbol, [](std::vector<Formula>&& fs) { return mkAnd(std::move(fs)); });
  }

  // The signs are counted first so that a long run of them does not recurse;
  // the errors combine as for the nested reading.
  util::Reply<Formula> negation(util::State& s, BoundNames env) {
    util::Seq q(s);
    const std::size_t signs = grammar_detail::signs(q);
    auto a = q.step(atom(s, env));
    if (!a) return q.fail();
    Formula f = std::move(*a);
    for (std::size_t i = 0; i < signs; ++i) f = FNot(std::move(f));
    return q.ok(std::move(f));
  }

  util::Reply<Int> parenVariable(util::State& s, BoundNames env) {
    util::Seq q(s);
    if (!q(openParen)) return q.fail();
    auto x = q(variable, env);
    if (!x) return q.fail();
    if (!q(closeParen)) return q.fail();
    return q.ok(*x);
  }

  // Term predicates, else FIN/INF atoms, over the systems of one reading of
  // the context; whatever the group read is given back when it fails.
  util::Reply<Formula> termPredicateGroup(util::State& s, BoundNames env, const ParseContext& context) {
    const std::vector<Int>& ts = context.trsIndices;
    return util::attempt(s, [&](util::State& st) {
      return util::choice(
          st, [&](util::State& st2) { return termPredicateAtom(st2, env, ts); },
          [&](util::State& st2) { return finInfAtom(st2, env, ts); });
    });
  }

  util::Reply<Formula> termPredicateAtom(util::State& s, BoundNames env, const std::vector<Int>& ts) {
    util::Seq q(s);
    auto p = q(grammar_detail::termPredicateKeywords);
    if (!p) return q.fail();
    auto x = q([&](util::State& st) { return parenVariable(st, env); });
    if (!x) return q.fail();
    return q.ok(termPredicateFormula(*p, ts, *x));
  }

  util::Reply<Formula> finInfAtom(util::State& s, BoundNames env, const std::vector<Int>& ts) {
    util::Seq q(s);
    auto build = q(finInfPredicate);
    if (!build) return q.fail();
    if (!q(openParen)) return q.fail();
    // An expression followed by ",", or none: one step of the systems.
    auto rel = q([&](util::State& st) {
      return util::choice(
          st,
          [&](util::State& st2) -> util::Reply<RR2_rel> {
            util::Seq q2(st2);
            auto e = q2([&](util::State& st3) { return relationExprGeneric(st3, r_); });
            if (!e) return q2.fail();
            if (!q2(comma)) return q2.fail();
            return q2.ok(std::move(*e));
          },
          [&](util::State& st2) {
            return util::Reply<RR2_rel>::emptyOk(R2Step(forwardRefs(ts)), util::ParseError{st2.pos(), {}});
          });
    });
    if (!rel) return q.fail();
    auto x = q(variable, env);
    if (!x) return q.fail();
    if (!q(closeParen)) return q.fail();
    return q.ok((*build)(std::move(*rel), *x));
  }

  util::Reply<Formula> systemKeywordAtom(util::State& s, const ParseContext& context) {
    auto k = grammar_detail::systemKeywords(s);
    if (!k.ok()) return std::move(k).failure();
    return util::withValue(std::move(k), systemKeywordFormula(*k.value, context.trsIndices));
  }

  // A property, extended by the fresh constants its tag asks for in the
  // context in force after it.
  util::Reply<Formula> propertyAtom(util::State& s) {
    auto p = property(s, r_);
    if (!p.ok()) return std::move(p).failure();
    const HeldContext<R> context(r_);
    const Int n = context.get().propertyConstants(p.value->tag);
    return util::withValue(std::move(p), FExtendSig(p.value->formula, n));
  }

  template <class Con>
  util::Reply<Formula> quantifierAtom(util::State& s, BoundNames env, const SpellingList& spellings, Con con) {
    util::Seq q(s);
    if (!q(keyword, spellings)) return q.fail();
    auto f = q.step(quantifierBody(s, env, con));
    if (!f) return q.fail();
    return q.ok(std::move(*f));
  }

  // name {"," name} "(" formula ")": the formula under one node per name, the
  // last name bound innermost.
  template <class Con>
  util::Reply<Formula> quantifierBody(util::State& s, BoundNames env, Con con) {
    util::Seq q(s);
    auto names = q(grammar_detail::quantifiedNames);
    if (!names) return q.fail();
    const std::vector<BoundName> bound = grammar_detail::bindNames(*names, env);
    if (!q(openParen)) return q.fail();
    auto body = q.step(formula(s, &bound.back()));
    if (!body) return q.fail();
    if (!q(closeParen)) return q.fail();
    Formula f = std::move(*body);
    for (std::size_t i = 0; i < names->size(); ++i) f = con(std::move(f));
    return q.ok(std::move(f));
  }

  util::Reply<Formula> restrictionAtom(util::State& s, BoundNames env) {
    util::Seq q(s);
    auto ns = q(numberList);
    if (!ns) return q.fail();
    auto f = q.step(restrictFormula(s, env, std::move(*ns)));
    if (!f) return q.fail();
    return q.ok(std::move(*f));
  }

  util::Reply<Formula> signatureExtensionAtom(util::State& s, BoundNames env) {
    util::Seq q(s);
    auto ext = q(signatureExtension);
    if (!ext) return q.fail();
    auto a = q.step(atom(s, env));
    if (!a) return q.fail();
    return q.ok((*ext)(std::move(*a)));
  }

  util::Reply<Formula> binaryAtom(util::State& s, BoundNames env) {
    util::Seq q(s);
    auto x = q(variable, env);
    if (!x) return q.fail();
    auto r = q([&](util::State& st) { return relationNameGeneric(st, r_); });
    if (!r) return q.fail();
    auto y = q(variable, env);
    if (!y) return q.fail();
    return q.ok(FRR2(std::move(*r), *x, *y));
  }

  R& r_;
};

// ---------------------------------------------------------------- generic entries

// The levels of the grammar over any reader; env lists the names bound around
// the position, innermost first (nullptr: none).
template <ContextReader R>
util::Reply<Formula> formulaGeneric(util::State& s, R& reader, BoundNames env) {
  return FormulaGrammar<R>(reader).formula(s, env);
}

template <ContextReader R>
util::Reply<Formula> atomGeneric(util::State& s, R& reader, BoundNames env) {
  return FormulaGrammar<R>(reader).atom(s, env);
}

// The atom alternatives after "(" formula ")".
template <ContextReader R>
util::Reply<Formula> atomChoiceGeneric(util::State& s, R& reader, BoundNames env) {
  return FormulaGrammar<R>(reader).atomChoice(s, env);
}

template <ContextReader R>
util::Reply<Formula> restrictFormulaGeneric(util::State& s, R& reader, BoundNames env, std::vector<Int> list) {
  return FormulaGrammar<R>(reader).restrictFormula(s, env, std::move(list));
}

// White space, a formula with no names bound, end of input.
template <ContextReader R>
util::Reply<Formula> topFormulaGeneric(util::State& s, R& reader) {
  FormulaGrammar<R> grammar(reader);
  util::Seq q(s);
  auto f = q.step(grammar.topFormula(s));
  if (!f) return q.fail();
  if (!q(endOfInput)) return q.fail();
  return q.ok(std::move(*f));
}

// ---------------------------------------------------------------- entries

using FormulaParse = std::variant<util::ParseError, Formula>;
using PropertyOrFormulaParse = std::variant<util::ParseError, std::variant<PropertyMacro, Formula>>;

// Source "<formula>"; the whole text must be one formula.
FormulaParse parseFormula(PropertyConstants propertyConstants, std::vector<Int> trsIndices, std::string_view text);
PropertyOrFormulaParse parsePropertyOrFormula(PropertyConstants propertyConstants, std::vector<Int> trsIndices,
                                              std::string_view text);

}  // namespace tarn::formula
