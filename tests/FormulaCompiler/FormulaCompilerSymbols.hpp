// The two kinds of symbols the compiler tests run over (typed tests over
// SymbolKinds): the strings the tests are written in, and the decision's
// DecisionSymbol and UnitSort, whose compilers are the ones built in the
// library. Tests write names, sorts, rules and signatures as strings; Kit<K>
// translates them to kind K and translates relations back, so that one test
// body checks both.
//
// In the decision kind "#i" is fresh constant i and any other name (at most
// seven bytes) is the program symbol whose rank is the name's bytes read as
// one number, padded with zero bytes on the right: ranks are ordered as the
// names are. Every sort is the unit sort, written "0". Up to "#9" the fresh
// constants are ordered alike in both kinds.
//
// The compilers over strings are built once for all these tests
// (FormulaCompilerSymbols.cpp, ClosedPartsWalkSymbols.cpp,
// RelationCompilerSymbols*.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FormulaCompiler/ClosedPartsWalk.hpp"
#include "FormulaCompiler/FormulaCompiler.hpp"
#include "FormulaCompiler/RelationCompiler.hpp"
#include "TA/Type.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Term.hpp"

namespace tarn::formula::kinds {

using util::DecisionSymbol;
using util::UnitSort;

using Str = std::string;
using NamedSig = Signature<Str, Str>;
using NamedDecl = util::SymbolDecl<Str, Str>;
using NamedRel = Relation<Str, Str>;
using NamedSystem = std::vector<util::SRule>;

struct Strings {
  using F = Str;
  using S = Str;
  static F symbol(const Str& name) { return name; }
  static S sort(const Str& name) { return name; }
  static Str name(const F& f) { return f; }
  static Str sortName(const S& s) { return s; }
};

struct Shipped {
  using F = DecisionSymbol;
  using S = UnitSort;

  static F symbol(const Str& name) {
    if (name.size() > 1 && name[0] == '#' && name.find_first_not_of("0123456789", 1) == Str::npos)
      return DecisionSymbol::freshConstant(std::stoll(name.substr(1)));
    if (name.empty() || name.size() > 7) throw std::logic_error("no decision symbol for the name " + name);
    std::int64_t rank = 0;
    for (std::size_t i = 0; i < 7; ++i) rank = rank * 256 + (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
    return DecisionSymbol::programSymbol(rank);
  }
  static S sort(const Str&) { return {}; }
  static Str name(const F& f) {
    if (f.code < DecisionSymbol::kProgram) return "#" + std::to_string(f.code);
    std::int64_t rank = f.code - DecisionSymbol::kProgram;
    Str out(7, '\0');
    for (std::size_t i = 7; i-- > 0; rank /= 256) out[i] = static_cast<char>(rank % 256);
    return out.substr(0, out.find('\0'));
  }
  static Str sortName(const S&) { return "0"; }
};

// Typed tests over these take no names of their own: CTest names their
// instances by the type (Suite.Test<tarn::formula::kinds::Strings>) only when
// gtest numbers them.
using SymbolKinds = ::testing::Types<Strings, Shipped>;

// The kind of a relation (or anything else with a Symbol type).
template <class R>
using KindOf = std::conditional_t<std::is_same_v<typename R::Symbol, DecisionSymbol>, Shipped, Strings>;

template <class K>
struct Kit {
  using F = typename K::F;
  using S = typename K::S;
  using Sig = Signature<F, S>;
  using Decl = util::SymbolDecl<F, S>;
  using Rel = Relation<F, S>;
  using Sym = rrn::TupleSymbol<F>;
  using Term = util::Term<F, Str>;
  using Rule = util::Rule<F, Str>;
  using System = std::vector<Rule>;
  using Compiler = FormulaCompiler<F, S, Str>;
  using RC = RelationCompiler<F, S, Str>;
  using State = Data<F, S>;
  using Supply = ConstantSupply<F, S>;
  using Compiled = CompiledFormula<F, S>;

  static Decl decl(const NamedDecl& d) {
    std::vector<S> args;
    for (const Str& a : d.argSorts) args.push_back(K::sort(a));
    return Decl{K::symbol(d.symbol), std::move(args), K::sort(d.resultSort)};
  }
  static NamedDecl named(const Decl& d) {
    std::vector<Str> args;
    for (const S& a : d.argSorts) args.push_back(K::sortName(a));
    return NamedDecl{K::name(d.symbol), std::move(args), K::sortName(d.resultSort)};
  }
  static Sig sig(const NamedSig& s) {
    Sig out;
    for (const auto& d : s) out.push_back(decl(d));
    return out;
  }
  static NamedSig named(const Sig& s) {
    NamedSig out;
    for (const auto& d : s) out.push_back(named(d));
    return out;
  }
  static Decl constant(const Str& c) { return decl({c, {}, "0"}); }
  static Decl unary(const Str& f) { return decl({f, {"0"}, "0"}); }

  // The constants "#0", "#1", ... of sort "0".
  static Supply freshSupply() {
    return {ConstantSequence<F, S>{[](Int i) { return constant("#" + std::to_string(i)); }}};
  }

  static Rule rule(const util::SRule& r) {
    return util::mapRule(
        r, [](const Str& f) { return K::symbol(f); }, [](const Str& v) { return v; });
  }
  static util::SRule named(const Rule& r) {
    return util::mapRule(
        r, [](const F& f) { return K::name(f); }, [](const Str& v) { return v; });
  }
  static System system(const NamedSystem& s) {
    System out;
    for (const auto& r : s) out.push_back(rule(r));
    return out;
  }
  static std::vector<System> systems(const std::vector<NamedSystem>& ss) {
    std::vector<System> out;
    for (const auto& s : ss) out.push_back(system(s));
    return out;
  }

  static Sym symbol(const rrn::TupleSymbol<Str>& s) {
    Sym out;
    for (const auto& e : s) out.push_back(e ? std::optional<F>(K::symbol(*e)) : std::nullopt);
    return out;
  }
  static rrn::TupleSymbol<Str> named(const Sym& s) {
    rrn::TupleSymbol<Str> out;
    for (const auto& e : s) out.push_back(e ? std::optional<Str>(K::name(*e)) : std::nullopt);
    return out;
  }
  static Rel rel(const NamedRel& r) {
    return Rel{r.arity, sig(r.signature),
               ta::mapTA([](const rrn::TupleSymbol<Str>& s) { return symbol(s); }, [](StateId q) { return q; }, r.ta)};
  }
  // The relation with every symbol and sort by its name: the same states and
  // transitions in the same order.
  static NamedRel named(const Rel& r) {
    return NamedRel{r.arity, named(r.signature),
                    ta::mapTA([](const Sym& s) { return named(s); }, [](StateId q) { return q; }, r.ta)};
  }
};

}  // namespace tarn::formula::kinds

namespace tarn::formula {

// Built once, in FormulaCompilerSymbols.cpp and RelationCompilerSymbols*.cpp.
using StringRelationCompiler = RelationCompiler<std::string, std::string, std::string>;
// The library's list (FormulaCompiler/instances.inc) over strings.
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F std::string
#define TARN_S std::string
#define TARN_FORMULA_COMPILER
#define TARN_CLOSED_PARTS_WALK
#define TARN_RELATION_ENTRIES
#define TARN_RELATION_GTT
#define TARN_RELATION_RR1
#define TARN_RELATION_RR2
#include "FormulaCompiler/instances.inc"

}  // namespace tarn::formula
