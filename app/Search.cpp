#include "Search.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Answers.hpp"
#include "Enumeration.hpp"
#include "InstanceRules.hpp"
#include "Output.hpp"
#include "Renaming.hpp"
#include "Satisfiability.hpp"
#include "StandardOutput.hpp"
#include "Util/Error.hpp"

namespace tarn::app {

// ------------------------------------------------------------ signatures

std::int64_t arityOfSymbol(const Options& o, std::int64_t k) {
  // In 128 bits neither the quotient of INT64_MIN by -1 nor maxArity + 1
  // overflows, and the remainder, bounded by the divisor, fits 64 bits again.
  using Wide = __int128;
  auto floorDiv = [](Wide a, Wide b) {
    if (b == 0) util::fatal("divide by zero");
    Wide q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
  };
  auto floorMod = [](Wide a, Wide b) {
    if (b == 0) util::fatal("divide by zero");
    Wide r = a % b;
    if (r != 0 && ((r < 0) != (b < 0))) r += b;
    return r;
  };
  const Wide q = floorDiv(k, o.sigStep);
  return static_cast<std::int64_t>(floorMod(q, Wide{o.maxArity} + 1));
}

util::RankedSignature defaultSignature(const Options& options, const util::RankedSignature& signature, std::int64_t k) {
  if (k == 0) return {{"s0", 0}};
  util::RankedSignature out = signature;
  out.emplace_back("s" + std::to_string(k), arityOfSymbol(options, k));
  return out;
}

util::RankedSignature startSignature(const Options& options,
                                     const std::vector<util::SymbolDecl<std::string, std::string>>& declarations,
                                     bool noProblems) {
  util::RankedSignature run;
  std::set<std::string> named;
  const auto add = [&](const std::string& f, std::int64_t n) {
    if (named.insert(f).second) run.emplace_back(f, n);
  };
  for (const auto& [f, n] : options.signature) add(f, n);
  // The declarations' distinct entries, ascending.
  const std::set<util::SymbolDecl<std::string, std::string>> entries(declarations.begin(), declarations.end());
  for (const auto& d : entries) add(d.symbol, static_cast<std::int64_t>(d.argSorts.size()));
  return options.signature.empty() && noProblems ? defaultSignature(options, run, 0) : run;
}

// ------------------------------------------------------------ the output

void SearchReporter::line(const std::string& text) {
  out_ << text << "\n";
  out_.flush();
}

void SearchReporter::historyLine(const std::string& prefix, const Replay& candidates) {
  HistoryListWriter history(out_, prefix);
  candidates(history);
  history.finish();
  out_ << "\n";
  out_.flush();
}

void SearchReporter::found(const Replay& candidates, const Candidate& result, const util::RankedSignature& working) {
  if (history_) historyLine("trs: ", candidates);
  line(renderResults(result, working));
}

void SearchReporter::notFound(const Replay& candidates, const util::RankedSignature& working) {
  if (!history_) return;
  historyLine("trss: ", candidates);
  line(historySignatureLine(working));
}

void SearchReporter::emptyDepths(std::int64_t from, std::int64_t to, const util::RankedSignature& working) {
  if (!history_ || from > to) return;
  const std::string none = historyCandidatesLine({}), signature = historySignatureLine(working);
  // Counted up to to without passing it, which may be the largest depth.
  for (std::int64_t e = from;; ++e) {
    line(none);
    line(signature);
    if (e >= to) break;
  }
}

void SearchReporter::noResult() { line(noTrsFoundMessage()); }

// -------------------------------------------------------------- the loop

// A system of the lists that candidates of several systems are drawn from,
// with its rules' positions in the pool of its sweep (when the renamings
// need them), and whether the candidates that hold it have the answer of
// earlier ones: it has more rules than the fewest, one of them an instance
// of another (when that is tested).
struct Search::ListedSystem {
  SystemPtr system;
  std::vector<std::size_t> positions;
  bool dropsRule = false;
};

namespace {

// A pointer that owns nothing: the walk keeps the lists alive instead, so
// that handing out a shared system writes no count.
SystemPtr borrowed(const System* s) { return SystemPtr(SystemPtr(), s); }

}  // namespace

// The lists of one depth, made front first as its candidates are walked:
// the new terms, rules and systems, and the candidates drawn from them and
// from the lists of the depths before. Lives on the stack of runDepth.
class Search::Depth {
 public:
  explicit Depth(Search& search)
      : s_(search),
        terms_(newTermStream(s_.working_, s_.options_.vars, s_.sweep_.allTerms, s_.sweep_.prevNew)),
        rules_(newRuleStream(s_.options_.lv, terms_, s_.sweep_.allTerms)),
        // Earlier systems take part in candidates only when a candidate
        // holds several systems; otherwise the systems need not be kept.
        keepSystems_(s_.num_ >= 2),
        n_(static_cast<std::size_t>(s_.num_)),
        positions_(n_) {
    if (keepSystems_) {
      systems_ = std::make_shared<LazyList<ListedSystem>>(
          [this, next = combinations(), positioned = s_.sweep_.renamings != nullptr]() -> std::optional<ListedSystem> {
            if (!next->next()) return std::nullopt;
            ++systemCount_;
            return ListedSystem{next->make(), positioned ? next->positions() : std::vector<std::size_t>{},
                                dropsRule(*next)};
          });
      tuples_.emplace(n_, s_.sweep_.allSystems->size());
    } else {
      single_ = combinations();
    }
  }
  Depth(const Depth&) = delete;
  Depth& operator=(const Depth&) = delete;

  // The depth's candidates in order, those answered without a decision left
  // out (or marked, when they are checked).
  HandoutSource source() {
    if (keepSystems_) return [this](Handout& h) { return nextTuple(h); };
    return [this](Handout& h) { return nextSingle(h); };
  }
  // Threads still deciding after the walk keep the lists its candidates
  // point into.
  std::shared_ptr<const void> keep() const {
    if (!keepSystems_) return nullptr;
    return std::make_shared<std::pair<std::shared_ptr<SystemList>, std::shared_ptr<LazyList<ListedSystem>>>>(
        s_.sweep_.allSystems, systems_);
  }
  // The whole depth again, formed anew from its lists, for the history.
  void replay(HistoryListWriter& history) {
    if (!keepSystems_) {
      auto again = combinations();
      System s;
      const System* one[] = {&s};
      while (again->next()) {
        again->fill(s);
        history.add(one);
      }
      return;
    }
    CandidateTuples again(n_, s_.sweep_.allSystems->size());
    std::vector<const System*> c(n_);
    while (again.next([this](std::size_t i) { return exists(i); })) {
      for (std::size_t p = 0; p < n_; ++p) c[p] = listed(again.positions()[p]).system.get();
      history.add(c);
    }
  }
  // No new term and no new system: the state stays as it was, so every
  // later depth of the sweep is the same, without a candidate.
  bool addsNothing() { return !terms_->has(0) && systemCount_ == 0; }
  // Appends the depth's lists, complete once it is exhausted, to the state.
  // The rules are read again only by systems of one rule or more.
  void extendState() {
    auto nextTerms = std::make_shared<TermList>(*s_.sweep_.allTerms);
    const TermList& fresh = terms_->all();
    nextTerms->append(fresh);
    if (s_.options_.maxNumRules >= 1) {
      auto nextRules = std::make_shared<std::vector<Rule>>(*s_.sweep_.allRules);
      const auto& freshRules = rules_->all();
      nextRules->insert(nextRules->end(), freshRules.begin(), freshRules.end());
      s_.sweep_.allRules = std::move(nextRules);
    }
    if (keepSystems_) {
      auto nextSystems = std::make_shared<SystemList>(*s_.sweep_.allSystems);
      const auto& freshSystems = systems_->all();
      nextSystems->insert(nextSystems->end(), freshSystems.begin(), freshSystems.end());
      s_.sweep_.allSystems = std::move(nextSystems);
    }
    s_.sweep_.allTerms = std::move(nextTerms);
    s_.sweep_.prevNew = fresh.size();
  }

 private:
  std::shared_ptr<SystemCombinations> combinations() const {
    return std::make_shared<SystemCombinations>(rules_, s_.sweep_.allRules, s_.options_.minNumRules,
                                                s_.options_.maxNumRules, s_.sweep_.d);
  }
  // Position p of the pool: the earlier rules, then the new ones.
  const Rule& poolRule(std::size_t p) const {
    return p < s_.sweep_.allRules->size() ? (*s_.sweep_.allRules)[p] : rules_->at(p - s_.sweep_.allRules->size());
  }
  // The system at position i of the old systems followed by the new ones.
  const ListedSystem& listed(std::size_t i) const {
    return i < s_.sweep_.allSystems->size() ? (*s_.sweep_.allSystems)[i]
                                            : (*systems_)[i - s_.sweep_.allSystems->size()];
  }
  // Whether position i of the old systems followed by the new ones exists;
  // makes the new ones up to it.
  bool exists(std::size_t i) const {
    return i < s_.sweep_.allSystems->size() || systems_->has(i - s_.sweep_.allSystems->size());
  }
  // Whether the candidates that hold the current system of the walk have
  // the answers of earlier ones, with one rule of it left out: the rule is
  // an instance of another and the system has a rule more than the fewest
  // (the argument is in InstanceRules.hpp).
  bool dropsRule(const SystemCombinations& walk) const {
    const auto& positions = walk.positions();
    return s_.sweep_.instances && positions.size() > s_.fewestRules_ &&
           s_.sweep_.instances->holdsInstance(positions,
                                              [&walk](std::size_t p) -> const Rule& { return walk.rule(p); });
  }
  Verdict verdict() {
    if (!s_.sweep_.renamings) return Verdict::First;
    return s_.sweep_.renamings->of(positions_, [this](std::size_t p) -> const Rule& { return poolRule(p); });
  }
  bool nextSingle(Handout& h) {
    while (single_->next()) {
      ++systemCount_;
      positions_[0] = &single_->positions();
      const bool dropped = dropsRule(*single_);
      if (dropped && !s_.checkInstances()) continue;
      const Verdict v = verdict();
      if (v == Verdict::Later && !s_.checkRenamings_) continue;
      h.verifyOnly = dropped || v == Verdict::Later;
      single_->fill(h.system);
      if (h.candidate.size() != 1 || h.candidate[0].get() != &h.system) h.candidate.assign(1, borrowed(&h.system));
      return true;
    }
    return false;
  }
  bool nextTuple(Handout& h) {
    while (tuples_->next([this](std::size_t i) { return exists(i); })) {
      const auto& at = tuples_->positions();
      bool dropped = false;
      for (std::size_t p = 0; p < n_; ++p) dropped = dropped || listed(at[p]).dropsRule;
      if (dropped && !s_.checkInstances()) continue;
      for (std::size_t p = 0; p < n_; ++p) positions_[p] = &listed(at[p]).positions;
      const Verdict v = verdict();
      if (v == Verdict::Later && !s_.checkRenamings_) continue;
      h.verifyOnly = dropped || v == Verdict::Later;
      h.candidate.resize(n_);
      for (std::size_t p = 0; p < n_; ++p) h.candidate[p] = borrowed(listed(at[p]).system.get());
      return true;
    }
    return false;
  }

  Search& s_;
  std::shared_ptr<TermStream> terms_;
  std::shared_ptr<LazyList<Rule>> rules_;
  const bool keepSystems_;
  const std::size_t n_;
  std::size_t systemCount_ = 0;  // the new systems made so far
  std::shared_ptr<LazyList<ListedSystem>> systems_;
  std::shared_ptr<SystemCombinations> single_;
  std::optional<CandidateTuples> tuples_;
  // The pool positions of the current candidate's rules, system by system.
  std::vector<const std::vector<std::size_t>*> positions_;
};

Search::Search(const Options& options, std::int64_t jobs, util::RankedSignature working, const DeciderFactory& deciders,
               std::int64_t num, std::int64_t d, std::int64_t k, GenState state, std::vector<Term> previousNewTerms,
               std::ostream& out, const SearchSettings& settings)
    : options_(options),
      jobs_(jobs),
      deciders_(deciders),
      num_(num),
      kept_(settings.renaming == SkipMode::Off ? std::nullopt : deciders.symbolsKeptByRenaming()),
      argumentsKept_(settings.renaming == SkipMode::Off ? std::nullopt : deciders.symbolsKeptByArgumentOrder()),
      systemClasses_(settings.renaming == SkipMode::Off || num < 2 || options.maxNumRules < 1
                         ? std::vector<std::size_t>{}
                         : deciders.interchangeableSystems(static_cast<std::size_t>(num), settings.exchanges)),
      checkRenamings_(settings.renaming == SkipMode::Check),
      instanceRules_(settings.instanceRules),
      fewestRules_(static_cast<std::size_t>(std::max<std::int64_t>(options.minNumRules, 0))),
      noCandidates_(num <= 0 || static_cast<std::int64_t>(fewestRules_) > options.maxNumRules),
      reporter_(out, options.history),
      working_(std::move(working)),
      k_(k) {
  sweep_.d = d;
  sweep_.over = d > options.maxDepth;
  sweep_.allTerms = std::make_shared<const TermList>(std::move(state.allTerms));
  sweep_.allRules = std::make_shared<std::vector<Rule>>(std::move(state.allRules));
  sweep_.allSystems = std::make_shared<SystemList>();
  for (auto& s : shareSystems(state.allSystems)) sweep_.allSystems->push_back({std::move(s), {}});
  sweep_.prevNew = previousNewTerms.size();
  // Renamings are sound for a sweep whose lists the loop made from depth 0,
  // so that every renaming of a candidate is in the enumeration where the
  // rules' codes put it.
  const bool fromStart = d == 0 && sweep_.allTerms->size() == 0 && sweep_.allRules->empty() &&
                         sweep_.allSystems->empty() && sweep_.prevNew == 0;
  startRenamings(fromStart);
  // So are the instances, which need every candidate of the depths before.
  startInstances(fromStart);
}

Search::Search(const Options& options, std::int64_t jobs, util::RankedSignature working, const DeciderFactory& deciders,
               std::ostream& out, const SearchSettings& settings)
    : Search(options, jobs, std::move(working), deciders, options.num, 0, 1, GenState{}, {}, out, settings) {}

Search::~Search() = default;

void Search::startRenamings(bool fromStart) {
  auto& r = sweep_.renamings;
  r.reset();
  if (!fromStart || options_.maxNumRules < 1) return;
  if (!kept_ && !argumentsKept_ && systemClasses_.empty()) return;
  // Without renamings every symbol stays for them.
  std::vector<std::string> kept;
  if (kept_) {
    kept = *kept_;
  } else {
    for (const auto& [name, arity] : working_) kept.push_back(name);
  }
  r = std::make_unique<SweepRenamings>(working_, kept, Symmetries{argumentsKept_, systemClasses_},
                                       num_ == 1 && options_.maxNumRules == 1);
  if (r->trivial()) r.reset();
}

void Search::startInstances(bool fromStart) {
  sweep_.instances.reset();
  // Only a system of two rules or more, one more than the fewest, can drop one.
  const auto most = options_.maxNumRules;
  if (!fromStart || instanceRules_ == SkipMode::Off || most < 2 || static_cast<std::uint64_t>(most) <= fewestRules_)
    return;
  sweep_.instances = std::make_unique<PoolInstances>();
}

std::shared_ptr<const Decider> Search::decider() {
  if (!sweep_.decider) sweep_.decider = deciders_.forSignature(working_);
  return sweep_.decider;
}

bool Search::nextSweep() {
  if (!options_.signature.empty()) {
    reporter_.noResult();
    return false;
  }
  // A generated name that a problem file already gives a symbol is passed
  // over: a second symbol of that name would repeat the file's symbol or
  // give the name a second arity.
  const auto taken = [&](const std::string& name) {
    return std::any_of(working_.begin(), working_.end(), [&](const auto& s) { return s.first == name; });
  };
  while (taken("s" + std::to_string(k_))) ++k_;
  working_ = defaultSignature(options_, working_, k_);
  ++k_;
  sweep_ = Sweep{};
  sweep_.allTerms = std::make_shared<const TermList>();
  sweep_.allRules = std::make_shared<std::vector<Rule>>();
  sweep_.allSystems = std::make_shared<SystemList>();
  startRenamings(true);
  startInstances(true);
  return true;
}

DepthOutcome Search::runDepth() {
  if (noCandidates_) {
    reporter_.emptyDepths(sweep_.d, options_.maxDepth, working_);
    sweep_.over = true;
    return DepthOutcome::Empty;
  }
  Depth depth(*this);
  std::optional<Candidate> found;
  firstHolding(
      depth.source(), [this] { return decider(); }, jobs_, [&](const CandidateRef& c) { found = toCandidate(c); },
      depth.keep());
  const SearchReporter::Replay replay = [&](HistoryListWriter& history) { depth.replay(history); };
  if (found) {
    reporter_.found(replay, *found, working_);
    return DepthOutcome::Found;
  }
  reporter_.notFound(replay, working_);
  // Nothing of the last depth of a sweep is used again.
  if (sweep_.d >= options_.maxDepth) {
    sweep_.over = true;
    return DepthOutcome::Exhausted;
  }
  if (depth.addsNothing()) {
    reporter_.emptyDepths(sweep_.d + 1, options_.maxDepth, working_);
    sweep_.over = true;
    return DepthOutcome::Empty;
  }
  depth.extendState();
  ++sweep_.d;
  return DepthOutcome::Exhausted;
}

void Search::run() {
  while (true) {
    if (sweep_.over) {
      if (!nextSweep()) return;
      continue;
    }
    const DepthOutcome outcome = runDepth();
    if (outcome == DepthOutcome::Found) return;
    // No signature gives a candidate either: the run ends after this sweep.
    if (outcome == DepthOutcome::Empty && noCandidates_) {
      reporter_.noResult();
      return;
    }
  }
}

void runSearch(const Options& options, std::int64_t jobs, util::RankedSignature working, const DeciderFactory& deciders,
               std::ostream& out, const SearchSettings& settings) {
  Search(options, jobs, std::move(working), deciders, out, settings).run();
}

void synthesize(const Options& options, std::int64_t jobs, const util::RankedSignature& working,
                const formula::Formula& formula, std::vector<problem::PackedSystem> fixedSystems) {
  auto factory = makePackedDeciderFactory(formula, std::move(fixedSystems));
  runSearch(options, jobs, working, *factory, standardOutput());
}

}  // namespace tarn::app
