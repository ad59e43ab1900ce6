// Test helpers: compact texts of automata over the relation layer's symbol and
// state types, so that expected lists read as tables.
//   absent entries are "-"; tuple symbols "[a,-]"; padded pairs "(a,-)";
//   flag states "F(TFT)"; inner states "I(q)"; tagged states "L(q)", "R(q)"; transitions "sym[args]->q";
//   epsilon transitions "p->q"; fatalText(fn) the text of fn's fatal stop.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "RRn/Internal.hpp"
#include "RRn/Lift.hpp"
#include "RRn/Parallel.hpp"
#include "RRn/Type.hpp"
#include "Support/FatalText.hpp"
#include "TA/Type.hpp"
#include "TA/Union.hpp"
#include "Util/Error.hpp"

namespace tarn::rrn::testing {

// These base cases stand first for a reason: argument-dependent lookup does not search this
// namespace for standard or relation types, so a template below finds only the overloads declared
// above it.
inline std::string txt(const std::string& s) { return s; }
// std::int64_t is long on some platforms and long long on others; an exact overload for each
// integer type keeps the call from being ambiguous.
inline std::string txt(long long n) { return std::to_string(n); }
inline std::string txt(long n) { return std::to_string(n); }
inline std::string txt(int n) { return std::to_string(n); }
inline std::string txt(UnitState) { return "u"; }

template <class T>
std::string txt(const std::optional<T>& x) {
  return x ? txt(*x) : std::string("-");
}
template <class T>
std::string txt(const TupleSymbol<T>& xs) {
  std::string out = "[";
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (i) out += ',';
    out += txt(xs[i]);
  }
  out += ']';
  return out;
}
// Components go through txt, so an absent one becomes "-" by the overload for optionals.
template <class X, class Y>
std::string pairText(const X& x, const Y& y) {
  std::string out = "(";
  out += txt(x);
  out += ',';
  out += txt(y);
  out += ')';
  return out;
}
template <class P, class Q>
std::string txt(const PaddedPairSymbol<P, Q>& s) {
  return pairText(s.left, s.right);
}
template <class P, class Q>
std::string txt(const PaddedPairState<P, Q>& s) {
  return pairText(s.left, s.right);
}
// The letters stand in the order stepHere, unchanged, oneStep: {true, false, false} gives
// "F(TFF)".
inline std::string txt(const ContextFlags& c) {
  std::string out = "F(";
  out += c.stepHere ? 'T' : 'F';
  out += c.unchanged ? 'T' : 'F';
  out += c.oneStep ? 'T' : 'F';
  out += ')';
  return out;
}
template <class Q>
std::string txt(const LiftedState<Q>& s) {
  // Flags bring their own "F(...)", so only inner states are wrapped; a padded pair inside reads
  // "I((a,-))".
  if (s.isFlags()) return txt(s.flags());
  std::string out = "I(";
  out += txt(s.inner());
  out += ')';
  return out;
}

template <class P, class Q>
std::string txt(const ta::TaggedState<P, Q>& s) {
  std::string out = s.isLeft() ? "L(" : "R(";
  // Only the side that the tag names is read.
  out += s.isLeft() ? txt(s.left()) : txt(s.right());
  out += ')';
  return out;
}

// Keeps the stored order and the duplicates, so an expected list fixes both. Empty argument
// brackets are written too: a constant reads "[a][]->q".
template <class F, class Q>
std::vector<std::string> transText(const ta::TA<F, Q>& a) {
  std::vector<std::string> out;
  for (const auto& t : a.trans) {
    std::string s = txt(t.symbol);
    s += '[';
    for (std::size_t i = 0; i < t.args.size(); ++i) {
      if (i) s += ',';
      s += txt(t.args[i]);
    }
    s += "]->";
    s += txt(t.target);
    out.push_back(std::move(s));
  }
  return out;
}
template <class F, class Q>
std::vector<std::string> epsText(const ta::TA<F, Q>& a) {
  std::vector<std::string> out;
  for (const auto& e : a.eps) {
    std::string s = txt(e.source);
    s += "->";
    s += txt(e.target);
    out.push_back(std::move(s));
  }
  return out;
}
// A state listed twice as final appears twice.
template <class F, class Q>
std::vector<std::string> finalsText(const ta::TA<F, Q>& a) {
  std::vector<std::string> out;
  for (const auto& q : a.finals) out.push_back(txt(q));
  return out;
}

using Strings = std::vector<std::string>;

using ::tarn::support::fatalText;

}  // namespace tarn::rrn::testing
