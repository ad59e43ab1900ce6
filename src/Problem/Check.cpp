#include "Problem/Check.hpp"

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "Util/Error.hpp"
#include "Util/RuleClass.hpp"

namespace tarn::problem {

namespace {

// The rules of one system against the class, rule by rule. Variables are
// told apart by their names' codes; each mark holds the number of the rule
// (from 1) that set it last, so no mark is ever cleared.
class SystemCheck {
 public:
  SystemCheck(const PackedSystem& s, const boost::unordered_flat_map<std::string, std::size_t>& declared)
      : s_(s), onLeft_(s.names().size()), onRight_(s.names().size()) {
    // What is wrong with each symbol head, if anything, decided once.
    verdicts_.reserve(s.heads().size());
    for (const auto& h : s.heads()) {
      std::string why;
      if (!h.isVar) {
        const std::string& f = s.name(h.name);
        auto it = declared.find(f);
        if (it == declared.end())
          why = util::undeclaredSymbolReason(f);
        else if (it->second != h.arity)
          why = util::arityReason(f, h.arity, it->second);
      }
      verdicts_.push_back(std::move(why));
    }
  }

  // Why rule r falls outside the class; empty when it does not.
  std::string violation(std::size_t r) {
    const std::size_t mark = r + 1;
    const std::size_t lhs = s_.lhsBegin(r), rhs = s_.rhsBegin(r), end = s_.ruleEnd(r);
    if (const std::string* v = repeated(lhs, rhs, onLeft_, mark)) return util::repeatedVariableReason(*v, true);
    if (const std::string* v = repeated(rhs, end, onRight_, mark)) return util::repeatedVariableReason(*v, false);
    for (std::size_t i = lhs; i < rhs; ++i) {
      const PackedSystem::Head& h = s_.head(i);
      if (h.isVar && onRight_[h.name] == mark) return util::sharedVariableReason(s_.name(h.name));
    }
    // The symbol occurrences in pre-order, left side first.
    for (std::size_t i = lhs; i < end; ++i)
      if (const std::string& why = verdicts_[s_.code(i)]; !why.empty()) return why;
    return {};
  }

 private:
  // The first variable of the nodes [begin, end) that occurs there a second
  // time; when there is none, every variable there is marked.
  const std::string* repeated(std::size_t begin, std::size_t end, std::vector<std::size_t>& marks, std::size_t mark) {
    for (std::size_t i = begin; i < end; ++i) {
      const PackedSystem::Head& h = s_.head(i);
      if (!h.isVar) continue;
      if (marks[h.name] == mark) return &s_.name(h.name);
      marks[h.name] = mark;
    }
    return nullptr;
  }

  const PackedSystem& s_;
  std::vector<std::string> verdicts_;  // per head
  std::vector<std::size_t> onLeft_, onRight_;
};

}  // namespace

std::string problemClassViolation(const std::string& path, const std::vector<PackedProblem>& problems) {
  // One arity per symbol over all systems of the file: they join one
  // working signature.
  boost::unordered_flat_map<std::string, std::size_t> fileArities;
  for (const auto& p : problems) {
    for (const auto& d : p.signature) {
      auto [it, fresh] = fileArities.try_emplace(d.symbol, d.argSorts.size());
      if (!fresh && it->second != d.argSorts.size())
        return path + ": symbol " + d.symbol + " has two arities, " + std::to_string(it->second) + " and " +
               std::to_string(d.argSorts.size());
    }
  }
  for (const auto& p : problems) {
    boost::unordered_flat_map<std::string, std::size_t> declared;
    for (const auto& d : p.signature) declared.try_emplace(d.symbol, d.argSorts.size());
    SystemCheck check(p.rules, declared);
    for (std::size_t r = 0; r < p.rules.size(); ++r) {
      std::string why = check.violation(r);
      if (!why.empty()) return path + ": rule " + packedRuleText(p.rules, r) + " " + why;
    }
  }
  return {};
}

bool hasOpenRules(const std::vector<PackedProblem>& problems) {
  for (const auto& p : problems) {
    const PackedSystem& s = p.rules;
    for (std::size_t r = 0; r < s.size(); ++r) {
      if (s.head(s.lhsBegin(r)).isVar) return true;
      for (std::size_t i = s.rhsBegin(r); i < s.ruleEnd(r); ++i)
        if (s.head(i).isVar) return true;
    }
  }
  return false;
}

void checkProblemClass(const std::string& path, const std::vector<PackedProblem>& problems) {
  std::string why = problemClassViolation(path, problems);
  if (!why.empty()) util::fatal(why);
}

namespace {

template <class Record>
void checkSignatures(const util::RankedSignature& optionSignature,
                     const std::vector<std::pair<std::string, std::vector<Record>>>& files) {
  struct Seen {
    std::int64_t arity;
    const std::string* file;  // null for the signature option
  };
  boost::unordered_flat_map<std::string, Seen> seen;
  for (const auto& [f, n] : optionSignature) {
    auto [it, fresh] = seen.try_emplace(f, Seen{n, nullptr});
    if (!fresh && it->second.arity != n)
      util::fatal("the signature option gives symbol " + f + " two arities, " + std::to_string(it->second.arity) +
                  " and " + std::to_string(n));
  }
  for (const auto& [path, problems] : files) {
    for (const auto& p : problems) {
      for (const auto& d : p.signature) {
        const auto n = static_cast<std::int64_t>(d.argSorts.size());
        auto [it, fresh] = seen.try_emplace(d.symbol, Seen{n, &path});
        if (fresh || it->second.arity == n) continue;
        const std::string had = std::to_string(it->second.arity);
        if (it->second.file == nullptr)
          util::fatal(path + ": symbol " + d.symbol + " has arity " + std::to_string(n) +
                      ", but the signature option gives it arity " + had);
        if (*it->second.file == path)
          util::fatal(path + ": symbol " + d.symbol + " has two arities, " + had + " and " + std::to_string(n));
        util::fatal(path + ": symbol " + d.symbol + " has arity " + std::to_string(n) + ", but " + *it->second.file +
                    " gives it arity " + had);
      }
    }
  }
}

}  // namespace

void checkWorkingSignature(const util::RankedSignature& optionSignature,
                           const std::vector<std::pair<std::string, std::vector<SProblem>>>& files) {
  checkSignatures(optionSignature, files);
}

void checkWorkingSignature(const util::RankedSignature& optionSignature,
                           const std::vector<std::pair<std::string, std::vector<PackedProblem>>>& files) {
  checkSignatures(optionSignature, files);
}

}  // namespace tarn::problem
