// End-to-end search: every candidate of a search that never succeeds is
// decided, so the figures are decisions per second at a given thread count.
#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

#include "Formula/TARN.hpp"
#include "Satisfiability.hpp"
#include "Search.hpp"
#include "Util/OpenTerms.hpp"

namespace {

using namespace tarn;
using namespace tarn::app;

class CountingDecider : public Decider {
 public:
  CountingDecider(std::unique_ptr<Decider> inner, std::atomic<long>& count) : inner_(std::move(inner)), count_(count) {}
  bool decide(const CandidateRef& c) const override {
    count_.fetch_add(1, std::memory_order_relaxed);
    return inner_->decide(c);
  }

 private:
  std::unique_ptr<Decider> inner_;
  std::atomic<long>& count_;
};

class CountingFactory : public DeciderFactory {
 public:
  CountingFactory(std::unique_ptr<DeciderFactory> inner, std::atomic<long>& count)
      : inner_(std::move(inner)), count_(count) {}
  std::unique_ptr<Decider> forSignature(const util::RankedSignature& s) const override {
    return std::make_unique<CountingDecider>(inner_->forSignature(s), count_);
  }

 private:
  std::unique_ptr<DeciderFactory> inner_;
  std::atomic<long>& count_;
};

long peakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// CR & ~WCR never holds: over four constants with up to six rules the search
// decides all 14893 candidates of depth 0 and reports nothing.
void BM_SearchWithoutSuccess(benchmark::State& state) {
  const std::int64_t jobs = state.range(0);
  Options o;
  o.signature = {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}};
  o.maxDepth = 0;
  o.maxNumRules = 6;
  auto parsed = formula::parseFormula(util::freshConstantCount, {0}, "CR & ~WCR");
  const auto& f = std::get<formula::Formula>(parsed);
  long decided = 0;
  for (auto _ : state) {
    std::atomic<long> count{0};
    CountingFactory factory(makeDeciderFactory(f, {}), count);
    std::ostringstream out;
    runSearch(o, jobs, o.signature, factory, o.num, 0, 1, GenState{}, {}, out);
    decided += count.load();
  }
  state.counters["candidates"] = benchmark::Counter(static_cast<double>(decided) / state.iterations());
  state.counters["candidates/s"] = benchmark::Counter(static_cast<double>(decided), benchmark::Counter::kIsRate);
  state.counters["peakRSS_KB"] = benchmark::Counter(static_cast<double>(peakResidentKb()));
}
BENCHMARK(BM_SearchWithoutSuccess)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
