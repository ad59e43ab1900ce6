#include "Renaming.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "Answers.hpp"
#include "Deciders.hpp"
#include "Enumeration.hpp"
#include "FormulaCompiler/Decision.hpp"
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

std::string show(const Candidate& c) { return tarn::util::render(prettySystemList(c)); }

// ------------------------------------------------------------ the oracle

// Every renaming the reduction may use, spelt out: the permutations of the
// symbols of one arity that keep the kept ones and every name that occurs
// twice, the identity included.
std::vector<std::map<std::string, std::string>> allRenamings(const RankedSignature& sig,
                                                             const std::vector<std::string>& kept) {
  std::map<std::string, int> count;
  for (const auto& [f, n] : sig) ++count[f];
  std::map<std::int64_t, std::vector<std::string>> classes;
  for (const auto& [f, n] : sig)
    if (count[f] == 1 && std::find(kept.begin(), kept.end(), f) == kept.end()) classes[n].push_back(f);
  std::vector<std::map<std::string, std::string>> out(1);
  for (auto& [n, names] : classes) {
    std::vector<std::map<std::string, std::string>> next;
    std::vector<std::string> image = names;
    std::sort(image.begin(), image.end());
    do {
      for (const auto& m : out) {
        auto e = m;
        for (std::size_t i = 0; i < names.size(); ++i) e[names[i]] = image[i];
        next.push_back(std::move(e));
      }
    } while (std::next_permutation(image.begin(), image.end()));
    out = std::move(next);
  }
  return out;
}

Term renamed(const Term& t, const std::map<std::string, std::string>& m) {
  if (t.isVar()) return t;
  std::vector<Term> args;
  for (const auto& a : t.args()) args.push_back(renamed(a, m));
  const auto it = m.find(t.symbol());
  return F(it == m.end() ? t.symbol() : it->second, std::move(args));
}

// A candidate as the sets of rules of its systems.
using Key = std::vector<std::vector<Rule>>;
Key keyOf(const Candidate& c, const std::map<std::string, std::string>& m = {}) {
  Key k;
  for (const auto& s : c) {
    std::vector<Rule> rules;
    for (const auto& r : s) rules.push_back(Rule{renamed(r.lhs, m), renamed(r.rhs, m)});
    std::sort(rules.begin(), rules.end());
    k.push_back(std::move(rules));
  }
  return k;
}

// Which candidates of a list (one sweep's, in enumeration order) have a
// renaming whose first place in the list comes before the candidate's own
// first place. With a name twice in the signature the list may hold a
// candidate at several places, and a system may hold a rule twice; such a
// system is decided.
std::vector<bool> renamingsEarlier(const std::vector<Candidate>& list, const RankedSignature& sig,
                                   const std::vector<std::string>& kept, bool complete) {
  std::map<Key, std::size_t> first;
  for (std::size_t i = 0; i < list.size(); ++i) first.try_emplace(keyOf(list[i]), i);
  const auto renamings = allRenamings(sig, kept);
  std::vector<bool> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Key own = keyOf(list[i]);
    bool earlier = false;
    for (const auto& m : renamings) {
      const auto it = first.find(keyOf(list[i], m));
      // Every renaming of a candidate is a candidate of the same depth.
      if (complete) {
        EXPECT_NE(it, first.end()) << show(list[i]);
      }
      earlier = earlier || (it != first.end() && it->second < first[own]);
    }
    for (const auto& s : own) earlier = earlier && std::adjacent_find(s.begin(), s.end()) == s.end();
    out.push_back(earlier);
  }
  return out;
}

// ------------------------------------------------------- recorded searches

using tarn::app::testing::Decided;
using tarn::app::testing::Holds;
using tarn::app::testing::RecordingFactory;

std::string search(const Options& o, std::int64_t jobs, const DeciderFactory& f, SkipMode mode) {
  std::ostringstream out;
  const RankedSignature start = o.signature.empty() ? RankedSignature{{"s0", 0}} : o.signature;
  runSearch(o, jobs, start, f, out, SearchSettings{mode});
  return out.str();
}

// The number of rules of each system.
std::vector<std::size_t> sizes(const Candidate& c) {
  std::vector<std::size_t> out;
  for (const auto& s : c) out.push_back(s.size());
  return out;
}

bool leftRootsDiffer(const Candidate& c) {
  const System& s = c[0];
  return s.size() == 2 && !s[0].lhs.isVar() && !s[1].lhs.isVar() && s[0].lhs.args().size() == 1 &&
         s[1].lhs.args().size() == 1 && s[0].lhs.symbol() != s[1].lhs.symbol();
}

struct SearchCase {
  const char* name;
  Options options;
  std::vector<std::string> kept;
  Holds holds;
};

Options opts(RankedSignature sig, std::int64_t maxNumRules, std::int64_t maxDepth) {
  Options o;
  o.signature = std::move(sig);
  o.maxNumRules = maxNumRules;
  o.maxDepth = maxDepth;
  return o;
}

std::vector<SearchCase> searchCases() {
  const Holds never = [](const RankedSignature&, const Candidate&) { return false; };
  std::vector<SearchCase> cases;
  cases.push_back({"constants", opts({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, 3, 0), {}, never});
  cases.push_back({"unary and constants", opts({{"a", 0}, {"b", 0}, {"f", 1}, {"g", 1}}, 2, 1), {}, never});
  cases.push_back({"binary", opts({{"a", 0}, {"g", 2}, {"b", 0}, {"h", 2}}, 1, 1), {}, never});
  {
    Options o = opts({{"a", 0}, {"b", 0}, {"f", 1}}, 2, 1);
    o.lv = true;
    o.vars = 2;
    cases.push_back({"variables", o, {}, never});
  }
  {
    Options o = opts({{"a", 0}, {"b", 0}, {"c", 0}}, 1, 1);
    o.num = 2;
    cases.push_back({"two systems", o, {}, never});
    o.signature = {{"a", 0}, {"b", 0}, {"f", 1}};
    o.maxDepth = 1;
    o.history = true;
    cases.push_back({"two systems, unary", o, {}, never});
  }
  cases.push_back({"kept symbols", opts({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, 2, 0), {"a", "q"}, never});
  // As with a problem file that declares symbols the signature option gives.
  cases.push_back(
      {"names twice", opts({{"c", 0}, {"b", 0}, {"a", 0}, {"d", 0}, {"a", 0}, {"b", 0}}, 2, 0), {"a"}, never});
  cases.push_back({"names twice, unary",
                   opts({{"b", 0}, {"f", 1}, {"a", 0}, {"c", 0}, {"g", 1}, {"a", 0}, {"b", 0}}, 2, 1),
                   {},
                   never});
  {
    // Found where two unary symbols first are: at depth 1 with s0 .. s3.
    Options o = opts({}, 2, 1);
    o.history = true;
    cases.push_back({"generated signature", o, {}, [](const RankedSignature& s, const Candidate& c) {
                       return s.size() >= 4 && leftRootsDiffer(c);
                     }});
  }
  {
    Options o = opts({{"a", 0}, {"b", 0}, {"c", 0}}, 3, 0);
    o.history = true;
    cases.push_back({"found with history", o, {}, [](const RankedSignature&, const Candidate& c) {
                       return sizes(c) == std::vector<std::size_t>{3};
                     }});
  }
  return cases;
}

// Searches off, on and checked over three like factories: the candidates
// decided are exactly those that earlier(sweep, signature, complete) leaves
// unmarked, and the output does not change. The sweeps before the last are
// complete, the last one too when nothing was found.
template <class Factory, class Earlier>
void expectFirstOfEachClassDecided(const Options& options, Factory& all, Factory& first, Factory& checked,
                                   Earlier earlier) {
  const std::string expected = search(options, 1, all, SkipMode::Off);
  EXPECT_EQ(search(options, 1, first, SkipMode::On), expected);
  EXPECT_EQ(search(options, 1, checked, SkipMode::Check), expected);
  EXPECT_EQ(checked.decided().size(), all.decided().size());
  const bool found = expected.find("Successfully found TRSs:") != std::string::npos;
  std::vector<Decided> expectedFirst;
  const auto decided = all.decided();
  for (std::size_t i = 0; i < decided.size();) {
    std::size_t j = i;
    std::vector<Candidate> sweep;
    while (j < decided.size() && decided[j].signature == decided[i].signature) sweep.push_back(decided[j++].candidate);
    const auto marked = earlier(sweep, decided[i].signature, !found || j < decided.size());
    for (std::size_t k = 0; k < sweep.size(); ++k)
      if (!marked[k]) expectedFirst.push_back({decided[i].signature, sweep[k]});
    i = j;
  }
  const auto got = first.decided();
  ASSERT_EQ(got.size(), expectedFirst.size());
  EXPECT_LT(got.size(), decided.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].signature, expectedFirst[i].signature) << i;
    EXPECT_EQ(show(got[i].candidate), show(expectedFirst[i].candidate)) << i;
  }
  for (int jobs : {3, 8}) EXPECT_EQ(search(options, jobs, first, SkipMode::On), expected) << jobs;
}

}  // namespace

// The candidates decided are exactly those without a renaming earlier in the
// enumeration of their sweep, and the output does not change.
TEST(RenamingSearch, DecidesExactlyTheFirstOfEachClass) {
  for (const auto& c : searchCases()) {
    SCOPED_TRACE(c.name);
    RecordingFactory all(c.holds, c.kept), first(c.holds, c.kept), checked(c.holds, c.kept);
    expectFirstOfEachClassDecided(c.options, all, first, checked,
                                  [&](const std::vector<Candidate>& sweep, const RankedSignature& sig, bool complete) {
                                    return renamingsEarlier(sweep, sig, c.kept, complete);
                                  });
  }
}

TEST(RenamingSearch, DecidersThatDoNotAllowItDecideEverything) {
  const SearchCase c = searchCases().front();
  RecordingFactory all(c.holds, c.kept), unknown(c.holds, std::nullopt);
  EXPECT_EQ(search(c.options, 1, unknown, SkipMode::On), search(c.options, 1, all, SkipMode::Off));
  EXPECT_EQ(unknown.decided().size(), all.decided().size());
}

// A decider whose answer changes under renaming shows what the reduction
// assumes: b -> a is a renaming of a -> b, which comes first.
TEST(RenamingSearch, TheCheckDecidesWhatItSkipsAndStopsWhereOneHolds) {
  Options o = opts({{"a", 0}, {"b", 0}}, 1, 0);
  const Holds onlyBA = [](const RankedSignature&, const Candidate& c) {
    return c[0].size() == 1 && c[0][0] == Rule{F("b"), F("a")};
  };
  RecordingFactory f(onlyBA, std::vector<std::string>{});
  EXPECT_NE(search(o, 1, f, SkipMode::Off).find("b -> a"), std::string::npos);
  EXPECT_EQ(search(o, 1, f, SkipMode::On), "\nNo TRS found within maximum depth.\n\n");
  for (int jobs : {1, 4}) {
    try {
      search(o, jobs, f, SkipMode::Check);
      ADD_FAILURE() << jobs;
    } catch (const tarn::util::InternalError& e) {
      EXPECT_STREQ(e.what(), kHoldingWithoutDecision);
    }
  }
  // Kept, the symbols are never exchanged.
  RecordingFactory keeping(onlyBA, std::vector<std::string>{"a"});
  EXPECT_NE(search(o, 1, keeping, SkipMode::Check).find("b -> a"), std::string::npos);
}

// ------------------------------------------------------------- the codes

namespace {

// The rules of depths 0 to maxDepth in pool order, as the search forms them.
std::vector<Rule> pool(const RankedSignature& sig, std::int64_t vars, bool lv, int maxDepth) {
  auto all = std::make_shared<const TermList>();
  std::size_t prev = 0;
  std::vector<Rule> out;
  for (int d = 0; d <= maxDepth; ++d) {
    auto terms = newTermStream(sig, vars, all, prev);
    auto rules = newRuleStream(lv, terms, all);
    const auto& fresh = rules->all();
    out.insert(out.end(), fresh.begin(), fresh.end());
    auto next = std::make_shared<TermList>(*all);
    const TermList& t = terms->all();
    next->append(t);
    prev = t.size();
    all = std::move(next);
  }
  return out;
}

}  // namespace

TEST(RenamingCodes, FollowTheEnumerationOrder) {
  struct Case {
    RankedSignature sig;
    std::int64_t vars;
    bool lv;
    int depth;
  };
  const std::vector<Case> cases = {
      {{{"b", 0}, {"a", 0}, {"c", 0}}, 1, false, 0}, {{{"a", 0}, {"f", 1}, {"b", 0}, {"g", 1}}, 1, false, 2},
      {{{"a", 0}, {"g", 2}, {"f", 1}}, 2, false, 2}, {{{"a", 0}, {"g", 2}, {"b", 0}}, 3, true, 1},
      {{{"a", 0}, {"f", 1}}, 12, true, 2},
  };
  for (const auto& c : cases) {
    const Renamings r(c.sig, {});
    std::vector<std::vector<Code>> codes;
    for (const auto& rule : pool(c.sig, c.vars, c.lv, c.depth)) {
      std::vector<Code> code;
      ASSERT_TRUE(r.encode(rule, code)) << tarn::util::render(prettyRule(rule));
      codes.push_back(std::move(code));
    }
    ASSERT_GT(codes.size(), 5u);
    for (std::size_t i = 0; i + 1 < codes.size(); ++i) EXPECT_LT(codes[i], codes[i + 1]) << i;
  }
}

TEST(RenamingCodes, RulesOutsideTheCodes) {
  const Renamings r({{"a", 0}, {"f", 1}, {"b", 0}}, {});
  struct Case {
    Rule rule;
    bool coded;
  };
  Term deep = F("a");
  for (std::uint32_t i = 0; i <= kMaxCodedDepth; ++i) deep = F("f", {deep});
  const std::vector<Case> cases = {
      {{F("f", {Term::Var("x0")}), F("b")}, true},   {{F("c"), F("a")}, false},  // not in the signature
      {{F("f", {Term::Var("y")}), F("a")}, false},                               // not a generated name
      {{F("f", {Term::Var("x01")}), F("a")}, false}, {{F("a"), deep}, false},   {{F("a"), deep.args()[0]}, true},
  };
  for (const auto& c : cases) {
    std::vector<Code> out = {7};
    EXPECT_EQ(r.encode(c.rule, out), c.coded) << tarn::util::render(prettyRule(c.rule));
    if (!c.coded) {
      EXPECT_EQ(out, std::vector<Code>{7});
    }
  }
}

TEST(RenamingGroups, WhichSymbolsMayBeExchanged) {
  struct Case {
    RankedSignature sig;
    std::vector<std::string> kept;
    double size;
  };
  const std::vector<Case> cases = {
      {{{"a", 0}, {"b", 0}, {"c", 0}}, {}, 6},
      {{{"a", 0}, {"f", 1}, {"g", 2}}, {}, 1},
      {{{"a", 0}, {"f", 1}, {"b", 0}, {"g", 1}}, {}, 4},
      {{{"a", 0}, {"b", 0}, {"c", 0}}, {"a"}, 2},
      {{{"a", 0}, {"b", 0}, {"c", 0}}, {"a", "b"}, 1},
      {{{"a", 0}, {"b", 0}, {"c", 0}, {"a", 0}}, {}, 2},
      {{{"a", -1}, {"b", -1}}, {}, 1},
      {{{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 0}}, {}, 720},
  };
  for (const auto& c : cases) {
    const Renamings r(c.sig, c.kept);
    EXPECT_EQ(r.groupSize(), c.size);
    EXPECT_EQ(r.trivial(), c.size == 1);
  }
}

// Six constants: 720 renamings, and candidates fixed by many of them.
TEST(RenamingVerdicts, LargeGroupsAreSearchedSymbolBySymbol) {
  RankedSignature sig;
  for (char c = 'a'; c <= 'f'; ++c) sig.emplace_back(std::string(1, c), 0);
  const Renamings r(sig, {});
  EarlierRenaming test(r);
  auto verdict = [&](const std::vector<Rule>& rules) {
    std::vector<std::vector<Code>> codes(rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) EXPECT_TRUE(r.encode(rules[i], codes[i]));
    std::sort(codes.begin(), codes.end());
    std::vector<RuleCode> spans(codes.begin(), codes.end());
    const std::vector<std::size_t> ends = {spans.size()};
    return test.test(spans, ends);
  };
  auto loop = [](char c) { return Rule{F(std::string(1, c)), F(std::string(1, c))}; };
  auto step = [](char c, char d) { return Rule{F(std::string(1, c)), F(std::string(1, d))}; };
  EXPECT_EQ(verdict({loop('a'), loop('b'), loop('c'), loop('d'), loop('e'), loop('f')}), Verdict::First);
  EXPECT_EQ(verdict({loop('a'), loop('b'), loop('c'), loop('d'), loop('f')}), Verdict::Later);
  EXPECT_EQ(verdict({step('a', 'b'), step('b', 'c'), step('c', 'a')}), Verdict::First);
  EXPECT_EQ(verdict({step('a', 'c'), step('c', 'b'), step('b', 'a')}), Verdict::Later);
  EXPECT_EQ(verdict({step('a', 'b'), loop('c')}), Verdict::Later);  // c -> c, renamed a -> a, comes first
  EXPECT_EQ(verdict({loop('a'), step('b', 'c')}), Verdict::First);
  EXPECT_EQ(verdict({step('f', 'e')}), Verdict::Later);
  EXPECT_EQ(verdict({}), Verdict::First);
}

// ------------------------------------------------------- with the decision

namespace {

using tarn::app::testing::countedSearch;
using tarn::app::testing::ProgramCase;

// The search as the program runs it with the reduction as asked and the
// renamings of symbols alone; the output and the number of decisions.
std::pair<std::string, int> runProgramSearch(const ProgramCase& c, SkipMode mode, std::int64_t jobs) {
  return countedSearch(c, {.renaming = mode}, jobs, false);
}

}  // namespace

TEST(RenamingSearch, TheDecisionGivesTheSameResultsWithFewerDecisions) {
  std::vector<ProgramCase> cases;
  cases.push_back({opts({{"a", 0}, {"b", 0}, {"c", 0}}, 3, 0), "CR & ~WCR", {}});
  cases.push_back({opts({{"a", 0}, {"b", 0}, {"c", 0}}, 3, 0), "WCR & ~UNC", {}});
  cases.push_back({opts({{"a", 0}, {"b", 0}, {"f", 1}, {"g", 1}}, 1, 1), "WCR & ~CR", {}});
  {
    Options o = opts({{"a", 0}, {"b", 0}, {"c", 0}}, 1, 0);
    o.num = 2;
    cases.push_back({o, "[0] CR & [1] CR & ~CR", {}});
    cases.push_back({o, "COM([0],[1]) & ~ [0] CR", {}});
  }
  // The file's a -> b keeps a and b; its c is exchanged with d and e.
  cases.push_back({opts({{"a", 0}, {"b", 0}, {"d", 0}, {"e", 0}}, 2, 0), "CR & ~ [0] CR", {"fixed.trs"}});
  cases.push_back({opts({{"c", 0}, {"d", 0}, {"e", 0}}, 2, 0), "[0] CR & ~ CR", {"fixed.trs"}});
  {
    Options o = opts({{"a", 0}, {"b", 0}}, 2, 0);
    o.lv = true;
    cases.push_back({o, "WCR & ~CR", {}});
    o.history = true;
    cases.push_back({o, "exists x, y (x -> y & ~ y -> x) & CR & ~ SN", {}});
  }
  {
    Options o = opts({}, 2, 0);
    cases.push_back({o, "exists x, y, z (x -> y & x -> z & ~ y = z) & CR", {}});
    o.history = true;
    o.maxDepth = 1;
    cases.push_back({o, "exists x, y (x -> y & ~ x = y) & ~ WN", {}});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula + (c.files.empty() ? "" : " " + c.files[0]));
    const auto [expected, all] = runProgramSearch(c, SkipMode::Off, 1);
    const auto [out, first] = runProgramSearch(c, SkipMode::On, 1);
    EXPECT_EQ(out, expected);
    EXPECT_LT(first, all);
    EXPECT_EQ(runProgramSearch(c, SkipMode::Check, 1), std::make_pair(expected, all));
    EXPECT_EQ(runProgramSearch(c, SkipMode::On, 4).first, expected);
  }
}

// ------------------------------------------------ the other symmetries

namespace {

// Per symbol the argument that stands at each position; a symbol not named
// keeps its order.
using ArgumentOrder = std::map<std::string, std::vector<std::size_t>>;

Term permuted(const Term& t, const ArgumentOrder& order) {
  if (t.isVar()) return t;
  const auto it = order.find(t.symbol());
  std::vector<Term> args;
  for (std::size_t p = 0; p < t.args().size(); ++p)
    args.push_back(permuted(t.args()[it == order.end() ? p : it->second[p]], order));
  return F(t.symbol(), std::move(args));
}

void variablesOf(const Term& t, std::vector<std::string>& out) {
  if (t.isVar()) {
    out.push_back(t.var());
    return;
  }
  for (const auto& a : t.args()) variablesOf(a, out);
}

Term withVariables(const Term& t, const std::map<std::string, std::string>& names) {
  if (t.isVar()) return Term::Var(names.at(t.var()));
  std::vector<Term> args;
  for (const auto& a : t.args()) args.push_back(withVariables(a, names));
  return F(t.symbol(), std::move(args));
}

// Every argument order the reduction may use: the permutations of the
// arguments of each symbol of two or more that is neither kept nor named
// twice, the identity first.
std::vector<ArgumentOrder> allArgumentOrders(const RankedSignature& sig,
                                             const std::optional<std::vector<std::string>>& kept) {
  std::vector<ArgumentOrder> out(1);
  if (!kept) return out;
  std::map<std::string, int> count;
  for (const auto& [f, n] : sig) ++count[f];
  for (const auto& [f, n] : sig) {
    if (n < 2 || count[f] > 1 || std::find(kept->begin(), kept->end(), f) != kept->end()) continue;
    std::vector<ArgumentOrder> next;
    std::vector<std::size_t> order(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    do {
      for (const auto& o : out) {
        auto e = o;
        e[f] = order;
        next.push_back(std::move(e));
      }
    } while (std::next_permutation(order.begin(), order.end()));
    out = std::move(next);
  }
  return out;
}

// The orders of the positions of a candidate that keep every position in its
// class, the identity first.
std::vector<std::vector<std::size_t>> allExchanges(std::size_t n, const std::vector<std::size_t>& classes) {
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::vector<std::vector<std::size_t>> out;
  do {
    bool keeps = true;
    for (std::size_t p = 0; p < n; ++p)
      keeps = keeps && (classes.size() == n ? classes[order[p]] == classes[p] : order[p] == p);
    if (keeps) out.push_back(order);
  } while (std::next_permutation(order.begin(), order.end()));
  return out;
}

// The image of a rule: its sides renamed and permuted, and then the i-th
// variable occurrence of the image, left side first, named as the i-th of
// the rule.
Rule imageOf(const Rule& r, const std::map<std::string, std::string>& renaming, const ArgumentOrder& order) {
  const Rule moved{renamed(permuted(r.lhs, order), renaming), renamed(permuted(r.rhs, order), renaming)};
  std::vector<std::string> before, after;
  variablesOf(r.lhs, before);
  variablesOf(r.rhs, before);
  variablesOf(moved.lhs, after);
  variablesOf(moved.rhs, after);
  std::map<std::string, std::string> names;
  for (std::size_t i = 0; i < after.size(); ++i) names[after[i]] = before[i];
  return Rule{withVariables(moved.lhs, names), withVariables(moved.rhs, names)};
}

struct Group {
  std::vector<std::map<std::string, std::string>> renamings;
  std::vector<ArgumentOrder> orders;
  std::vector<std::vector<std::size_t>> exchanges;
};

Group groupOf(const RankedSignature& sig, const std::vector<std::string>& kept,
              const std::optional<std::vector<std::string>>& argumentsKept, std::size_t systems,
              const std::vector<std::size_t>& classes) {
  return {allRenamings(sig, kept), allArgumentOrders(sig, argumentsKept), allExchanges(systems, classes)};
}

Key imageKey(const Candidate& c, const std::map<std::string, std::string>& renaming, const ArgumentOrder& order,
             const std::vector<std::size_t>& exchange) {
  Key k;
  for (std::size_t p = 0; p < c.size(); ++p) {
    std::vector<Rule> rules;
    for (const auto& r : c[exchange[p]]) rules.push_back(imageOf(r, renaming, order));
    std::sort(rules.begin(), rules.end());
    k.push_back(std::move(rules));
  }
  return k;
}

// Which candidates of a sweep's list have an image under the group whose
// first place in the list comes before the candidate's own. An image under
// an argument permutation may be missing from the list; every other image
// is there when the sweep is complete.
std::vector<bool> imagesEarlier(const std::vector<Candidate>& list, const Group& g, bool complete) {
  std::map<Key, std::size_t> first;
  for (std::size_t i = 0; i < list.size(); ++i) first.try_emplace(keyOf(list[i]), i);
  std::vector<bool> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Key own = keyOf(list[i]);
    bool earlier = false;
    for (const auto& m : g.renamings)
      for (std::size_t o = 0; o < g.orders.size(); ++o)
        for (const auto& e : g.exchanges) {
          const auto it = first.find(imageKey(list[i], m, g.orders[o], e));
          if (complete && o == 0) {
            EXPECT_NE(it, first.end()) << show(list[i]);
          }
          earlier = earlier || (it != first.end() && it->second < first[own]);
        }
    for (const auto& s : own) earlier = earlier && std::adjacent_find(s.begin(), s.end()) == s.end();
    out.push_back(earlier);
  }
  return out;
}

// The number of orbits of the group among the candidates of a list: the
// least image of each, counted once.
std::size_t orbits(const std::vector<Candidate>& list, const Group& g) {
  std::set<Key> least;
  for (const auto& c : list) {
    std::optional<Key> m;
    for (const auto& r : g.renamings)
      for (const auto& o : g.orders)
        for (const auto& e : g.exchanges) {
          Key k = imageKey(c, r, o, e);
          if (!m || k < *m) m = std::move(k);
        }
    least.insert(*m);
  }
  return least.size();
}

class SymmetricFactory : public RecordingFactory {
 public:
  SymmetricFactory(Holds holds, std::vector<std::string> kept, std::optional<std::vector<std::string>> argumentsKept,
                   std::vector<std::size_t> classes)
      : RecordingFactory(std::move(holds), std::move(kept)),
        argumentsKept_(std::move(argumentsKept)),
        classes_(std::move(classes)) {}
  std::optional<std::vector<std::string>> symbolsKeptByArgumentOrder() const override { return argumentsKept_; }
  std::vector<std::size_t> interchangeableSystems(std::size_t n, SystemExchanges e) const override {
    return classes_.size() == n ? classes_ : DeciderFactory::interchangeableSystems(n, e);
  }

 private:
  std::optional<std::vector<std::string>> argumentsKept_;
  std::vector<std::size_t> classes_;
};

struct SymmetryCase {
  const char* name;
  Options options;
  std::vector<std::string> kept;
  std::optional<std::vector<std::string>> argumentsKept;
  std::vector<std::size_t> classes;
  Holds holds;
};

const Holds kNever = [](const RankedSignature&, const Candidate&) { return false; };

Options with(Options o, std::int64_t num, std::int64_t vars, bool lv) {
  o.num = num;
  o.vars = vars;
  o.lv = lv;
  return o;
}

// A rule whose left side has a root of two arguments that differ: the same
// for every image.
bool unevenBinaryLeft(const Candidate& c) {
  for (const auto& s : c)
    for (const auto& r : s)
      if (!r.lhs.isVar() && r.lhs.args().size() == 2 && !(r.lhs.args()[0] == r.lhs.args()[1])) return true;
  return false;
}

std::vector<SymmetryCase> symmetryCases() {
  const std::vector<std::string> none;
  std::vector<SymmetryCase> cases;
  cases.push_back({"binary", opts({{"a", 0}, {"g", 2}, {"b", 0}, {"h", 2}}, 1, 1), none, none, {}, kNever});
  cases.push_back({"binary, two rules", opts({{"a", 0}, {"b", 0}, {"g", 2}}, 2, 1), none, none, {}, kNever});
  cases.push_back({"ternary", opts({{"a", 0}, {"b", 0}, {"t", 3}}, 1, 1), none, none, {}, kNever});
  cases.push_back(
      {"ternary, three variables", with(opts({{"a", 0}, {"t", 3}}, 2, 1), 1, 3, false), none, none, {}, kNever});
  cases.push_back(
      {"binary, nested variables", with(opts({{"a", 0}, {"g", 2}}, 1, 2), 1, 2, false), none, none, {}, kNever});
  cases.push_back(
      {"binary and ternary", with(opts({{"a", 0}, {"g", 2}, {"t", 3}}, 1, 1), 1, 2, false), none, none, {}, kNever});
  cases.push_back(
      {"rule shapes with variables", with(opts({{"a", 0}, {"g", 2}}, 1, 1), 1, 3, true), none, none, {}, kNever});
  cases.push_back(
      {"rule shapes, two rules", with(opts({{"a", 0}, {"g", 2}}, 2, 1), 1, 2, true), none, none, {}, kNever});
  cases.push_back({"two systems exchanged",
                   with(opts({{"a", 0}, {"b", 0}, {"c", 0}}, 1, 0), 2, 1, false),
                   none,
                   none,
                   {0, 0},
                   kNever});
  cases.push_back({"two systems exchanged, binary",
                   with(opts({{"a", 0}, {"g", 2}}, 1, 1), 2, 2, false),
                   none,
                   none,
                   {0, 0},
                   kNever});
  cases.push_back({"two systems apart, binary",
                   with(opts({{"a", 0}, {"b", 0}, {"g", 2}}, 1, 1), 2, 1, false),
                   none,
                   none,
                   {0, 1},
                   kNever});
  cases.push_back(
      {"three systems", with(opts({{"a", 0}, {"f", 1}}, 1, 1), 3, 1, false), none, none, {0, 0, 0}, kNever});
  cases.push_back({"three systems, two exchanged",
                   with(opts({{"a", 0}, {"b", 0}}, 2, 0), 3, 1, false),
                   none,
                   none,
                   {0, 1, 1},
                   kNever});
  cases.push_back({"kept symbols",
                   opts({{"a", 0}, {"g", 2}, {"h", 2}, {"b", 0}}, 1, 1),
                   {"g"},
                   std::vector<std::string>{"g", "q"},
                   {},
                   kNever});
  cases.push_back({"arguments alone",
                   opts({{"a", 0}, {"g", 2}, {"h", 2}, {"b", 0}}, 1, 1),
                   {"a", "b", "g", "h"},
                   none,
                   {},
                   kNever});
  cases.push_back({"systems alone",
                   with(opts({{"a", 0}, {"b", 0}, {"g", 2}}, 1, 1), 2, 1, false),
                   {"a", "b", "g"},
                   std::nullopt,
                   {0, 0},
                   kNever});
  cases.push_back(
      {"names twice", opts({{"a", 0}, {"g", 2}, {"b", 0}, {"g", 2}, {"h", 2}}, 1, 1), none, none, {}, kNever});
  {
    // Found at depth 1 with s0 .. s5, the first signature with two binary symbols.
    Options o = opts({}, 1, 1);
    o.history = true;
    cases.push_back({"generated signature", o, none, none, {}, [](const RankedSignature& s, const Candidate& c) {
                       return s.size() >= 6 && unevenBinaryLeft(c);
                     }});
  }
  {
    Options o = with(opts({{"a", 0}, {"b", 0}, {"g", 2}}, 1, 1), 2, 1, false);
    o.history = true;
    cases.push_back(
        {"found with history, two systems", o, none, none, {0, 0}, [](const RankedSignature&, const Candidate& c) {
           return !c[0].empty() && !c[1].empty() && unevenBinaryLeft(c);
         }});
  }
  return cases;
}

}  // namespace

// The candidates decided are exactly those without an image under the group
// earlier in the enumeration of their sweep, and the output does not change.
TEST(SymmetrySearch, DecidesExactlyTheFirstOfEachClass) {
  for (const auto& c : symmetryCases()) {
    SCOPED_TRACE(c.name);
    SymmetricFactory all(c.holds, c.kept, c.argumentsKept, c.classes),
        first(c.holds, c.kept, c.argumentsKept, c.classes), checked(c.holds, c.kept, c.argumentsKept, c.classes);
    expectFirstOfEachClassDecided(
        c.options, all, first, checked,
        [&](const std::vector<Candidate>& sweep, const RankedSignature& sig, bool complete) {
          return imagesEarlier(
              sweep, groupOf(sig, c.kept, c.argumentsKept, static_cast<std::size_t>(c.options.num), c.classes),
              complete);
        });
  }
}

// An exhausted search decides one candidate per orbit of the group, counted
// by brute force; among them W3's enumeration and the tuples of -n 3 'CR'.
TEST(SymmetrySearch, DecidesOneCandidatePerOrbit) {
  struct Case {
    SymmetryCase c;
    std::size_t candidates, classes;  // 0: not known by hand
  };
  const std::vector<std::string> none;
  std::vector<Case> cases = {
      {{"W3", opts({{"a", 0}, {"g", 2}}, 1, 3), none, none, {}, kNever}, 4057, 2047},
      {{"-n 3 CR", with(opts({{"a", 0}, {"f", 1}}, 1, 2), 3, 1, false), none, none, {0, 0, 0}, kNever}, 4096, 816},
  };
  // The exhausted searches over one signature without a name twice.
  for (auto& c : symmetryCases()) {
    const std::string name = c.name;
    if (name != "names twice" && name.find("found") == std::string::npos && !c.options.signature.empty())
      cases.push_back({c, 0, 0});
  }
  for (const auto& [c, candidates, classes] : cases) {
    SCOPED_TRACE(c.name);
    SymmetricFactory all(c.holds, c.kept, c.argumentsKept, c.classes),
        first(c.holds, c.kept, c.argumentsKept, c.classes);
    search(c.options, 1, all, SkipMode::Off);
    search(c.options, 1, first, SkipMode::On);
    std::vector<Candidate> list;
    for (const auto& d : all.decided()) list.push_back(d.candidate);
    const std::size_t n = orbits(list, groupOf(c.options.signature, c.kept, c.argumentsKept,
                                               static_cast<std::size_t>(c.options.num), c.classes));
    EXPECT_EQ(first.decided().size(), n);
    if (candidates > 0) {
      EXPECT_EQ(list.size(), candidates);
      EXPECT_EQ(n, classes);
    }
  }
}

// A decider whose answer changes under a symmetry shows what the reduction
// assumes, for argument positions and for systems: g(a,b) -> a comes before
// g(b,a) -> a, the tuple ([], [a -> b]) before ([a -> b], []).
TEST(SymmetrySearch, TheCheckDecidesWhatItSkipsAndStopsWhereOneHolds) {
  struct Case {
    const char* name;
    Options options;
    Holds holds;
    std::optional<std::vector<std::string>> argumentsKept;
    std::vector<std::size_t> classes;
    // The same symmetry turned off.
    std::optional<std::vector<std::string>> argumentsKeptOff;
    std::vector<std::size_t> classesOff;
    const char* result;
  };
  const Rule gba{F("g", {F("b"), F("a")}), F("a")}, ab{F("a"), F("b")};
  const std::vector<Case> cases = {
      {"arguments",
       opts({{"a", 0}, {"b", 0}, {"g", 2}}, 1, 1),
       [gba](const RankedSignature&, const Candidate& c) { return c[0] == System{gba}; },
       std::vector<std::string>{},
       {},
       std::vector<std::string>{"g"},
       {},
       "g(b,a) -> a"},
      {"systems",
       with(opts({{"a", 0}, {"b", 0}}, 1, 0), 2, 1, false),
       [ab](const RankedSignature&, const Candidate& c) { return c[0] == System{ab} && c[1].empty(); },
       std::nullopt,
       {0, 0},
       std::nullopt,
       {0, 1},
       "a -> b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> kept = {"a", "b", "g"};
    SymmetricFactory f(c.holds, kept, c.argumentsKept, c.classes);
    EXPECT_NE(search(c.options, 1, f, SkipMode::Off).find(c.result), std::string::npos);
    EXPECT_EQ(search(c.options, 1, f, SkipMode::On), "\nNo TRS found within maximum depth.\n\n");
    for (int jobs : {1, 4}) {
      try {
        search(c.options, jobs, f, SkipMode::Check);
        ADD_FAILURE() << jobs;
      } catch (const tarn::util::InternalError& e) {
        EXPECT_STREQ(e.what(), kHoldingWithoutDecision);
      }
    }
    SymmetricFactory off(c.holds, kept, c.argumentsKeptOff, c.classesOff);
    EXPECT_NE(search(c.options, 1, off, SkipMode::Check).find(c.result), std::string::npos);
  }
}

namespace {

// The verdict on one system of rules over a signature, all symmetries of
// the signature allowed.
Verdict verdictOn(const RankedSignature& sig, const std::vector<Rule>& rules) {
  const Renamings r(sig, {}, Symmetries{std::vector<std::string>{}, {}});
  EarlierRenaming test(r);
  std::vector<std::vector<Code>> codes(rules.size());
  for (std::size_t i = 0; i < rules.size(); ++i) EXPECT_TRUE(r.encode(rules[i], codes[i]));
  std::sort(codes.begin(), codes.end());
  std::vector<RuleCode> spans(codes.begin(), codes.end());
  const std::vector<std::size_t> ends = {spans.size()};
  return test.test(spans, ends);
}

}  // namespace

// An argument permutation counts only where its image is in the
// enumeration, whose terms take variables at a later argument only as bare
// variables; the variables of an image are named in their old order.
TEST(SymmetryVerdicts, ImagesOutsideTheEnumerationAreNotUsed) {
  const RankedSignature sig = {{"a", 0}, {"g", 2}};
  const Term a = F("a"), x0 = Term::Var("x0"), x1 = Term::Var("x1");
  auto g = [](Term s, Term t) { return F("g", {std::move(s), std::move(t)}); };
  struct Case {
    Rule rule;
    Verdict verdict;
  };
  const Term x2 = Term::Var("x2");
  const std::vector<Case> cases = {
      {{g(g(a, a), x0), a}, Verdict::Later},    // g(x0, g(a, a)) comes first
      {{g(x0, g(a, a)), a}, Verdict::First},    //
      {{g(g(a, x0), x1), a}, Verdict::First},   // g(x0, g(x1, a)) is not enumerated
      {{g(g(x0, x1), x2), a}, Verdict::First},  // g(x0, g(x2, x1)) neither
      {{g(x0, x1), g(a, a)}, Verdict::First},   // its own image, its variables named again
      {{g(g(x0, x1), a), a}, Verdict::Later},   // g(a, g(x0, x1)) comes first
      {{g(a, g(x0, x1)), a}, Verdict::First},   //
      {{g(g(a, x0), a), a}, Verdict::Later},    // g(a, g(x0, a))
  };
  for (const auto& c : cases) EXPECT_EQ(verdictOn(sig, {c.rule}), c.verdict) << tarn::util::render(prettyRule(c.rule));
  // Two rules whose images swap their places.
  EXPECT_EQ(verdictOn(sig, {{g(a, x0), a}, {g(x0, a), g(a, a)}}), Verdict::Later);
  EXPECT_EQ(verdictOn(sig, {{g(a, x0), g(a, a)}, {g(x0, a), a}}), Verdict::First);
}

TEST(SymmetryGroups, WhatMayBeExchangedOrPermuted) {
  struct Case {
    RankedSignature sig;
    std::vector<std::string> kept;
    Symmetries more;
    double size;
  };
  const std::vector<std::string> none;
  const std::vector<Case> cases = {
      {{{"a", 0}, {"f", 1}, {"g", 2}}, {}, {none, {}}, 2},
      {{{"a", 0}, {"g", 2}, {"t", 3}, {"h", 2}}, {}, {none, {}}, 2 * 2 * 6 * 2},
      {{{"a", 0}, {"g", 2}, {"t", 3}, {"h", 2}}, {}, {std::vector<std::string>{"t"}, {}}, 2 * 2 * 2},
      {{{"a", 0}, {"g", 2}, {"t", 3}}, {}, {std::nullopt, {}}, 1},
      {{{"a", 0}, {"g", 2}, {"g", 2}}, {}, {none, {}}, 1},
      {{{"a", 0}, {"g", -2}}, {}, {none, {}}, 1},
      {{{"a", 0}, {"b", 0}}, {}, {std::nullopt, {0, 0, 0}}, 2 * 6},
      {{{"a", 0}}, {}, {std::nullopt, {0, 1, 1, 0}}, 4},
      {{{"a", 0}}, {}, {std::nullopt, {0, 1}}, 1},
  };
  for (const auto& c : cases) {
    const Renamings r(c.sig, c.kept, c.more);
    EXPECT_EQ(r.groupSize(), c.size);
    EXPECT_EQ(r.trivial(), c.size == 1);
  }
}

TEST(RenamingCodes, ASymbolWithAnotherNumberOfArgumentsHasNone) {
  const Renamings r({{"a", 0}, {"g", 2}}, {});
  std::vector<Code> out;
  EXPECT_FALSE(r.encode({F("g", {F("a")}), F("a")}, out));
  EXPECT_FALSE(r.encode({F("a", {F("a")}), F("a")}, out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(r.encode({F("g", {F("a"), F("a")}), F("a")}, out));
}

// ------------------------------------------------- the systems of a formula

namespace {

tarn::formula::Formula parsed(const std::string& text, std::size_t systems) {
  std::vector<tarn::formula::Int> indices;
  for (std::size_t i = 0; i < systems; ++i) indices.push_back(static_cast<tarn::formula::Int>(i));
  auto p = tarn::formula::parseFormula(tarn::util::freshConstantCount, indices, text);
  EXPECT_TRUE(std::holds_alternative<tarn::formula::Formula>(p)) << text;
  return std::get<tarn::formula::Formula>(p);
}

}  // namespace

// Systems are exchanged only where every list of the formula as decided
// holds all or none of them, in each direction; the fixed systems after the
// synthesised ones are never exchanged.
TEST(SymmetrySystems, WhichSystemsTheFormulaCannotTellApart) {
  struct Case {
    std::string formula;
    std::size_t num, fixed;
    std::vector<std::size_t> classes;
  };
  const std::vector<Case> cases = {
      {"CR", 2, 0, {0, 0}},
      {"CR", 3, 0, {0, 0, 0}},
      {"CR & ~WCR", 2, 1, {0, 0}},
      {"exists x, y (x *<- y & ~ x ->! y)", 3, 0, {0, 0, 0}},
      {"[0] CR & [1] CR & ~CR", 2, 0, {0, 1}},
      {"COM([0],[1])", 2, 0, {0, 1}},
      {"COM([0,1],[0,1])", 2, 0, {0, 0}},
      {"[0] CR", 3, 0, {0, 1, 1}},
      {"CR & [0,1] WCR", 3, 0, {0, 0, 2}},
      {"[1,0] CR & [2] SN", 3, 0, {0, 0, 2}},
      {"[2,1] (exists x, y (x -> y & ~ y ->* x)) & [0] SN", 3, 0, {0, 1, 1}},
      {"[2,1] ([0] CR) & [1,2] ([0] CR)", 3, 0, {0, 1, 2}},
      {"[1,2] COM([0],[1])", 3, 0, {0, 1, 2}},
      {"[0,2] CR", 2, 1, {0, 1}},
      {"[0] CR & [2] CR", 2, 1, {0, 1}},
      {"[2] CR", 2, 1, {0, 0}},
      {"exists x, y (x <- y & ~ x -> y)", 2, 0, {0, 0}},
      {"LCOM([0],[0,1])", 2, 0, {0, 1}},
      {"CR", 1, 0, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    const auto f = parsed(c.formula, c.num + c.fixed);
    EXPECT_EQ(interchangeableSystems(tarn::formula::decisionForm(f), c.num), c.classes);
    std::vector<System> fixed(c.fixed, System{Rule{F("a"), F("a")}});
    EXPECT_EQ(makeDeciderFactory(f, fixed)->interchangeableSystems(c.num, SystemExchanges::Lists), c.classes);
  }
}

// Systems whose exchange gives an equivalent formula, up to the order of
// conjunctions and disjunctions, of the variables of a quantifier block and
// the spellings of relations: the two-system keywords in every spelling, and
// what the lists already show. Where the exchange changes the meaning (or
// only an identity that the form does not know would show it equal) the
// systems stay apart.
TEST(SymmetrySystems, WhichExchangesKeepTheFormula) {
  struct Case {
    std::string formula;
    std::size_t num, fixed;
    std::vector<std::size_t> classes;
  };
  const std::vector<Case> cases = {
      {"[0] CR & [1] CR & COM([0],[1]) & ~CR", 2, 0, {0, 0}},
      {"COM([0],[1])", 2, 0, {0, 0}},
      {"Com([1],[0])", 2, 0, {0, 0}},
      {"LCOM([0],[1])", 2, 0, {0, 0}},
      {"LCom([0],[1])", 2, 0, {0, 0}},
      {"CE([0],[1])", 2, 0, {0, 0}},
      {"NE([1],[0])", 2, 0, {0, 0}},
      {"GCOM([0],[1])", 2, 0, {0, 0}},
      {"GCom([0],[1])", 2, 0, {0, 0}},
      {"GLCOM([0],[1])", 2, 0, {0, 0}},
      {"GLCom([1],[0])", 2, 0, {0, 0}},
      {"GCE([0],[1])", 2, 0, {0, 0}},
      {"GNE([0],[1])", 2, 0, {0, 0}},
      {"COM([0],[1]) & ~ COM([1],[0])", 2, 0, {0, 0}},
      {"COM([0,2],[1,2])", 3, 0, {0, 0, 2}},
      {"CR & [0,1] WCR", 3, 0, {0, 0, 2}},
      {"([0] CR | [1] WCR) & ([1] CR | [0] WCR)", 2, 0, {0, 0}},
      {"[1] SN & ([0] CR | ~ [1] CR) & [0] SN & (~ [0] CR | [1] CR)", 2, 0, {0, 0}},
      {"[0] CR <=> [1] CR", 2, 0, {0, 0}},
      {"exists x, y ([0] x -> y & [1] y -> x)", 2, 0, {0, 0}},
      {"forall x, y ([0] x ->* y <=> [1] y ->* x)", 2, 0, {0, 0}},
      {"COM([0],[1]) & COM([1],[2])", 3, 0, {0, 1, 0}},
      {"COM([0],[1]) & COM([1],[2]) & COM([2],[0])", 3, 0, {0, 0, 0}},
      {"CE([0],[1]) & [2] SN", 3, 0, {0, 0, 2}},
      {"COM([0],[2]) & COM([1],[2])", 2, 1, {0, 0}},
      {"COM([0],[2])", 2, 1, {0, 1}},
      // Not the same formula.
      {"[0] CR & ~ [1] CR", 2, 0, {0, 1}},
      {"[0] CR => [1] CR", 2, 0, {0, 1}},
      {"COM([0],[0,1])", 2, 0, {0, 1}},
      {"LCOM([0],[0,1])", 2, 0, {0, 1}},
      {"CE([0],[0,1])", 2, 0, {0, 1}},
      {"exists x, y, z ([0] (x -> y) & [1] (y -> z) & ~ x = z)", 2, 0, {0, 1}},
      {"exists x, y ([0] x -> y & ~ [1] y -> x)", 2, 0, {0, 1}},
      {"forall x, y ([0] x ->* y => [1] x ->* y)", 2, 0, {0, 1}},
      {"[0] (exists x (x -> x)) & [1] (forall x (~ x -> x))", 2, 0, {0, 1}},
      {"CR", 1, 0, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    const auto f = parsed(c.formula, c.num + c.fixed);
    EXPECT_EQ(interchangeableSystems(tarn::formula::decisionForm(f), c.num, SystemExchanges::Equivalent), c.classes);
    std::vector<System> fixed(c.fixed, System{Rule{F("a"), F("a")}});
    EXPECT_EQ(makeDeciderFactory(f, fixed)->interchangeableSystems(c.num, SystemExchanges::Equivalent), c.classes);
  }
  // Restrictions renumber the systems of their bodies: a formula that holds
  // them is exchanged by nothing but the lists of its decision form.
  const auto restricted = parsed("[0] CR & [1] CR", 2);
  EXPECT_EQ(interchangeableSystems(restricted, 2, SystemExchanges::Equivalent), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(interchangeableSystems(tarn::formula::decisionForm(restricted), 2, SystemExchanges::Equivalent),
            (std::vector<std::size_t>{0, 0}));
}

// The symbols of a problem file's rules stay, for renamings and argument
// positions alike; a symbol its SIG block declares without a rule using it
// does not.
TEST(SymmetrySystems, TheFixedSystemsKeepTheSymbolsOfTheirRules) {
  const auto f = parsed("CR", 2);
  for (const char* file : {"binary-unused.trs", "binary-used.trs"}) {
    SCOPED_TRACE(file);
    std::vector<System> fixed;
    for (const auto& p : tarn::problem::readProblemFile((tarn::app::testing::dataDir() / file).string()))
      fixed.push_back(p.rules);
    const auto factory = makeDeciderFactory(f, fixed);
    const std::vector<std::string> kept = std::string(file) == "binary-used.trs"
                                              ? std::vector<std::string>{"a", "b", "g"}
                                              : std::vector<std::string>{"a", "b"};
    EXPECT_EQ(factory->symbolsKeptByArgumentOrder(), kept);
    EXPECT_EQ(factory->symbolsKeptByRenaming(), kept);
  }
}

namespace {

// runProgramSearch with every symmetry the decision allows.
std::pair<std::string, int> runFullSearch(const ProgramCase& c, SkipMode mode, std::int64_t jobs,
                                          SystemExchanges exchanges = SystemExchanges::Equivalent) {
  return countedSearch(c, {.renaming = mode, .exchanges = exchanges}, jobs);
}

}  // namespace

TEST(SymmetrySearch, TheDecisionGivesTheSameResultsWithFewerDecisions) {
  struct Case {
    ProgramCase c;
    bool fewer;
  };
  // Theorems of rewriting, so that every candidate is answered, and a search
  // that succeeds.
  std::vector<Case> cases;
  cases.push_back({{opts({{"a", 0}, {"g", 2}}, 1, 2), "CR & ~WCR", {}}, true});
  cases.push_back({{opts({{"a", 0}, {"t", 3}}, 1, 1), "SN & WCR & ~CR", {}}, true});
  cases.push_back({{opts({{"a", 0}, {"b", 0}, {"g", 2}}, 1, 1), "UNC & ~ UNR", {}}, true});
  {
    Options o = with(opts({{"a", 0}, {"g", 2}}, 1, 1), 1, 2, false);
    cases.push_back({{o, "NFP & ~ UNR", {}}, true});
    o.lv = true;
    cases.push_back({{o, "SN & WCR & ~ CR", {}}, true});
    o.history = true;
    cases.push_back({{o, "exists x, y (x -> y & ~ x = y) & CR & ~ WCR", {}}, true});
    o.lv = false;
    o.vars = 1;
    cases.push_back({{o, "~ WN & ~ exists x (x -> x)", {}}, true});
  }
  {
    Options o = with(opts({{"a", 0}, {"b", 0}}, 1, 0), 2, 1, false);
    cases.push_back({{o, "CR & ~ WCR", {}}, true});
    cases.push_back({{o, "COM([0],[1]) & ~ COM([1],[0])", {}}, true});
    o.signature = {{"a", 0}, {"g", 2}};
    o.maxDepth = 1;
    cases.push_back({{o, "[0] CR & [1] CR & ~ [0,1] CR & exists x, y (x -> y & ~ y ->* x) & WN", {}}, true});
    o.history = true;
    cases.push_back({{o, "SN & WCR & ~ CR", {}}, true});
    o.num = 3;
    o.history = false;
    o.signature = {{"a", 0}, {"f", 1}};
    cases.push_back({{o, "SN & WCR & ~ CR", {}}, true});
  }
  cases.push_back({{opts({{"a", 0}, {"b", 0}, {"g", 2}}, 1, 1), "CR & ~ WCR", {"binary-unused.trs"}}, true});
  cases.push_back({{opts({{"a", 0}, {"b", 0}, {"g", 2}}, 1, 1), "CR & ~ WCR", {"binary-used.trs"}}, false});
  {
    Options o = with(opts({{"a", 0}, {"b", 0}, {"g", 2}}, 1, 0), 2, 1, false);
    cases.push_back({{o, "CR & ~ WCR", {"binary-used.trs"}}, true});
  }
  for (const auto& [c, fewer] : cases) {
    SCOPED_TRACE(c.formula + (c.files.empty() ? "" : " " + c.files[0]) + " -n " + std::to_string(c.options.num));
    const auto [expected, all] = runFullSearch(c, SkipMode::Off, 1);
    const auto [out, first] = runFullSearch(c, SkipMode::On, 1);
    EXPECT_EQ(out, expected);
    if (fewer) {
      EXPECT_LT(first, all);
    } else {
      EXPECT_EQ(first, all);
    }
    // Renamings alone, as before: the other symmetries only add to them.
    if (c.files.empty()) {
      EXPECT_LE(first, runProgramSearch(c, SkipMode::On, 1).second);
    }
    EXPECT_EQ(runFullSearch(c, SkipMode::Check, 1), std::make_pair(expected, all));
    EXPECT_EQ(runFullSearch(c, SkipMode::On, 4).first, expected);
  }
}

// Signatures, bounds and rule shapes drawn at random: the reduction decides
// exactly the first of each class, as the oracle finds it.
TEST(SymmetrySearch, RandomShapesAgreeWithTheOracle) {
  std::mt19937 random(36);
  auto draw = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int checked = 0;
  for (int round = 0; round < 40; ++round) {
    RankedSignature sig = {{"a", 0}};
    const int more = 1 + draw(3);
    for (int i = 0; i < more; ++i) sig.emplace_back(std::string(1, static_cast<char>('b' + i)), draw(4));
    Options o = with(opts(sig, 1 + draw(2), draw(2)), 1 + draw(2), 1 + draw(3), draw(2) == 1);
    std::vector<std::size_t> classes;
    if (o.num == 2 && draw(2) == 1) classes = {0, 0};
    const std::vector<std::string> kept = draw(3) == 0 ? std::vector<std::string>{"b"} : std::vector<std::string>{};
    // The deepest search of a few thousand candidates at most: its pool of
    // rules gives their number.
    auto candidates = [&](std::int64_t d) {
      const double rules = static_cast<double>(pool(sig, o.vars, o.lv, static_cast<int>(d)).size());
      const double systems = 1 + rules + (o.maxNumRules >= 2 ? rules * (rules - 1) / 2 : 0);
      return o.num == 2 ? systems * systems : systems;
    };
    if (candidates(o.maxDepth) > 3000) o.maxDepth = 0;
    if (candidates(o.maxDepth) > 3000) continue;
    SymmetricFactory first(kNever, kept, kept, classes);
    SCOPED_TRACE(::testing::Message() << "round " << round << ": " << historySignatureLine(sig) << " -R "
                                      << o.maxNumRules << " -D " << o.maxDepth << " -v " << o.vars << " -n " << o.num
                                      << (o.lv ? " -l" : "") << (classes.empty() ? "" : " exchanged")
                                      << (kept.empty() ? "" : " b kept"));
    SymmetricFactory everything(kNever, kept, kept, classes);
    const std::string expected = search(o, 1, everything, SkipMode::Off);
    EXPECT_EQ(search(o, 1, first, SkipMode::On), expected);
    std::vector<Candidate> list;
    for (const auto& d : everything.decided()) list.push_back(d.candidate);
    const auto earlier = imagesEarlier(list, groupOf(sig, kept, kept, static_cast<std::size_t>(o.num), classes), true);
    std::vector<std::string> expectedFirst, got;
    for (std::size_t k = 0; k < list.size(); ++k)
      if (!earlier[k]) expectedFirst.push_back(show(list[k]));
    for (const auto& d : first.decided()) got.push_back(show(d.candidate));
    EXPECT_EQ(got, expectedFirst);
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

namespace {

// A template with {a} and {b} for two system numbers.
std::string filled(std::string text, int a, int b) {
  for (std::size_t at; (at = text.find("{a}")) != std::string::npos;) text.replace(at, 3, std::to_string(a));
  for (std::size_t at; (at = text.find("{b}")) != std::string::npos;) text.replace(at, 3, std::to_string(b));
  return text;
}

}  // namespace

// Two systems, formulas drawn at random from the shapes that the exchanges
// treat apart: every two-system keyword in each spelling, over one system
// each (the same after exchanging them) or over one and both (not); parts
// that speak of one system next to their images, or alone; conjunctions and
// disjunctions in shuffled orders. Exchanging what the formula shows decides
// no more than exchanging what its lists show, fewer where a keyword or an
// image stands, and the outputs agree with no exchange at all, also where
// the skipped candidates are decided too.
TEST(SymmetrySearch, ExchangesThatTheFormulaShowsAgreeWithTheListsAlone) {
  std::mt19937 random(4402);
  auto draw = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::vector<std::string> keywords = {"COM", "LCOM", "CE",  "NE",   "GCOM", "GLCOM",
                                             "GCE", "GNE",  "Com", "LCom", "GCom", "GLCom"};
  const std::vector<std::string> parts = {
      "[{a}] CR",
      "~ [{a}] WCR",
      "[{a}] SN",
      "~ [{a}] (exists x (x -> x))",
      "exists x, y ([{a}] x -> y & [{b}] y -> x)",
      "exists x, y ([{a}] x -> y & ~ [{b}] y -> x)",
      "forall x, y ([{a}] x ->* y => [{b}] x ->* y)",
      "[{a},{b}] WCR",
  };
  const std::vector<Options> searches = {
      with(opts({{"a", 0}, {"b", 0}}, 1, 0), 2, 1, false),
      with(opts({{"a", 0}, {"b", 0}, {"c", 0}}, 1, 0), 2, 1, false),
      with(opts({{"a", 0}, {"f", 1}}, 1, 1), 2, 1, false),
  };
  int fewer = 0, same = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> operands;
    for (std::size_t k = 1 + draw(3); k > 0; --k) {
      const int a = static_cast<int>(draw(2)), b = 1 - a;
      if (draw(2) == 0) {
        const std::string keyword = keywords[draw(keywords.size())];
        const std::string second = draw(4) == 0 ? "[{a},{b}]" : "[{b}]";
        operands.push_back((draw(4) == 0 ? "~ " : "") + filled(keyword + "([{a}]," + second + ")", a, b));
      } else {
        const std::string& part = parts[draw(parts.size())];
        operands.push_back(filled(part, a, b));
        if (draw(3) > 0) operands.push_back(filled(part, b, a));
      }
    }
    std::shuffle(operands.begin(), operands.end(), random);
    std::string formula = operands[0];
    for (std::size_t i = 1; i < operands.size(); ++i)
      formula = "(" + formula + (draw(3) == 0 ? ") | (" : ") & (") + operands[i] + ")";
    // Rare enough that most searches decide many candidates.
    formula = "(" + formula + ") & ~ CR";
    const ProgramCase c{searches[draw(searches.size())], formula, {}};
    SCOPED_TRACE(formula + " over " + historySignatureLine(c.options.signature));
    const auto [expected, all] = runFullSearch(c, SkipMode::Off, 1);
    const auto lists = runFullSearch(c, SkipMode::On, 1, SystemExchanges::Lists);
    const auto [out, first] = runFullSearch(c, SkipMode::On, 1);
    EXPECT_EQ(lists.first, expected);
    EXPECT_EQ(out, expected);
    EXPECT_LE(first, lists.second);
    (first < lists.second ? fewer : same) += 1;
    EXPECT_EQ(runFullSearch(c, SkipMode::Check, 1), std::make_pair(expected, all));
    EXPECT_EQ(runFullSearch(c, SkipMode::On, 3).first, expected);
  }
  EXPECT_GT(fewer, 20);
  EXPECT_GT(same, 10);
}
