/*
 * Counts through index vectors like an odometer whose last wheel turns fastest. Both the
 * constructor and next hand over to descend, which calls enter for each later position. had_
 * records on the way down whether a match has been made, so enter can narrow the last candidate to
 * its match.
 */
#include "TA/Subset.hpp"

#include <cstddef>
#include <vector>

namespace tarn::ta::subset_detail {

IndexChoices::IndexChoices(const std::vector<std::size_t>& sizes, const std::vector<std::size_t>& match, bool filter)
    : sizes_(sizes), match_(match), filter_(filter) {
  const std::size_t n = sizes.size();
  for (std::size_t s : sizes)
    if (s == 0) return;
  if (n == 0) {
    // The one empty choice, which no filter admits.
    done_ = filter;
    return;
  }
  if (filter) {
    for (std::size_t i = 0; i < n; ++i)
      if (match[i] != noMatch) last_ = i;
    if (last_ == noMatch) return;
  }
  idx_.resize(n);
  hi_.resize(n);
  had_.assign(n + 1, 0);
  done_ = false;
  enter(0);
  descend();
}

void IndexChoices::enter(std::size_t i) {
  // Sizes {2, 2} with matches {0, 1} visit (0,0), (0,1) and (1,1): under 1 nothing has matched
  // yet, so position 1 is pinned.
  if (!filter_ || had_[i] || i < last_) {
    idx_[i] = 0;
    hi_[i] = sizes_[i];
  } else {
    idx_[i] = match_[i];
    hi_[i] = match_[i] + 1;
  }
}

// From position i_ down to the last position, each entered afresh.
void IndexChoices::descend() {
  for (;;) {
    had_[i_ + 1] = had_[i_] || (filter_ && idx_[i_] == match_[i_]);
    if (i_ + 1 == idx_.size()) return;
    enter(++i_);
  }
}

void IndexChoices::next() {
  if (idx_.empty()) {
    done_ = true;
    return;
  }
  for (;;) {
    if (++idx_[i_] < hi_[i_]) break;
    if (i_ == 0) {
      done_ = true;
      return;
    }
    --i_;
  }
  descend();
}

}  // namespace tarn::ta::subset_detail
