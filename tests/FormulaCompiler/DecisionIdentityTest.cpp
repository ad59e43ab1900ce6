// Logically equivalent formulas get the same answer from the library's
// decision, for small systems of the kind the program's search generates:
// closed parts are truth values, variables bound outside an extension keep
// their range inside it, and "!<-" is the inverse of "->!".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "FormulaCompiler/Decision.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Support/SystemText.hpp"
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

// The decision as the program makes it, and with each of its settings off.
struct Setting {
  const char* name;
  DecisionSettings settings;
};
const std::vector<Setting> kSettings = {
    {"all", {}},
    {"no closed parts", {.closedParts = false}},
    {"no shared relations", {.sharedRelations = false}},
    {"no derived forms", {.derivedForms = false}},
    {"no learned order", {.learnedOrder = false}},
    {"joins as compositions", {.joins = DecisionSettings::Joins::Compositions}},
    {"joins as transducers", {.joins = DecisionSettings::Joins::Transducers}},
    {"no critical pairs", {.criticalPairs = false}},
    {"critical pairs searched one reduct deep", {.pairReducts = 1}},
    {"no usable pairs", {.usablePairs = false}},
    {"none",
     {.closedParts = false,
      .sharedRelations = false,
      .derivedForms = false,
      .learnedOrder = false,
      .criticalPairs = false,
      .usablePairs = false}},
};
const DecisionSettings kNone{.closedParts = false,
                             .sharedRelations = false,
                             .derivedForms = false,
                             .learnedOrder = false,
                             .criticalPairs = false,
                             .usablePairs = false};

// One prepared formula per text and setting for the whole test program, so
// that the order of its closed parts is learned over the systems decided.
const DecisionFormula& prepared(const std::string& text, const DecisionSettings& settings) {
  static std::map<std::tuple<std::string, bool, bool, bool, bool, DecisionSettings::Joins, bool, std::uint32_t, bool>,
                  DecisionFormula>
      all;
  const auto key = std::make_tuple(text, settings.closedParts, settings.sharedRelations, settings.derivedForms,
                                   settings.learnedOrder, settings.joins, settings.criticalPairs, settings.pairReducts,
                                   settings.usablePairs);
  auto it = all.find(key);
  if (it == all.end()) it = all.emplace(key, DecisionFormula(parse(text), settings)).first;
  return it->second;
}

bool holds(const DecisionSystem& s, const std::string& text, DecisionSettings settings = {},
           const DecisionSignature& sig = kSig) {
  return Decision(prepared(text, settings), sig, {}).decide({s});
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
    {"forall x (<P> => x = x)", "forall x (x = x)"},        {"forall x (x = x <=> <P>)", "<P>"},
    {"forall x (<Q> | <P>)", "forall x (<Q>) | <P>"},       {"exists x (<Q> & <P>)", "exists x (<Q>) & <P>"},
    {"exists x (<Q> & ~ <B>)", "exists x (~ <B> & <Q>)"},   {"exists x (<P> & ~ <Q>)", "exists x (~ <Q> & <P>)"},
    {"exists x ({+1} <Q>)", "exists x (x = x & {+1} <Q>)"}, {"{+1} forall x (<Q>)", "{+1} forall x (x = x & <Q>)"},
};

class DecisionIdentities : public ::testing::TestWithParam<Setting> {};

INSTANTIATE_TEST_SUITE_P(Settings, DecisionIdentities, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Setting>& i) {
                           std::string n = i.param.name;
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

TEST_P(DecisionIdentities, EquivalentFormulasGetOneAnswer) {
  const DecisionSettings set = GetParam().settings;
  for (const DecisionSystem& s : systems()) {
    SCOPED_TRACE(support::showSystem(s));
    EXPECT_TRUE(holds(s, "forall x, y (x !<- y <=> y ->! x)", set));
    for (const auto& id : kIdentities) {
      for (const auto& p : kClosed) {
        for (const auto& q : kOpen) {
          for (const auto& b : kOpen) {
            const std::string l = with(id.left, p, q, b), r = with(id.right, p, q, b);
            EXPECT_EQ(holds(s, l, set), holds(s, r, set)) << l << "  vs  " << r;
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

// ---------------------------------------------------------------- closed parts and spellings

// Closed formulas for the holes <P> and <R>, and open ones in one variable
// ("%") for <X> and <Y>, which stand for x and y.
const std::vector<std::string> kClosedP = {"CR", "UNC", "WN", "~ SN"};
const std::vector<std::string> kClosedR = {"WCR", "SN", "NFP & UNR"};
const std::vector<std::string> kOpenIn = {"NF(%)", "exists z (% -> z)", "~ % ->e %"};

std::string in(std::string pattern, const std::string& var) {
  for (std::size_t i = 0; (i = pattern.find('%', i)) != std::string::npos; i += var.size()) pattern.replace(i, 1, var);
  return pattern;
}

std::string filled(std::string pattern, const std::string& p, const std::string& r, const std::string& q) {
  const auto put = [&](const std::string& hole, const std::string& by) {
    for (std::size_t i = 0; (i = pattern.find(hole, i)) != std::string::npos; i += by.size() + 2)
      pattern.replace(i, hole.size(), "(" + by + ")");
  };
  put("<P>", p);
  put("<R>", r);
  put("<X>", in(q, "x"));
  put("<Y>", in(q == kOpenIn.front() ? kOpenIn.back() : kOpenIn.front(), "y"));
  return pattern;
}

// Closed operands of every connective in both orders and polarities,
// quantifiers over groups of variables that share none, closed parts below
// quantifiers and inside extensions (variables bound outside an extension
// range over the signature around it).
const std::vector<Identity> kPartIdentities = {
    {"<P> & <R>", "<R> & <P>"},
    {"<P> | <R>", "<R> | <P>"},
    {"<P> & <R>", "~ (~ <P> | ~ <R>)"},
    {"~ <P> & ~ <R>", "~ (<R> | <P>)"},
    {"<P> => <R>", "~ <R> => ~ <P>"},
    {"<P> => <R>", "~ <P> | <R>"},
    {"<P> <=> <R>", "(<P> & <R>) | (~ <P> & ~ <R>)"},
    {"~ (<P> <=> <R>)", "<P> <=> ~ <R>"},
    {"exists x, y (<X> & <Y>)", "exists x (<X>) & exists y (<Y>)"},
    {"exists x, y (<X> | <Y>)", "exists y (<Y>) | exists x (<X>)"},
    {"forall x, y (<X> | <Y>)", "forall x (<X>) | forall y (<Y>)"},
    {"forall x, y (<X> & <Y>)", "~ exists x (~ <X>) & ~ exists y (~ <Y>)"},
    {"exists x, y (<X> & ~ <Y> & <P>)", "<P> & exists y (~ <Y>) & exists x (<X>)"},
    {"exists x, y, z (x -> z & <Y>)", "exists x, z (x -> z) & exists y (<Y>)"},
    {"exists x, y (x -> y & ~ <X> & ~ <Y>)", "exists x, y (~ <Y> & x -> y & ~ <X>)"},
    {"exists x (<X> | <P>)", "exists x (<X>) | <P>"},
    {"forall x (<X> & <P>)", "forall x (<X>) & <P>"},
    {"forall x (<X> => <P>)", "exists x (<X>) => <P>"},
    {"{+1} (<P> & <R>)", "{+1} <P> & {+1} <R>"},
    {"{+2} (~ <P>)", "~ {+2} <P>"},
    {"exists x (<X> & {+1} <P>)", "exists x (<X>) & {+1} <P>"},
    {"exists x, y ({+1} (<X> & <Y>))", "exists x ({+1} <X>) & exists y ({+1} <Y>)"},
    {"{+1} exists x, y (<X> & <Y>)", "{+1} exists x (<X>) & {+1} exists y (<Y>)"},
};

// Theorems of rewriting, among them one relation in two spellings and
// relations over backward references.
const std::vector<std::string> kTheorems = {
    "forall x, y (x *<- y <=> y ->* x)",
    "forall x, y (x <- y <=> y -> x)",
    "forall x, y (x +<- y <=> y ->+ x)",
    "forall x, y (x =<- y <=> y ->= x)",
    "forall x, y (x *e<- y <=> y ->e* x)",
    "forall x, y (x be<- y <=> y ->be x)",
    "forall x, y (x <-||- y <=> y -||-> x)",
    "forall x, y (x join y <=> y join x)",
    "forall x, y (x join y <=> exists z (x ->* z & y ->* z))",
    "forall x, y (x meet y <=> exists z (z ->* x & y *<- z))",
    "forall x, y (x <->* y <=> y <->* x)",
    "COM([0],[0]) <=> CR",
    "LCOM([0],[0]) <=> WCR",
    "CR => WCR & UNR",
    "SN & WCR => CR",
    "exists x, y (x ->* y & ~ x join y) => ~ CR",
};

TEST_P(DecisionIdentities, ClosedPartsAndSpellingsGetOneAnswer) {
  const DecisionSettings set = GetParam().settings;
  for (const DecisionSystem& s : systems()) {
    SCOPED_TRACE(support::showSystem(s));
    for (const auto& t : kTheorems) EXPECT_TRUE(holds(s, t, set)) << t;
    for (const auto& id : kPartIdentities) {
      for (const auto& p : kClosedP) {
        for (const auto& r : kClosedR) {
          for (const auto& q : kOpenIn) {
            const std::string left = filled(id.left, p, r, q), right = filled(id.right, p, r, q);
            const bool answer = holds(s, left, set);
            EXPECT_EQ(answer, holds(s, right, set)) << left << "  vs  " << right;
            // And the decision with every setting off agrees.
            EXPECT_EQ(answer, holds(s, right, kNone)) << left << "  vs  " << right << " with no setting";
            if (!uses(id.left, "<X>")) break;
          }
          if (!uses(id.left, "<R>")) break;
        }
        if (!uses(id.left, "<P>")) break;
      }
    }
  }
}

// Without a constant there is no ground term: a closed operand next to a
// quantified one, and a quantifier over a negation, keep the compiler's answer.
TEST_P(DecisionIdentities, SignaturesWithoutGroundTermsKeepTheirAnswers) {
  const DecisionSettings set = GetParam().settings;
  const STerm x0 = STerm::Var("x0");
  const std::vector<std::pair<DecisionSignature, std::vector<DecisionSystem>>> cases = {
      {{{"f", 1}}, {{}, {rule(T("f", {T("f", {x0})}), T("f", {STerm::Var("x1")}))}}},
      {{{"g", 2}}, {{}, {rule(T("g", {x0, STerm::Var("x1")}), STerm::Var("x2"))}}},
  };
  const std::vector<std::string> formulas = {
      "exists x (x = x | WN)",    "exists x (NF(x) | CR)",       "forall x (NF(x) & CR)",
      "forall x (x = x) & WN",    "exists x, y (x -> y | SN)",   "{+1} exists x (x = x | WN)",
      "exists x (~ NF(x)) | CR",  "forall x, y (x -> y | ~ WN)", "exists x, y (NF(x) & ~ y = y)",
      "~ exists x (x = x) & WCR",
  };
  for (const auto& [sig, systemsOver] : cases)
    for (const auto& s : systemsOver)
      for (const auto& f : formulas)
        EXPECT_EQ(holds(s, f, set, sig), holds(s, f, kNone, sig)) << f << " over " << sig.front().first;
}

}  // namespace
}  // namespace tarn::formula
