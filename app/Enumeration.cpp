#include "Enumeration.hpp"

#include <algorithm>
#include <optional>
#include <span>

#include "Util/Odometer.hpp"

namespace tarn::app {

// ------------------------------------------------------------ term lists

std::string generatedVariableName(std::size_t i) { return "x" + std::to_string(i); }

std::int64_t generatedVariableIndex(const std::string& name) {
  if (name.size() < 2 || name[0] != 'x') return -1;
  if (name[1] == '0' && name.size() > 2) return -1;
  std::int64_t v = 0;
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    if (v > (INT64_MAX - 9) / 10) return -1;
    v = v * 10 + (name[i] - '0');
  }
  return v;
}

Term generatedVariable(std::size_t i) { return Term::Var(generatedVariableName(i)); }

Term TermList::at(std::size_t i) const {
  if (isVariable(i)) return generatedVariable(i - lead_.size());
  return stored(i);
}

void TermList::push_back(Term t) {
  if (vars_ > 0)
    trail_.push_back(std::move(t));
  else
    lead_.push_back(std::move(t));
}

void TermList::append(const TermList& more) {
  if (more.vars_ > 0 && vars_ == 0) {
    lead_.insert(lead_.end(), more.lead_.begin(), more.lead_.end());
    vars_ = more.vars_;
    trail_ = more.trail_;
    return;
  }
  // A list holds one stretch of variables; the second one is spelt out.
  for (std::size_t i = 0; i < more.size(); ++i) push_back(more.at(i));
}

std::vector<Term> TermList::toVector() const {
  std::vector<Term> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.push_back(at(i));
  return out;
}

bool TermStream::has(std::size_t i) {
  while (gen_ && list_.size() <= i) {
    if (auto t = gen_()) {
      list_.push_back(std::move(*t));
    } else {
      gen_ = nullptr;
    }
  }
  return i < list_.size();
}

const TermList& TermStream::all() {
  while (gen_) has(list_.size());
  return list_;
}

// ------------------------------------------------------------- helpers

std::vector<std::string> variablesOfTerms(const std::vector<Term>& ts) {
  std::vector<std::string> out;
  for (const auto& t : ts) util::appendVars(t, out);
  return out;
}

std::vector<Term> canonicalVariableList(std::int64_t n) {
  std::vector<Term> out;
  for (std::int64_t i = 0; i < n; ++i) out.push_back(generatedVariable(static_cast<std::size_t>(i)));
  return out;
}

bool hasCanonicalVariables(const std::vector<Term>& ts) {
  const auto vars = variablesOfTerms(ts);
  for (std::size_t i = 0; i < vars.size(); ++i)
    if (generatedVariableIndex(vars[i]) != static_cast<std::int64_t>(i)) return false;
  return true;
}

std::int64_t termDepth(const Term& t) {
  if (t.isVar() || t.args().empty()) return 0;
  std::int64_t d = 0;
  for (const auto& a : t.args()) d = std::max(d, termDepth(a));
  return d + 1;
}

// ------------------------------------------------------------------ terms

bool isFunctionSymbol(const util::RankedSymbol& entry) { return entry.second != 0; }

namespace {

// The variables of a term as generated indices: "x<i>" gives i. A term fits
// an argument position when its variables are exactly offset, offset+1, ...
struct VarShape {
  std::size_t count = 0;
  std::int64_t first = 0;
  bool consecutive = true;  // all names canonical and numbered first, first+1, ...
};

VarShape shapeOf(const Term& t) {
  VarShape s;
  std::vector<std::string> vars;
  util::appendVars(t, vars);
  s.count = vars.size();
  for (std::size_t i = 0; i < vars.size(); ++i) {
    const std::int64_t v = generatedVariableIndex(vars[i]);
    if (v < 0 || (i > 0 && v != s.first + static_cast<std::int64_t>(i))) {
      s.consecutive = false;
      break;
    }
    if (i == 0) s.first = v;
  }
  return s;
}

bool fitsAt(const VarShape& s, std::int64_t offset) { return s.count == 0 || (s.consecutive && s.first == offset); }

// The shapes of the terms of a list; a generated variable's is its index.
class Shapes {
 public:
  explicit Shapes(const TermList& terms) : terms_(&terms) {
    stored_.reserve(terms.storedCount());
    for (std::size_t i = 0; i < terms.size(); ++i) {
      if (terms.isVariable(i)) i = terms.variablesEnd();
      if (i < terms.size()) stored_.push_back(shapeOf(terms.stored(i)));
    }
  }
  VarShape operator[](std::size_t i) const {
    if (terms_->isVariable(i)) return VarShape{1, static_cast<std::int64_t>(i - terms_->variablesBegin()), true};
    return stored_[terms_->storedIndex(i)];
  }
  // The first position from i on that may fit at offset as far as the
  // generated variables tell: of them only x<offset> does.
  std::size_t skipVariables(std::size_t i, std::int64_t offset) const {
    if (!terms_->isVariable(i)) return i;
    const std::size_t j = i - terms_->variablesBegin(), o = static_cast<std::size_t>(offset);
    if (j <= o && o < terms_->variableCount()) return terms_->variablesBegin() + o;
    return terms_->variablesEnd();
  }

 private:
  const TermList* terms_;
  std::vector<VarShape> stored_;
};

// Argument tuples of one symbol of arity n >= 2 over all earlier terms that
// hold a term of the previous depth and have canonical variables, in
// lexicographic order; prefixes that cannot be completed are skipped. The
// positions are kept only as deep as a prefix has reached.
class TupleOdometer {
 public:
  TupleOdometer(std::size_t n, const TermList* terms, const Shapes* shapes, std::size_t stretchStart)
      : n_(n), terms_(terms), shapes_(shapes), stretch_(stretchStart), idx_(1, 0), offset_(1, 0), hasNew_(1, false) {}

  std::optional<std::vector<Term>> next() {
    const std::size_t m = terms_->size();
    if (done_ || m == 0) return std::nullopt;
    while (true) {
      if (idx_[p_] >= m) {
        if (p_ == 0) {
          done_ = true;
          return std::nullopt;
        }
        --p_;
        ++idx_[p_];
        continue;
      }
      const bool last = p_ + 1 == n_;
      if (last && !hasNew_[p_] && idx_[p_] < stretch_) {
        idx_[p_] = stretch_;
        continue;
      }
      if (const std::size_t i = shapes_->skipVariables(idx_[p_], offset_[p_]); i != idx_[p_]) {
        idx_[p_] = i;
        continue;
      }
      const VarShape s = (*shapes_)[idx_[p_]];
      if (!fitsAt(s, offset_[p_])) {
        ++idx_[p_];
        continue;
      }
      if (last) {
        std::vector<Term> args;
        args.reserve(n_);
        for (std::size_t q = 0; q <= p_; ++q) args.push_back(terms_->at(idx_[q]));
        ++idx_[p_];
        return args;
      }
      if (idx_.size() == p_ + 1) {
        idx_.push_back(0);
        offset_.push_back(0);
        hasNew_.push_back(false);
      }
      offset_[p_ + 1] = offset_[p_] + static_cast<std::int64_t>(s.count);
      hasNew_[p_ + 1] = hasNew_[p_] || idx_[p_] >= stretch_;
      ++p_;
      idx_[p_] = 0;
    }
  }

 private:
  std::size_t n_;
  const TermList* terms_;
  const Shapes* shapes_;
  std::size_t stretch_;
  std::vector<std::size_t> idx_;
  std::vector<std::int64_t> offset_;
  std::vector<bool> hasNew_;
  std::size_t p_ = 0;
  bool done_ = false;
};

struct TermGenerator {
  util::RankedSignature signature;
  std::shared_ptr<const TermList> all;
  std::size_t stretch = 0;  // first index of the previous depth's terms
  std::shared_ptr<const Shapes> shapes;
  std::size_t entry = 0;
  std::size_t unaryPos = 0;
  std::optional<TupleOdometer> tuples;

  std::optional<Term> operator()() {
    while (entry < signature.size()) {
      const auto& [f, n] = signature[entry];
      if (!isFunctionSymbol(signature[entry]) || n < 0) {
        ++entry;
        continue;
      }
      if (n == 1) {
        while (unaryPos + stretch < all->size()) {
          const std::size_t i = shapes->skipVariables(stretch + unaryPos, 0);
          if (i >= all->size()) break;
          unaryPos = i - stretch + 1;
          if (fitsAt((*shapes)[i], 0)) return Term::Fun(f, {all->at(i)});
        }
        unaryPos = 0;
        ++entry;
        continue;
      }
      if (!tuples) tuples.emplace(static_cast<std::size_t>(n), all.get(), shapes.get(), stretch);
      if (auto args = tuples->next()) return Term::Fun(f, std::move(*args));
      tuples.reset();
      ++entry;
    }
    return std::nullopt;
  }
};

}  // namespace

std::shared_ptr<TermStream> newTermStream(const util::RankedSignature& signature, std::int64_t vars,
                                          std::shared_ptr<const TermList> allTerms, std::size_t prevNewCount) {
  if (prevNewCount == 0 && allTerms->size() == 0) {
    std::vector<Term> constants;
    for (const auto& [c, n] : signature)
      if (n == 0) constants.push_back(Term::Fun(c));
    return std::make_shared<TermStream>(TermList(std::move(constants), vars > 0 ? static_cast<std::size_t>(vars) : 0));
  }
  if (prevNewCount == 0) return std::make_shared<TermStream>(TermList());
  auto g = std::make_shared<TermGenerator>();
  g->signature = signature;
  g->all = allTerms;
  g->stretch = allTerms->size() - prevNewCount;
  g->shapes = std::make_shared<const Shapes>(*allTerms);
  return std::make_shared<TermStream>([g] { return (*g)(); });
}

// ------------------------------------------------------------------ rules

namespace {

struct SideInfo {
  bool linear = false;
  bool ground = false;
  bool isVar = false;
  std::vector<std::string> vars;  // sorted
};

SideInfo infoOf(const Term& t) {
  SideInfo s;
  s.vars = util::termVars(t);
  std::sort(s.vars.begin(), s.vars.end());
  s.linear = std::adjacent_find(s.vars.begin(), s.vars.end()) == s.vars.end();
  s.ground = s.vars.empty();
  s.isVar = t.isVar();
  return s;
}

bool disjoint(const SideInfo& a, const SideInfo& b) {
  auto i = a.vars.begin(), j = b.vars.begin();
  while (i != a.vars.end() && j != b.vars.end()) {
    if (*i == *j) return false;
    if (*i < *j)
      ++i;
    else
      ++j;
  }
  return true;
}

// The side information of a term list, kept for its stored terms; a
// generated variable's is made when asked for, in the caller's slot.
class SideInfos {
 public:
  // Extends the information up to position i of terms (which must exist).
  const SideInfo& at(const TermList& terms, std::size_t i, SideInfo& slot) {
    if (terms.isVariable(i)) {
      slot = SideInfo{true, false, true, {generatedVariableName(i - terms.variablesBegin())}};
      return slot;
    }
    const std::size_t k = terms.storedIndex(i);
    while (stored_.size() <= k) stored_.push_back(infoOf(terms.stored(nthStored(terms, stored_.size()))));
    return stored_[k];
  }

 private:
  static std::size_t nthStored(const TermList& terms, std::size_t k) {
    return k < terms.variablesBegin() ? k : k + terms.variableCount();
  }
  std::vector<SideInfo> stored_;
};

// Walks the two blocks: new left sides against new then old right sides, then
// old left sides against new right sides. Without lv a generated variable is
// neither side of a rule, so the walk steps over all of them at once.
struct RuleGenerator {
  bool lv = false;
  std::shared_ptr<TermStream> fresh;
  std::shared_ptr<const TermList> old;
  SideInfos freshInfo, oldInfo;
  SideInfo leftSlot, rightSlot;
  int block = 1;
  std::size_t l = 0;
  int phase = 0;  // 0: right sides from the new terms, 1: from the old ones
  std::size_t r = 0;

  bool leftOk(const SideInfo& s) const { return s.linear && (lv || !s.isVar); }
  bool rightOk(const SideInfo& left, const SideInfo& right) const {
    if (!right.linear) return false;
    return lv ? disjoint(left, right) : right.ground;
  }
  // Steps over the generated variables at position i when they cannot take part.
  bool skipped(const TermList& terms, std::size_t& i) const {
    if (lv || !terms.isVariable(i)) return false;
    i = terms.variablesEnd();
    return true;
  }

  std::optional<Rule> operator()() {
    while (block == 1) {
      if (!fresh->has(l)) {
        block = 2;
        l = 0;
        r = 0;
        break;
      }
      const TermList& n = fresh->produced();
      if (skipped(n, l)) continue;
      const SideInfo& left = freshInfo.at(n, l, leftSlot);
      if (!leftOk(left)) {
        ++l;
        continue;
      }
      if (phase == 0) {
        while (fresh->has(r)) {
          const TermList& nr = fresh->produced();
          if (skipped(nr, r)) continue;
          const std::size_t i = r++;
          // The right side first: extending the information moves it, and
          // the left side's is there already.
          const SideInfo& right = freshInfo.at(nr, i, rightSlot);
          if (rightOk(freshInfo.at(nr, l, leftSlot), right)) return Rule{nr.at(l), nr.at(i)};
        }
        phase = 1;
        r = 0;
      }
      while (r < old->size()) {
        if (skipped(*old, r)) continue;
        const std::size_t i = r++;
        if (rightOk(freshInfo.at(n, l, leftSlot), oldInfo.at(*old, i, rightSlot))) return Rule{n.at(l), old->at(i)};
      }
      ++l;
      phase = 0;
      r = 0;
    }
    while (l < old->size()) {
      if (skipped(*old, l)) continue;
      if (!leftOk(oldInfo.at(*old, l, leftSlot))) {
        ++l;
        continue;
      }
      while (fresh->has(r)) {
        const TermList& n = fresh->produced();
        if (skipped(n, r)) continue;
        const std::size_t i = r++;
        if (rightOk(oldInfo.at(*old, l, leftSlot), freshInfo.at(n, i, rightSlot))) return Rule{old->at(l), n.at(i)};
      }
      ++l;
      r = 0;
    }
    return std::nullopt;
  }
};

}  // namespace

std::shared_ptr<LazyList<Rule>> newRuleStream(bool lv, std::shared_ptr<TermStream> newTerms,
                                              std::shared_ptr<const TermList> oldTerms) {
  auto g = std::make_shared<RuleGenerator>();
  g->lv = lv;
  g->fresh = std::move(newTerms);
  g->old = std::move(oldTerms);
  return std::make_shared<LazyList<Rule>>([g] { return (*g)(); });
}

// ---------------------------------------------------------------- systems

bool ruleReachesDepth(std::int64_t d, const Rule& r) { return termDepth(r.lhs) >= d || termDepth(r.rhs) >= d; }

SystemCombinations::SystemCombinations(std::shared_ptr<LazyList<Rule>> newRules,
                                       std::shared_ptr<const std::vector<Rule>> allRules, std::int64_t minNumRules,
                                       std::int64_t maxNumRules, std::int64_t d)
    : fresh_(std::move(newRules)),
      old_(std::move(allRules)),
      maxNumRules_(maxNumRules),
      depth_(d),
      k_(std::max<std::int64_t>(minNumRules, 0)) {}

bool SystemCombinations::reaches(std::size_t i) {
  while (reach_.size() <= i) reach_.push_back(ruleReachesDepth(depth_, rule(reach_.size())));
  return reach_[i];
}

bool SystemCombinations::accepted() {
  if (depth_ == 0) return true;
  for (auto i : idx_)
    if (reaches(i)) return true;
  return false;
}

bool SystemCombinations::next() {
  while (!done_) {
    if (!started_) {
      // A size beyond the pool is empty, and so is every larger one; the
      // pool is asked before anything of that size is made.
      if (k_ > maxNumRules_ || (k_ > 0 && !has(static_cast<std::size_t>(k_) - 1))) {
        done_ = true;
        break;
      }
      started_ = true;
      idx_.resize(static_cast<std::size_t>(k_));
      for (std::size_t i = 0; i < idx_.size(); ++i) idx_[i] = i;
    } else if (!util::nextCombination(idx_, [this](std::size_t i) { return has(i); })) {
      if (k_ == maxNumRules_) {
        done_ = true;
        break;
      }
      ++k_;
      started_ = false;
      continue;
    }
    if (accepted()) return true;
  }
  return false;
}

void SystemCombinations::fill(System& s) const {
  s.resize(idx_.size());
  for (std::size_t i = 0; i < idx_.size(); ++i) s[i] = rule(idx_[i]);
}

SystemPtr SystemCombinations::make() const {
  System s;
  s.reserve(idx_.size());
  for (auto i : idx_) s.push_back(rule(i));
  return std::make_shared<const System>(std::move(s));
}

// ------------------------------------------------------------- candidates

std::vector<SystemPtr> shareSystems(const std::vector<System>& systems) {
  std::vector<SystemPtr> out;
  for (const auto& s : systems) out.push_back(std::make_shared<const System>(s));
  return out;
}

Candidate toCandidate(const CandidateRef& c) {
  Candidate out;
  out.reserve(c.size());
  for (const auto& s : c) out.push_back(*s);
  return out;
}

}  // namespace tarn::app
