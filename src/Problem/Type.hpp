// One rewrite system read from a problem file, with the sorts, function
// symbols, variables and sorted signature that came with it. The record keeps
// every list exactly as its builder made it (order and repetitions) and checks
// no relation between its fields.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::problem {

template <class S, class F, class V>
struct Problem {
  using Sort = S;
  using Symbol = F;
  using Variable = V;

  std::vector<S> sorts;
  std::vector<F> symbols;
  std::vector<V> variables;
  util::SortedSignature<F, S> signature;
  std::vector<util::Rule<F, V>> rules;

  friend bool operator==(const Problem&, const Problem&) = default;
};

// What problem files produce: sorts, symbols and variables are strings.
using SProblem = Problem<std::string, std::string, std::string>;

// Renames every sort, symbol and variable of a record, field by field. Lists
// keep their length and order, also where two names map to the same value.
template <class S, class F, class V, class FSort, class FSym, class FVar>
auto mapProblem(FSort&& sortFn, FSym&& symFn, FVar&& varFn, const Problem<S, F, V>& p) {
  using S2 = std::decay_t<std::invoke_result_t<FSort&, const S&>>;
  using F2 = std::decay_t<std::invoke_result_t<FSym&, const F&>>;
  using V2 = std::decay_t<std::invoke_result_t<FVar&, const V&>>;
  Problem<S2, F2, V2> out;
  out.sorts.reserve(p.sorts.size());
  for (const auto& s : p.sorts) out.sorts.push_back(sortFn(s));
  out.symbols.reserve(p.symbols.size());
  for (const auto& f : p.symbols) out.symbols.push_back(symFn(f));
  out.variables.reserve(p.variables.size());
  for (const auto& v : p.variables) out.variables.push_back(varFn(v));
  out.signature.reserve(p.signature.size());
  for (const auto& d : p.signature) {
    std::vector<S2> args;
    args.reserve(d.argSorts.size());
    for (const auto& s : d.argSorts) args.push_back(sortFn(s));
    out.signature.push_back(util::SymbolDecl<F2, S2>{symFn(d.symbol), std::move(args), sortFn(d.resultSort)});
  }
  out.rules.reserve(p.rules.size());
  for (const auto& r : p.rules) out.rules.push_back(util::mapRule(r, symFn, varFn));
  return out;
}

}  // namespace tarn::problem
