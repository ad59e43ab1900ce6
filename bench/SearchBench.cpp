// End-to-end searches that never succeed, so every candidate of every depth
// is answered (those that are renamings of earlier ones without a decision),
// at 1, 2, 4 and 8 jobs. Each run is a child process of its own,
// which gives it its own peak memory and the CPU time of all its threads.
//
// The Time column is the wall time of the search; the CPU column is the
// harness's, which only waits. The counters:
//   cpu_s       CPU time of all threads of the run, user and system
//   threads     cpu_s over the wall time: how many threads kept busy
//   deciding    time in decisions over the wall time: how many threads were
//               in a decision, running or not (above threads when the
//               machine was short of processors)
//   speedup     wall time at one job over this wall time, within this run
//   candidates  candidates decided
//   decide_ms   mean time of one decision, measured around each call
//   cpu_ms      cpu_s per candidate
//   peak_MB     peak resident memory of the run (H1's holds its text too,
//               which the harness keeps in memory)
//
// One workload: --benchmark_filter=W1/ (W1 to W5, H0, H1); one job count:
// W1/jobs:8.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "ArgumentParser.hpp"
#include "Child.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Satisfiability.hpp"
#include "Search.hpp"
#include "Util/OpenTerms.hpp"

namespace {

using namespace tarn;
using namespace tarn::app;
using Clock = std::chrono::steady_clock;

struct Workload {
  const char* name;
  util::RankedSignature signature;
  std::int64_t maxNumRules;
  std::int64_t maxDepth;
  const char* formula;
  bool history = false;
};

// The depth is the default of 3 where the command line gives none.
const std::vector<Workload>& workloads() {
  static const std::vector<Workload> w = {
      // -S 'a 0 b 0 c 0 d 0' -R 6 'CR & ~WCR': 14893 candidates, all at depth 0
      {"W1", {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, 6, 3, "CR & ~WCR"},
      // -S 'a 0 f 1' -R 2 -D 4 'CR & ~WCR'
      {"W2", {{"a", 0}, {"f", 1}}, 2, 4, "CR & ~WCR"},
      // -S 'a 0 g 2' -R 1 -D 3 'CR & ~WCR'
      {"W3", {{"a", 0}, {"g", 2}}, 1, 3, "CR & ~WCR"},
      // -S 'a 0 b 0 c 0 d 0' -R 6 'forall x, y (exists z (x ->* z & y ->* z)) & ~CR'
      {"W4", {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, 6, 3, "forall x, y (exists z (x ->* z & y ->* z)) & ~CR"},
      // -S 'a 0 b 0 c 0 d 0 e 0 f 0' -R 3 'CR & ~WCR': 720 renamings
      {"W5", {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 0}}, 3, 3, "CR & ~WCR"},
      // --history -S 'a 0 b 0 f 1' '~ exists x (x = x)': 113653 candidates,
      // 6.5 MB of history lines; H0 is the same search without them
      {"H1", {{"a", 0}, {"b", 0}, {"f", 1}}, 3, 3, "~ exists x (x = x)", true},
      {"H0", {{"a", 0}, {"b", 0}, {"f", 1}}, 3, 3, "~ exists x (x = x)"},
  };
  return w;
}

// Counts the decisions and the time spent in them.
struct Tally {
  std::atomic<std::int64_t> decisions{0};
  std::atomic<std::int64_t> nanoseconds{0};
};

class TimingDecider : public Decider {
 public:
  TimingDecider(std::unique_ptr<Decider> inner, Tally& tally) : inner_(std::move(inner)), tally_(tally) {}
  bool decide(const CandidateRef& c) const override {
    const auto start = Clock::now();
    const bool answer = inner_->decide(c);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    tally_.decisions.fetch_add(1, std::memory_order_relaxed);
    tally_.nanoseconds.fetch_add(ns, std::memory_order_relaxed);
    return answer;
  }

 private:
  std::unique_ptr<Decider> inner_;
  Tally& tally_;
};

class TimingFactory : public DeciderFactory {
 public:
  TimingFactory(std::unique_ptr<DeciderFactory> inner, Tally& tally) : inner_(std::move(inner)), tally_(tally) {}
  std::unique_ptr<Decider> forSignature(const util::RankedSignature& s) const override {
    return std::make_unique<TimingDecider>(inner_->forSignature(s), tally_);
  }
  std::optional<std::vector<std::string>> symbolsKeptByRenaming() const override {
    return inner_->symbolsKeptByRenaming();
  }
  std::optional<std::vector<std::string>> symbolsKeptByArgumentOrder() const override {
    return inner_->symbolsKeptByArgumentOrder();
  }
  std::vector<std::size_t> interchangeableSystems(std::size_t count, SystemExchanges exchanges) const override {
    return inner_->interchangeableSystems(count, exchanges);
  }

 private:
  std::unique_ptr<DeciderFactory> inner_;
  Tally& tally_;
};

// What a child reports through its pipe.
struct ChildReport {
  double wallSeconds = 0;
  std::int64_t decisions = 0;
  std::int64_t decisionNanoseconds = 0;
  bool ok = false;
};

// The search as the program runs it, with the counting decider.
ChildReport searchOnce(const Workload& w, std::int64_t jobs) {
  Options o = defaultOptions();
  o.signature = w.signature;
  o.maxNumRules = w.maxNumRules;
  o.maxDepth = w.maxDepth;
  o.history = w.history;
  std::vector<formula::Int> indices;
  for (std::int64_t i = 0; i < o.num; ++i) indices.push_back(i);
  auto parsed = formula::parseFormula(util::freshConstantCount, std::move(indices), w.formula);
  ChildReport r;
  if (!std::holds_alternative<formula::Formula>(parsed)) return r;
  Tally tally;
  TimingFactory factory(makeDeciderFactory(std::get<formula::Formula>(parsed), {}), tally);
  std::ostringstream out;
  const auto start = Clock::now();
  Search(o, jobs, o.signature, factory, out).run();
  r.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.decisions = tally.decisions.load();
  r.decisionNanoseconds = tally.nanoseconds.load();
  r.ok = out.str().find("No TRS found") != std::string::npos;
  return r;
}

// Wall time at one job per workload, for the speed-up of the later runs.
std::map<std::string, double>& singleJobWall() {
  static std::map<std::string, double> m;
  return m;
}

// The harness never starts a thread, so the child may go on after the fork.
void BM_Search(benchmark::State& state, const Workload* w) {
  const std::int64_t jobs = state.range(0);
  for (auto _ : state) {
    const auto run = bench::inChild([&] { return searchOnce(*w, jobs); });
    if (!run || !run->first.ok) {
      state.SkipWithError("the search failed");
      return;
    }
    const auto& [r, usage] = *run;
    state.SetIterationTime(r.wallSeconds);
    const double cpu = bench::seconds(usage.ru_utime) + bench::seconds(usage.ru_stime);
    const double n = static_cast<double>(r.decisions);
    if (jobs == 1) singleJobWall()[w->name] = r.wallSeconds;
    const auto single = singleJobWall().find(w->name);
    state.counters["cpu_s"] = cpu;
    state.counters["threads"] = cpu / r.wallSeconds;
    state.counters["deciding"] = static_cast<double>(r.decisionNanoseconds) * 1e-9 / r.wallSeconds;
    if (single != singleJobWall().end()) state.counters["speedup"] = single->second / r.wallSeconds;
    state.counters["candidates"] = n;
    state.counters["decide_ms"] = n > 0 ? static_cast<double>(r.decisionNanoseconds) * 1e-6 / n : 0;
    state.counters["cpu_ms"] = n > 0 ? cpu * 1e3 / n : 0;
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;  // ru_maxrss is in KiB
  }
}

const bool registered = [] {
  for (const auto& w : workloads())
    benchmark::RegisterBenchmark(w.name, BM_Search, &w)
        ->ArgName("jobs")
        ->Arg(1)
        ->Arg(2)
        ->Arg(4)
        ->Arg(8)
        ->Unit(benchmark::kSecond)
        ->UseManualTime()
        ->Iterations(1);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
