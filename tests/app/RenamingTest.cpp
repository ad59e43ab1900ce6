#include "Renaming.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "Answers.hpp"
#include "Enumeration.hpp"
#include "Formula/TARN.hpp"
#include "Output.hpp"
#include "Problem/Check.hpp"
#include "Problem/Parse.hpp"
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

struct Decided {
  RankedSignature signature;
  Candidate candidate;
};

struct Recorder {
  std::mutex m;
  std::vector<Decided> decided;
};

using Holds = std::function<bool(const RankedSignature&, const Candidate&)>;

class RecordingDecider : public Decider {
 public:
  RecordingDecider(RankedSignature sig, Holds holds, std::shared_ptr<Recorder> r)
      : sig_(std::move(sig)), holds_(std::move(holds)), r_(std::move(r)) {}
  bool decide(const CandidateRef& c) const override {
    Candidate values = toCandidate(c);
    const bool yes = holds_(sig_, values);
    std::lock_guard<std::mutex> lock(r_->m);
    r_->decided.push_back({sig_, std::move(values)});
    return yes;
  }

 private:
  RankedSignature sig_;
  Holds holds_;
  std::shared_ptr<Recorder> r_;
};

class RecordingFactory : public DeciderFactory {
 public:
  RecordingFactory(Holds holds, std::optional<std::vector<std::string>> kept)
      : holds_(std::move(holds)), kept_(std::move(kept)), recorder_(std::make_shared<Recorder>()) {}
  std::unique_ptr<Decider> forSignature(const RankedSignature& s) const override {
    return std::make_unique<RecordingDecider>(s, holds_, recorder_);
  }
  std::optional<std::vector<std::string>> symbolsKeptByRenaming() const override { return kept_; }
  std::vector<Decided> decided() const { return recorder_->decided; }

 private:
  Holds holds_;
  std::optional<std::vector<std::string>> kept_;
  std::shared_ptr<Recorder> recorder_;
};

std::string search(const Options& o, std::int64_t jobs, const DeciderFactory& f, RenamingMode mode) {
  std::ostringstream out;
  const RankedSignature start = o.signature.empty() ? RankedSignature{{"s0", 0}} : o.signature;
  runSearch(o, jobs, start, f, o.num, 0, 1, GenState{}, {}, out, SearchSettings{mode});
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

}  // namespace

// The candidates decided are exactly those without a renaming earlier in the
// enumeration of their sweep, and the output does not change.
TEST(RenamingSearch, DecidesExactlyTheFirstOfEachClass) {
  for (const auto& c : searchCases()) {
    SCOPED_TRACE(c.name);
    RecordingFactory all(c.holds, c.kept), first(c.holds, c.kept), checked(c.holds, c.kept);
    const std::string expected = search(c.options, 1, all, RenamingMode::Off);
    EXPECT_EQ(search(c.options, 1, first, RenamingMode::On), expected);
    EXPECT_EQ(search(c.options, 1, checked, RenamingMode::Check), expected);
    EXPECT_EQ(checked.decided().size(), all.decided().size());
    const bool found = expected.find("Successfully found TRSs:") != std::string::npos;
    // The oracle per sweep: the sweeps before the last are complete, the
    // last one too when nothing was found.
    std::vector<Decided> expectedFirst;
    const auto decided = all.decided();
    for (std::size_t i = 0; i < decided.size();) {
      std::size_t j = i;
      std::vector<Candidate> sweep;
      while (j < decided.size() && decided[j].signature == decided[i].signature)
        sweep.push_back(decided[j++].candidate);
      const auto earlier = renamingsEarlier(sweep, decided[i].signature, c.kept, !found || j < decided.size());
      for (std::size_t k = 0; k < sweep.size(); ++k)
        if (!earlier[k]) expectedFirst.push_back({decided[i].signature, sweep[k]});
      i = j;
    }
    const auto got = first.decided();
    ASSERT_EQ(got.size(), expectedFirst.size());
    EXPECT_LT(got.size(), decided.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].signature, expectedFirst[i].signature) << i;
      EXPECT_EQ(show(got[i].candidate), show(expectedFirst[i].candidate)) << i;
    }
    for (int jobs : {3, 8}) EXPECT_EQ(search(c.options, jobs, first, RenamingMode::On), expected) << jobs;
  }
}

TEST(RenamingSearch, DecidersThatDoNotAllowItDecideEverything) {
  const SearchCase c = searchCases().front();
  RecordingFactory all(c.holds, c.kept), unknown(c.holds, std::nullopt);
  EXPECT_EQ(search(c.options, 1, unknown, RenamingMode::On), search(c.options, 1, all, RenamingMode::Off));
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
  EXPECT_NE(search(o, 1, f, RenamingMode::Off).find("b -> a"), std::string::npos);
  EXPECT_EQ(search(o, 1, f, RenamingMode::On), "\nNo TRS found within maximum depth.\n\n");
  for (int jobs : {1, 4}) {
    try {
      search(o, jobs, f, RenamingMode::Check);
      ADD_FAILURE() << jobs;
    } catch (const tarn::util::InternalError& e) {
      EXPECT_STREQ(e.what(), kHoldingWithoutDecision);
    }
  }
  // Kept, the symbols are never exchanged.
  RecordingFactory keeping(onlyBA, std::vector<std::string>{"a"});
  EXPECT_NE(search(o, 1, keeping, RenamingMode::Check).find("b -> a"), std::string::npos);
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

struct Counting : DeciderFactory {
  struct Count : Decider {
    std::unique_ptr<Decider> inner;
    std::shared_ptr<std::atomic<int>> n;
    bool decide(const CandidateRef& c) const override {
      ++*n;
      return inner->decide(c);
    }
  };
  std::unique_ptr<DeciderFactory> inner;
  std::shared_ptr<std::atomic<int>> n = std::make_shared<std::atomic<int>>(0);
  std::unique_ptr<Decider> forSignature(const RankedSignature& s) const override {
    auto d = std::make_unique<Count>();
    d->inner = inner->forSignature(s);
    d->n = n;
    return d;
  }
  std::optional<std::vector<std::string>> symbolsKeptByRenaming() const override {
    return inner->symbolsKeptByRenaming();
  }
};

struct ProgramCase {
  Options options;
  std::string formula;
  std::vector<std::string> files;
};

// The search as the program runs it, with the reduction as asked; the output
// and the number of decisions.
std::pair<std::string, int> runProgramSearch(const ProgramCase& c, RenamingMode mode, std::int64_t jobs) {
  std::vector<std::pair<std::string, std::vector<tarn::problem::SProblem>>> read;
  bool open = false;
  for (const auto& f : c.files) {
    read.emplace_back(f, tarn::problem::readProblemFile((tarn::app::testing::dataDir() / f).string()));
    open = open || tarn::problem::hasOpenRules(read.back().second);
  }
  std::vector<tarn::formula::Int> indices;
  for (std::int64_t i = 0; i < c.options.num + static_cast<std::int64_t>(c.files.size()); ++i) indices.push_back(i);
  auto parsed = tarn::formula::parseFormula(
      c.options.lv || open ? tarn::util::freshConstantCountLV : tarn::util::freshConstantCount, indices, c.formula);
  EXPECT_TRUE(std::holds_alternative<tarn::formula::Formula>(parsed));
  std::vector<System> fixed;
  std::vector<tarn::util::SymbolDecl<std::string, std::string>> declarations;
  for (const auto& [path, problems] : read)
    for (const auto& p : problems) {
      fixed.push_back(p.rules);
      declarations.insert(declarations.end(), p.signature.begin(), p.signature.end());
    }
  RankedSignature sig = c.options.signature;
  for (const auto& d : signatureTripleSet(declarations))
    sig.emplace_back(d.symbol, static_cast<std::int64_t>(d.argSorts.size()));
  if (c.options.signature.empty() && read.empty()) sig = defaultSignature(c.options, sig, 0);
  Counting f;
  f.inner = makeDeciderFactory(std::get<tarn::formula::Formula>(parsed), fixed);
  std::ostringstream out;
  runSearch(c.options, jobs, sig, f, c.options.num, 0, 1, GenState{}, {}, out, SearchSettings{mode});
  return {out.str(), f.n->load()};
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
    const auto [expected, all] = runProgramSearch(c, RenamingMode::Off, 1);
    const auto [out, first] = runProgramSearch(c, RenamingMode::On, 1);
    EXPECT_EQ(out, expected);
    EXPECT_LT(first, all);
    EXPECT_EQ(runProgramSearch(c, RenamingMode::Check, 1), std::make_pair(expected, all));
    EXPECT_EQ(runProgramSearch(c, RenamingMode::On, 4).first, expected);
  }
}
