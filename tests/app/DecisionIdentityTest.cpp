// Logically equivalent formulas get the same answer from the decision of the
// shipped program, for random small systems: closed parts are truth values,
// variables bound outside an extension keep their range inside it, and "!<-"
// is the inverse of "->!".
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "Enumeration.hpp"
#include "Formula/TARN.hpp"
#include "Output.hpp"
#include "Satisfiability.hpp"
#include "Search.hpp"
#include "Util/Doc.hpp"
#include "Util/RankedSignature.hpp"
#include "Util/Signature.hpp"

namespace tarn::app {
namespace {

const util::RankedSignature kSig = {{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};

formula::Formula parse(const std::string& text) {
  auto r = formula::parseFormula(util::freshConstantCount, {0}, text);
  if (const auto* f = std::get_if<formula::Formula>(&r)) return *f;
  ADD_FAILURE() << "does not parse: " << text;
  return formula::FFalse();
}

bool holds(const System& s, const std::string& text) { return satisfiesWithArities(kSig, {s}, parse(text)); }

std::string show(const System& s) { return s.empty() ? "(no rules)" : util::render(prettySystem(s)); }

// The empty system, then random systems of one or two rules of depth at most
// one (the rules the search generates: linear left side, ground right side).
std::vector<System> systems() {
  const auto depth0 = newTerms(kSig, 1, {}, {});
  const auto depth1 = newTerms(kSig, 1, depth0, depth0);
  std::vector<Rule> pool = newRules(false, depth0, {});
  for (const auto& r : newRules(false, depth1, depth0)) pool.push_back(r);
  std::mt19937 rng(20261226);
  std::vector<System> out = {{}};
  for (int i = 0; i < 10; ++i) {
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    System s = {pool[pick(rng)]};
    if (i % 2 == 1) s.push_back(pool[pick(rng)]);
    out.push_back(std::move(s));
  }
  return out;
}

const std::vector<std::string> kClosed = {"CR", "WCR", "SCR", "UNC", "UNR", "NFP", "WN", "SN", "COM([0],[0])"};
const std::vector<std::string> kOpen = {"NF(x)", "exists y (x -> y)", "x ->! x"};

// The pattern with every "<P>", "<Q>" and "<B>" replaced by the parenthesised formula.
std::string with(std::string pattern, const std::string& p, const std::string& q, const std::string& b) {
  const auto put = [&](const std::string& hole, const std::string& by) {
    for (std::size_t i = 0; (i = pattern.find(hole, i)) != std::string::npos; i += by.size() + 2)
      pattern.replace(i, hole.size(), "(" + by + ")");
  };
  put("<P>", p);
  put("<Q>", q);
  put("<B>", b);
  return pattern;
}

bool uses(const char* pattern, const char* hole) { return std::string(pattern).find(hole) != std::string::npos; }

// Pairs of formulas that must get the same answer (<P> closed, <Q> and <B> open in x).
struct Identity {
  const char* left;
  const char* right;
};
const std::vector<Identity> kIdentities = {
    {"forall x (<P> => x = x)", "forall x (x = x)"},
    {"forall x (x = x <=> <P>)", "<P>"},
    {"forall x (<Q> | <P>)", "forall x (<Q>) | <P>"},
    {"exists x (<Q> & <P>)", "exists x (<Q>) & <P>"},
    {"exists x (<Q> & ~ <B>)", "exists x (~ <B> & <Q>)"},
    {"exists x (<P> & ~ <Q>)", "exists x (~ <Q> & <P>)"},
    {"exists x ({+1} <Q>)", "exists x (x = x & {+1} <Q>)"},
    {"{+1} forall x (<Q>)", "{+1} forall x (x = x & <Q>)"},
};

TEST(DecisionIdentities, EquivalentFormulasGetOneAnswer) {
  for (const System& s : systems()) {
    SCOPED_TRACE(show(s));
    EXPECT_TRUE(holds(s, "forall x, y (x !<- y <=> y ->! x)"));
    for (const auto& id : kIdentities) {
      for (const auto& p : kClosed) {
        for (const auto& q : kOpen) {
          for (const auto& b : kOpen) {
            const std::string l = with(id.left, p, q, b), r = with(id.right, p, q, b);
            EXPECT_EQ(holds(s, l), holds(s, r)) << l << "  vs  " << r;
            // A pattern without a hole needs only one filling of it.
            if (!uses(id.left, "<B>")) break;
          }
          if (!uses(id.left, "<Q>")) break;
        }
        if (!uses(id.left, "<P>")) break;
      }
    }
  }
}

}  // namespace
}  // namespace tarn::app
