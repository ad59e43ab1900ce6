#include "Answers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Util/Error.hpp"

using namespace tarn::app;

namespace {

// Candidates of one system each; candidate i's system holds i rules, so that
// a decider tells them apart.
std::vector<CandidateRef> numbered(std::size_t n) {
  std::vector<CandidateRef> out;
  for (std::size_t i = 0; i < n; ++i)
    out.push_back({std::make_shared<const System>(i, Rule{Term::Fun("a"), Term::Fun("a")})});
  return out;
}

std::size_t numberOf(const CandidateRef& c) { return c[0]->size(); }

Generator<CandidateRef> from(std::vector<CandidateRef> cs) {
  auto next = std::make_shared<std::size_t>(0);
  return [cs = std::move(cs), next]() -> std::optional<CandidateRef> {
    if (*next == cs.size()) return std::nullopt;
    return cs[(*next)++];
  };
}

// Answers by a predicate on the candidate's number. Workers may still decide
// abandoned candidates after a test ends, so the decider owns all it uses.
class NumberDecider : public Decider {
 public:
  explicit NumberDecider(std::function<bool(std::size_t)> p) : p_(std::move(p)) {}
  bool decide(const CandidateRef& c) const override { return p_(numberOf(c)); }

 private:
  std::function<bool(std::size_t)> p_;
};

struct Outcome {
  std::optional<std::size_t> found;
  std::vector<std::size_t> taken;  // the numbers recorded, in order
  int decidersMade = 0;
};

Outcome answer(std::size_t n, std::int64_t jobs, std::function<bool(std::size_t)> holds) {
  Outcome o;
  std::vector<CandidateRef> record;
  auto deciderOf = [&]() -> std::shared_ptr<const Decider> {
    ++o.decidersMade;
    return std::make_shared<NumberDecider>(holds);
  };
  if (auto c = firstSatisfied(from(numbered(n)), deciderOf, jobs, &record)) o.found = numberOf(*c);
  for (const auto& c : record) o.taken.push_back(numberOf(c));
  return o;
}

std::vector<std::size_t> upTo(std::size_t n) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(i);
  return out;
}

}  // namespace

TEST(ParallelAnswers, TheFirstCandidateThatHoldsWhateverTheThreadCount) {
  // The first candidate that holds takes longest, so later ones that hold
  // are answered before it.
  auto holds = [](std::size_t i) {
    const bool yes = i == 150 || i == 160 || i == 170;
    if (yes) std::this_thread::sleep_for(std::chrono::microseconds(i == 150 ? 3000 : 100));
    return yes;
  };
  for (std::int64_t jobs : {1, 2, 8, 200}) {
    const Outcome o = answer(300, jobs, holds);
    EXPECT_EQ(o.found, std::optional<std::size_t>(150)) << jobs;
    EXPECT_EQ(o.decidersMade, 1) << jobs;
  }
}

// The caller takes candidates up to 128 beyond the one it waits for, and no
// further, whatever the workers have done meanwhile.
TEST(ParallelAnswers, TakesCandidatesAtMostTheWindowAhead) {
  EXPECT_EQ(kLookAhead, 128u);
  struct Case {
    std::int64_t jobs;
    std::size_t count;
    std::optional<std::size_t> holding;
    std::size_t taken;
  };
  const std::vector<Case> cases = {
      {1, 300, 5, 6},     {1, 300, std::nullopt, 300}, {4, 300, 0, 129},  {4, 300, 5, 134},
      {4, 300, 250, 300}, {4, 300, std::nullopt, 300}, {200, 300, 0, 129}, {2, 100, 0, 100},
  };
  for (const auto& c : cases) {
    const Outcome o = answer(c.count, c.jobs, [h = c.holding](std::size_t i) { return h && i == *h; });
    EXPECT_EQ(o.found, c.holding) << c.jobs << " " << c.taken;
    EXPECT_EQ(o.taken, upTo(c.taken)) << c.jobs << " " << c.taken;
  }
}

TEST(ParallelAnswers, AFailureIsRaisedOnlyWhenItsCandidateIsReached) {
  for (std::int64_t jobs : {1, 4}) {
    const Outcome o = answer(10, jobs, [](std::size_t i) {
      if (i == 2) tarn::util::fatal("boom");
      return i == 1;
    });
    EXPECT_EQ(o.found, std::optional<std::size_t>(1)) << jobs;
    try {
      answer(10, jobs, [](std::size_t i) {
        if (i == 1) tarn::util::fatal("boom");
        return i == 2;
      });
      ADD_FAILURE() << jobs;
    } catch (const tarn::util::FatalError& e) {
      EXPECT_STREQ(e.what(), "boom");
    }
  }
}

TEST(ParallelAnswers, NoCandidateNoDecider) {
  for (std::int64_t jobs : {1, 4}) {
    const Outcome o = answer(0, jobs, [](std::size_t) { return true; });
    EXPECT_EQ(o.found, std::nullopt);
    EXPECT_TRUE(o.taken.empty());
    EXPECT_EQ(o.decidersMade, 0);
  }
}
