#include "Renaming.hpp"

#include <algorithm>
#include <map>

#include "Enumeration.hpp"

namespace tarn::app {

namespace {

// An exhausted budget leaves the candidate to be decided; a search this long
// costs about what a small decision does.
constexpr std::int64_t kBudget = std::int64_t{1} << 14;

}  // namespace

Renamings::Renamings(const util::RankedSignature& working, const std::vector<std::string>& kept) {
  std::map<std::string, std::size_t> occurrences;
  for (const auto& [name, arity] : working) ++occurrences[name];
  const bool fits = working.size() <= kRankMask;
  classOf_.assign(fits ? working.size() : 0, -1);
  if (!fits) return;
  std::map<std::int64_t, std::vector<Code>> byArity;
  for (std::size_t i = 0; i < working.size(); ++i) {
    const auto& [name, arity] = working[i];
    rank_.try_emplace(name, static_cast<Code>(i));
    const bool stays = arity < 0 || occurrences[name] > 1 || std::find(kept.begin(), kept.end(), name) != kept.end();
    if (!stays) byArity[arity].push_back(static_cast<Code>(i));
  }
  for (auto& [arity, ranks] : byArity) {
    if (ranks.size() < 2) continue;
    for (Code r : ranks) classOf_[r] = static_cast<std::int32_t>(classes_.size());
    classes_.push_back(std::move(ranks));
  }
}

double Renamings::groupSize() const {
  double n = 1;
  for (const auto& c : classes_)
    for (std::size_t i = 2; i <= c.size(); ++i) n *= static_cast<double>(i);
  return n;
}

bool Renamings::encodeTerm(const Term& t, std::vector<Code>& out, std::uint32_t& depth) const {
  const std::size_t at = out.size();
  out.push_back(0);
  Code rank = 0;
  depth = 0;
  if (t.isVar()) {
    const std::int64_t i = generatedVariableIndex(t.var());
    if (i < 0 || static_cast<std::uint64_t>(i) + symbols() > kRankMask) return false;
    rank = static_cast<Code>(symbols() + static_cast<std::uint64_t>(i));
  } else {
    const auto it = rank_.find(t.symbol());
    if (it == rank_.end()) return false;
    rank = it->second;
    for (const auto& a : t.args()) {
      std::uint32_t d = 0;
      if (!encodeTerm(a, out, d)) return false;
      depth = std::max(depth, d + 1);
    }
    if (depth > kMaxCodedDepth) return false;
  }
  out[at] = (depth << kRankBits) | rank;
  return true;
}

bool Renamings::encode(const Rule& rule, std::vector<Code>& out) const {
  const std::size_t start = out.size();
  out.push_back(0);
  std::uint32_t left = 0, right = 0;
  if (!encodeTerm(rule.lhs, out, left)) {
    out.resize(start);
    return false;
  }
  const std::size_t phase = out.size();
  out.push_back(0);
  if (!encodeTerm(rule.rhs, out, right)) {
    out.resize(start);
    return false;
  }
  // The rules of depth e: those with a left side of depth e come first, and
  // for one left side the right sides of depth e before the shallower ones.
  const std::uint32_t e = std::max(left, right);
  const Code block = left == e ? 0 : 1;
  out[start] = kHeadBit | (e << 1) | block;
  out[phase] = kHeadBit | (block == 0 && right < e ? 1 : 0);
  return true;
}

// ------------------------------------------------------------------ the test

EarlierRenaming::EarlierRenaming(const Renamings& renamings)
    : renamings_(&renamings), image_(renamings.symbols(), -1), preimage_(renamings.symbols(), -1) {}

void EarlierRenaming::undoTo(std::size_t mark) {
  while (undo_.size() > mark) {
    const Code x = undo_.back();
    undo_.pop_back();
    preimage_[static_cast<std::size_t>(image_[x])] = -1;
    image_[x] = -1;
  }
}

int EarlierRenaming::compareLeast(RuleCode rule, RuleCode target) {
  const std::size_t mark = undo_.size();
  const std::size_t n = std::min(rule.size(), target.size());
  for (std::size_t p = 0; p < n; ++p) {
    Code c = rule[p];
    if ((c & kHeadBit) == 0) {
      const Code x = c & kRankMask;
      const std::int32_t cls = renamings_->classOf(x);
      if (cls >= 0) {
        if (image_[x] < 0) {
          // The least symbol of the class that is no other's image.
          for (Code y : renamings_->members(cls))
            if (preimage_[y] < 0) {
              image_[x] = static_cast<std::int32_t>(y);
              preimage_[y] = static_cast<std::int32_t>(x);
              undo_.push_back(x);
              break;
            }
        }
        c = (c & ~kRankMask) | static_cast<Code>(image_[x]);
      }
    }
    if (c != target[p]) {
      undoTo(mark);
      return c < target[p] ? -1 : 1;
    }
  }
  if (rule.size() != target.size()) {
    undoTo(mark);
    return rule.size() < target.size() ? -1 : 1;
  }
  return 0;
}

int EarlierRenaming::search(std::size_t system, std::size_t j) {
  while (system < ends_.size() && j == ends_[system]) ++system;
  if (system == ends_.size()) return 0;
  const std::size_t begin = system == 0 ? 0 : ends_[system - 1], end = ends_[system];
  const RuleCode target = rules_[j];
  // Position j of the renamed system is the least image of an unused rule:
  // below the candidate's own rule there, a renaming comes earlier; the rules
  // whose least image is that rule are each tried on.
  const std::size_t tiesFrom = ties_.size();
  const std::size_t mark = undo_.size();
  for (std::size_t r = begin; r < end; ++r) {
    if (used_[r]) continue;
    if (--budget_ < 0) {
      ties_.resize(tiesFrom);
      return -1;
    }
    const int c = compareLeast(rules_[r], target);
    if (c < 0) {
      ties_.resize(tiesFrom);
      return 1;
    }
    if (c == 0) {
      ties_.push_back(r);
      undoTo(mark);
    }
  }
  int result = 0;
  for (std::size_t t = tiesFrom; t < ties_.size() && result == 0; ++t) {
    const std::size_t r = ties_[t];
    compareLeast(rules_[r], target);
    used_[r] = 1;
    result = search(system, j + 1);
    used_[r] = 0;
    undoTo(mark);
  }
  ties_.resize(tiesFrom);
  return result;
}

Verdict EarlierRenaming::test(std::span<const RuleCode> rules, std::span<const std::size_t> ends) {
  if (renamings_->trivial()) return Verdict::First;
  rules_ = rules;
  ends_ = ends;
  used_.assign(rules.size(), 0);
  budget_ = kBudget;
  const int r = search(0, 0);
  undoTo(0);
  return r > 0 ? Verdict::Later : r == 0 ? Verdict::First : Verdict::Unknown;
}

}  // namespace tarn::app
