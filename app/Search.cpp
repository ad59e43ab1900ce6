#include "Search.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <ostream>
#include <thread>

#include "Util/Error.hpp"

namespace tarn::app {

// ------------------------------------------------------------ signatures

std::int64_t arityOfSymbol(const Options& o, std::int64_t k) {
  auto floorDiv = [](std::int64_t a, std::int64_t b) {
    if (b == 0) util::fatal("divide by zero");
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
  };
  auto floorMod = [](std::int64_t a, std::int64_t b) {
    if (b == 0) util::fatal("divide by zero");
    std::int64_t r = a % b;
    if (r != 0 && ((r < 0) != (b < 0))) r += b;
    return r;
  };
  const std::int64_t q = floorDiv(k, o.sigStep);
  return floorMod(q, o.maxArity + 1);
}

Signature defaultSignature(const Options& options, const Signature& signature, std::int64_t k) {
  if (k == 0) return {{"s0", 0}};
  Signature out = signature;
  out.emplace_back("s" + std::to_string(k), arityOfSymbol(options, k));
  return out;
}

// ------------------------------------------------------------------ terms

std::vector<Term> variableTerms(std::int64_t k) { return canonicalVariableList(k); }

bool isFunctionSymbol(const std::pair<std::string, std::int64_t>& entry) { return entry.second != 0; }

namespace {

// The variables of a term as generated indices: "x<i>" gives i. A term fits
// an argument position when its variables are exactly offset, offset+1, ...
struct VarShape {
  std::size_t count = 0;
  std::int64_t first = 0;
  bool consecutive = true;  // all names canonical and numbered first, first+1, ...
};

std::int64_t variableIndex(const std::string& name) {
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

VarShape shapeOf(const Term& t) {
  VarShape s;
  std::vector<std::string> vars;
  util::appendVars(t, vars);
  s.count = vars.size();
  for (std::size_t i = 0; i < vars.size(); ++i) {
    const std::int64_t v = variableIndex(vars[i]);
    if (v < 0 || (i > 0 && v != s.first + static_cast<std::int64_t>(i))) {
      s.consecutive = false;
      break;
    }
    if (i == 0) s.first = v;
  }
  return s;
}

bool fitsAt(const VarShape& s, std::int64_t offset) { return s.count == 0 || (s.consecutive && s.first == offset); }

// Argument tuples of one symbol of arity n >= 2 over all earlier terms that
// hold a term of the previous depth and have canonical variables, in
// lexicographic order; prefixes that cannot be completed are skipped.
class TupleOdometer {
 public:
  TupleOdometer(std::size_t n, const std::vector<Term>* terms, const std::vector<VarShape>* shapes,
                std::size_t stretchStart)
      : n_(n), terms_(terms), shapes_(shapes), stretch_(stretchStart), idx_(n, 0), offset_(n + 1, 0),
        hasNew_(n + 1, false) {}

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
      const VarShape& s = (*shapes_)[idx_[p_]];
      if (!fitsAt(s, offset_[p_])) {
        ++idx_[p_];
        continue;
      }
      if (last) {
        std::vector<Term> args;
        args.reserve(n_);
        for (auto i : idx_) args.push_back((*terms_)[i]);
        ++idx_[p_];
        return args;
      }
      offset_[p_ + 1] = offset_[p_] + static_cast<std::int64_t>(s.count);
      hasNew_[p_ + 1] = hasNew_[p_] || idx_[p_] >= stretch_;
      ++p_;
      idx_[p_] = 0;
    }
  }

 private:
  std::size_t n_;
  const std::vector<Term>* terms_;
  const std::vector<VarShape>* shapes_;
  std::size_t stretch_;
  std::vector<std::size_t> idx_;
  std::vector<std::int64_t> offset_;
  std::vector<bool> hasNew_;
  std::size_t p_ = 0;
  bool done_ = false;
};

struct TermGenerator {
  Signature signature;
  std::shared_ptr<const std::vector<Term>> all;
  std::size_t stretch = 0;  // first index of the previous depth's terms
  std::shared_ptr<std::vector<VarShape>> shapes;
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
          const std::size_t i = stretch + unaryPos++;
          if (fitsAt((*shapes)[i], 0)) return Term::Fun(f, {(*all)[i]});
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

std::shared_ptr<LazyList<Term>> newTermStream(const Signature& signature, std::int64_t vars,
                                              std::shared_ptr<const std::vector<Term>> allTerms,
                                              std::size_t prevNewCount) {
  if (prevNewCount == 0 && allTerms->empty()) {
    std::vector<Term> out;
    for (const auto& [c, n] : signature)
      if (n == 0) out.push_back(Term::Fun(c));
    for (auto& v : variableTerms(vars)) out.push_back(std::move(v));
    return std::make_shared<LazyList<Term>>(std::move(out));
  }
  if (prevNewCount == 0) return std::make_shared<LazyList<Term>>(std::vector<Term>{});
  TermGenerator g;
  g.signature = signature;
  g.all = allTerms;
  g.stretch = allTerms->size() - prevNewCount;
  g.shapes = std::make_shared<std::vector<VarShape>>();
  g.shapes->reserve(allTerms->size());
  for (const auto& t : *allTerms) g.shapes->push_back(shapeOf(t));
  return std::make_shared<LazyList<Term>>(std::move(g));
}

std::vector<Term> newTerms(const Signature& signature, std::int64_t vars, const std::vector<Term>& allTerms,
                           const std::vector<Term>& previousNewTerms) {
  // The previous new terms are the last entries of allTerms.
  auto stream = newTermStream(signature, vars, std::make_shared<const std::vector<Term>>(allTerms),
                              previousNewTerms.size());
  return stream->all();
}

// ------------------------------------------------------------------ rules

bool isLinearTerm(const Term& t) { return util::isLinear(t); }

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
    if (*i < *j) ++i; else ++j;
  }
  return true;
}

// Walks the two blocks: new left sides against new then old right sides, then
// old left sides against new right sides.
struct RuleGenerator {
  bool lv = false;
  std::shared_ptr<LazyList<Term>> fresh;
  std::shared_ptr<const std::vector<Term>> old;
  std::vector<SideInfo> freshInfo;  // grows with fresh
  std::vector<SideInfo> oldInfo;
  int block = 1;
  std::size_t l = 0;
  int phase = 0;  // 0: right sides from the new terms, 1: from the old ones
  std::size_t r = 0;

  // Extends the side information of the new terms up to position i (which
  // must exist); references into it are not held across calls.
  void ensure(std::size_t i) {
    while (freshInfo.size() <= i) freshInfo.push_back(infoOf((*fresh)[freshInfo.size()]));
  }
  bool leftOk(const SideInfo& s) const { return s.linear && (lv || !s.isVar); }
  bool rightOk(const SideInfo& left, const SideInfo& right) const {
    if (!right.linear) return false;
    return lv ? disjoint(left, right) : right.ground;
  }

  std::optional<Rule> operator()() {
    while (block == 1) {
      if (!fresh->has(l)) {
        block = 2;
        l = 0;
        r = 0;
        break;
      }
      ensure(l);
      if (!leftOk(freshInfo[l])) {
        ++l;
        continue;
      }
      if (phase == 0) {
        while (fresh->has(r)) {
          const std::size_t i = r++;
          ensure(i);
          if (rightOk(freshInfo[l], freshInfo[i])) return Rule{(*fresh)[l], (*fresh)[i]};
        }
        phase = 1;
        r = 0;
      }
      while (r < old->size()) {
        const std::size_t i = r++;
        if (rightOk(freshInfo[l], oldInfo[i])) return Rule{(*fresh)[l], (*old)[i]};
      }
      ++l;
      phase = 0;
      r = 0;
    }
    while (l < old->size()) {
      if (!leftOk(oldInfo[l])) {
        ++l;
        continue;
      }
      while (fresh->has(r)) {
        const std::size_t i = r++;
        ensure(i);
        if (rightOk(oldInfo[l], freshInfo[i])) return Rule{(*old)[l], (*fresh)[i]};
      }
      ++l;
      r = 0;
    }
    return std::nullopt;
  }
};

}  // namespace

std::shared_ptr<LazyList<Rule>> newRuleStream(bool lv, std::shared_ptr<LazyList<Term>> newTerms,
                                              std::shared_ptr<const std::vector<Term>> oldTerms) {
  auto g = std::make_shared<RuleGenerator>();
  g->lv = lv;
  g->fresh = std::move(newTerms);
  g->old = std::move(oldTerms);
  for (const auto& t : *g->old) g->oldInfo.push_back(infoOf(t));
  return std::make_shared<LazyList<Rule>>([g] { return (*g)(); });
}

std::vector<Rule> newRules(bool lv, const std::vector<Term>& newTerms, const std::vector<Term>& oldTerms) {
  return newRuleStream(lv, std::make_shared<LazyList<Term>>(newTerms),
                       std::make_shared<const std::vector<Term>>(oldTerms))
      ->all();
}

// ---------------------------------------------------------------- systems

namespace {
bool ruleReachesDepth(std::int64_t d, const Rule& r) { return termDepth(r.lhs) >= d || termDepth(r.rhs) >= d; }
}  // namespace

bool reachesDepth(std::int64_t d, const System& system) {
  for (const auto& r : system)
    if (ruleReachesDepth(d, r)) return true;
  return false;
}

namespace {

// Combinations of the pool (earlier rules, then the new ones) by size, each
// size in lexicographic order of positions; from depth 1 on only those with a
// rule that reaches the depth.
struct SystemGenerator {
  std::shared_ptr<LazyList<Rule>> fresh;
  std::shared_ptr<const std::vector<Rule>> old;
  std::int64_t maxNumRules = 0;
  std::int64_t depth = 0;
  std::int64_t k = 0;
  bool started = false;  // idx holds the last emitted combination of size k
  std::vector<std::size_t> idx;
  std::vector<char> reach;  // per pool position

  bool has(std::size_t i) { return i < old->size() || fresh->has(i - old->size()); }
  const Rule& rule(std::size_t i) const { return i < old->size() ? (*old)[i] : (*fresh)[i - old->size()]; }
  bool reaches(std::size_t i) {
    while (reach.size() <= i) reach.push_back(ruleReachesDepth(depth, rule(reach.size())));
    return reach[i];
  }
  bool accepted() {
    if (depth == 0) return true;
    for (auto i : idx)
      if (reaches(i)) return true;
    return false;
  }

  // Advances idx to the next combination of size k; false when none is left.
  bool advance() {
    const std::size_t kk = idx.size();
    if (kk == 0) return false;
    std::size_t p = kk;
    while (p > 0) {
      --p;
      // Position p can move to idx[p]+1 when the later positions still fit.
      if (has(idx[p] + (kk - p))) {
        ++idx[p];
        for (std::size_t q = p + 1; q < kk; ++q) idx[q] = idx[q - 1] + 1;
        return true;
      }
    }
    return false;
  }

  std::optional<SystemPtr> operator()() {
    while (k <= maxNumRules) {
      if (!started) {
        started = true;
        idx.resize(static_cast<std::size_t>(k));
        for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
        if (k > 0 && !has(idx.back())) return std::nullopt;  // larger sizes are empty too
      } else if (!advance()) {
        ++k;
        started = false;
        continue;
      }
      if (accepted()) {
        System s;
        s.reserve(idx.size());
        for (auto i : idx) s.push_back(rule(i));
        return std::make_shared<const System>(std::move(s));
      }
    }
    return std::nullopt;
  }
};

}  // namespace

Generator<SystemPtr> newSystemGenerator(std::shared_ptr<LazyList<Rule>> newRules,
                                        std::shared_ptr<const std::vector<Rule>> allRules, std::int64_t minNumRules,
                                        std::int64_t maxNumRules, std::int64_t d) {
  auto g = std::make_shared<SystemGenerator>();
  g->fresh = std::move(newRules);
  g->old = std::move(allRules);
  g->maxNumRules = maxNumRules;
  g->depth = d;
  g->k = std::max<std::int64_t>(minNumRules, 0);
  return [g] { return (*g)(); };
}

std::vector<System> newSystems(const std::vector<Rule>& newRules, const GenState& state, std::int64_t minNumRules,
                               std::int64_t maxNumRules, std::int64_t d) {
  auto next = newSystemGenerator(std::make_shared<LazyList<Rule>>(newRules),
                                 std::make_shared<const std::vector<Rule>>(state.allRules), minNumRules, maxNumRules, d);
  std::vector<System> out;
  while (auto s = next()) out.push_back(**s);
  return out;
}

// ------------------------------------------------------------- candidates

namespace {

struct CandidateGenerator {
  std::size_t n = 0;
  std::shared_ptr<LazyList<SystemPtr>> fresh;
  std::shared_ptr<const std::vector<SystemPtr>> old;
  std::vector<std::size_t> idx;
  bool started = false;
  bool done = false;

  bool has(std::size_t i) { return i < old->size() || fresh->has(i - old->size()); }
  const SystemPtr& at(std::size_t i) const { return i < old->size() ? (*old)[i] : (*fresh)[i - old->size()]; }

  // Moves to the next position tuple (any, filter applied by the caller).
  bool step() {
    std::size_t p = n;
    while (p > 0) {
      --p;
      if (has(idx[p] + 1)) {
        ++idx[p];
        for (std::size_t q = p + 1; q < n; ++q) idx[q] = 0;
        return true;
      }
    }
    return false;
  }

  std::optional<CandidateRef> operator()() {
    if (done || n == 0) return std::nullopt;
    const std::size_t o = old->size();
    if (!started) {
      started = true;
      if (!has(o)) {  // no new system: no candidate
        done = true;
        return std::nullopt;
      }
      idx.assign(n, 0);
    } else if (!step()) {
      done = true;
      return std::nullopt;
    }
    while (true) {
      bool prefixNew = false;
      for (std::size_t p = 0; p + 1 < n; ++p) prefixNew = prefixNew || idx[p] >= o;
      if (!prefixNew && idx[n - 1] < o) idx[n - 1] = o;  // the last position must take a new one
      if (has(idx[n - 1])) break;
      // The last position ran out: carry into the prefix.
      idx[n - 1] = 0;
      std::size_t p = n - 1;
      bool moved = false;
      while (p > 0) {
        --p;
        if (has(idx[p] + 1)) {
          ++idx[p];
          for (std::size_t q = p + 1; q < n; ++q) idx[q] = 0;
          moved = true;
          break;
        }
      }
      if (!moved) {
        done = true;
        return std::nullopt;
      }
    }
    CandidateRef c;
    c.reserve(n);
    for (auto i : idx) c.push_back(at(i));
    return c;
  }
};

std::vector<SystemPtr> share(const std::vector<System>& systems) {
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

}  // namespace

Generator<CandidateRef> candidateGenerator(std::int64_t n, std::shared_ptr<LazyList<SystemPtr>> newSystems,
                                           std::shared_ptr<const std::vector<SystemPtr>> oldSystems) {
  auto g = std::make_shared<CandidateGenerator>();
  g->n = n > 0 ? static_cast<std::size_t>(n) : 0;
  g->fresh = std::move(newSystems);
  g->old = std::move(oldSystems);
  return [g] { return (*g)(); };
}

std::vector<Candidate> candidateTuples(std::int64_t n, const std::vector<System>& newSystems,
                                       const std::vector<System>& oldSystems) {
  auto next = candidateGenerator(n, std::make_shared<LazyList<SystemPtr>>(share(newSystems)),
                                 std::make_shared<const std::vector<SystemPtr>>(share(oldSystems)));
  std::vector<Candidate> out;
  while (auto c = next()) out.push_back(toCandidate(*c));
  return out;
}

std::vector<Candidate> systemTuples(std::int64_t n, const std::vector<System>& systems) {
  if (n <= 0) return {Candidate{}};
  return allTuples(n, systems);
}

// ------------------------------------------------------ parallel answers

namespace {

// One candidate and its answer, computed once by whichever thread starts it.
struct Element {
  CandidateRef candidate;
  std::atomic<int> state{0};  // 0 unstarted, 1 running, 2 done
  bool answer = false;
  std::exception_ptr failure;
  std::mutex m;
  std::condition_variable cv;

  bool tryStart() {
    int expected = 0;
    return state.compare_exchange_strong(expected, 1);
  }
  void run(const Decider& decider) {
    try {
      answer = decider.decide(candidate);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(m);
      state.store(2);
    }
    cv.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return state.load() == 2; });
  }
};

struct Job {
  std::shared_ptr<Element> element;
  std::shared_ptr<const Decider> decider;
};

// Worker threads that take handed-over elements in order. They live for the
// rest of the process: abandoned work never delays the exit.
class WorkerPool {
 public:
  static WorkerPool& instance() {
    static WorkerPool* pool = new WorkerPool();  // never destroyed
    return *pool;
  }

  void ensureWorkers(std::size_t count) {
    std::lock_guard<std::mutex> lock(m_);
    while (threads_ < count) {
      std::thread([this] { loop(); }).detach();
      ++threads_;
    }
  }

  void submit(Job job) {
    {
      std::lock_guard<std::mutex> lock(m_);
      queue_.push_back(std::move(job));
    }
    cv_.notify_one();
  }

 private:
  void loop() {
    while (true) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return !queue_.empty(); });
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      if (job.element->tryStart()) job.element->run(*job.decider);
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Job> queue_;
  std::size_t threads_ = 0;
};

constexpr std::size_t kLookAhead = 128;

// Walks the candidates of a depth in order with answers computed ahead;
// returns the first candidate whose answer is true, if any. A failure is
// raised when its element is reached. With a record, every candidate taken
// from the generator is kept there (the history prints the whole list).
std::optional<CandidateRef> firstSatisfied(const Generator<CandidateRef>& next, std::shared_ptr<const Decider> decider,
                                           std::int64_t jobs, std::vector<CandidateRef>* record) {
  auto take = [&]() -> std::optional<CandidateRef> {
    auto c = next();
    if (c && record) record->push_back(*c);
    return c;
  };
  if (jobs <= 1) {
    while (auto c = take())
      if (decider->decide(*c)) return c;
    return std::nullopt;
  }
  WorkerPool& pool = WorkerPool::instance();
  pool.ensureWorkers(std::min<std::size_t>(static_cast<std::size_t>(jobs - 1), kLookAhead));
  std::deque<std::shared_ptr<Element>> window;  // handed over, not yet consumed
  bool exhausted = false;
  auto refill = [&] {
    while (!exhausted && window.size() <= kLookAhead) {
      auto c = take();
      if (!c) {
        exhausted = true;
        break;
      }
      auto e = std::make_shared<Element>();
      e->candidate = std::move(*c);
      window.push_back(e);
      pool.submit(Job{e, decider});
    }
  };
  while (true) {
    refill();
    if (window.empty()) return std::nullopt;
    std::shared_ptr<Element> e = std::move(window.front());
    window.pop_front();
    if (e->tryStart()) e->run(*decider);
    else e->wait();
    if (e->failure) std::rethrow_exception(e->failure);
    if (e->answer) return e->candidate;
  }
}

}  // namespace

void runSearch(const Options& options, std::int64_t jobs, Signature working, const DeciderFactory& deciders,
               std::int64_t num, std::int64_t d, std::int64_t k, GenState state, std::vector<Term> previousNewTerms,
               std::ostream& out) {
  // The state as shared lists; systems are shared by every candidate holding them.
  auto allTerms = std::make_shared<std::vector<Term>>(std::move(state.allTerms));
  auto allRules = std::make_shared<std::vector<Rule>>(std::move(state.allRules));
  auto allSystems = std::make_shared<std::vector<SystemPtr>>(share(state.allSystems));
  std::size_t prevNew = previousNewTerms.size();
  std::shared_ptr<const Decider> decider(deciders.forSignature(working));
  while (true) {
    if (d > options.maxDepth) {
      if (!options.signature.empty()) {
        out << noTrsFoundMessage() << "\n";
        out.flush();
        return;
      }
      working = defaultSignature(options, working, k);
      ++k;
      d = 0;
      allTerms = std::make_shared<std::vector<Term>>();
      allRules = std::make_shared<std::vector<Rule>>();
      allSystems = std::make_shared<std::vector<SystemPtr>>();
      prevNew = 0;
      decider = deciders.forSignature(working);
      continue;
    }
    auto terms = newTermStream(working, options.vars, allTerms, prevNew);
    auto rules = newRuleStream(options.lv, terms, allTerms);
    // Earlier systems take part in candidates only when a candidate holds
    // several systems; otherwise the systems need not be kept.
    const bool keepSystems = num >= 2;
    auto systemsGen = newSystemGenerator(rules, allRules, options.minNumRules, options.maxNumRules, d);
    std::shared_ptr<LazyList<SystemPtr>> systems;
    Generator<CandidateRef> candidates;
    if (keepSystems) {
      systems = std::make_shared<LazyList<SystemPtr>>(systemsGen);
      candidates = candidateGenerator(num, systems, allSystems);
    } else if (num == 1) {
      candidates = [systemsGen]() -> std::optional<CandidateRef> {
        if (auto s = systemsGen()) return CandidateRef{std::move(*s)};
        return std::nullopt;
      };
    } else {
      candidates = [] { return std::optional<CandidateRef>(); };
    }

    std::vector<CandidateRef> record;
    auto found = firstSatisfied(candidates, decider, jobs, options.history ? &record : nullptr);
    auto recorded = [&] {
      std::vector<Candidate> list;
      list.reserve(record.size());
      for (const auto& c : record) list.push_back(toCandidate(c));
      return list;
    };
    if (found) {
      if (options.history) {
        while (auto c = candidates()) record.push_back(std::move(*c));
        out << historyFoundLine(recorded()) << "\n";
      }
      out << renderResults(toCandidate(*found), working) << "\n";
      out.flush();
      return;
    }
    if (options.history) {
      out << historyCandidatesLine(recorded()) << "\n";
      out << historySignatureLine(working) << "\n";
    }
    // The depth is exhausted, so its lists are complete.
    auto nextTerms = std::make_shared<std::vector<Term>>(*allTerms);
    const auto& fresh = terms->all();
    nextTerms->insert(nextTerms->end(), fresh.begin(), fresh.end());
    auto nextRules = std::make_shared<std::vector<Rule>>(*allRules);
    const auto& freshRules = rules->all();
    nextRules->insert(nextRules->end(), freshRules.begin(), freshRules.end());
    if (keepSystems) {
      auto nextSystems = std::make_shared<std::vector<SystemPtr>>(*allSystems);
      const auto& freshSystems = systems->all();
      nextSystems->insert(nextSystems->end(), freshSystems.begin(), freshSystems.end());
      allSystems = std::move(nextSystems);
    }
    allTerms = std::move(nextTerms);
    allRules = std::move(nextRules);
    prevNew = fresh.size();
    ++d;
  }
}

}  // namespace tarn::app
