// Time to compose the relations that CR compares, the peaks <- o ->* and the
// joins ->* o *<-, for every one of a few hundred small systems over the
// constants a, b, the unary f and one fresh constant: as one product over the
// middle track (rrn::rrnCompose, what the compiler builds) and through the
// cylinders it replaced (composeByCylinders), on the same compiled operands.
// Both give the same automata; transitions counts the composed transitions.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "FormulaCompiler/RelationCompiler.hpp"
#include "RRn/Compose.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Term.hpp"

namespace {

using namespace tarn;
using namespace tarn::formula;

using util::DecisionSymbol;
using util::UnitSort;
using Term = util::Term<DecisionSymbol, std::string>;
using Rule = util::Rule<DecisionSymbol, std::string>;
using System = std::vector<Rule>;
using RC = DecisionRelationCompiler;

const DecisionSymbol kA = DecisionSymbol::programSymbol(0), kB = DecisionSymbol::programSymbol(1),
                     kF = DecisionSymbol::programSymbol(2);

Term c(DecisionSymbol s) { return Term::Fun(s); }
Term f(Term t) { return Term::Fun(kF, {std::move(t)}); }
Term x() { return Term::Var("x"); }

// Left-linear rules with ground right-hand sides; every system of at most two.
std::vector<System> systems() {
  const std::vector<Term> lhs = {c(kA), c(kB), f(x()), f(c(kA)), f(f(x())), f(c(kB))};
  const std::vector<Term> rhs = {c(kA), c(kB), f(c(kA)), f(c(kB))};
  std::vector<Rule> pool;
  for (const auto& l : lhs)
    for (const auto& r : rhs)
      if (!(l == r)) pool.push_back(Rule{l, r});
  std::vector<System> out = {{}};
  for (std::size_t i = 0; i < pool.size(); ++i) {
    out.push_back({pool[i]});
    for (std::size_t j = i + 1; j < pool.size(); ++j) out.push_back({pool[i], pool[j]});
  }
  return out;
}

struct Operands {
  RelationPtr<DecisionSymbol, UnitSort> r, terms, s;
};

// The operands of both compositions of every system, compiled once.
const std::vector<Operands>& operands() {
  static const std::vector<Operands> all = [] {
    const Signature<DecisionSymbol, UnitSort> sig = {
        {DecisionSymbol::freshConstant(0), {}, {}}, {kA, {}, {}}, {kB, {}, {}}, {kF, {UnitSort{}}, {}}};
    const std::vector<Trs> ts = {Fwd(0)};
    std::vector<Operands> out;
    for (const System& s : systems()) {
      const std::vector<System> one = {s};
      const RC rc(sig, one);
      Data<DecisionSymbol, UnitSort> d;
      const auto terms = rc.compileRR1(d, R1Terms());
      const auto steps = rc.compileRR2(d, R2StepsEq(ts));
      out.push_back({rc.compileRR2(d, R2Inv(R2Step(ts))), terms, steps});
      out.push_back({steps, terms, rc.compileRR2(d, R2Inv(R2StepsEq(ts)))});
    }
    return out;
  }();
  return all;
}

template <class Compose>
void run(benchmark::State& state, Compose compose) {
  const auto& all = operands();
  std::int64_t transitions = 0;
  for (auto _ : state) {
    transitions = 0;
    for (const Operands& o : all) transitions += static_cast<std::int64_t>(compose(o).ta.trans.size());
    benchmark::DoNotOptimize(transitions);
  }
  state.counters["compositions"] = static_cast<double>(all.size());
  state.counters["transitions"] = static_cast<double>(transitions);
}

void BM_ComposeProduct(benchmark::State& state) {
  run(state, [](const Operands& o) { return rrn::rrnCompose(*o.r, *o.terms, *o.s); });
}
void BM_ComposeCylinders(benchmark::State& state) {
  run(state, [](const Operands& o) { return composeByCylinders(*o.r, *o.terms, *o.s); });
}

BENCHMARK(BM_ComposeProduct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeCylinders)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
