// The candidate search: the depth loop that enumerates the candidates of each
// depth, has them decided in parallel and reports the first one, in
// enumeration order, for which the formula holds. A sweep over the depths
// that finds none grows the signature, unless an option gave it, and starts
// again. The history lines and the result go out as the loop reaches them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FormulaLanguage/Type.hpp"
#include "Options.hpp"
#include "Problem/Packed.hpp"
#include "Type.hpp"
#include "Util/Error.hpp"  // a failure of the search is a fatal stop (util::FatalError)
#include "Util/RankedSignature.hpp"
#include "Util/Signature.hpp"

namespace tarn::app {

class HistoryListWriter;
class PoolInstances;
class SweepRenamings;
class TermList;

// ------------------------------------------------------------ signatures

// (k div sigStep) mod (maxArity + 1), floored; a zero divisor is the fatal
// stop "divide by zero".
std::int64_t arityOfSymbol(const Options& options, std::int64_t k);
// k = 0: [("s0", 0)]; otherwise the signature followed by ("s<k>", arity).
util::RankedSignature defaultSignature(const Options& options, const util::RankedSignature& signature, std::int64_t k);
// The signature a run starts from: the working signature's symbols, then the
// problem files' declarations, every name once, where it first occurs (a
// repeat would enumerate every term, rule and system once per copy); the
// default signature when there is no working signature and no problem file.
util::RankedSignature startSignature(const Options& options,
                                     const std::vector<util::SymbolDecl<std::string, std::string>>& declarations,
                                     bool noProblems);

// ------------------------------------------------------------ the output

// What the search writes to its stream, each line as soon as it is reached
// so that an interrupted run keeps it; the history lines only when the
// options ask for them.
class SearchReporter {
 public:
  // Hands a depth's candidates, in enumeration order, to a history line.
  using Replay = std::function<void(HistoryListWriter&)>;

  SearchReporter(std::ostream& out, bool history) : out_(out), history_(history) {}

  // A depth with a result: its candidates, then the result.
  void found(const Replay& candidates, const Candidate& result, const util::RankedSignature& working);
  // A depth without one: its candidates and the signature in use.
  void notFound(const Replay& candidates, const util::RankedSignature& working);
  // The depths from to to (none when from > to), which have no candidate.
  void emptyDepths(std::int64_t from, std::int64_t to, const util::RankedSignature& working);
  // The end of a search without a result.
  void noResult();

 private:
  void line(const std::string& text);
  void historyLine(const std::string& prefix, const Replay& candidates);

  std::ostream& out_;
  bool history_;
};

// -------------------------------------------------------------- the loop

// How the search treats the candidates that one of its skips answers false
// without a decision.
enum class SkipMode {
  Off,    // every candidate is decided
  On,     // such candidates are answered false without a decision
  Check,  // they are decided too, and one that holds is an internal error
};

struct SearchSettings {
  // Candidates that are renamings of earlier ones of their depth, or images
  // under another symmetry that the decider's answers allow (Renaming.hpp).
  SkipMode renaming = SkipMode::On;
  // Candidates with a rule that is an instance of another rule of its
  // system, when the candidate without it came earlier (InstanceRules.hpp).
  SkipMode instanceRules = SkipMode::On;
  // With renamings, the exchanges of systems looked for.
  SystemExchanges exchanges = SystemExchanges::Equivalent;
};

// What one depth of a search ended with.
enum class DepthOutcome {
  Found,      // a candidate holds: the result is written and the search is over
  Exhausted,  // none holds: the next depth follows, or after the last one the sweep is over
  Empty,      // the depth has no candidate and no later depth of its sweep has one: the
              // lines of all of them are written and the sweep is over
};

// One search: its settings, which hold for the whole run, and the state of
// the sweep under way (the working signature, the depth and the lists of the
// depths before it). Used by one thread; jobs threads decide, that one among
// them. The decider factory and the stream must outlive the search.
class Search {
 public:
  // The search from depth d with next generated symbol index k, the lists
  // of the depths before d and the terms new at d - 1 (the last ones of the
  // state's terms).
  Search(const Options& options, std::int64_t jobs, util::RankedSignature working, const DeciderFactory& deciders,
         std::int64_t num, std::int64_t d, std::int64_t k, GenState state, std::vector<Term> previousNewTerms,
         std::ostream& out, const SearchSettings& settings = {});
  // The search as a run starts it: at depth 0 with nothing before, the
  // generated symbols from "s1" on and the options' number of systems.
  Search(const Options& options, std::int64_t jobs, util::RankedSignature working, const DeciderFactory& deciders,
         std::ostream& out, const SearchSettings& settings = {});
  ~Search();
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // Decides the candidates of the current depth and writes what the depth
  // reports; the sweep must not be over.
  DepthOutcome runDepth();
  // The depths and sweeps up to a result or the exhausted-search message.
  void run();

  const util::RankedSignature& signature() const { return working_; }
  std::int64_t depth() const { return sweep_.d; }
  bool sweepOver() const { return sweep_.over; }

 private:
  struct ListedSystem;
  using SystemList = std::vector<ListedSystem>;
  class Depth;

  // Ends the sweep: false when the run is over (its message written),
  // otherwise the signature has grown and the next sweep is at depth 0.
  bool nextSweep();
  // Tests the sweep's candidates for renamings, and for rules that are
  // instances of others, when that is sound.
  void startRenamings(bool fromStart);
  void startInstances(bool fromStart);
  std::shared_ptr<const Decider> decider();
  bool checkInstances() const { return instanceRules_ == SkipMode::Check; }

  // The settings.
  Options options_;
  std::int64_t jobs_;
  const DeciderFactory& deciders_;
  std::int64_t num_;
  // The symbols that renamings keep, when the reduction is on and the
  // decider allows it; what it allows besides (Renaming.hpp).
  std::optional<std::vector<std::string>> kept_;
  std::optional<std::vector<std::string>> argumentsKept_;
  std::vector<std::size_t> systemClasses_;
  bool checkRenamings_;
  // Candidates with a rule that is an instance of another are left out (or
  // checked); only systems above the fewest rules can drop one.
  SkipMode instanceRules_;
  std::size_t fewestRules_;
  // No system count in range, or no system per candidate: no depth of any
  // signature has a candidate.
  bool noCandidates_;
  SearchReporter reporter_;

  // The state of one sweep: its depth and the lists of the depths before
  // it, shared, as candidates hold their systems; a new sweep starts afresh.
  struct Sweep {
    std::int64_t d = 0;
    bool over = false;
    std::shared_ptr<const TermList> allTerms;
    std::shared_ptr<std::vector<Rule>> allRules;
    std::shared_ptr<SystemList> allSystems;
    std::size_t prevNew = 0;  // the terms new at d - 1, at the end of allTerms
    // Made when the first candidate of the sweep is decided.
    std::shared_ptr<const Decider> decider;
    // Set when the sweep's candidates are tested for earlier renamings.
    std::unique_ptr<SweepRenamings> renamings;
    // Set when they are tested for rules that are instances of others.
    std::unique_ptr<PoolInstances> instances;
  };

  util::RankedSignature working_;  // the sweep's signature
  std::int64_t k_;                 // the next generated symbol
  Sweep sweep_;
};

// The search as a run starts it, up to a result or the exhausted-search
// message. jobs threads decide, the caller's thread among them.
void runSearch(const Options& options, std::int64_t jobs, util::RankedSignature working, const DeciderFactory& deciders,
               std::ostream& out, const SearchSettings& settings = {});

// The search for the parsed formula with the fixed systems after the
// candidates, written to standard output.
void synthesize(const Options& options, std::int64_t jobs, const util::RankedSignature& working,
                const formula::Formula& formula, std::vector<problem::PackedSystem> fixedSystems);

}  // namespace tarn::app
