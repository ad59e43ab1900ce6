// Readable test failure output for automaton elements, the text form of an
// automaton over string symbols and numbered states, and a comparison of two
// such automata list by list (each list in its order).
#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "TA/Product.hpp"
#include "TA/Type.hpp"
#include "TA/Union.hpp"

namespace tarn::ta {

template <class F, class Q>
void PrintTo(const Transition<F, Q>& t, std::ostream* os) {
  *os << t.symbol << '[';
  for (std::size_t i = 0; i < t.args.size(); ++i) *os << (i ? "," : "") << ::testing::PrintToString(t.args[i]);
  *os << "] -> " << ::testing::PrintToString(t.target);
}
template <class Q>
void PrintTo(const EpsilonTransition<Q>& e, std::ostream* os) {
  *os << ::testing::PrintToString(e.source) << " -> " << ::testing::PrintToString(e.target);
}
template <class P, class Q>
void PrintTo(const PairState<P, Q>& s, std::ostream* os) {
  *os << '(' << ::testing::PrintToString(s.first) << ',' << ::testing::PrintToString(s.second) << ')';
}
template <class P, class Q>
void PrintTo(const TaggedState<P, Q>& s, std::ostream* os) {
  if (s.isLeft())
    *os << "L " << ::testing::PrintToString(s.left());
  else
    *os << "R " << ::testing::PrintToString(s.right());
}

inline std::string show(const TA<std::string, StateId>& a) {
  return showTA([](const std::string& f) { return f; }, [](StateId q) { return std::to_string(q); }, a);
}

inline void expectLists(const TA<std::string, StateId>& got, const TA<std::string, StateId>& want) {
  EXPECT_EQ(got.finals, want.finals);
  EXPECT_EQ(got.trans, want.trans);
  EXPECT_EQ(got.eps, want.eps);
}

}  // namespace tarn::ta
