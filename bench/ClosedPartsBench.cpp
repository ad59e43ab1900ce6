// Decisions of formulas with several closed parts, as the program decides a
// candidate, with the closed parts decided one at a time and, for
// comparison, compiled whole (the "whole" runs; where compiling whole runs
// out of memory there is none):
//   GWCR/...   the system of bench/blowup/gwcr-fh.trs as the fixed system 1,
//              after an empty candidate system 0, over a, f and h:
//              'CR | [1] GWCR' and '~[1] GWCR & WN' (-S 'a 0 f 1 h 3' -R 0 -D 0)
//   Pairs/n    'exists x1, y1, ..., xn, yn (x1 -> y1 & ... & xn -> yn)' for
//              every system of one rule over a and f of depth at most 1
//              (-S 'a 0 f 1' -D 1 -R 1), n independent pairs
// Peak memory of the same runs through the program: bench/peak_memory.sh.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>

#include "FormulaCompiler/Decision.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Util/OpenTerms.hpp"
#include "Util/Term.hpp"

namespace {

using namespace tarn;
using namespace tarn::formula;

using TermS = util::STerm;
using RuleS = util::SRule;

TermS a() { return TermS::Fun("a"); }
TermS f(TermS t) { return TermS::Fun("f", {std::move(t)}); }
TermS h(TermS x, TermS y, TermS z) { return TermS::Fun("h", {std::move(x), std::move(y), std::move(z)}); }
TermS var(const char* n) { return TermS::Var(n); }

Formula parsed(const std::string& text, std::vector<Int> systems) {
  auto r = parseFormula(util::freshConstantCount, std::move(systems), text);
  return std::get<Formula>(r);
}

// bench/blowup/gwcr-fh.trs
DecisionSystem gwcrSystem() {
  const TermS haaa = h(a(), a(), a());
  return {
      RuleS{f(f(var("x0"))), f(a())},           RuleS{a(), f(haaa)},
      RuleS{h(f(a()), a(), f(a())), f(f(a()))}, RuleS{f(h(var("x0"), var("x1"), a())), h(haaa, f(a()), haaa)},
      RuleS{a(), h(f(a()), f(a()), haaa)},      RuleS{f(h(var("x0"), a(), var("x1"))), a()},
  };
}

void gwcr(benchmark::State& state, const char* text, bool whole) {
  const DecisionSettings settings{.closedParts = !whole, .sharedRelations = true};
  const Decision decision(parsed(text, {0, 1}), {{"a", 0}, {"f", 1}, {"h", 3}}, {gwcrSystem()}, settings);
  bool holds = false;
  for (auto _ : state) {
    holds = decision.decide(std::vector<DecisionSystem>{{}});
    benchmark::DoNotOptimize(holds);
  }
  state.counters["holds"] = holds;
}

std::string pairs(int n) {
  std::string vars, body;
  for (int i = 1; i <= n; ++i) {
    const std::string x = "x" + std::to_string(i), y = "y" + std::to_string(i);
    vars += (i > 1 ? ", " : "") + x + ", " + y;
    body += (i > 1 ? " & " : "") + x + " -> " + y;
  }
  return "exists " + vars + " (" + body + ")";
}

// The systems of one rule of depth at most 1 over a and f.
std::vector<DecisionSystem> oneRuleSystems() {
  const std::vector<TermS> lhs = {a(), f(var("x")), f(a())};
  const std::vector<TermS> rhs = {a(), f(a())};
  std::vector<DecisionSystem> out;
  for (const auto& l : lhs)
    for (const auto& r : rhs)
      if (!(l == r)) out.push_back({RuleS{l, r}});
  return out;
}

void independentPairs(benchmark::State& state, bool whole) {
  const int n = static_cast<int>(state.range(0));
  const DecisionSettings settings{.closedParts = !whole, .sharedRelations = true};
  const Decision decision(parsed(pairs(n), {0}), {{"a", 0}, {"f", 1}}, {}, settings);
  const auto all = oneRuleSystems();
  std::int64_t holds = 0;
  for (auto _ : state) {
    holds = 0;
    for (const auto& s : all) holds += decision.decide({s});
    benchmark::DoNotOptimize(holds);
  }
  state.counters["holds"] = static_cast<double>(holds);
  state.counters["per_system"] = benchmark::Counter(
      static_cast<double>(all.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GWCR_CRorGWCR(benchmark::State& s) { gwcr(s, "CR | [1] GWCR", false); }
void BM_GWCR_NotGWCRandWN(benchmark::State& s) { gwcr(s, "~[1] GWCR & WN", false); }
void BM_GWCR_NotGWCRandWN_whole(benchmark::State& s) { gwcr(s, "~[1] GWCR & WN", true); }
void BM_Pairs(benchmark::State& s) { independentPairs(s, false); }
void BM_Pairs_whole(benchmark::State& s) { independentPairs(s, true); }

BENCHMARK(BM_GWCR_CRorGWCR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GWCR_NotGWCRandWN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GWCR_NotGWCRandWN_whole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pairs)->Arg(2)->Arg(4)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pairs_whole)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
