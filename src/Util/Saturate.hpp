// Worklist saturation: the least set that holds a start list and is closed
// under a successor function, found by a depth-first pre-order traversal.
//
//   saturate(start, succ)                 -> std::set<T>
//   saturateHashSet(start, succ)          -> boost::unordered_flat_set<T>
//   saturateList(start, succ)             -> SaturateList, a pull sequence:
//                                           next() yields the visited elements
//                                           in visiting order, on demand
//
// succ(x, V) gets the element being visited and the visited set V (which
// already holds x and everything visited before it) and returns a list
// (any container with size() and operator[]). The list is computed once,
// at the visit of x; each listed element is tested against V when it is
// reached, and a new one is visited completely before the next one is read.
// The traversal keeps its pending lists on an explicit stack.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "Util/Order.hpp"

namespace tarn::util {

namespace detail {

// Visits every start element in turn with the traversal described above.
// visit(x) is called at the moment x enters V; a visit that returns false
// ends the traversal there (saturateInto then returns false).
template <class T, class Set, class Succ, class OnVisit>
bool saturateInto(const std::vector<T>& start, Succ& succ, Set& visited, OnVisit&& visit) {
  const auto visitOk = [&](const T& x) {
    if constexpr (std::is_same_v<std::invoke_result_t<OnVisit&, const T&>, bool>) {
      return visit(x);
    } else {
      visit(x);
      return true;
    }
  };
  using List = std::decay_t<std::invoke_result_t<Succ&, const T&, const Set&>>;
  struct Frame {
    List list;
    std::size_t pos;
  };
  std::vector<Frame> stack;
  // Element references into the visited set are used only before the next
  // insertion, so they stay valid for node-based and flat sets alike.
  const auto enter = [&](auto&& x) -> const T* {
    auto [it, fresh] = visited.insert(std::forward<decltype(x)>(x));
    return fresh ? &*it : nullptr;
  };
  for (const T& s : start) {
    const T* x = enter(s);
    if (!x) continue;
    if (!visitOk(*x)) return false;
    stack.push_back(Frame{succ(*x, std::as_const(visited)), 0});
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.pos == top.list.size()) {
        stack.pop_back();
        continue;
      }
      const T* y = enter(std::move(top.list[top.pos++]));  // the list entry is not read again
      if (!y) continue;
      if (!visitOk(*y)) return false;
      List next = succ(*y, std::as_const(visited));  // may grow the stack: take no reference across
      stack.push_back(Frame{std::move(next), 0});
    }
  }
  return true;
}

}  // namespace detail

template <class T, class Succ>
std::set<T> saturate(const std::vector<T>& start, Succ succ) {
  std::set<T> visited;
  detail::saturateInto(start, succ, visited, [](const T&) {});
  return visited;
}

template <class T, class Succ>
boost::unordered_flat_set<T> saturateHashSet(const std::vector<T>& start, Succ succ) {
  boost::unordered_flat_set<T> visited;
  detail::saturateInto(start, succ, visited, [](const T&) {});
  return visited;
}

// The visiting order of saturate, delivered one element per next(). The
// successors of a delivered element are computed only when the element after
// it (or the end) is asked for.
template <class T, class Succ>
class SaturateList {
 public:
  using Set = std::set<T>;

  SaturateList(std::vector<T> start, Succ succ) : start_(std::move(start)), succ_(std::move(succ)) {}

  // The next visited element, or nullopt at the end.
  std::optional<T> next() {
    if (pending_) {
      List l = succ_(*pending_, std::as_const(visited_));
      stack_.push_back(Frame{std::move(l), 0});
      pending_.reset();
    }
    for (;;) {
      T* cand = nullptr;
      if (!stack_.empty()) {
        Frame& top = stack_.back();
        if (top.pos == top.list.size()) {
          stack_.pop_back();
          continue;
        }
        cand = &top.list[top.pos++];
      } else if (startPos_ < start_.size()) {
        cand = &start_[startPos_++];
      } else {
        return std::nullopt;
      }
      // The entry is not read again.
      const auto [it, fresh] = visited_.insert(std::move(*cand));
      if (!fresh) continue;
      pending_ = *it;
      return pending_;
    }
  }

  // Input-iterator view, so that the sequence can be read with range-for.
  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(SaturateList* s) : s_(s) { ++*this; }
    const T& operator*() const { return *cur_; }
    const T* operator->() const { return &*cur_; }
    iterator& operator++() {
      cur_ = s_->next();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) { return !it.cur_; }

   private:
    SaturateList* s_ = nullptr;
    std::optional<T> cur_;
  };
  iterator begin() { return iterator(this); }
  std::default_sentinel_t end() { return {}; }

 private:
  using List = std::decay_t<std::invoke_result_t<Succ&, const T&, const Set&>>;
  struct Frame {
    List list;
    std::size_t pos;
  };
  std::vector<T> start_;
  std::size_t startPos_ = 0;
  Succ succ_;
  Set visited_;
  std::vector<Frame> stack_;
  std::optional<T> pending_;
};

template <class T, class Succ>
SaturateList<T, Succ> saturateList(std::vector<T> start, Succ succ) {
  return SaturateList<T, Succ>(std::move(start), std::move(succ));
}

}  // namespace tarn::util
