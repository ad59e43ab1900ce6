// Test helpers: a direct, independent reading of what a relation holds.
//
//   Runner(ta)           bottom-up runs of a plain tree automaton on terms
//   TupleRunner(r)       runs of a relation's automaton on the overlay of a
//                        tuple of terms; holds(tuple) is membership
//   sortedSig(sig)       a one-sort SortedSignature ("0") from (name, arity)
//
// Symbols are strings, terms are util::STerm. The runs and the universes of
// terms (termsUpTo, tuplesOf, height) are those of tests/Support.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RRn/Type.hpp"
#include "Support/GroundTerms.hpp"
#include "Support/Runs.hpp"
#include "Support/SystemText.hpp"
#include "TA/Type.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::rrn::testing {

using ::tarn::support::Arities;
using ::tarn::support::height;
using ::tarn::support::termsUpTo;
using ::tarn::support::tuplesOf;
using util::STerm;

// Runs of a plain tree automaton on terms.
template <class Q>
using Runner = ::tarn::support::Runs<std::string, Q>;

inline STerm T(const std::string& f, std::vector<STerm> args = {}) { return STerm::Fun(f, std::move(args)); }

inline std::string show(const STerm& t) { return ::tarn::util::termText(t); }

inline std::string show(const std::vector<STerm>& ts) {
  std::string out = "(";
  for (std::size_t i = 0; i < ts.size(); ++i) {
    if (i) out += ", ";
    out += show(ts[i]);
  }
  out += ')';
  return out;
}

inline util::SortedSignature<std::string, std::string> sortedSig(const Arities& sig) {
  util::SortedSignature<std::string, std::string> out;
  for (const auto& [f, n] : sig) out.push_back({f, std::vector<std::string>(static_cast<std::size_t>(n), "0"), "0"});
  return out;
}

template <class S, class Q>
class TupleRunner : public ::tarn::support::Runs<TupleSymbol<std::string>, Q> {
 public:
  explicit TupleRunner(const RRn<std::string, S, Q>& r) : ::tarn::support::Runs<TupleSymbol<std::string>, Q>(r.ta) {}

  // Null entries pad tracks without a node here.
  std::set<Q> run(const std::vector<const STerm*>& node) const {
    TupleSymbol<std::string> sym;
    std::size_t width = 0;
    for (const auto* t : node) {
      sym.push_back(t ? std::optional<std::string>(t->symbol()) : std::nullopt);
      if (t) width = std::max(width, t->args().size());
    }
    std::vector<std::set<Q>> kids;
    for (std::size_t i = 0; i < width; ++i) {
      std::vector<const STerm*> child;
      for (const auto* t : node) child.push_back(t && i < t->args().size() ? &t->args()[i] : nullptr);
      kids.push_back(run(child));
    }
    return this->step(sym, kids);
  }

  bool holds(const std::vector<STerm>& tuple) const {
    std::vector<const STerm*> root;
    for (const auto& t : tuple) root.push_back(&t);
    return this->anyFinal(run(root));
  }
};

template <class S, class Q>
bool holds(const RRn<std::string, S, Q>& r, const std::vector<STerm>& tuple) {
  return TupleRunner<S, Q>(r).holds(tuple);
}

}  // namespace tarn::rrn::testing
