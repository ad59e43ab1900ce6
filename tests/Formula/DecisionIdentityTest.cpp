// Logically equivalent formulas get the same answer from the library's
// decision, for small systems of the kind the program's search generates:
// closed parts are truth values, variables bound outside an extension keep
// their range inside it, and "!<-" is the inverse of "->!".
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "Formula/Decision.hpp"
#include "Formula/TARN.hpp"
#include "Support/TermText.hpp"
#include "Util/OpenTerms.hpp"
#include "Util/Term.hpp"

namespace tarn::formula {
namespace {

using util::STerm;

const DecisionSignature kSig = {{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};

Formula parse(const std::string& text) {
  auto r = parseFormula(util::freshConstantCount, {0}, text);
  if (const auto* f = std::get_if<Formula>(&r)) return *f;
  ADD_FAILURE() << "does not parse: " << text;
  return FFalse();
}

bool holds(const DecisionSystem& s, const std::string& text) { return Decision(parse(text), kSig).decide({s}); }

std::string show(const DecisionSystem& s) {
  if (s.empty()) return "(no rules)";
  std::string out;
  for (const auto& r : s) out += (out.empty() ? "" : ", ") + support::showTerm(r.lhs) + " -> " + support::showTerm(r.rhs);
  return out;
}

STerm T(const std::string& f, std::vector<STerm> args = {}) { return STerm::Fun(f, std::move(args)); }
util::SRule rule(STerm l, STerm r) { return {std::move(l), std::move(r)}; }

// The empty system, then ten systems of one or two rules of depth at most one
// (linear left side, ground right side) drawn at random once from the rules
// the search generates over a, b, f and g.
std::vector<DecisionSystem> systems() {
  const STerm a = T("a"), b = T("b"), x0 = STerm::Var("x0");
  return {
      {},
      {rule(T("g", {b, a}), T("f", {b}))},
      {rule(T("f", {a}), T("g", {b, b})), rule(T("f", {a}), T("g", {b, a}))},
      {rule(T("g", {b, b}), T("g", {a, a}))},
      {rule(T("g", {a, a}), b), rule(a, b)},
      {rule(T("g", {b, x0}), T("g", {b, b}))},
      {rule(T("g", {b, a}), T("g", {b, b})), rule(T("g", {b, a}), T("g", {a, a}))},
      {rule(T("g", {b, a}), T("g", {b, b}))},
      {rule(a, T("g", {a, b})), rule(T("f", {x0}), T("f", {b}))},
      {rule(T("f", {x0}), a)},
      {rule(T("g", {a, x0}), b), rule(T("f", {b}), a)},
  };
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
  for (const DecisionSystem& s : systems()) {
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
}  // namespace tarn::formula
