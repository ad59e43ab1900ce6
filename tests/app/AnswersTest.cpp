#include "Answers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Util/Check.hpp"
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

// Which threads decided, and how many decided at once at most. Shared with
// the decider, which may outlive the walk.
struct Threads {
  std::mutex m;
  std::map<std::thread::id, std::size_t> decisions;
  std::size_t running = 0, mostAtOnce = 0;
};

// Takes a millisecond per candidate and records the thread; nothing holds.
class RecordingDecider : public Decider {
 public:
  explicit RecordingDecider(std::shared_ptr<Threads> t) : t_(std::move(t)) {}
  bool decide(const CandidateRef&) const override {
    {
      std::lock_guard<std::mutex> lock(t_->m);
      ++t_->decisions[std::this_thread::get_id()];
      t_->mostAtOnce = std::max(t_->mostAtOnce, ++t_->running);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> lock(t_->m);
    --t_->running;
    return false;
  }

 private:
  std::shared_ptr<Threads> t_;
};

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
      {1, 300, 5, 6},     {1, 300, std::nullopt, 300}, {4, 300, 0, 129},   {4, 300, 5, 134},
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

// jobs threads decide, the caller's among them, and never more at once; the
// most threads first, so that idle workers of the pool are at hand.
TEST(ParallelAnswers, TheCallerDecidesAndJobsBoundTheThreads) {
  for (std::int64_t jobs : {8, 4, 2, 1}) {
    auto threads = std::make_shared<Threads>();
    auto deciderOf = [&]() -> std::shared_ptr<const Decider> { return std::make_shared<RecordingDecider>(threads); };
    EXPECT_EQ(firstSatisfied(from(numbered(200)), deciderOf, jobs, nullptr), std::nullopt) << jobs;
    std::lock_guard<std::mutex> lock(threads->m);
    std::size_t decided = 0;
    for (const auto& [id, n] : threads->decisions) decided += n;
    EXPECT_EQ(decided, 200u) << jobs;
    EXPECT_EQ(threads->decisions.size(), static_cast<std::size_t>(jobs)) << jobs;
    EXPECT_EQ(threads->mostAtOnce, static_cast<std::size_t>(jobs)) << jobs;
    EXPECT_GT(threads->decisions[std::this_thread::get_id()], 0u) << jobs;
  }
}

// A slow first candidate leaves the later ones to the other threads, the
// caller's included: what they answer or raise counts only when reached.
TEST(ParallelAnswers, AnswersDecidedBeforeTheFirstWaitTheirTurn) {
  struct Case {
    std::int64_t jobs;
    bool firstHolds;
    std::optional<std::size_t> found;  // nullopt: "boom" is raised
  };
  const std::vector<Case> cases = {{2, true, 0}, {4, true, 0}, {2, false, std::nullopt}, {4, false, std::nullopt}};
  for (const auto& c : cases) {
    auto holds = [first = c.firstHolds](std::size_t i) {
      if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      if (i == 1) tarn::util::fatal("boom");
      return i == 0 ? first : i >= 2;
    };
    try {
      EXPECT_EQ(answer(300, c.jobs, holds).found, c.found) << c.jobs;
      EXPECT_TRUE(c.found) << c.jobs;
    } catch (const tarn::util::FatalError& e) {
      EXPECT_FALSE(c.found) << c.jobs;
      EXPECT_STREQ(e.what(), "boom");
    }
  }
}

namespace {

// Handouts numbered as above; those listed are answered without a decision
// and handed out only to be checked.
HandoutSource checked(std::size_t n, std::set<std::size_t> unchecked) {
  auto next = std::make_shared<std::size_t>(0);
  return [n, unchecked = std::move(unchecked), next](Handout& h) {
    if (*next == n) return false;
    h.system.assign(*next, Rule{Term::Fun("a"), Term::Fun("a")});
    h.candidate.assign(1, SystemPtr(SystemPtr(), &h.system));
    h.verifyOnly = unchecked.count((*next)++) > 0;
    return true;
  };
}

}  // namespace

// A checked handout is answered false; one whose decision holds is an
// internal error, raised when it is reached.
TEST(ParallelAnswers, CheckedHandoutsAreFalseAndMustNotHold) {
  struct Case {
    std::set<std::size_t> checkedOnes;
    std::optional<std::size_t> found;  // nullopt: the error is raised
  };
  // Candidates 4 and 6 hold.
  const std::vector<Case> cases = {{{}, 4}, {{2, 3}, 4}, {{6}, 4}, {{4}, std::nullopt}, {{1, 4}, std::nullopt}};
  for (std::int64_t jobs : {1, 4}) {
    for (const auto& c : cases) {
      auto deciderOf = [] { return std::make_shared<NumberDecider>([](std::size_t i) { return i == 4 || i == 6; }); };
      std::optional<std::size_t> found;
      try {
        EXPECT_EQ(firstHolding(checked(100, c.checkedOnes), deciderOf, jobs,
                               [&](const CandidateRef& r) { found = numberOf(r); }),
                  c.found.has_value());
        EXPECT_EQ(found, c.found) << jobs;
      } catch (const tarn::util::InternalError& e) {
        EXPECT_FALSE(c.found) << jobs;
        EXPECT_STREQ(e.what(), kHoldingWithoutDecision);
      }
    }
  }
}

// What the walk was given to keep lives as long as a thread still decides
// one of its candidates after the walk has ended.
TEST(ParallelAnswers, ThreadsStillDecidingKeepWhatTheCandidatesPointTo) {
  auto kept = std::make_shared<int>(0);
  std::weak_ptr<int> watch = kept;
  auto deciderOf = [] {
    return std::make_shared<NumberDecider>([](std::size_t i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 20 : 300));
      return i == 0;
    });
  };
  std::optional<std::size_t> found;
  EXPECT_TRUE(firstHolding(
      checked(20, {}), deciderOf, 4, [&](const CandidateRef& r) { found = numberOf(r); }, std::move(kept)));
  EXPECT_EQ(found, std::optional<std::size_t>(0));
  EXPECT_FALSE(watch.expired());
  for (int i = 0; i < 200 && !watch.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(watch.expired());
}
