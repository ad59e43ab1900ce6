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
// Parsing recurses with the nesting of the text: the top-level entries run on
// a thread with a large stack, and nesting deeper than kMaxNesting is rejected
// (Formula/Lexer.hpp).
#pragma once

#include <exception>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "Formula/Lexer.hpp"
#include "Formula/Properties.hpp"
#include "Formula/Relation.hpp"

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
Reply<TermPredicate> termPredicateKeywords(State& s);
Reply<SystemKeyword> systemKeywords(State& s);
Reply<Formula> groundTwoSystemAtom(State& s);

// The binder nodes of a quantifier's names: the last name innermost.
std::vector<BoundName> bindNames(const std::vector<std::u32string>& names, Env env);

// Runs job(arg) on a thread whose stack holds kMaxNesting levels of the
// grammar, waiting for it; on the calling thread when no such thread can be had.
void runOnParseStack(void (*job)(void*), void* arg);

template <class F>
auto onParseStack(F&& f) -> decltype(f()) {
  using T = decltype(f());
  struct Job {
    std::remove_reference_t<F>* f;
    std::optional<T> result;
    std::exception_ptr failure;
  } job{&f, std::nullopt, nullptr};
  runOnParseStack(
      [](void* p) {
        auto* j = static_cast<Job*>(p);
        try {
          j->result.emplace((*j->f)());
        } catch (...) {
          j->failure = std::current_exception();
        }
      },
      &job);
  if (job.failure) std::rethrow_exception(job.failure);
  return std::move(*job.result);
}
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

  // "(" formula ")", else the alternatives of atomChoice.
  Reply<Formula> atom(State& s, Env env) {
    return util::nested(s, kMaxNesting, "formula", [&](State& st) {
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

  // The atom alternatives in their order. Each reading of the context serves
  // the alternatives up to the next one; none of them replaces it.
  Reply<Formula> atomChoice(State& s, Env env) {
    return util::choice(
        s, [&](State& st) { return termPredicateGroup(st, env, r_.currentContext()); },
        [&](State& st) { return systemKeywordAtom(st, r_.currentContext()); }, grammar_detail::groundTwoSystemAtom,
        [&](State& st) { return propertyAtom(st); },
        [&](State& st) { return quantifierAtom(st, env, forallSpellings(), FForall); },
        [&](State& st) { return quantifierAtom(st, env, existsSpellings(), FExists); },
        [&](State& st) { return restrictionAtom(st, env); },
        [&](State& st) { return signatureExtensionAtom(st, env); }, [&](State& st) { return binaryAtom(st, env); });
  }

  // One atom read with the systems renumbered 0 .. k-1 for the k numbers of
  // list (the fresh-constant function stays), wrapped in FRestrict _ list.
  // The replaced context covers exactly this atom, however it ends.
  Reply<Formula> restrictFormula(State& s, Env env, std::vector<Int> list) {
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

  Reply<Int> parenVariable(State& s, Env env) {
    Seq q(s);
    if (!q(openParen)) return q.fail();
    auto x = q(variable, env);
    if (!x) return q.fail();
    if (!q(closeParen)) return q.fail();
    return q.ok(*x);
  }

  // Term predicates, else FIN/INF atoms, over the systems of one reading of
  // the context; whatever the group read is given back when it fails.
  Reply<Formula> termPredicateGroup(State& s, Env env, const ParseContext& context) {
    const std::vector<Int>& ts = context.trsIndices;
    return util::attempt(s, [&](State& st) {
      return util::choice(
          st, [&](State& st2) { return termPredicateAtom(st2, env, ts); },
          [&](State& st2) { return finInfAtom(st2, env, ts); });
    });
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
            auto e = q2([&](State& st3) { return relationExprGeneric(st3, r_); });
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

  Reply<Formula> systemKeywordAtom(State& s, const ParseContext& context) {
    auto k = grammar_detail::systemKeywords(s);
    if (!k.ok()) return std::move(k).failure();
    return util::withValue(std::move(k), systemKeywordFormula(*k.value, context.trsIndices));
  }

  // A property, extended by the fresh constants its tag asks for in the
  // context in force after it.
  Reply<Formula> propertyAtom(State& s) {
    auto p = property(s, r_);
    if (!p.ok()) return std::move(p).failure();
    const ParseContext& context = r_.currentContext();
    const Int n = context.propertyConstants(p.value->tag);
    return util::withValue(std::move(p), FExtendSig(p.value->formula, n));
  }

  template <class Con>
  Reply<Formula> quantifierAtom(State& s, Env env, const SpellingList& spellings, Con con) {
    Seq q(s);
    if (!q(keyword, spellings)) return q.fail();
    auto f = q([&](State& st) { return quantifierBody(st, env, con); });
    if (!f) return q.fail();
    return q.ok(std::move(*f));
  }

  // name {"," name} "(" formula ")": the formula under one node per name, the
  // last name bound innermost.
  template <class Con>
  Reply<Formula> quantifierBody(State& s, Env env, Con con) {
    Seq q(s);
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
    auto ns = q(numberList);
    if (!ns) return q.fail();
    auto f = q([&](State& st) { return restrictFormula(st, env, std::move(*ns)); });
    if (!f) return q.fail();
    return q.ok(std::move(*f));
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
    auto r = q([&](State& st) { return relationNameGeneric(st, r_); });
    if (!r) return q.fail();
    auto y = q(variable, env);
    if (!y) return q.fail();
    return q.ok(FRR2(std::move(*r), *x, *y));
  }

  R& r_;
};

// ---------------------------------------------------------------- generic entries

// The levels of the grammar over any reader; env lists the names bound around
// the position, innermost first (nullptr: none). They run on the caller's stack.
template <ContextReader R>
Reply<Formula> formulaGeneric(State& s, R& reader, Env env) {
  return FormulaGrammar<R>(reader).formula(s, env);
}

template <ContextReader R>
Reply<Formula> atomGeneric(State& s, R& reader, Env env) {
  return FormulaGrammar<R>(reader).atom(s, env);
}

// The atom alternatives after "(" formula ")".
template <ContextReader R>
Reply<Formula> atomChoiceGeneric(State& s, R& reader, Env env) {
  return FormulaGrammar<R>(reader).atomChoice(s, env);
}

template <ContextReader R>
Reply<Formula> restrictFormulaGeneric(State& s, R& reader, Env env, std::vector<Int> list) {
  return FormulaGrammar<R>(reader).restrictFormula(s, env, std::move(list));
}

// White space, a formula with no names bound, end of input. The parse runs on
// a thread with a large stack (the reader is used there while the caller
// waits), so that every nesting up to kMaxNesting is read.
template <ContextReader R>
Reply<Formula> topFormulaGeneric(State& s, R& reader) {
  return grammar_detail::onParseStack([&]() -> Reply<Formula> {
    FormulaGrammar<R> grammar(reader);
    Seq q(s);
    auto f = q([&](State& st) { return grammar.topFormula(st); });
    if (!f) return q.fail();
    if (!q(endOfInput)) return q.fail();
    return q.ok(std::move(*f));
  });
}

// ---------------------------------------------------------------- entries

using FormulaParse = std::variant<ParseError, Formula>;
using PropertyOrFormulaParse = std::variant<ParseError, std::variant<PropertyMacro, Formula>>;

// Source "<formula>"; the whole text must be one formula.
FormulaParse parseFormula(PropertyConstants propertyConstants, std::vector<Int> trsIndices, std::string_view text);
PropertyOrFormulaParse parsePropertyOrFormula(PropertyConstants propertyConstants, std::vector<Int> trsIndices,
                                              std::string_view text);

}  // namespace tarn::formula
