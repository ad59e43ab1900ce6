// The answers to the candidates of one depth, in enumeration order: the
// caller's thread and worker threads decide the candidates ahead of the one
// the caller waits for, at most kLookAhead of them, so that the first
// candidate that holds is the one reported whatever the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Type.hpp"

namespace tarn::app {

// How many candidates are handed out beyond the one being waited for.
inline constexpr std::size_t kLookAhead = 128;

// One candidate handed out for a decision, as the walk keeps it until its
// answer has been consumed.
struct Handout {
  CandidateRef candidate;   // what the decider is given
  System system;            // room for a system the candidate may point into
  bool verifyOnly = false;  // answered false without a decision; decided only to check that
};

// Fills the handout with the next candidate to decide; false when there is
// none. Called on the caller's thread only.
using HandoutSource = std::function<bool(Handout&)>;

// What a check of an answer given without a decision raises when the
// decision holds after all (an internal error).
extern const char* const kHoldingWithoutDecision;

// Walks the candidates the source hands out, in order, with answers computed
// ahead; calls found with the first candidate whose answer is true, if any,
// and returns whether there was one. A failure is raised when its candidate
// is reached. The decider is asked for when the first candidate is taken.
// jobs threads decide, the caller's thread among them, and never more at
// once. Threads still deciding after the walk has ended hold keep, and with
// it what the candidates point to.
bool firstHolding(const HandoutSource& next, const std::function<std::shared_ptr<const Decider>()>& deciderOf,
                  std::int64_t jobs, const std::function<void(const CandidateRef&)>& found,
                  std::shared_ptr<const void> keep = nullptr);

// The same walk over a generator: returns the first candidate whose answer
// is true, if any. With a record, every candidate taken from the generator
// is kept there.
std::optional<CandidateRef> firstSatisfied(const Generator<CandidateRef>& next,
                                           const std::function<std::shared_ptr<const Decider>()>& deciderOf,
                                           std::int64_t jobs, std::vector<CandidateRef>* record);

}  // namespace tarn::app
