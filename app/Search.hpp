// The candidate search: the depth loop that enumerates the candidates of each
// depth, has them decided in parallel and reports the first one, in
// enumeration order, for which the formula holds. A sweep over the depths
// that finds none grows the signature, unless an option gave it, and starts
// again. The history lines and the result go out as the loop reaches them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "ArgumentParser.hpp"
#include "Formula/Type.hpp"
#include "Problem/Packed.hpp"
#include "Type.hpp"
#include "Util/RankedSignature.hpp"

namespace tarn::app {

// ------------------------------------------------------------ signatures

// (k div sigStep) mod (maxArity + 1), floored; a zero divisor is the fatal
// stop "divide by zero".
std::int64_t arityOfSymbol(const Options& options, std::int64_t k);
// k = 0: [("s0", 0)]; otherwise the signature followed by ("s<k>", arity).
util::RankedSignature defaultSignature(const Options& options, const util::RankedSignature& signature, std::int64_t k);

// -------------------------------------------------------------- the loop

// How the search treats candidates that are renamings of earlier ones of
// their depth (Renaming.hpp), for deciders whose answers allow it.
enum class RenamingMode {
  Off,    // every candidate is decided
  On,     // such candidates are answered false without a decision
  Check,  // they are decided too, and one that holds is an internal error
};

struct SearchSettings {
  RenamingMode renaming = RenamingMode::On;
};

// The depth loop from depth d with next generated symbol index k; returns
// after a result or the exhausted-search message. jobs threads decide, the
// caller's thread among them.
void runSearch(const Options& options, std::int64_t jobs, util::RankedSignature working, const DeciderFactory& deciders,
               std::int64_t num, std::int64_t d, std::int64_t k, GenState state, std::vector<Term> previousNewTerms,
               std::ostream& out, const SearchSettings& settings = {});

// The search for the parsed formula with the fixed systems after the candidates.
void synthesize(const Options& options, std::int64_t jobs, const util::RankedSignature& working,
                const formula::Formula& formula, std::int64_t num, std::int64_t d, std::int64_t k, GenState state,
                std::vector<Term> previousNewTerms, std::vector<problem::PackedSystem> fixedSystems);

}  // namespace tarn::app
