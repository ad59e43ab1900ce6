#include "Search.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Answers.hpp"
#include "Enumeration.hpp"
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

// -------------------------------------------------------------- the loop

namespace {

// A system of the lists that candidates of several systems are drawn from,
// with its rules' positions in the pool of its sweep (when the renamings
// need them).
struct ListedSystem {
  SystemPtr system;
  std::vector<std::size_t> positions;
};

using SystemList = std::vector<ListedSystem>;

// A pointer that owns nothing: the walk keeps the lists alive instead, so
// that handing out a shared system writes no count.
SystemPtr borrowed(const System* s) { return SystemPtr(SystemPtr(), s); }

}  // namespace

void runSearch(const Options& options, std::int64_t jobs, util::RankedSignature working, const DeciderFactory& deciders,
               std::int64_t num, std::int64_t d, std::int64_t k, GenState state, std::vector<Term> previousNewTerms,
               std::ostream& out, const SearchSettings& settings) {
  // The state as shared lists; systems are shared by every candidate holding them.
  auto allTerms = std::make_shared<const TermList>(std::move(state.allTerms));
  auto allRules = std::make_shared<std::vector<Rule>>(std::move(state.allRules));
  auto allSystems = std::make_shared<SystemList>();
  for (auto& s : shareSystems(state.allSystems)) allSystems->push_back({std::move(s), {}});
  std::size_t prevNew = previousNewTerms.size();
  // Renamings are sound for a sweep whose lists the loop made from depth 0,
  // so that every renaming of a candidate is in the enumeration where the
  // rules' codes put it.
  const auto kept = settings.renaming == RenamingMode::Off ? std::nullopt : deciders.symbolsKeptByRenaming();
  std::unique_ptr<SweepRenamings> renaming;
  auto startRenaming = [&](bool fromStart) {
    renaming.reset();
    if (!kept || !fromStart || options.maxNumRules < 1) return;
    renaming = std::make_unique<SweepRenamings>(working, *kept);
    if (renaming->trivial()) renaming.reset();
  };
  startRenaming(d == 0 && allTerms->size() == 0 && allRules->empty() && allSystems->empty() && prevNew == 0);
  const bool checkRenamings = settings.renaming == RenamingMode::Check;
  // Made when the first candidate of a sweep is decided.
  std::shared_ptr<const Decider> decider;
  auto deciderOf = [&] {
    if (!decider) decider = deciders.forSignature(working);
    return decider;
  };
  // Each line goes out when written, so that an interrupted run keeps it.
  auto writeLine = [&](const std::string& line) {
    out << line << "\n";
    out.flush();
  };
  // Ends the sweep: true when the run is over, otherwise the signature has
  // grown and the next sweep begins at depth 0.
  auto endOfSweep = [&] {
    if (!options.signature.empty()) {
      writeLine(noTrsFoundMessage());
      return true;
    }
    // A generated name that a problem file already gives a symbol is passed
    // over: a second symbol of that name would repeat the file's symbol or
    // give the name a second arity.
    const auto taken = [&](const std::string& name) {
      return std::any_of(working.begin(), working.end(), [&](const auto& s) { return s.first == name; });
    };
    while (taken("s" + std::to_string(k))) ++k;
    working = defaultSignature(options, working, k);
    ++k;
    d = 0;
    allTerms = std::make_shared<const TermList>();
    allRules = std::make_shared<std::vector<Rule>>();
    allSystems = std::make_shared<SystemList>();
    prevNew = 0;
    decider.reset();
    startRenaming(true);
    return false;
  };
  // The depths d to maxDepth when none of them has a candidate: only their
  // history lines remain.
  auto emptyDepths = [&] {
    if (!options.history) return;
    const std::string none = historyCandidatesLine({}), signature = historySignatureLine(working);
    for (std::int64_t e = d;; ++e) {
      writeLine(none);
      writeLine(signature);
      if (e >= options.maxDepth) break;
    }
  };
  // No system count in range, or no system per candidate: no depth has a
  // candidate.
  const bool noCandidates = num <= 0 || std::max<std::int64_t>(options.minNumRules, 0) > options.maxNumRules;
  while (true) {
    if (d > options.maxDepth) {
      if (endOfSweep()) return;
      continue;
    }
    if (noCandidates) {
      // No signature gives a candidate either: the run ends after this sweep.
      emptyDepths();
      writeLine(noTrsFoundMessage());
      return;
    }
    auto terms = newTermStream(working, options.vars, allTerms, prevNew);
    auto rules = newRuleStream(options.lv, terms, allTerms);
    auto poolRule = [&](std::size_t p) -> const Rule& {
      return p < allRules->size() ? (*allRules)[p] : rules->at(p - allRules->size());
    };
    auto combinations = [&] {
      return std::make_shared<SystemCombinations>(rules, allRules, options.minNumRules, options.maxNumRules, d);
    };
    // Earlier systems take part in candidates only when a candidate holds
    // several systems; otherwise the systems need not be kept.
    const bool keepSystems = num >= 2;
    const std::size_t n = static_cast<std::size_t>(num);
    std::size_t systemCount = 0;
    std::shared_ptr<LazyList<ListedSystem>> systems;
    if (keepSystems)
      systems = std::make_shared<LazyList<ListedSystem>>(
          [next = combinations(), &systemCount, positioned = renaming != nullptr]() -> std::optional<ListedSystem> {
            if (!next->next()) return std::nullopt;
            ++systemCount;
            return ListedSystem{next->make(), positioned ? next->positions() : std::vector<std::size_t>{}};
          });
    // The system at position i of the old systems followed by the new ones.
    auto listed = [&](std::size_t i) -> const ListedSystem& {
      return i < allSystems->size() ? (*allSystems)[i] : (*systems)[i - allSystems->size()];
    };
    auto exists = [&](std::size_t i) { return i < allSystems->size() || systems->has(i - allSystems->size()); };

    // The depth's candidates in order, those answered without a decision
    // left out (or marked, when they are checked).
    HandoutSource source;
    std::shared_ptr<SystemCombinations> single;
    std::optional<CandidateTuples> tuples;
    std::vector<const std::vector<std::size_t>*> positions(n);
    auto verdict = [&]() { return renaming ? renaming->of(positions, poolRule) : Verdict::First; };
    if (!keepSystems) {
      single = combinations();
      source = [&](Handout& h) {
        while (single->next()) {
          ++systemCount;
          positions[0] = &single->positions();
          const Verdict v = verdict();
          if (v == Verdict::Later && !checkRenamings) continue;
          h.verifyOnly = v == Verdict::Later;
          single->fill(h.system);
          if (h.candidate.size() != 1 || h.candidate[0].get() != &h.system) h.candidate.assign(1, borrowed(&h.system));
          return true;
        }
        return false;
      };
    } else {
      tuples.emplace(n, allSystems->size());
      source = [&](Handout& h) {
        while (tuples->next(exists)) {
          const auto& at = tuples->positions();
          for (std::size_t p = 0; p < n; ++p) positions[p] = &listed(at[p]).positions;
          const Verdict v = verdict();
          if (v == Verdict::Later && !checkRenamings) continue;
          h.verifyOnly = v == Verdict::Later;
          h.candidate.resize(n);
          for (std::size_t p = 0; p < n; ++p) h.candidate[p] = borrowed(listed(at[p]).system.get());
          return true;
        }
        return false;
      };
    }
    // Threads still deciding after the walk keep the lists its candidates point into.
    std::shared_ptr<const void> keep;
    if (keepSystems)
      keep = std::make_shared<std::pair<std::shared_ptr<SystemList>, std::shared_ptr<LazyList<ListedSystem>>>>(
          allSystems, systems);
    std::optional<Candidate> found;
    firstHolding(
        source, deciderOf, jobs, [&](const CandidateRef& c) { found = toCandidate(c); }, keep);

    // The history lists the whole depth, formed again from its lists.
    auto writeHistory = [&](const std::string& prefix) {
      HistoryListWriter history(out, prefix);
      if (!keepSystems) {
        auto again = combinations();
        System s;
        const System* one[] = {&s};
        while (again->next()) {
          again->fill(s);
          history.add(one);
        }
      } else {
        CandidateTuples again(n, allSystems->size());
        std::vector<const System*> c(n);
        while (again.next(exists)) {
          for (std::size_t p = 0; p < n; ++p) c[p] = listed(again.positions()[p]).system.get();
          history.add(c);
        }
      }
      history.finish();
      out << "\n";
      out.flush();
    };
    if (found) {
      if (options.history) writeHistory("trs: ");
      writeLine(renderResults(*found, working));
      return;
    }
    if (options.history) {
      writeHistory("trss: ");
      writeLine(historySignatureLine(working));
    }
    // Nothing of the last depth of a sweep is used again.
    if (d >= options.maxDepth) {
      if (endOfSweep()) return;
      continue;
    }
    // A depth without new terms and systems leaves the state as it was, so
    // every later depth of the sweep is the same: without a candidate.
    if (!terms->has(0) && systemCount == 0) {
      ++d;
      emptyDepths();
      if (endOfSweep()) return;
      continue;
    }
    // The depth is exhausted, so its lists are complete. The rules are read
    // again only by systems of one rule or more.
    auto nextTerms = std::make_shared<TermList>(*allTerms);
    const TermList& fresh = terms->all();
    nextTerms->append(fresh);
    if (options.maxNumRules >= 1) {
      auto nextRules = std::make_shared<std::vector<Rule>>(*allRules);
      const auto& freshRules = rules->all();
      nextRules->insert(nextRules->end(), freshRules.begin(), freshRules.end());
      allRules = std::move(nextRules);
    }
    if (keepSystems) {
      auto nextSystems = std::make_shared<SystemList>(*allSystems);
      const auto& freshSystems = systems->all();
      nextSystems->insert(nextSystems->end(), freshSystems.begin(), freshSystems.end());
      allSystems = std::move(nextSystems);
    }
    allTerms = std::move(nextTerms);
    prevNew = fresh.size();
    ++d;
  }
}

void synthesize(const Options& options, std::int64_t jobs, const util::RankedSignature& working,
                const formula::Formula& formula, std::int64_t num, std::int64_t d, std::int64_t k, GenState state,
                std::vector<Term> previousNewTerms, std::vector<problem::PackedSystem> fixedSystems) {
  auto factory = makePackedDeciderFactory(formula, std::move(fixedSystems));
  runSearch(options, jobs, working, *factory, num, d, k, std::move(state), std::move(previousNewTerms),
            standardOutput());
}

}  // namespace tarn::app
