#include "InstanceRules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Answers.hpp"
#include "Deciders.hpp"
#include "EagerEnumeration.hpp"
#include "Enumeration.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Output.hpp"
#include "Problem/Check.hpp"
#include "Problem/Reader.hpp"
#include "RunProgram.hpp"
#include "Satisfiability.hpp"
#include "Search.hpp"
#include "Util/Error.hpp"
#include "Util/OpenTerms.hpp"

using namespace tarn::app;
using tarn::util::RankedSignature;

namespace {

Term F(const std::string& f, std::vector<Term> as = {}) { return Term::Fun(f, std::move(as)); }
Term V(const std::string& x) { return Term::Var(x); }
Term f(Term t) { return F("f", {std::move(t)}); }
Term g(Term s, Term t) { return F("g", {std::move(s), std::move(t)}); }
const Term a = F("a"), b = F("b"), x0 = V("x0"), x1 = V("x1");

std::string show(const Rule& r) { return tarn::util::render(prettyRule(r)); }
std::string show(const Candidate& c) { return tarn::util::render(prettySystemList(c)); }

// The same rules, in any order.
bool sameRules(System s, System t) {
  std::sort(s.begin(), s.end());
  std::sort(t.begin(), t.end());
  return s == t;
}

}  // namespace

// One substitution for both sides; a variable of the general rule stands for
// any term, the same one at each of its occurrences.
TEST(InstanceRules, WhichRulesAreInstances) {
  struct Case {
    Rule rule, general;
    bool instance;
  };
  const std::vector<Case> cases = {
      {{f(a), a}, {f(x0), a}, true},
      {{f(x0), a}, {f(a), a}, false},
      {{f(x0), a}, {f(x0), a}, true},
      {{f(f(x0)), a}, {f(x0), a}, true},
      {{f(a), b}, {f(x0), a}, false},            // the right sides differ
      {{f(a), a}, {g(x0, a), a}, false},         // another root
      {{F("f", {a, a}), a}, {f(x0), a}, false},  // the same name, another number of arguments
      {{g(a, x0), a}, {g(x0, x1), a}, true},
      {{g(x0, a), a}, {g(x0, x1), a}, true},
      {{g(x0, x1), a}, {g(a, x0), a}, false},
      // Variables on either side, or as a whole side.
      {{a, f(x0)}, {a, x0}, true},
      {{a, x0}, {a, f(x0)}, false},
      {{f(f(a)), a}, {x0, a}, true},
      {{x1, a}, {x0, a}, true},
      {{x0, a}, {x1, a}, true},
      {{x1, x0}, {x0, x1}, true},
      {{g(a, b), f(a)}, {g(x0, b), x1}, true},
      {{x0, a}, {f(x0), a}, false},
      // One binding for every occurrence, across the sides.
      {{g(a, a), a}, {g(x0, x0), a}, true},
      {{g(a, b), a}, {g(x0, x0), a}, false},
      {{f(a), a}, {f(x0), x0}, true},
      {{f(a), b}, {f(x0), x0}, false},
      {{f(x1), x1}, {f(x0), x0}, true},
      {{f(x1), x0}, {f(x0), x0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isInstanceOf(c.rule, c.general), c.instance) << show(c.rule) << " of " << show(c.general);
}

namespace {

// The rules of depths 0 to maxDepth in pool order, as the search forms them;
// none when the terms would reach termLimit.
std::vector<Rule> pool(const RankedSignature& sig, std::int64_t vars, bool lv, std::int64_t maxDepth,
                       std::size_t termLimit = SIZE_MAX) {
  GenState state;
  std::vector<Term> previous;
  for (std::int64_t d = 0; d <= maxDepth; ++d) {
    const auto terms = newTerms(sig, vars, state.allTerms, previous);
    if (state.allTerms.size() + terms.size() >= termLimit) return {};
    const auto rules = newRules(lv, terms, state.allTerms);
    state = extendGenState(state, terms, rules, {});
    previous = terms;
  }
  return state.allRules;
}

}  // namespace

// The rows filled front first answer as the rules do, whatever order the
// pairs are asked in, and a system holds an instance exactly when two of its
// rules are related.
TEST(InstanceRules, ThePoolAnswersAsItsRulesDo) {
  struct Case {
    RankedSignature sig;
    std::int64_t vars;
    bool lv;
    std::int64_t depth;
  };
  const std::vector<Case> cases = {
      {{{"a", 0}, {"f", 1}}, 1, false, 4},
      {{{"a", 0}, {"b", 0}, {"g", 2}}, 2, false, 1},
      {{{"a", 0}, {"f", 1}}, 2, true, 1},
      {{{"a", 0}, {"g", 2}}, 3, true, 1},
  };
  std::mt19937 random(44);
  for (const auto& c : cases) {
    const std::vector<Rule> rules = pool(c.sig, c.vars, c.lv, c.depth);
    SCOPED_TRACE(signatureListText(c.sig) + " " + std::to_string(rules.size()) + " rules");
    ASSERT_GE(rules.size(), 20u);
    const auto at = [&](std::size_t i) -> const Rule& { return rules[i]; };
    const auto related = [&](std::size_t p, std::size_t q) {
      return isInstanceOf(rules[p], rules[q]) || isInstanceOf(rules[q], rules[p]);
    };
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t q = 1; q < rules.size(); ++q)
      for (std::size_t p = 0; p < q; ++p) pairs.emplace_back(p, q);
    std::shuffle(pairs.begin(), pairs.end(), random);
    PoolInstances instances;
    std::size_t count = 0;
    for (const auto& [p, q] : pairs) {
      const bool expected = related(p, q);
      count += expected;
      ASSERT_EQ(instances.related(p, q, at), expected) << show(rules[p]) << ", " << show(rules[q]);
    }
    EXPECT_GT(count, 0u);
    PoolInstances fresh;
    for (int round = 0; round < 300; ++round) {
      std::vector<std::size_t> system;
      for (std::size_t i = 0; i < rules.size(); ++i)
        if (random() % rules.size() < 3) system.push_back(i);
      bool expected = false;
      for (std::size_t j = 0; j < system.size(); ++j)
        for (std::size_t i = 0; i < j; ++i) expected = expected || related(system[i], system[j]);
      EXPECT_EQ(fresh.holdsInstance(system, at), expected);
    }
  }
}

// ----------------------------------------------------- recorded searches

namespace {

using tarn::app::testing::Decided;
using tarn::app::testing::Holds;
using tarn::app::testing::RecordingFactory;

std::string search(const Options& o, std::int64_t jobs, const DeciderFactory& f, SkipMode mode) {
  std::ostringstream out;
  const RankedSignature start = o.signature.empty() ? RankedSignature{{"s0", 0}} : o.signature;
  runSearch(o, jobs, start, f, out, SearchSettings{SkipMode::Off, mode});
  return out.str();
}

Options opts(RankedSignature sig, std::int64_t fewest, std::int64_t most, std::int64_t depth) {
  Options o;
  o.signature = std::move(sig);
  o.minNumRules = fewest;
  o.maxNumRules = most;
  o.maxDepth = depth;
  return o;
}

Options with(Options o, std::int64_t num, std::int64_t vars, bool lv) {
  o.num = num;
  o.vars = vars;
  o.lv = lv;
  return o;
}

// Per candidate of one sweep's list, in enumeration order: whether one of its
// systems has more than the fewest rules and a rule that is an instance of
// another of that system, and whether the candidate with that rule left out
// stands earlier in the list.
struct Marks {
  std::vector<bool> holdsInstance, smallerEarlier;
};

Marks marksOf(const std::vector<Candidate>& list, std::size_t fewest) {
  std::map<Candidate, std::size_t> first;
  for (std::size_t i = 0; i < list.size(); ++i) first.try_emplace(list[i], i);
  Marks m;
  for (std::size_t i = 0; i < list.size(); ++i) {
    bool holds = false, earlier = false;
    for (std::size_t s = 0; s < list[i].size(); ++s) {
      const System& system = list[i][s];
      if (system.size() <= fewest) continue;
      for (std::size_t j = 0; j < system.size(); ++j)
        for (std::size_t k = 0; k < system.size(); ++k) {
          if (j == k || !isInstanceOf(system[j], system[k])) continue;
          holds = true;
          Candidate smaller = list[i];
          smaller[s].erase(smaller[s].begin() + static_cast<std::ptrdiff_t>(j));
          const auto it = first.find(smaller);
          earlier = earlier || (it != first.end() && it->second < i);
        }
    }
    m.holdsInstance.push_back(holds);
    m.smallerEarlier.push_back(earlier);
  }
  return m;
}

const Holds kNever = [](const RankedSignature&, const Candidate&) { return false; };

}  // namespace

// Off, on and checked: the output is the same, and with the reduction on the
// candidates decided are exactly those of the list without the switch that
// have no instance rule to drop; for every one that has, the candidate without
// the rule is earlier in the list of its sweep.
TEST(InstanceSearch, DecidesExactlyTheCandidatesWithoutAnEarlierSmallerOne) {
  struct Case {
    const char* name;
    Options options;
    Holds holds;
    bool fewer;
  };
  const RankedSignature af = {{"a", 0}, {"f", 1}};
  std::vector<Case> cases = {
      {"unary", opts(af, 0, 2, 2), kNever, true},
      {"three rules", opts(af, 0, 3, 1), kNever, true},
      {"-r 1", opts(af, 1, 3, 1), kNever, true},
      {"-r 2 -R 2: no system drops a rule", opts(af, 2, 2, 2), kNever, false},
      {"-r 2 -R 3", opts(af, 2, 3, 1), kNever, true},
      {"binary", opts({{"a", 0}, {"g", 2}}, 0, 2, 1), kNever, true},
      {"-l -v 2", with(opts({{"a", 0}, {"b", 0}, {"f", 1}}, 0, 2, 1), 1, 2, true), kNever, true},
      {"-l -v 2 at depth 0", with(opts({{"a", 0}, {"b", 0}}, 0, 3, 0), 1, 2, true), kNever, true},
      {"-n 2", with(opts(af, 0, 2, 1), 2, 1, false), kNever, true},
      {"-n 2 -r 1", with(opts(af, 1, 2, 1), 2, 1, false), kNever, true},
      {"-n 2 -l", with(opts({{"a", 0}, {"b", 0}}, 0, 2, 0), 2, 1, true), kNever, true},
      // A name twice in the signature: the pool holds rules twice.
      {"names twice", opts({{"a", 0}, {"f", 1}, {"a", 0}}, 0, 2, 1), kNever, true},
  };
  {
    // Found in the third sweep, at s0 s1 s2 (arities 0 0 1): every sweep
    // has a pool of its own.
    Options o = opts({}, 0, 2, 1);
    o.history = true;
    const System target = {{F("s2", {x0}), F("s0")}, {F("s2", {F("s0")}), F("s1")}};
    cases.push_back(
        {"generated signature", o,
         [target](const RankedSignature& s, const Candidate& c) { return s.size() == 3 && sameRules(c[0], target); },
         true});
  }
  {
    Options o = opts(af, 0, 2, 2);
    o.history = true;
    const System target = {{f(a), f(a)}, {f(f(x0)), a}};
    cases.push_back({"found with history", o,
                     [target](const RankedSignature&, const Candidate& c) { return sameRules(c[0], target); }, true});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFactory all(c.holds), first(c.holds), checked(c.holds);
    const std::string expected = search(c.options, 1, all, SkipMode::Off);
    EXPECT_EQ(search(c.options, 1, first, SkipMode::On), expected);
    EXPECT_EQ(search(c.options, 1, checked, SkipMode::Check), expected);
    const auto decided = all.decided();
    EXPECT_EQ(checked.decided().size(), decided.size());
    std::vector<Decided> kept;
    for (std::size_t i = 0; i < decided.size();) {
      std::size_t j = i;
      std::vector<Candidate> sweep;
      while (j < decided.size() && decided[j].signature == decided[i].signature)
        sweep.push_back(decided[j++].candidate);
      const Marks m = marksOf(sweep, static_cast<std::size_t>(c.options.minNumRules));
      for (std::size_t k = 0; k < sweep.size(); ++k) {
        EXPECT_EQ(m.smallerEarlier[k], m.holdsInstance[k]) << show(sweep[k]);
        if (!m.smallerEarlier[k]) kept.push_back({decided[i].signature, sweep[k]});
      }
      i = j;
    }
    const auto got = first.decided();
    ASSERT_EQ(got.size(), kept.size());
    if (c.fewer) {
      EXPECT_LT(got.size(), decided.size());
    } else {
      EXPECT_EQ(got.size(), decided.size());
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].signature, kept[i].signature) << i;
      EXPECT_EQ(show(got[i].candidate), show(kept[i].candidate)) << i;
    }
    for (int jobs : {3, 8}) EXPECT_EQ(search(c.options, jobs, first, SkipMode::On), expected) << jobs;
  }
}

// The count the README gives: -S 'a 0 f 1' -R 2 -D 4 'CR & ~WCR' has 45
// rules; of each right side's 9 left sides 16 pairs are instances, which
// leaves 80 systems out.
TEST(InstanceSearch, DecidesAsManyAsTheReadmeSays) {
  RecordingFactory all(kNever), first(kNever);
  const Options o = opts({{"a", 0}, {"f", 1}}, 0, 2, 4);
  search(o, 1, all, SkipMode::Off);
  search(o, 1, first, SkipMode::On);
  EXPECT_EQ(all.decided().size(), 1036u);
  EXPECT_EQ(first.decided().size(), 956u);
}

// A decider that tells a system from the system with an instance rule added
// shows what the reduction assumes, and where it leaves candidates alone:
// under -r the smaller system is no candidate, in another system a general
// rule does not make a rule redundant, and a search that starts past depth 0
// has not decided the candidates before.
TEST(InstanceSearch, TheCheckDecidesWhatItSkipsAndStopsWhereOneHolds) {
  const System redundant = {{f(x0), a}, {f(a), a}};
  const Holds onlyRedundant = [&](const RankedSignature&, const Candidate& c) { return sameRules(c[0], redundant); };
  const Options o = opts({{"a", 0}, {"f", 1}}, 0, 2, 1);
  RecordingFactory factory(onlyRedundant);
  EXPECT_NE(search(o, 1, factory, SkipMode::Off).find("f(a) -> a\n    f(x0) -> a"), std::string::npos);
  EXPECT_EQ(search(o, 1, factory, SkipMode::On), "\nNo TRS found within maximum depth.\n\n");
  for (int jobs : {1, 4}) {
    try {
      search(o, jobs, factory, SkipMode::Check);
      ADD_FAILURE() << jobs;
    } catch (const tarn::util::InternalError& e) {
      EXPECT_STREQ(e.what(), kHoldingWithoutDecision);
    }
  }

  struct Case {
    const char* name;
    Options options;
    Holds holds;
    const char* result;
  };
  const System special = {{f(a), a}}, general = {{f(x0), a}};
  const Holds acrossSystems = [&](const RankedSignature&, const Candidate& c) {
    return c[0] == special && c[1] == general;
  };
  std::vector<Case> cases;
  cases.push_back({"-r 2", opts({{"a", 0}, {"f", 1}}, 2, 3, 1), onlyRedundant, "f(a) -> a\n    f(x0) -> a"});
  cases.push_back({"another system", with(opts({{"a", 0}, {"f", 1}}, 0, 2, 1), 2, 1, false), acrossSystems,
                   "TRS 0:\n        f(a) -> a\n    TRS 1:\n        f(x0) -> a"});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFactory f(c.holds);
    EXPECT_NE(search(c.options, 1, f, SkipMode::On).find(c.result), std::string::npos);
  }

  // From depth 1, with the lists of depth 0: x0 -> a is of depth 0.
  Options lv = with(opts({{"a", 0}, {"f", 1}}, 0, 2, 1), 1, 1, true);
  const auto terms = newTerms(lv.signature, lv.vars, {}, {});
  const auto rules = newRules(true, terms, {});
  const GenState state = extendGenState(GenState{}, terms, rules, newSystems(rules, GenState{}, 0, 2, 0));
  const System late = {{x0, a}, {f(a), a}};
  RecordingFactory fromOne([&](const RankedSignature&, const Candidate& c) { return sameRules(c[0], late); });
  std::ostringstream out;
  Search s(lv, 1, lv.signature, fromOne, 1, 1, 1, state, terms, out, SearchSettings{SkipMode::Off, SkipMode::On});
  EXPECT_EQ(s.runDepth(), DepthOutcome::Found);
  EXPECT_NE(out.str().find("x0 -> a\n    f(a) -> a"), std::string::npos) << out.str();
}

// ------------------------------------------------------- with the decision

namespace {

using tarn::app::testing::countedSearch;
using tarn::app::testing::inputsOf;
using tarn::app::testing::ProgramCase;

}  // namespace

// Searches drawn at random, in the shapes the reduction treats apart (-r,
// -l, -n 2, problem files, formulas over some systems only and over root
// steps), decided: the reduction on gives the output of the switch off with
// no more decisions, the check decides as many as off, and renamings on or
// off make no difference to that.
TEST(InstanceSearch, RandomSearchesAgreeWithTheSwitchOff) {
  // Theorems, whose searches decide every candidate, and searches that end
  // with a system.
  const std::vector<std::string> formulas = {
      "CR & ~ WCR",
      "SN & WCR & ~ CR",
      "exists x, y (x ->e y & ~ x -> y)",
      "exists x, y (x -||-> y & ~ x ->* y)",
      "WCR & ~ CR",
      "NFP & ~ CR",
      "CR & ~ [0] CR",
      "[0] CR & ~ CR",
      "exists x, y (x ->e y & ~ x ->be y) & ~ SN",
      "exists x (INF(->e, x)) & SN",
      "exists x, y (x ->be y & x ->e y & ~ x -> x) & ~ WN",
      "CE([0],[1]) & ~ [0] CR",
      "COM([0],[1]) & ~ [0,1] CR",
  };

  const std::vector<std::vector<std::string>> fileSets = {
      {}, {}, {}, {"f-to-a.trs"}, {"x-to-fa.trs"}, {"fixed.trs"}, {"commutation.trs"}, {"binary-used.trs"},
  };
  std::mt19937 random(440);
  auto draw = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int compared = 0, fewer = 0;
  for (int round = 0; round < 80; ++round) {
    // Other names than the files give their symbols.
    RankedSignature sig = {{"a", 0}, {"p", 1 + draw(2)}};
    if (draw(3) == 0) sig.emplace_back("q", draw(2));
    ProgramCase c{with(opts(sig, draw(3) == 0 ? 1 + draw(2) : 0, 2 + draw(2), 1 + draw(2)), 1 + draw(2), 1 + draw(2),
                       draw(3) == 0),
                  formulas[static_cast<std::size_t>(draw(static_cast<int>(formulas.size())))],
                  fileSets[static_cast<std::size_t>(draw(static_cast<int>(fileSets.size())))]};
    c.options.history = draw(2) == 1;
    // Two systems at least where the formula names system 1.
    if (c.formula.find("[1]") != std::string::npos && c.options.num + static_cast<std::int64_t>(c.files.size()) < 2)
      c.options.num = 2;
    // Five hundred candidates at most.
    const RankedSignature start = inputsOf(c).start;
    auto candidates = [&](std::int64_t d) {
      const auto made = pool(start, c.options.vars, c.options.lv, d, 80);
      if (made.empty()) return 1e9;  // too many terms to count
      const double rules = static_cast<double>(made.size());
      double systems = 0, choose = 1;
      for (std::int64_t k = 0; k <= c.options.maxNumRules; ++k) {
        if (k >= c.options.minNumRules) systems += choose;
        choose = choose * (rules - static_cast<double>(k)) / static_cast<double>(k + 1);
      }
      return c.options.num == 2 ? systems * systems : systems;
    };
    if (candidates(c.options.maxDepth) > 500) c.options.maxNumRules = 2;
    while (c.options.maxDepth > 0 && candidates(c.options.maxDepth) > 500) --c.options.maxDepth;
    if (candidates(c.options.maxDepth) > 500) continue;
    SCOPED_TRACE(::testing::Message() << "round " << round << ": " << signatureListText(start) << " -r "
                                      << c.options.minNumRules << " -R " << c.options.maxNumRules << " -D "
                                      << c.options.maxDepth << " -v " << c.options.vars << " -n " << c.options.num
                                      << (c.options.lv ? " -l" : "") << " '" << c.formula << "'"
                                      << (c.files.empty() ? "" : " " + c.files[0]));
    const auto [expected, all] = countedSearch(c, {SkipMode::On, SkipMode::Off}, 1);
    const auto [out, first] = countedSearch(c, {SkipMode::On, SkipMode::On}, 1);
    EXPECT_EQ(out, expected);
    EXPECT_LE(first, all);
    EXPECT_EQ(countedSearch(c, {SkipMode::On, SkipMode::Check}, 1), std::make_pair(expected, all));
    EXPECT_EQ(countedSearch(c, {SkipMode::Off, SkipMode::On}, 1).first, expected);
    if (round % 4 == 0) {
      EXPECT_EQ(countedSearch(c, {SkipMode::On, SkipMode::On}, 4).first, expected);
    }
    fewer += first < all;
    ++compared;
  }
  EXPECT_GE(compared, 50);
  EXPECT_GE(fewer, compared / 4) << compared;
}
