// Candidates that are images of earlier ones under a symmetry of the
// formula. A formula names no symbol and no argument position, so
// exchanging symbols of one arity, or the argument positions of a symbol, in
// all systems of a candidate at once maps every model to an isomorphic one
// and keeps the answer, as long as the symbols of the fixed systems stay
// where they are: permuting the arguments of a symbol at every node is a
// bijection on the terms (fresh constants included) that commutes with
// contexts and substitutions, so it maps the steps of the rules to the steps
// of their images, root steps to root steps, steps below the root to steps
// below it and parallel steps to parallel steps, and with them normal forms,
// reducts and their numbers; equality it keeps. A rule whose variables it
// reorders is taken with its variables named again in their old order, which
// leaves its steps as they are. Where the formula cannot tell some of the
// synthesised systems apart (every system list it holds takes all of them or
// none, in each direction, or exchanging them gives a formula proven
// equivalent), exchanging them in a candidate keeps the answer too. The
// enumeration of a depth holds every renaming and every exchange of systems
// of each of its candidates, and the first candidate that holds ends the
// search; so a candidate with an image earlier in the enumeration is reached
// only once that image was answered false, and is false itself. An argument
// permutation may lead out of the enumeration, whose terms take variables at
// a later argument only as bare variables; such an image is not used.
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
// it first occurs, so only rules whose images tie need to be tried further;
// the systems that may stand at a position are tried the same way, and the
// argument permutations of the symbols a candidate holds one after another.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "FormulaLanguage/Type.hpp"
#include "Type.hpp"
#include "Util/RankedSignature.hpp"

namespace tarn::app {

using Code = std::uint32_t;
// The codes of one rule.
using RuleCode = std::span<const Code>;

// What the test may use besides the renamings.
struct Symmetries {
  // The symbols whose argument positions stay, when the others' may be
  // permuted; nothing when no argument position may be.
  std::optional<std::vector<std::string>> argumentsKept;
  // Per position of a candidate its class: positions of one class may be
  // exchanged. Empty when none may.
  std::vector<std::size_t> systems;
};

// The renamings of a working signature: permutations of the symbols of one
// arity that keep the given symbols (those of the fixed systems). A name
// that occurs twice in the signature stays too, and takes the code of its
// first place: the enumeration then holds a term with that name at several
// positions, and the codes order terms, rules and systems by their first
// positions. A system's rules are compared in the order of their codes, and
// one that holds two rules of the same codes is left to its decision. With
// the symmetries also the permutations of the arguments of each symbol of
// two or more arguments that they do not keep and whose name occurs once,
// and the exchanges of systems.
class Renamings {
 public:
  Renamings(const util::RankedSignature& working, const std::vector<std::string>& kept, const Symmetries& more = {});

  // No two symbols can be exchanged, no arguments and no systems.
  bool trivial() const { return classes_.empty() && !permutes_ && systemClass_.empty(); }
  // The number of symmetries.
  double groupSize() const;

  // Appends the codes of a rule of the enumeration; false (with out as it
  // was) when the rule has none: a symbol outside the signature or with
  // another number of arguments, a variable not named as generated, or a
  // depth or index beyond the codes.
  bool encode(const Rule& rule, std::vector<Code>& out) const;

  // For the test: the class of a symbol rank, or -1 when it stays.
  std::int32_t classOf(Code rank) const { return rank < classOf_.size() ? classOf_[rank] : -1; }
  const std::vector<Code>& members(std::int32_t c) const { return classes_[static_cast<std::size_t>(c)]; }
  std::size_t symbols() const { return classOf_.size(); }
  // The arguments of a rank (none for a variable), and whether they may be permuted.
  std::size_t arity(Code rank) const {
    return rank < arity_.size() && arity_[rank] > 0 ? static_cast<std::size_t>(arity_[rank]) : 0;
  }
  bool permutes(Code rank) const { return rank < permutable_.size() && permutable_[rank]; }
  bool permutesArguments() const { return permutes_; }
  bool renames() const { return !classes_.empty(); }
  // Whether positions of a candidate of that many systems may be exchanged;
  // the class of position i.
  bool exchangesSystems(std::size_t systems) const { return systemClass_.size() == systems; }
  std::size_t systemClass(std::size_t i) const { return systemClass_[i]; }

 private:
  bool encodeTerm(const Term& t, std::vector<Code>& out, std::uint32_t& depth) const;

  std::vector<std::int32_t> classOf_;       // per rank
  std::vector<std::vector<Code>> classes_;  // ranks ascending, two or more each
  std::vector<std::int64_t> arity_;         // per rank
  std::vector<char> permutable_;            // per rank
  bool permutes_ = false;
  std::vector<std::size_t> systemClass_;  // empty unless two positions share a class
  boost::unordered_flat_map<std::string, Code> rank_;
};

// The classes of the systems 0 .. count-1 that a formula without
// restrictions (the decision's form) cannot tell apart: per system the least
// system of its class. Two systems share a class when every list of system
// references in the formula holds both or neither, in each direction; the
// formula is then the same, up to the order of its lists, when they are
// exchanged, and a list stands for the union of its systems. With the
// equivalent exchanges also when the formula with the two exchanged has the
// formula's own orderFreeForm (FormulaCompiler/OrderFree.hpp), which only
// equivalent formulas share. Exchanges that keep the answer make a group, so
// a class is closed under exchanging any two of its systems: one found
// exchangeable with a member of a class joins it, and classes that it joins
// merge. A system is tried against the least member of each class before it.
std::vector<std::size_t> interchangeableSystems(const formula::Formula& f, std::size_t count,
                                                SystemExchanges exchanges = SystemExchanges::Lists);

// Node codes: the subterm's depth above the rank; rule heads carry the top bit.
inline constexpr Code kRankBits = 24;
inline constexpr Code kRankMask = (Code{1} << kRankBits) - 1;
inline constexpr Code kHeadBit = Code{1} << 31;
inline constexpr std::uint32_t kMaxCodedDepth = (Code{1} << (31 - kRankBits)) - 1;

// The codes of the rules of a sweep's pool by position, made front first;
// or, where every candidate holds one rule at most, those of the last
// position asked for alone, which is all a candidate needs. Used by one
// thread.
class RuleCodes {
 public:
  RuleCodes(const Renamings& renamings, bool lastOnly) : renamings_(&renamings), lastOnly_(lastOnly) {}

  bool lastOnly() const { return lastOnly_; }
  // Makes the codes of every position up to i (of i alone when only the
  // last is kept); rule(p) gives position p.
  template <class RuleAt>
  void extend(std::size_t i, RuleAt&& rule) {
    if (lastOnly_) {
      if (ends_.size() == 1 && last_ == i) return;
      codes_.clear();
      renamings_->encode(rule(i), codes_);
      ends_.assign(1, codes_.size());
      last_ = i;
      return;
    }
    while (ends_.size() <= i) {
      renamings_->encode(rule(ends_.size()), codes_);
      ends_.push_back(codes_.size());
    }
  }
  // The codes of position i, made already; empty when the rule has none.
  // Valid until the next extend.
  RuleCode at(std::size_t i) const {
    if (lastOnly_) return i == last_ ? RuleCode{codes_.data(), codes_.size()} : RuleCode{};
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return {codes_.data() + begin, ends_[i] - begin};
  }

 private:
  const Renamings* renamings_;
  bool lastOnly_;
  std::size_t last_ = 0;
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
  // Whether the image of the candidate under a renaming (and an exchange of
  // systems) of the source comes before the candidate, the positions before
  // i tied already: 1 when it does, 0 when not, -1 when cut short.
  int searchSystem(std::size_t i);
  // The same with system s at position i and the rules of i before j tied.
  int searchRules(std::size_t i, std::size_t s, std::size_t j);
  // The least image of rule under the assignment against target: -1, 0 or 1.
  // On 0 the symbols it renamed stay renamed (on the undo list).
  int compareLeast(RuleCode rule, RuleCode target);
  void undoTo(std::size_t mark);
  // The argument permutations of the symbols of the candidate, after the
  // identity: 1 when one leads to an earlier image, 0 when none, -1 when cut short.
  int searchPermutations();
  // The source under the current argument permutations; false when an image
  // is not in the enumeration.
  bool permuteSource();
  bool permuteRule(RuleCode rule);
  std::size_t emit(RuleCode c, std::size_t p);
  std::size_t skip(RuleCode c, std::size_t p) const;
  bool listed(std::span<const Code> side) const;
  std::size_t begin(std::size_t system) const { return system == 0 ? 0 : ends_[system - 1]; }

  const Renamings* renamings_;
  std::span<const RuleCode> rules_;  // the candidate
  std::span<const std::size_t> ends_;
  std::span<const RuleCode> source_;  // what is renamed: the candidate or its argument permutation
  bool exchange_ = false;
  std::vector<std::uint32_t> depth_;  // per system
  std::vector<char> usedSystem_;
  std::vector<std::int32_t> image_, preimage_;  // per rank, -1 when not renamed
  std::vector<Code> undo_;
  std::vector<char> used_;
  std::vector<std::size_t> ties_;
  std::int64_t budget_ = 0;
  // The argument permutations: per rank the argument at each position (empty:
  // as it is), the ranks they move, the image codes and working space.
  std::vector<std::vector<std::size_t>> order_;
  std::vector<Code> moved_;
  std::vector<Code> images_;
  std::vector<RuleCode> imageRules_;
  std::vector<std::size_t> imageEnds_, starts_;
  std::vector<std::pair<Code, Code>> relabel_;
};

// The symmetries of one sweep with what their test needs: the codes of the
// sweep's rules and the working space. Used by one thread.
class SweepRenamings {
 public:
  // oneRule: every candidate holds one rule at most.
  SweepRenamings(const util::RankedSignature& working, const std::vector<std::string>& kept,
                 const Symmetries& more = {}, bool oneRule = false)
      : renamings_(working, kept, more), codes_(renamings_, oneRule), test_(renamings_) {}
  SweepRenamings(const SweepRenamings&) = delete;
  SweepRenamings& operator=(const SweepRenamings&) = delete;

  bool trivial() const { return renamings_.trivial(); }

  // The verdict on a candidate whose systems hold the rules at the given
  // pool positions; rule(p) gives position p.
  template <class RuleAt>
  Verdict of(std::span<const std::vector<std::size_t>* const> systems, RuleAt&& rule) {
    std::size_t last = 0, count = 0;
    for (const auto* s : systems)
      for (std::size_t p : *s) {
        last = std::max(last, p);
        ++count;
      }
    if (count > 1 && codes_.lastOnly()) return Verdict::Unknown;
    if (count > 0) codes_.extend(last, rule);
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
      // A code twice in one system: no verdict. The system may be empty, so
      // nothing steps from its end.
      if (std::adjacent_find(first, rules_.end(), [&](RuleCode a, RuleCode b) { return !less(a, b); }) != rules_.end())
        return Verdict::Unknown;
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
