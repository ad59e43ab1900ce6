// The formula grammar and its entry point.
//
//   parseFormula(propertyConstants, trsIndices, text)
//       the FORMULA text as a Formula, or the ParseError at "<formula>"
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
// The grammar is written once over a ContextReader (FormulaGrammar<R>);
// parseFormula runs it over the PlainReader on a thread with a large stack,
// and nesting deeper than kMaxFormulaNesting atoms is rejected with the plain
// message "formula nested too deeply".
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "Formula/Lexer.hpp"
#include "Formula/Properties.hpp"
#include "Formula/Relation.hpp"

namespace tarn::formula {

inline constexpr std::int64_t kMaxFormulaNesting = 10000;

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
Reply<TermPredicate> termPredicateKeywords(State& s);
Reply<SystemKeyword> systemKeywords(State& s);
Reply<Formula> groundTwoSystemAtom(State& s);

// The binder nodes of a quantifier's names: the last name innermost.
std::vector<BoundName> bindNames(const std::vector<std::u32string>& names, Env env);
}  // namespace grammar_detail

// ---------------------------------------------------------------- grammar

template <ContextReader R>
class FormulaGrammar {
 public:
  explicit FormulaGrammar(R& reader) : r_(reader) {}

  // White space, then a formula with no names bound.
  Reply<Formula> topFormula(State& s) {
    Seq q(s);
    if (!q(whiteSpace)) return q.fail();
    auto f = q([&](State& st) { return formula(st, nullptr); });
    if (!f) return q.fail();
    return q.ok(std::move(*f));
  }

  // A property keyword, else a formula; no leading white space.
  Reply<std::variant<PropertyMacro, Formula>> propertyOrFormula(State& s) {
    using V = std::variant<PropertyMacro, Formula>;
    return util::choice(
        s,
        [&](State& st) -> Reply<V> {
          auto p = property(st, r_);
          if (!p.ok()) return std::move(p).failure();
          return util::withValue(std::move(p), V(*p.value));
        },
        [&](State& st) -> Reply<V> {
          auto f = formula(st, nullptr);
          if (!f.ok()) return std::move(f).failure();
          return util::withValue(std::move(f), V(*f.value));
        });
  }

  Reply<std::variant<PropertyMacro, Formula>> topPropertyOrFormula(State& s) {
    Seq q(s);
    if (!q(whiteSpace)) return q.fail();
    auto v = q([&](State& st) { return propertyOrFormula(st); });
    if (!v) return q.fail();
    return q.ok(std::move(*v));
  }

  // The equivalence level for the names bound in env.
  Reply<Formula> formula(State& s, Env env) {
    auto impl = [&](State& st) { return implication(st, env); };
    return level(s, impl, iffSymbol, [](std::vector<Formula>&& fs) { return equivalenceChain(fs); });
  }

  Reply<Formula> atom(State& s, Env env) {
    return util::nested(s, kMaxFormulaNesting, "formula", [&](State& st) {
      return util::choice(
          st,
          [&](State& st2) -> Reply<Formula> {
            Seq q(st2);
            if (!q(openParen)) return q.fail();
            auto f = q([&](State& st3) { return formula(st3, env); });
            if (!f) return q.fail();
            if (!q(closeParen)) return q.fail();
            return q.ok(std::move(*f));
          },
          [&](State& st2) { return atomChoice(st2, env); });
    });
  }

 private:
  template <class Operand, class Op, class Combine>
  static Reply<Formula> level(State& s, Operand&& operand, Op&& op, Combine&& combine) {
    auto r = operandChain(s, operand, op);
    if (!r.ok()) return std::move(r).failure();
    Formula f = r.value->size() == 1 ? std::move(r.value->front()) : combine(std::move(*r.value));
    return util::withValue(std::move(r), std::move(f));
  }

  Reply<Formula> implication(State& s, Env env) {
    auto disj = [&](State& st) { return disjunction(st, env); };
    return level(s, disj, impliesSymbol, [](std::vector<Formula>&& fs) { return implicationChain(fs); });
  }

  Reply<Formula> disjunction(State& s, Env env) {
    auto conj = [&](State& st) { return conjunction(st, env); };
    return level(s, conj, orSymbol, [](std::vector<Formula>&& fs) { return mkOr(std::move(fs)); });
  }

  Reply<Formula> conjunction(State& s, Env env) {
    auto neg = [&](State& st) { return negation(st, env); };
    return level(s, neg, andSymbol, [](std::vector<Formula>&& fs) { return mkAnd(std::move(fs)); });
  }

  // The signs are counted first so that a long run of them does not recurse;
  // the errors combine as for the nested reading.
  Reply<Formula> negation(State& s, Env env) {
    Seq q(s);
    std::size_t signs = 0;
    while (q(notSymbol)) ++signs;
    auto a = q([&](State& st) { return atom(st, env); });
    if (!a) return q.fail();
    Formula f = std::move(*a);
    for (std::size_t i = 0; i < signs; ++i) f = FNot(std::move(f));
    return q.ok(std::move(f));
  }

  Reply<Formula> atomChoice(State& s, Env env) {
    // The context in force at this atom; a restriction below replaces it.
    const std::vector<Int> ts = r_.currentContext().trsIndices;
    return util::choice(
        s,
        [&](State& st) {
          return util::attempt(st, [&](State& st2) {
            return util::choice(
                st2, [&](State& st3) { return termPredicateAtom(st3, env, ts); },
                [&](State& st3) { return finInfAtom(st3, env, ts); });
          });
        },
        [&](State& st) -> Reply<Formula> {
          auto k = grammar_detail::systemKeywords(st);
          if (!k.ok()) return std::move(k).failure();
          return util::withValue(std::move(k), systemKeywordFormula(*k.value, ts));
        },
        grammar_detail::groundTwoSystemAtom,
        [&](State& st) { return propertyAtom(st); },
        [&](State& st) { return quantifierAtom(st, env, forallSpellings(), FForall); },
        [&](State& st) { return quantifierAtom(st, env, existsSpellings(), FExists); },
        [&](State& st) { return restrictionAtom(st, env); },
        [&](State& st) { return signatureExtensionAtom(st, env); },
        [&](State& st) { return binaryAtom(st, env); });
  }

  Reply<Int> parenVariable(State& s, Env env) {
    Seq q(s);
    if (!q(openParen)) return q.fail();
    auto x = q(variable, env);
    if (!x) return q.fail();
    if (!q(closeParen)) return q.fail();
    return q.ok(*x);
  }

  Reply<Formula> termPredicateAtom(State& s, Env env, const std::vector<Int>& ts) {
    Seq q(s);
    auto p = q(grammar_detail::termPredicateKeywords);
    if (!p) return q.fail();
    auto x = q([&](State& st) { return parenVariable(st, env); });
    if (!x) return q.fail();
    return q.ok(termPredicateFormula(*p, ts, *x));
  }

  Reply<Formula> finInfAtom(State& s, Env env, const std::vector<Int>& ts) {
    Seq q(s);
    auto build = q(finInfPredicate);
    if (!build) return q.fail();
    if (!q(openParen)) return q.fail();
    // An expression followed by ",", or none: one step of the systems.
    auto rel = q([&](State& st) {
      return util::choice(
          st,
          [&](State& st2) -> Reply<RR2_rel> {
            Seq q2(st2);
            auto e = q2([&](State& st3) { return relationExpr(st3, r_); });
            if (!e) return q2.fail();
            if (!q2(comma)) return q2.fail();
            return q2.ok(std::move(*e));
          },
          [&](State& st2) { return Reply<RR2_rel>::emptyOk(R2Step(forwardRefs(ts)), ParseError{st2.pos(), {}}); });
    });
    if (!rel) return q.fail();
    auto x = q(variable, env);
    if (!x) return q.fail();
    if (!q(closeParen)) return q.fail();
    return q.ok((*build)(std::move(*rel), *x));
  }

  Reply<Formula> propertyAtom(State& s) {
    auto p = property(s, r_);
    if (!p.ok()) return std::move(p).failure();
    const Int n = r_.currentContext().propertyConstants(p.value->tag);
    return util::withValue(std::move(p), FExtendSig(p.value->formula, n));
  }

  template <class Con>
  Reply<Formula> quantifierAtom(State& s, Env env, const SpellingList& spellings, Con con) {
    Seq q(s);
    if (!q(keyword, spellings)) return q.fail();
    auto head = q(consIdentifier);
    if (!head) return q.fail();
    auto tail = q(commaIdentifiers);
    if (!tail) return q.fail();
    std::vector<std::u32string> names;
    names.reserve(tail->size() + 1);
    names.push_back(std::move(*head));
    for (auto& n : *tail) names.push_back(std::move(n));
    const std::vector<BoundName> bound = grammar_detail::bindNames(names, env);
    if (!q(openParen)) return q.fail();
    auto body = q([&](State& st) { return formula(st, &bound.back()); });
    if (!body) return q.fail();
    if (!q(closeParen)) return q.fail();
    Formula f = std::move(*body);
    for (std::size_t i = 0; i < names.size(); ++i) f = con(std::move(f));
    return q.ok(std::move(f));
  }

  Reply<Formula> restrictionAtom(State& s, Env env) {
    Seq q(s);
    if (!q(openBracket)) return q.fail();
    auto ns = q(naturalList);
    if (!ns) return q.fail();
    if (!q(closeBracket)) return q.fail();
    const std::size_t k = ns->size();
    auto renumber = [k](const ParseContext& c) {
      ParseContext inner{std::vector<Int>(k), c.propertyConstants};
      for (std::size_t i = 0; i < k; ++i) inner.trsIndices[i] = static_cast<Int>(i);
      return inner;
    };
    auto operand = q.step(r_.withContext(renumber, [&] { return atom(s, env); }));
    if (!operand) return q.fail();
    return q.ok(FRestrict(std::move(*operand), std::move(*ns)));
  }

  Reply<Formula> signatureExtensionAtom(State& s, Env env) {
    Seq q(s);
    auto ext = q(signatureExtension);
    if (!ext) return q.fail();
    auto a = q([&](State& st) { return atom(st, env); });
    if (!a) return q.fail();
    return q.ok((*ext)(std::move(*a)));
  }

  Reply<Formula> binaryAtom(State& s, Env env) {
    Seq q(s);
    auto x = q(variable, env);
    if (!x) return q.fail();
    auto r = q([&](State& st) { return relationName(st, r_); });
    if (!r) return q.fail();
    auto y = q(variable, env);
    if (!y) return q.fail();
    return q.ok(FRR2(std::move(*r), *x, *y));
  }

  R& r_;
};

// ---------------------------------------------------------------- entries

using FormulaParse = std::variant<ParseError, Formula>;
using PropertyOrFormulaParse = std::variant<ParseError, std::variant<PropertyMacro, Formula>>;

// Source "<formula>"; the whole text must be one formula.
FormulaParse parseFormula(PropertyConstants propertyConstants, std::vector<Int> trsIndices, std::string_view text);
PropertyOrFormulaParse parsePropertyOrFormula(PropertyConstants propertyConstants, std::vector<Int> trsIndices,
                                              std::string_view text);

}  // namespace tarn::formula
