// Inputs whose cost once grew with the square of their size, at sizes a
// factor of three or four apart: the time and the peak memory should grow by
// about that factor too. Each run is a child process of its own, which gives
// it its own peak memory.
//
//   RelationUnions/links:       exists x (INF(-> | -> | ..., x)), decided for a -> a
//   RelationImplications/links: the same with =>
//   Disjunction/width:          exists x (x -> x | x -> x | ...), decided for a -> a
//   FormulaImplications/links:  exists x (x -> x => x -> x => ...), likewise
//   ProblemFile/MiB:            a problem file of that many MiB of rules, read
//   ProblemRule/MiB:            a problem file of one rule whose right-hand
//                               side takes that many MiB, read
//   PrintedNegations/levels:    ~~...~CR parsed, its property block printed
//   PrintedImplications/links:  CR => CR => ... => CR likewise
//   DocumentRelease/levels:     a document nested that deep, released
//
// The counters: peak_MB, the peak resident memory of the run, and
// per_unit_us, the time per link, operand or KiB.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "Child.hpp"
#include "FormulaCompiler/Decision.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Output.hpp"
#include "Problem/Reader.hpp"
#include "Util/Doc.hpp"
#include "Util/OpenTerms.hpp"

namespace {

using namespace tarn;
using Clock = std::chrono::steady_clock;

const formula::DecisionSignature kSig = {{"a", 0}};

// Parses the formula and decides it for a -> a; false when it does not parse.
bool decideForLoop(const std::string& text) {
  auto parsed = formula::parseFormula(util::freshConstantCount, {0}, text);
  if (!std::holds_alternative<formula::Formula>(parsed)) return false;
  const formula::Decision decision(std::get<formula::Formula>(parsed), kSig);
  const formula::DecisionSystem loop = {{util::STerm::Fun("a"), util::STerm::Fun("a")}};
  benchmark::DoNotOptimize(decision.decide({loop}));
  return true;
}

std::string chain(std::int64_t links, const std::string& link) {
  std::string c = "->";
  for (std::int64_t i = 0; i < links; ++i) c += link;
  return "exists x (INF(" + c + ", x))";
}

std::string operands(std::int64_t width, const std::string& op) {
  std::string d = "x -> x";
  for (std::int64_t i = 1; i < width; ++i) d += " " + op + " x -> x";
  return "exists x (" + d + ")";
}

std::string problemText(std::int64_t mebibytes) {
  std::string t = "(VAR x y)\n(RULES\n";
  const std::size_t size = static_cast<std::size_t>(mebibytes) << 20;
  for (int i = 0; t.size() < size; ++i) {
    const std::string n = std::to_string(i % 1000);
    t += "  f" + n + "(x, g(y, a" + n + ")) -> h(b" + n + ", k(c, d" + n + "))\n";
  }
  return t + ")\n";
}

// f(x) -> h(g(k(a,b,...),...),...): k with 100 constants, g with 10 of
// them, h with as many of those as the size takes.
std::string oneRuleText(std::int64_t mebibytes) {
  std::string k = "k(a";
  for (int i = 1; i < 100; ++i) k += i % 2 ? ",b" : ",a";
  k += ")";
  std::string g = "g(" + k;
  for (int i = 1; i < 10; ++i) g += "," + k;
  g += ")";
  std::string t = "(VAR x)\n(RULES\n  f(x) -> h(\n    " + g;
  const std::size_t size = static_cast<std::size_t>(mebibytes) << 20;
  while (t.size() < size) t += ",\n    " + g;
  return t + ")\n)\n";
}

struct Timed {
  double wall = 0;
  bool ok = false;
};

// Runs work in a child; its input is made there too, before the clock starts.
// units: what per_unit_us divides by.
void measureInChild(benchmark::State& state, const std::function<std::function<bool()>()>& prepare, double units) {
  for (auto _ : state) {
    const auto run = bench::inChild([&] {
      const auto work = prepare();
      const auto start = Clock::now();
      const bool ok = work();
      return Timed{std::chrono::duration<double>(Clock::now() - start).count(), ok};
    });
    if (!run || !run->first.ok) {
      state.SkipWithError("the run failed");
      return;
    }
    const auto& [timed, usage] = *run;
    state.SetIterationTime(timed.wall);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;  // ru_maxrss is in KiB
    state.counters["per_unit_us"] = timed.wall * 1e6 / units;
    state.counters["cpu_s"] = bench::seconds(usage.ru_utime) + bench::seconds(usage.ru_stime);
  }
}

// Decides, for the loop, the formula made for the benchmark's size, which is
// also the unit.
void decideMade(benchmark::State& state, std::string (*make)(std::int64_t)) {
  const std::int64_t n = state.range(0);
  measureInChild(
      state, [n, make] { return std::function<bool()>([text = make(n)] { return decideForLoop(text); }); },
      static_cast<double>(n));
}

void BM_RelationUnions(benchmark::State& state) {
  decideMade(state, [](std::int64_t n) { return chain(n, " | ->"); });
}

void BM_RelationImplications(benchmark::State& state) {
  decideMade(state, [](std::int64_t n) { return chain(n, " => ->"); });
}

void BM_Disjunction(benchmark::State& state) {
  decideMade(state, [](std::int64_t n) { return operands(n, "|"); });
}

void BM_FormulaImplications(benchmark::State& state) {
  decideMade(state, [](std::int64_t n) { return operands(n, "=>"); });
}

// Reads the problem file made for the benchmark's size in MiB, per KiB.
void readMade(benchmark::State& state, std::string (*make)(std::int64_t)) {
  const std::int64_t mib = state.range(0);
  measureInChild(
      state,
      [mib, make] {
        return std::function<bool()>([text = make(mib)] {
          const auto read = problem::parsePackedProblemBytes(text, "large.trs");
          return std::holds_alternative<std::vector<problem::PackedProblem>>(read);
        });
      },
      static_cast<double>(mib) * 1024);
}

void BM_ProblemFile(benchmark::State& state) { readMade(state, problemText); }

void BM_ProblemRule(benchmark::State& state) { readMade(state, oneRuleText); }

// Parses the formula made for the benchmark's size and prints its property
// block, whose documents are as deep as the formula; per level or link.
void printMade(benchmark::State& state, std::string (*make)(std::int64_t)) {
  const std::int64_t n = state.range(0);
  measureInChild(
      state,
      [n, make] {
        return std::function<bool()>([text = make(n)] {
          auto parsed = formula::parseFormula(util::freshConstantCount, {0}, text);
          if (!std::holds_alternative<formula::Formula>(parsed)) return false;
          benchmark::DoNotOptimize(app::renderFormulaInfo(text, std::get<formula::Formula>(parsed)).size());
          return true;
        });
      },
      static_cast<double>(n));
}

void BM_PrintedNegations(benchmark::State& state) {
  printMade(state, [](std::int64_t n) { return std::string(static_cast<std::size_t>(n), '~') + "CR"; });
}

void BM_PrintedImplications(benchmark::State& state) {
  printMade(state, [](std::int64_t n) {
    std::string t;
    for (std::int64_t i = 0; i < n; ++i) t += "CR => ";
    return t + "CR";
  });
}

// The release alone of a document nested levels deep, each level one node
// with a shared kid besides the next level.
void BM_DocumentRelease(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  for (auto _ : state) {
    const auto run = bench::inChild([n] {
      const util::Doc open = util::text("(");
      util::Doc d = util::text("x");
      for (std::int64_t i = 0; i < n; ++i) d = open + d;
      const auto start = Clock::now();
      { const util::Doc gone = std::move(d); }
      return std::chrono::duration<double>(Clock::now() - start).count();
    });
    if (!run) {
      state.SkipWithError("the run failed");
      return;
    }
    state.SetIterationTime(run->first);
    state.counters["per_unit_us"] = run->first * 1e6 / static_cast<double>(n);
  }
}

BENCHMARK(BM_RelationUnions)
    ->ArgName("links")
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(9000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelationImplications)
    ->ArgName("links")
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(9000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Disjunction)
    ->ArgName("width")
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(12000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaImplications)
    ->ArgName("links")
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(9000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProblemFile)->ArgName("MiB")->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProblemRule)->ArgName("MiB")->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintedNegations)
    ->ArgName("levels")
    ->Arg(25000)
    ->Arg(100000)
    ->Arg(400000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintedImplications)
    ->ArgName("links")
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(80000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentRelease)
    ->ArgName("levels")
    ->Arg(100000)
    ->Arg(400000)
    ->Arg(1600000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
