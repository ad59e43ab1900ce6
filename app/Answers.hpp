// The answers to the candidates of one depth, in enumeration order: worker
// threads decide the candidates ahead of the one the caller waits for, at
// most kLookAhead of them, so that the first candidate that holds is the one
// reported whatever the number of threads.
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

// Walks the candidates of a depth in order with answers computed ahead;
// returns the first candidate whose answer is true, if any. A failure is
// raised when its element is reached. The decider is asked for when the
// first candidate is taken. With a record, every candidate taken from the
// generator is kept there (the history prints the whole list). jobs threads
// decide, the caller's thread among them.
std::optional<CandidateRef> firstSatisfied(const Generator<CandidateRef>& next,
                                           const std::function<std::shared_ptr<const Decider>()>& deciderOf,
                                           std::int64_t jobs, std::vector<CandidateRef>* record);

}  // namespace tarn::app
