// The program's types: the terms, rules and systems the search enumerates,
// the candidates it decides, the generators that produce them on demand and
// the deciders that answer for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Util/RankedSignature.hpp"
#include "Util/Term.hpp"

namespace tarn::app {

using Term = util::STerm;
using Rule = util::SRule;
using System = std::vector<Rule>;
// A system as held by the candidates, which share it.
using SystemPtr = std::shared_ptr<const System>;

// The systems of one candidate, position i being system number i: as the
// search holds them, and as written out.
using CandidateRef = std::vector<SystemPtr>;
using Candidate = std::vector<System>;

// A sequence produced on demand and not kept: each call gives the next element.
template <class T>
using Generator = std::function<std::optional<T>()>;

// Everything generated at the depths before the current one, in generation order.
struct GenState {
  std::vector<Term> allTerms;
  std::vector<Rule> allRules;
  std::vector<System> allSystems;
};

// Decides the formula for one candidate (followed by the fixed systems); one
// decider serves a depth and is called from several threads at once.
class Decider {
 public:
  virtual ~Decider() = default;
  virtual bool decide(const CandidateRef& candidate) const = 0;
};

// Which exchanges of systems a decider factory looks for.
enum class SystemExchanges : std::uint8_t {
  Lists,       // of systems that every list of systems holds both or neither of
  Equivalent,  // also those that are proven to give an equivalent formula
};

// Makes the decider of one working signature.
class DeciderFactory {
 public:
  virtual ~DeciderFactory() = default;
  virtual std::unique_ptr<Decider> forSignature(const util::RankedSignature& working) const = 0;
  // When exchanging symbols of one arity in all systems of a candidate at
  // once keeps its answer as long as some symbols stay: those symbols.
  // Otherwise nothing, and every candidate is decided.
  virtual std::optional<std::vector<std::string>> symbolsKeptByRenaming() const { return std::nullopt; }
  // The same for permuting the argument positions of a symbol in all
  // systems of a candidate at once.
  virtual std::optional<std::vector<std::string>> symbolsKeptByArgumentOrder() const { return std::nullopt; }
  // Per position of a candidate of count systems its class, when exchanging
  // the systems at positions of one class keeps the answer: the least
  // position of the class, found by the exchanges asked for. Otherwise (by
  // default) each position is alone.
  virtual std::vector<std::size_t> interchangeableSystems(std::size_t count, SystemExchanges) const {
    std::vector<std::size_t> alone(count);
    for (std::size_t i = 0; i < count; ++i) alone[i] = i;
    return alone;
  }
};

}  // namespace tarn::app
