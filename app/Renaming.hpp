// Candidates that are renamings of earlier ones. A formula names no symbol,
// so exchanging symbols of one arity in all systems of a candidate at once
// maps every model to an isomorphic one and keeps the answer, as long as the
// symbols of the fixed systems stay where they are. The enumeration of a
// depth holds every such renaming of each of its candidates, and the first
// candidate that holds ends the search; so a candidate with a renaming earlier
// in the enumeration is reached only once that renaming was answered false,
// and is false itself.
//
// The test works on integer codes whose order is the order of the
// enumeration: a term is its nodes in pre-order, each the depth of its
// subterm above the rank of its root (constants and function symbols by
// their position in the signature, then the variables x0, x1, ...), which
// orders terms by depth, then root, then arguments as the term lists do; a
// rule leads with its depth and its place among the rules of that depth (new
// left sides first, their right sides new before old), then its two sides. A
// system's rules are in increasing order, systems by depth, size and rules,
// and a candidate's systems by position. The least renaming of a candidate is
// found symbol by symbol: the least image of a rule under a partial renaming
// gives each symbol not yet renamed the least free symbol of its class where
// it first occurs, so only rules whose images tie need to be tried further.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "Type.hpp"
#include "Util/RankedSignature.hpp"

namespace tarn::app {

using Code = std::uint32_t;
// The codes of one rule.
using RuleCode = std::span<const Code>;

// The renamings of a working signature: permutations of the symbols of one
// arity that keep the given symbols (those of the fixed systems). A name
// that occurs twice in the signature stays too, and takes the code of its
// first place: the enumeration then holds a term with that name at several
// positions, and the codes order terms, rules and systems by their first
// positions. A system's rules are compared in the order of their codes, and
// one that holds two rules of the same codes is left to its decision.
class Renamings {
 public:
  Renamings(const util::RankedSignature& working, const std::vector<std::string>& kept);

  // No two symbols can be exchanged.
  bool trivial() const { return classes_.empty(); }
  // The number of renamings.
  double groupSize() const;

  // Appends the codes of a rule of the enumeration; false (with out as it
  // was) when the rule has none: a symbol outside the signature, a variable
  // not named as generated, or a depth or index beyond the codes.
  bool encode(const Rule& rule, std::vector<Code>& out) const;

  // For the test: the class of a symbol rank, or -1 when it stays.
  std::int32_t classOf(Code rank) const { return rank < classOf_.size() ? classOf_[rank] : -1; }
  const std::vector<Code>& members(std::int32_t c) const { return classes_[static_cast<std::size_t>(c)]; }
  std::size_t symbols() const { return classOf_.size(); }

 private:
  bool encodeTerm(const Term& t, std::vector<Code>& out, std::uint32_t& depth) const;

  std::vector<std::int32_t> classOf_;       // per rank
  std::vector<std::vector<Code>> classes_;  // ranks ascending, two or more each
  boost::unordered_flat_map<std::string, Code> rank_;
};

// Node codes: the subterm's depth above the rank; rule heads carry the top bit.
inline constexpr Code kRankBits = 24;
inline constexpr Code kRankMask = (Code{1} << kRankBits) - 1;
inline constexpr Code kHeadBit = Code{1} << 31;
inline constexpr std::uint32_t kMaxCodedDepth = (Code{1} << (31 - kRankBits)) - 1;

// The codes of the rules of a sweep's pool by position, made front first.
// Used by one thread.
class RuleCodes {
 public:
  explicit RuleCodes(const Renamings& renamings) : renamings_(&renamings) {}

  // Makes the codes of every position up to i; rule(p) gives position p.
  template <class RuleAt>
  void extend(std::size_t i, RuleAt&& rule) {
    while (ends_.size() <= i) {
      renamings_->encode(rule(ends_.size()), codes_);
      ends_.push_back(codes_.size());
    }
  }
  // The codes of position i, made already; empty when the rule has none.
  // Valid until the next extend.
  RuleCode at(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return {codes_.data() + begin, ends_[i] - begin};
  }

 private:
  const Renamings* renamings_;
  std::vector<Code> codes_;
  std::vector<std::size_t> ends_;
};

enum class Verdict {
  First,    // no renaming comes earlier
  Later,    // a renaming comes earlier in the enumeration
  Unknown,  // the search for one was cut short
};

// The test of one candidate at a time, with its working space; one per thread.
class EarlierRenaming {
 public:
  explicit EarlierRenaming(const Renamings& renamings);

  // rules: the candidate's rules, system after system, each system's in
  // increasing order; ends: where each system's rules end.
  Verdict test(std::span<const RuleCode> rules, std::span<const std::size_t> ends);

 private:
  // 1: a renaming comes earlier; 0: none; -1: cut short.
  int search(std::size_t system, std::size_t j);
  // The least image of rule under the assignment against target: -1, 0 or 1.
  // On 0 the symbols it renamed stay renamed (on the undo list).
  int compareLeast(RuleCode rule, RuleCode target);
  void undoTo(std::size_t mark);

  const Renamings* renamings_;
  std::span<const RuleCode> rules_;
  std::span<const std::size_t> ends_;
  std::vector<std::int32_t> image_, preimage_;  // per rank, -1 when not renamed
  std::vector<Code> undo_;
  std::vector<char> used_;
  std::vector<std::size_t> ties_;
  std::int64_t budget_ = 0;
};

// The renamings of one sweep with what their test needs: the codes of the
// sweep's rules and the working space. Used by one thread.
class SweepRenamings {
 public:
  SweepRenamings(const util::RankedSignature& working, const std::vector<std::string>& kept)
      : renamings_(working, kept), codes_(renamings_), test_(renamings_) {}
  SweepRenamings(const SweepRenamings&) = delete;
  SweepRenamings& operator=(const SweepRenamings&) = delete;

  bool trivial() const { return renamings_.trivial(); }

  // The verdict on a candidate whose systems hold the rules at the given
  // pool positions; rule(p) gives position p.
  template <class RuleAt>
  Verdict of(std::span<const std::vector<std::size_t>* const> systems, RuleAt&& rule) {
    std::size_t last = 0;
    bool any = false;
    for (const auto* s : systems)
      for (std::size_t p : *s) {
        last = std::max(last, p);
        any = true;
      }
    if (any) codes_.extend(last, rule);
    rules_.clear();
    ends_.clear();
    auto less = [](RuleCode a, RuleCode b) {
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    };
    for (const auto* s : systems) {
      const std::size_t begin = rules_.size();
      for (std::size_t p : *s) {
        const RuleCode c = codes_.at(p);
        if (c.empty()) return Verdict::Unknown;
        rules_.push_back(c);
      }
      // In pool order already, unless a name occurs twice in the signature.
      const auto first = rules_.begin() + static_cast<std::ptrdiff_t>(begin);
      if (!std::is_sorted(first, rules_.end(), less)) std::sort(first, rules_.end(), less);
      for (auto r = first; r + 1 < rules_.end(); ++r)
        if (!less(*r, *(r + 1))) return Verdict::Unknown;
      ends_.push_back(rules_.size());
    }
    return test_.test(rules_, ends_);
  }

 private:
  Renamings renamings_;
  RuleCodes codes_;
  EarlierRenaming test_;
  std::vector<RuleCode> rules_;
  std::vector<std::size_t> ends_;
};

}  // namespace tarn::app
