#include "Renaming.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "Enumeration.hpp"
#include "FormulaCompiler/OrderFree.hpp"

namespace tarn::app {

namespace {

// An exhausted budget leaves the candidate to be decided; a search this long
// costs about what a small decision does.
constexpr std::int64_t kBudget = std::int64_t{1} << 14;

}  // namespace

Renamings::Renamings(const util::RankedSignature& working, const std::vector<std::string>& kept,
                     const Symmetries& more) {
  std::map<std::string, std::size_t> occurrences;
  for (const auto& [name, arity] : working) ++occurrences[name];
  const bool fits = working.size() <= kRankMask;
  classOf_.assign(fits ? working.size() : 0, -1);
  if (!fits) return;
  arity_.assign(working.size(), 0);
  permutable_.assign(working.size(), 0);
  auto among = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  std::map<std::int64_t, std::vector<Code>> byArity;
  for (std::size_t i = 0; i < working.size(); ++i) {
    const auto& [name, arity] = working[i];
    rank_.try_emplace(name, static_cast<Code>(i));
    arity_[i] = arity;
    const bool twice = occurrences[name] > 1;
    const bool stays = arity < 0 || twice || among(kept, name);
    if (!stays) byArity[arity].push_back(static_cast<Code>(i));
    if (more.argumentsKept && arity >= 2 && !twice && !among(*more.argumentsKept, name)) {
      permutable_[i] = 1;
      permutes_ = true;
    }
  }
  for (auto& [arity, ranks] : byArity) {
    if (ranks.size() < 2) continue;
    for (Code r : ranks) classOf_[r] = static_cast<std::int32_t>(classes_.size());
    classes_.push_back(std::move(ranks));
  }
  std::vector<std::size_t> sorted = more.systems;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) systemClass_ = more.systems;
}

double Renamings::groupSize() const {
  double n = 1;
  auto factorial = [&n](std::size_t k) {
    for (std::size_t i = 2; i <= k; ++i) n *= static_cast<double>(i);
  };
  for (const auto& c : classes_) factorial(c.size());
  for (std::size_t r = 0; r < permutable_.size(); ++r)
    if (permutable_[r]) factorial(arity(static_cast<Code>(r)));
  std::map<std::size_t, std::size_t> members;
  for (std::size_t c : systemClass_) ++members[c];
  for (const auto& [c, k] : members) factorial(k);
  return n;
}

namespace {

// The exchanges that a formula's orderFreeForm proves. The forms cost about
// as much as a few small decisions at most.
constexpr std::int64_t kExchangeBudget = std::int64_t{1} << 18;

// The classes of lists joined where exchanging two systems keeps the form.
void joinEquivalentExchanges(const formula::Formula& f, std::vector<std::size_t>& out) {
  std::int64_t budget = kExchangeBudget;
  const auto own = formula::orderFreeForm(f, budget);
  if (!own) return;
  const std::size_t count = out.size();
  std::vector<formula::Int> to(count);
  for (std::size_t j = 1; j < count; ++j) {
    for (std::size_t r = 0; r < j && budget > 0; ++r) {
      // The least member of a class that j is not in.
      if (out[r] != r || out[j] == out[r]) continue;
      for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<formula::Int>(i);
      to[r] = static_cast<formula::Int>(j);
      to[j] = static_cast<formula::Int>(r);
      const auto exchanged = formula::orderFreeForm(formula::renumberSystems(f, to), budget);
      if (!exchanged || *exchanged != *own) continue;
      // The classes of r and j become one, named by the least member.
      const std::size_t keep = std::min(out[r], out[j]), drop = std::max(out[r], out[j]);
      for (std::size_t& c : out)
        if (c == drop) c = keep;
    }
  }
}

}  // namespace

std::vector<std::size_t> interchangeableSystems(const formula::Formula& f, std::size_t count,
                                                SystemExchanges exchanges) {
  using formula::detail::Kind;
  using formula::detail::Node;
  std::vector<std::size_t> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = i;
  // Per system the lists that hold it, each with the direction.
  std::vector<std::vector<std::pair<std::size_t, bool>>> in(count);
  std::set<const Node*> seen;
  std::vector<const Node*> todo = {f.node()};
  std::size_t lists = 0;
  while (!todo.empty()) {
    const Node* n = todo.back();
    todo.pop_back();
    if (!seen.insert(n).second) continue;
    // A restriction renumbers the systems of its body.
    if (n->kind == Kind::Formula && n->tag == static_cast<std::uint8_t>(formula::Formula::Tag::FRestrict)) return out;
    for (const auto& k : n->kids) todo.push_back(k.get());
    if (n->trs.empty()) continue;
    for (const formula::Trs& t : n->trs)
      if (t.index >= 0 && static_cast<std::uint64_t>(t.index) < count)
        in[static_cast<std::size_t>(t.index)].emplace_back(lists, t.isBwd());
    ++lists;
  }
  for (auto& l : in) {
    std::sort(l.begin(), l.end());
    l.erase(std::unique(l.begin(), l.end()), l.end());
  }
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (in[j] == in[i]) {
        out[i] = out[j];
        break;
      }
  if (exchanges == SystemExchanges::Equivalent) joinEquivalentExchanges(f, out);
  return out;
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
    if (static_cast<std::int64_t>(t.args().size()) != arity_[rank]) return false;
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
    : renamings_(&renamings),
      image_(renamings.symbols(), -1),
      preimage_(renamings.symbols(), -1),
      order_(renamings.symbols()) {}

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

int EarlierRenaming::searchSystem(std::size_t i) {
  if (i == ends_.size()) return 0;
  if (!exchange_) return searchRules(i, i, begin(i));
  // Position i of the image holds a system of its class that no earlier
  // position took: one of a lower depth or fewer rules than the candidate's
  // own there comes earlier; those of the same depth and size are tried on,
  // each content once.
  const std::size_t cls = renamings_->systemClass(i), size = ends_[i] - begin(i);
  auto profile = [&](std::size_t s) {
    const std::size_t k = ends_[s] - begin(s);
    if (depth_[s] != depth_[i]) return depth_[s] < depth_[i] ? -1 : 1;
    return k == size ? 0 : k < size ? -1 : 1;
  };
  auto open = [&](std::size_t s) { return !usedSystem_[s] && renamings_->systemClass(s) == cls; };
  for (std::size_t s = 0; s < ends_.size(); ++s) {
    if (!open(s)) continue;
    if (--budget_ < 0) return -1;
    if (profile(s) < 0) return 1;
  }
  auto same = [&](std::size_t s, std::size_t t) {
    for (std::size_t k = 0; k < size; ++k)
      if (!std::equal(source_[begin(s) + k].begin(), source_[begin(s) + k].end(), source_[begin(t) + k].begin(),
                      source_[begin(t) + k].end()))
        return false;
    return true;
  };
  for (std::size_t s = 0; s < ends_.size(); ++s) {
    if (!open(s) || profile(s) != 0) continue;
    bool tried = false;
    for (std::size_t t = 0; t < s && !tried; ++t) tried = open(t) && profile(t) == 0 && same(s, t);
    if (tried) continue;
    usedSystem_[s] = 1;
    const int result = searchRules(i, s, begin(i));
    usedSystem_[s] = 0;
    if (result != 0) return result;
  }
  return 0;
}

int EarlierRenaming::searchRules(std::size_t i, std::size_t s, std::size_t j) {
  if (j == ends_[i]) return searchSystem(i + 1);
  const RuleCode target = rules_[j];
  // Position j of the renamed system is the least image of an unused rule of
  // s: below the candidate's own rule there, a renaming comes earlier; the
  // rules whose least image is that rule are each tried on.
  const std::size_t tiesFrom = ties_.size();
  const std::size_t mark = undo_.size();
  for (std::size_t r = begin(s); r < ends_[s]; ++r) {
    if (used_[r]) continue;
    if (--budget_ < 0) {
      ties_.resize(tiesFrom);
      return -1;
    }
    const int c = compareLeast(source_[r], target);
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
    compareLeast(source_[r], target);
    used_[r] = 1;
    result = searchRules(i, s, j + 1);
    used_[r] = 0;
    undoTo(mark);
  }
  ties_.resize(tiesFrom);
  return result;
}

// ------------------------------------------------------ argument permutations

std::size_t EarlierRenaming::skip(RuleCode c, std::size_t p) const {
  const std::size_t k = renamings_->arity(c[p] & kRankMask);
  ++p;
  for (std::size_t a = 0; a < k; ++a) p = skip(c, p);
  return p;
}

std::size_t EarlierRenaming::emit(RuleCode c, std::size_t p) {
  const Code rank = c[p] & kRankMask;
  images_.push_back(c[p]);
  ++p;
  const std::size_t k = renamings_->arity(rank);
  const std::vector<std::size_t>* order = rank < order_.size() && !order_[rank].empty() ? &order_[rank] : nullptr;
  if (order == nullptr) {
    for (std::size_t a = 0; a < k; ++a) p = emit(c, p);
    return p;
  }
  const std::size_t base = starts_.size();
  for (std::size_t a = 0; a < k; ++a) {
    starts_.push_back(p);
    p = skip(c, p);
  }
  for (std::size_t a = 0; a < k; ++a) emit(c, starts_[base + (*order)[a]]);
  starts_.resize(base);
  return p;
}

namespace {

// The variables of a term below each node, or -1 when a later argument
// holding variables is more than a variable: the term lists offer a term
// with variables only where no earlier argument has one.
std::int64_t listedVariables(const Renamings& r, std::span<const Code> side, std::size_t& p) {
  const Code rank = side[p++] & kRankMask;
  if (rank >= r.symbols()) return 1;
  std::int64_t total = 0;
  for (std::size_t a = 0, k = r.arity(rank); a < k; ++a) {
    const bool variable = (side[p] & kRankMask) >= r.symbols();
    const std::int64_t v = listedVariables(r, side, p);
    if (v < 0 || (v > 0 && total > 0 && !variable)) return -1;
    total += v;
  }
  return total;
}

}  // namespace

bool EarlierRenaming::listed(std::span<const Code> side) const {
  const Code symbols = static_cast<Code>(renamings_->symbols());
  if ((side[0] & kRankMask) >= symbols) return true;  // a variable
  // The term lists name the variables of a term x0, x1, ... in order.
  Code next = symbols;
  for (Code c : side)
    if ((c & kRankMask) >= symbols && (c & kRankMask) != next++) return false;
  std::size_t p = 0;
  return listedVariables(*renamings_, side, p) >= 0;
}

bool EarlierRenaming::permuteRule(RuleCode rule) {
  const std::size_t at = images_.size();
  images_.push_back(rule[0]);
  const std::size_t phase = emit(rule, 1);
  images_.push_back(rule[phase]);
  emit(rule, phase + 1);
  const Code symbols = static_cast<Code>(renamings_->symbols());
  auto variable = [symbols](Code c) { return (c & kRankMask) >= symbols; };
  const std::span<const Code> left = rule.subspan(1, phase - 1), right = rule.subspan(phase + 1);
  const std::span<Code> image(images_.data() + at, rule.size());
  const std::span<Code> imageLeft = image.subspan(1, phase - 1), imageRight = image.subspan(phase + 1);
  // The variables are named again in their old order, after the side that
  // has two or more and is not a variable itself: the other side is then
  // ground or a variable of its own.
  auto reordered = [&](std::span<const Code> side) {
    return !variable(side[0]) && std::count_if(side.begin(), side.end(), variable) >= 2;
  };
  const bool fromLeft = reordered(left);
  if (fromLeft || reordered(right)) {
    const std::span<const Code> from = fromLeft ? left : right;
    const std::span<const Code> to = fromLeft ? imageLeft : imageRight;
    relabel_.clear();
    for (std::size_t p = 0, q = 0; p < from.size(); ++p) {
      if (!variable(from[p])) continue;
      while (!variable(to[q])) ++q;
      relabel_.emplace_back(to[q++] & kRankMask, from[p] & kRankMask);
    }
    for (std::size_t a = 0; a < relabel_.size(); ++a)
      for (std::size_t b = 0; b < a; ++b)
        if (relabel_[a].second == relabel_[b].second) return false;  // not linear
    for (Code& c : image.subspan(1)) {
      if ((c & kHeadBit) != 0 || !variable(c)) continue;
      for (const auto& [old, renamed] : relabel_)
        if ((c & kRankMask) == old) {
          c = (c & ~kRankMask) | renamed;
          break;
        }
    }
  }
  return listed(imageLeft) && listed(imageRight);
}

bool EarlierRenaming::permuteSource() {
  images_.clear();
  imageEnds_.clear();
  for (const RuleCode& rule : rules_) {
    if (!permuteRule(rule)) return false;
    imageEnds_.push_back(images_.size());
  }
  bool moves = false;
  imageRules_.resize(rules_.size());
  for (std::size_t q = 0; q < rules_.size(); ++q) {
    const std::size_t from = q == 0 ? 0 : imageEnds_[q - 1];
    const RuleCode image(images_.data() + from, imageEnds_[q] - from);
    imageRules_[q] = image;
    moves = moves || !std::equal(image.begin(), image.end(), rules_[q].begin(), rules_[q].end());
  }
  source_ = imageRules_;
  // An image equal to the candidate was searched as the candidate.
  return moves;
}

int EarlierRenaming::searchPermutations() {
  moved_.clear();
  for (const RuleCode& rule : rules_)
    for (Code c : rule)
      if ((c & kHeadBit) == 0 && renamings_->permutes(c & kRankMask)) moved_.push_back(c & kRankMask);
  std::sort(moved_.begin(), moved_.end());
  moved_.erase(std::unique(moved_.begin(), moved_.end()), moved_.end());
  for (Code rank : moved_) {
    order_[rank].resize(renamings_->arity(rank));
    for (std::size_t a = 0; a < order_[rank].size(); ++a) order_[rank][a] = a;
  }
  int result = 0;
  while (result == 0) {
    // The next permutation, the last symbol's fastest; all back in order
    // after the last one.
    std::size_t m = moved_.size();
    while (m > 0 && !std::next_permutation(order_[moved_[m - 1]].begin(), order_[moved_[m - 1]].end())) --m;
    if (m == 0) break;
    budget_ -= static_cast<std::int64_t>(rules_.size()) + 1;
    if (budget_ < 0) {
      result = -1;
      break;
    }
    if (!permuteSource()) continue;
    result = searchSystem(0);
    undoTo(0);
  }
  for (Code rank : moved_) order_[rank].clear();
  return result;
}

Verdict EarlierRenaming::test(std::span<const RuleCode> rules, std::span<const std::size_t> ends) {
  if (renamings_->trivial()) return Verdict::First;
  rules_ = rules;
  ends_ = ends;
  exchange_ = renamings_->exchangesSystems(ends.size());
  source_ = rules;
  used_.assign(rules.size(), 0);
  if (exchange_) {
    usedSystem_.assign(ends.size(), 0);
    depth_.assign(ends.size(), 0);
    for (std::size_t s = 0; s < ends.size(); ++s)
      for (std::size_t j = begin(s); j < ends[s]; ++j) depth_[s] = std::max(depth_[s], (rules[j][0] & ~kHeadBit) >> 1);
  }
  budget_ = kBudget;
  // Without renamings and exchanges the candidate is its own only image.
  int r = 0;
  if (renamings_->renames() || exchange_) {
    r = searchSystem(0);
    undoTo(0);
  }
  if (r == 0 && renamings_->permutesArguments()) r = searchPermutations();
  return r > 0 ? Verdict::Later : r == 0 ? Verdict::First : Verdict::Unknown;
}

}  // namespace tarn::app
