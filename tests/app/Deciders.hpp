// The deciders that tests search with: one that records what it decides and
// answers by a predicate, and the program's, counted, in a search as the
// program runs it over a formula and problem files.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "Enumeration.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Options.hpp"
#include "Problem/Check.hpp"
#include "Problem/Reader.hpp"
#include "RunProgram.hpp"
#include "Satisfiability.hpp"
#include "Search.hpp"
#include "Util/OpenTerms.hpp"

namespace tarn::app::testing {

struct Decided {
  util::RankedSignature signature;
  Candidate candidate;
};

using Holds = std::function<bool(const util::RankedSignature&, const Candidate&)>;

// Records the candidates it decides, in the order decided, and answers by a
// predicate; allows the renamings that keep the symbols kept, when given,
// and no other symmetry.
class RecordingFactory : public DeciderFactory {
 public:
  explicit RecordingFactory(Holds holds, std::optional<std::vector<std::string>> kept = std::nullopt)
      : holds_(std::move(holds)), kept_(std::move(kept)), record_(std::make_shared<Record>()) {}
  std::unique_ptr<Decider> forSignature(const util::RankedSignature& s) const override {
    return std::make_unique<RecordingDecider>(s, holds_, record_);
  }
  std::optional<std::vector<std::string>> symbolsKeptByRenaming() const override { return kept_; }
  std::vector<Decided> decided() const {
    std::lock_guard<std::mutex> lock(record_->m);
    return record_->decided;
  }

 private:
  struct Record {
    std::mutex m;
    std::vector<Decided> decided;
  };
  class RecordingDecider : public Decider {
   public:
    RecordingDecider(util::RankedSignature sig, Holds holds, std::shared_ptr<Record> r)
        : sig_(std::move(sig)), holds_(std::move(holds)), r_(std::move(r)) {}
    bool decide(const CandidateRef& c) const override {
      Candidate values = toCandidate(c);
      const bool yes = holds_(sig_, values);
      std::lock_guard<std::mutex> lock(r_->m);
      r_->decided.push_back({sig_, std::move(values)});
      return yes;
    }

   private:
    util::RankedSignature sig_;
    Holds holds_;
    std::shared_ptr<Record> r_;
  };
  Holds holds_;
  std::optional<std::vector<std::string>> kept_;
  std::shared_ptr<Record> record_;
};

// Counts the decisions of the program's decider. It passes on the renamings
// of symbols, and with every symmetry also the permutations of arguments and
// the exchanges of systems.
struct CountingDeciders : DeciderFactory {
  struct Count : Decider {
    std::unique_ptr<Decider> inner;
    std::shared_ptr<std::atomic<int>> n;
    bool decide(const CandidateRef& c) const override {
      ++*n;
      return inner->decide(c);
    }
  };
  std::unique_ptr<DeciderFactory> inner;
  bool everySymmetry = true;
  std::shared_ptr<std::atomic<int>> n = std::make_shared<std::atomic<int>>(0);
  std::unique_ptr<Decider> forSignature(const util::RankedSignature& s) const override {
    auto d = std::make_unique<Count>();
    d->inner = inner->forSignature(s);
    d->n = n;
    return d;
  }
  std::optional<std::vector<std::string>> symbolsKeptByRenaming() const override {
    return inner->symbolsKeptByRenaming();
  }
  std::optional<std::vector<std::string>> symbolsKeptByArgumentOrder() const override {
    return everySymmetry ? inner->symbolsKeptByArgumentOrder() : DeciderFactory::symbolsKeptByArgumentOrder();
  }
  std::vector<std::size_t> interchangeableSystems(std::size_t count, SystemExchanges exchanges) const override {
    return everySymmetry ? inner->interchangeableSystems(count, exchanges)
                         : DeciderFactory::interchangeableSystems(count, exchanges);
  }
};

struct ProgramCase {
  Options options;
  std::string formula;
  std::vector<std::string> files;  // in tests/app/data
};

// The problem files of a case read as the program reads them: the fixed
// systems, whether a rule has a variable on its right or as its left side,
// and the signature the search starts from.
struct ProgramInputs {
  std::vector<System> fixed;
  bool open = false;
  util::RankedSignature start;
};

inline ProgramInputs inputsOf(const ProgramCase& c) {
  ProgramInputs in;
  std::vector<util::SymbolDecl<std::string, std::string>> declarations;
  for (const auto& file : c.files) {
    const auto packed = problem::readPackedProblemFile((dataDir() / file).string());
    in.open = in.open || problem::hasOpenRules(packed);
    for (const auto& p : problem::unpack(packed)) {
      in.fixed.push_back(p.rules);
      declarations.insert(declarations.end(), p.signature.begin(), p.signature.end());
    }
  }
  in.start = startSignature(c.options, declarations, c.files.empty());
  return in;
}

// The output and the number of decisions of the case's search with the
// settings given.
inline std::pair<std::string, int> countedSearch(const ProgramCase& c, const SearchSettings& settings,
                                                 std::int64_t jobs, bool everySymmetry = true) {
  const ProgramInputs in = inputsOf(c);
  std::vector<formula::Int> indices;
  for (std::int64_t i = 0; i < c.options.num + static_cast<std::int64_t>(c.files.size()); ++i) indices.push_back(i);
  auto parsed = formula::parseFormula(c.options.lv || in.open ? util::freshConstantCountLV : util::freshConstantCount,
                                      indices, c.formula);
  EXPECT_TRUE(std::holds_alternative<formula::Formula>(parsed)) << c.formula;
  if (!std::holds_alternative<formula::Formula>(parsed)) return {};
  CountingDeciders counting;
  counting.everySymmetry = everySymmetry;
  counting.inner = makeDeciderFactory(std::get<formula::Formula>(parsed), in.fixed);
  std::ostringstream out;
  runSearch(c.options, jobs, in.start, counting, out, settings);
  return {out.str(), counting.n->load()};
}

}  // namespace tarn::app::testing
