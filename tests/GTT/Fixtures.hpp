// Shared helpers of the transducer tests: compact builders and text forms of
// automata over string symbols and of their states, and a direct reading of what a transducer
// accepts (runs of its sides on ground terms, from tests/Support).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "GTT/Type.hpp"
#include "Support/Runs.hpp"
#include "Support/SystemText.hpp"
#include "TA/Type.hpp"
#include "TA/Union.hpp"
#include "Util/Term.hpp"

namespace tarn::gtt::test {

using Sym = std::string;
using Id = ta::StateId;
using Tr = ta::Transition<Sym, Id>;
using Ep = ta::EpsilonTransition<Id>;
using Side = ta::TA<Sym, Id>;
using G = GTT<Sym, Id>;
using Term = util::STerm;

inline Tr tr(const Sym& f, std::vector<Id> args, Id target) { return Tr{f, std::move(args), target}; }
inline Tr tr(const Sym& f, Id target) { return Tr{f, {}, target}; }

inline std::string showId(Id q) { return std::to_string(q); }

// "finals=[1,2] trans=[a->1, f(1,2)->3] eps=[1->2]"
template <class Q, class ShowQ>
std::string sideText(const ta::TA<Sym, Q>& side, ShowQ showQ) {
  std::string out = "finals=[";
  for (std::size_t i = 0; i < side.finals.size(); ++i) {
    if (i) out += ",";
    out += showQ(side.finals[i]);
  }
  out += "] trans=[";
  for (std::size_t i = 0; i < side.trans.size(); ++i) {
    const auto& t = side.trans[i];
    out += i ? ", " : "";
    out += t.symbol;
    if (!t.args.empty()) {
      out += "(";
      for (std::size_t j = 0; j < t.args.size(); ++j) {
        if (j) out += ",";
        out += showQ(t.args[j]);
      }
      out += ")";
    }
    out += "->";
    out += showQ(t.target);
  }
  out += "] eps=[";
  for (std::size_t i = 0; i < side.eps.size(); ++i) {
    if (i) out += ", ";
    out += showQ(side.eps[i].source);
    out += "->";
    out += showQ(side.eps[i].target);
  }
  return out + "]";
}

inline std::string sideText(const Side& side) { return sideText(side, showId); }

// "(1,2) (3,3)", for any list or set of state pairs.
template <class Pairs>
std::string pairsText(const Pairs& ps) {
  std::string out;
  for (const auto& [p, q] : ps) {
    if (!out.empty()) out += " ";
    out += "(";
    out += std::to_string(p);
    out += ",";
    out += std::to_string(q);
    out += ")";
  }
  return out;
}

// "l3" / "r3": a state of the left or right operand.
inline std::string showTagged(const ta::TaggedState<Id, Id>& s) {
  std::string out = s.isLeft() ? "l" : "r";
  out += std::to_string(s.isLeft() ? s.left() : s.right());
  return out;
}

inline Term c(const Sym& f) { return Term::Fun(f); }
inline Term fn(const Sym& f, std::vector<Term> args) { return Term::Fun(f, std::move(args)); }
inline Term v(const std::string& x) { return Term::Var(x); }

using ::tarn::util::termText;

template <class Q>
bool isRootPair(const GTT<Sym, Q>& g, const Term& s, const Term& t) {
  const auto l = ::tarn::support::reachedStates(g.leftTA, s);
  for (const auto& q : ::tarn::support::reachedStates(g.rightTA, t))
    if (l.count(q)) return true;
  return false;
}

// The relation a transducer defines on whole terms: root pairs in any number
// of parallel positions under a common context (so it holds every (t, t)).
template <class Q>
bool inClosedRelation(const GTT<Sym, Q>& g, const Term& s, const Term& t) {
  if (s == t || isRootPair(g, s, t)) return true;
  if (s.symbol() != t.symbol() || s.args().size() != t.args().size()) return false;
  for (std::size_t i = 0; i < s.args().size(); ++i)
    if (!inClosedRelation(g, s.args()[i], t.args()[i])) return false;
  return true;
}

}  // namespace tarn::gtt::test
