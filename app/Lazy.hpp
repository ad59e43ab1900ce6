// A list produced front first on demand: elements are generated only when a
// consumer first asks for their position, and kept for later requests. Used
// by the driver thread only.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "Type.hpp"

namespace tarn::app {

template <class T>
class LazyList {
 public:
  explicit LazyList(Generator<T> g) : gen_(std::move(g)) {}
  explicit LazyList(std::vector<T> items) : items_(std::move(items)), done_(true) {}

  // True when position i exists; generates up to it.
  bool has(std::size_t i) {
    while (items_.size() <= i && !done_) {
      if (auto v = gen_()) {
        items_.push_back(std::move(*v));
      } else {
        done_ = true;
        gen_ = nullptr;
      }
    }
    return i < items_.size();
  }
  // Position i, which has(i) must have confirmed.
  const T& operator[](std::size_t i) const { return items_[i]; }
  const T& at(std::size_t i) {
    has(i);
    return items_.at(i);
  }
  // Generates everything.
  const std::vector<T>& all() {
    while (has(items_.size())) {
    }
    return items_;
  }
  std::size_t generated() const { return items_.size(); }

 private:
  std::vector<T> items_;
  Generator<T> gen_;
  bool done_ = false;
};

}  // namespace tarn::app
