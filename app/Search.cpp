#include "Search.hpp"

#include <algorithm>
#include <ostream>
#include <string>

#include "Answers.hpp"
#include "Enumeration.hpp"
#include "Output.hpp"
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

void runSearch(const Options& options, std::int64_t jobs, util::RankedSignature working, const DeciderFactory& deciders,
               std::int64_t num, std::int64_t d, std::int64_t k, GenState state, std::vector<Term> previousNewTerms,
               std::ostream& out) {
  // The state as shared lists; systems are shared by every candidate holding them.
  auto allTerms = std::make_shared<const TermList>(std::move(state.allTerms));
  auto allRules = std::make_shared<std::vector<Rule>>(std::move(state.allRules));
  auto allSystems = std::make_shared<std::vector<SystemPtr>>(shareSystems(state.allSystems));
  std::size_t prevNew = previousNewTerms.size();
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
    working = defaultSignature(options, working, k);
    ++k;
    d = 0;
    allTerms = std::make_shared<const TermList>();
    allRules = std::make_shared<std::vector<Rule>>();
    allSystems = std::make_shared<std::vector<SystemPtr>>();
    prevNew = 0;
    decider.reset();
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
    // Earlier systems take part in candidates only when a candidate holds
    // several systems; otherwise the systems need not be kept.
    const bool keepSystems = num >= 2;
    auto systemCount = std::make_shared<std::size_t>(0);
    Generator<SystemPtr> systemsGen = [next = newSystemGenerator(rules, allRules, options.minNumRules,
                                                                 options.maxNumRules, d),
                                       systemCount]() {
      auto s = next();
      if (s) ++*systemCount;
      return s;
    };
    std::shared_ptr<LazyList<SystemPtr>> systems;
    Generator<CandidateRef> candidates;
    if (keepSystems) {
      systems = std::make_shared<LazyList<SystemPtr>>(systemsGen);
      candidates = candidateGenerator(num, systems, allSystems);
    } else {
      candidates = [systemsGen]() -> std::optional<CandidateRef> {
        if (auto s = systemsGen()) return CandidateRef{std::move(*s)};
        return std::nullopt;
      };
    }

    std::vector<CandidateRef> record;
    auto found = firstSatisfied(candidates, deciderOf, jobs, options.history ? &record : nullptr);
    auto recorded = [&] {
      std::vector<Candidate> list;
      list.reserve(record.size());
      for (const auto& c : record) list.push_back(toCandidate(c));
      return list;
    };
    if (found) {
      if (options.history) {
        while (auto c = candidates()) record.push_back(std::move(*c));
        writeLine(historyFoundLine(recorded()));
      }
      writeLine(renderResults(toCandidate(*found), working));
      return;
    }
    if (options.history) {
      writeLine(historyCandidatesLine(recorded()));
      writeLine(historySignatureLine(working));
    }
    // Nothing of the last depth of a sweep is used again.
    if (d >= options.maxDepth) {
      if (endOfSweep()) return;
      continue;
    }
    // A depth without new terms and systems leaves the state as it was, so
    // every later depth of the sweep is the same: without a candidate.
    if (!terms->has(0) && *systemCount == 0) {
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
      auto nextSystems = std::make_shared<std::vector<SystemPtr>>(*allSystems);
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
                std::vector<Term> previousNewTerms, std::vector<System> fixedSystems) {
  auto factory = makeDeciderFactory(formula, std::move(fixedSystems));
  runSearch(options, jobs, working, *factory, num, d, k, std::move(state), std::move(previousNewTerms),
            standardOutput());
}

}  // namespace tarn::app
