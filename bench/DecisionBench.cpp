// Time to decide a property for every one of a few hundred small systems over
// the constants a, b and the unary f, as the program decides a candidate: the
// library's decision over the program's decision symbols, one per formula and
// signature, each system compiled from an empty compiler state and its
// automaton tested for emptiness.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "FormulaCompiler/Decision.hpp"
#include "FormulaLanguage/Type.hpp"
#include "Util/Term.hpp"

namespace {

using namespace tarn;
using namespace tarn::formula;

using TermS = util::STerm;
using RuleS = util::SRule;

const DecisionSignature kSig = {{"a", 0}, {"b", 0}, {"f", 1}};

TermS c(const std::string& n) { return TermS::Fun(n); }
TermS f(TermS t) { return TermS::Fun("f", {std::move(t)}); }
TermS x() { return TermS::Var("x"); }

// Left-linear rules with ground right-hand sides; every system of at most two.
std::vector<DecisionSystem> systems() {
  const std::vector<TermS> lhs = {c("a"), c("b"), f(x()), f(c("a")), f(f(x())), f(c("b"))};
  const std::vector<TermS> rhs = {c("a"), c("b"), f(c("a")), f(c("b"))};
  std::vector<RuleS> pool;
  for (const auto& l : lhs)
    for (const auto& r : rhs)
      if (!(l == r)) pool.push_back(RuleS{l, r});
  std::vector<DecisionSystem> out = {{}};
  for (std::size_t i = 0; i < pool.size(); ++i) {
    out.push_back({pool[i]});
    for (std::size_t j = i + 1; j < pool.size(); ++j) out.push_back({pool[i], pool[j]});
  }
  return out;
}

Formula implies(Formula a, Formula b) { return FOr({FNot(std::move(a)), std::move(b)}); }

const std::vector<Trs> kR = {Fwd(0)};

// Peaks z -> x, z -> y (z innermost) are joinable.
Formula peakProperty(const RR2_rel& step) {
  return FExtendSig(
      FForall(FForall(FForall(implies(FAnd({FRR2(step, 0, 2), FRR2(step, 0, 1)}), FRR2(R2Join(kR), 2, 1))))), 1);
}

Formula crFormula() { return peakProperty(R2StepsEq(kR)); }
Formula wcrFormula() { return peakProperty(R2Step(kR)); }
// Every term reaches a term from which every step leads to a normal form.
Formula threeQuantifiers() {
  return FForall(
      FExists(FAnd({FRR2(R2StepsEq(kR), 1, 0), FForall(implies(FRR2(R2Step(kR), 1, 0), FRR1(R1NF(kR), 0)))})));
}

void run(benchmark::State& state, const Formula& f) {
  const Decision decision(f, kSig);
  const auto all = systems();
  std::int64_t holds = 0;
  for (auto _ : state) {
    holds = 0;
    for (const auto& s : all) holds += decision.decide({s});
    benchmark::DoNotOptimize(holds);
  }
  state.counters["systems"] = static_cast<double>(all.size());
  state.counters["holds"] = static_cast<double>(holds);
  state.counters["per_system"] = benchmark::Counter(
      static_cast<double>(all.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DecideCR(benchmark::State& state) { run(state, crFormula()); }
void BM_DecideWCR(benchmark::State& state) { run(state, wcrFormula()); }
void BM_DecideThreeQuantifiers(benchmark::State& state) { run(state, threeQuantifiers()); }

BENCHMARK(BM_DecideCR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecideWCR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecideThreeQuantifiers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
