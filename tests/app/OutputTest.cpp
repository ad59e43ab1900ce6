#include "Output.hpp"

#include <gtest/gtest.h>

#include "app/ExpectedTexts.hpp"

#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "EagerEnumeration.hpp"
#include "Enumeration.hpp"
#include "FormulaLanguage/Notation.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Util/OpenTerms.hpp"

using namespace tarn::app;
using tarn::util::RankedSignature;
using tarn::util::render;

namespace {

// Terms written as text: "f(x0,g(s0))". A name of the form x<digits> is a
// variable, every other name a function symbol.
class TermReader {
 public:
  explicit TermReader(std::string_view s) : s_(s) {}
  Term read() {
    Term t = term();
    if (i_ != s_.size()) throw std::invalid_argument("trailing text in term");
    return t;
  }

 private:
  Term term() {
    const std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] != '(' && s_[i_] != ')' && s_[i_] != ',') ++i_;
    std::string name(s_.substr(start, i_ - start));
    if (i_ < s_.size() && s_[i_] == '(') {
      std::vector<Term> args;
      do {
        ++i_;
        args.push_back(term());
      } while (i_ < s_.size() && s_[i_] == ',');
      if (i_ >= s_.size() || s_[i_] != ')') throw std::invalid_argument("unclosed argument list");
      ++i_;
      return Term::Fun(name, std::move(args));
    }
    const bool var = name.size() > 1 && name[0] == 'x' && name.find_first_not_of("0123456789", 1) == std::string::npos;
    return var ? Term::Var(name) : Term::Fun(name, {});
  }
  std::string_view s_;
  std::size_t i_ = 0;
};

Term T(std::string_view s) { return TermReader(s).read(); }

// "lhs -> rhs"
Rule R(std::string_view s) {
  const auto at = s.find(" -> ");
  return Rule{T(s.substr(0, at)), T(s.substr(at + 4))};
}

System S(const std::vector<std::string>& rules) {
  System out;
  for (const auto& r : rules) out.push_back(R(r));
  return out;
}

std::string rep(std::size_t n, char c) { return std::string(n, c); }

tarn::formula::Formula parsed(const std::string& text) {
  auto r = tarn::formula::parseFormula(tarn::util::freshConstantCount, {0}, text);
  if (!std::holds_alternative<tarn::formula::Formula>(r))
    throw std::invalid_argument("formula does not parse: " + text);
  return std::get<tarn::formula::Formula>(r);
}

const RankedSignature kS0F{{"s0", 0}, {"f", 1}};

}  // namespace

// ------------------------------------------------------------------ terms

TEST(OutputTerm, Table) {
  struct Case {
    Term term;
    std::string expected;
  };
  const std::string a38 = rep(38, 'a'), b38 = rep(38, 'b'), b39 = rep(39, 'b');
  const std::vector<Case> cases = {
      {Term::Var("x0"), "x0"},
      {T("s0"), "s0"},  // a constant has no parentheses
      {T("f(s0,x0)"), "f(s0,x0)"},
      {T("f(s0,g(x0,s1),x0)"), "f(s0,g(x0,s1),x0)"},
      // Exactly 80 columns stays flat; one more breaks before the second argument.
      {T("f(" + a38 + "," + b38 + ")"), "f(" + a38 + "," + b38 + ")"},
      {T("f(" + a38 + "," + b39 + ")"), "f(" + a38 + ",\n " + b39 + ")"},
      // A unary block never breaks itself but deepens the lines inside it.
      {T("g(f(" + a38 + "," + b39 + "))"), "g(f(" + a38 + ",\n  " + b39 + "))"},
      {T("append(reverse(cons(firstelement,cons(secondelement,cons(thirdelement,cons(fourthelement,nil))))),list1)"),
       "append(reverse(cons(firstelement,\n"
       "   cons(secondelement,cons(thirdelement,cons(fourthelement,nil))))),\n"
       " list1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(prettyTerm(c.term)), c.expected);
}

TEST(OutputTerm, WidthCountsCodePoints) {
  std::string e38, e39;
  for (int i = 0; i < 38; ++i) e38 += "é";
  e39 = e38 + "é";
  EXPECT_EQ(render(prettyTerm(T("f(" + e38 + "," + e38 + ")"))), "f(" + e38 + "," + e38 + ")");
  EXPECT_EQ(render(prettyTerm(T("f(" + e38 + "," + e39 + ")"))), "f(" + e38 + ",\n " + e39 + ")");
}

TEST(OutputRule, FlatAndBrokenRightSide) {
  EXPECT_EQ(render(prettyRule(R("f(x0,s0) -> x0"))), "f(x0,s0) -> x0");
  EXPECT_EQ(render(prettyRule(R("append(cons(headelement,tailofthelist),secondlist) -> "
                                "cons(headelement,append(tailofthelist,secondlist))"))),
            "append(cons(headelement,tailofthelist),secondlist) -> cons(headelement,\n"
            " append(tailofthelist,secondlist))");
}

// ---------------------------------------------------------------- systems

TEST(OutputSystem, Table) {
  struct Case {
    System system;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{}, "[]"},
      {S({"s0 -> s1"}), "[s0 -> s1]"},
      {S({"f(x0) -> x0", "g(x0,x0) -> s0"}), "[f(x0) -> x0, g(x0,x0) -> s0]"},
      {S({"reverse(append(xs,ys)) -> append(reverse(ys),reverse(xs))",
          "append(cons(head,tail),list) -> cons(head,append(tail,list))"}),
       "[ reverse(append(xs,ys)) -> append(reverse(ys),reverse(xs))\n"
       ", append(cons(head,tail),list) -> cons(head,append(tail,list)) ]"},
      // A broken term inside a broken system: its argument line starts one
      // column right of the "[", not under the rule text.
      {S({"append(cons(headelement,tailofthelist),secondlist) -> cons(headelement,append(tailofthelist,secondlist))",
          "reverse(append(xs,ys)) -> append(reverse(ys),reverse(xs))"}),
       "[ append(cons(headelement,tailofthelist),secondlist) -> cons(headelement,\n"
       " append(tailofthelist,secondlist))\n"
       ", reverse(append(xs,ys)) -> append(reverse(ys),reverse(xs)) ]"},
      // One rule that does not fit: "[ ", the rule, " ]".
      {S({rep(70, 'a') + " -> " + rep(5, 'b')}), "[ " + rep(70, 'a') + " -> " + rep(5, 'b') + " ]"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(prettySystem(c.system)), c.expected);
}

TEST(OutputSystemList, Table) {
  struct Case {
    std::vector<System> systems;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{}, "[]"},
      {{{}}, "[[]]"},
      {{S({"f(x0) -> x0"}), {}, S({"s0 -> s1", "s1 -> s0"})}, "[[f(x0) -> x0], [], [s0 -> s1, s1 -> s0]]"},
      {{S({"f(x0) -> x0"}),
        S({"reverse(append(xs,ys)) -> append(reverse(ys),reverse(xs))",
           "append(cons(head,tail),list) -> cons(head,append(tail,list))"}),
        {}},
       "[ [f(x0) -> x0]\n"
       ", [ reverse(append(xs,ys)) -> append(reverse(ys),reverse(xs))\n"
       "  , append(cons(head,tail),list) -> cons(head,append(tail,list)) ]\n"
       ", [] ]"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(prettySystemList(c.systems)), c.expected);
}

TEST(OutputSignatureEntry, Table) {
  struct Case {
    tarn::util::RankedSymbol entry;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"s0", 0}, "(s0, 0)"},
      {{"append", 2}, "(append, 2)"},
      {{rep(75, 'n'), 3}, "(" + rep(75, 'n') + ", 3)"},  // exactly 80 columns
      {{rep(76, 'n'), 3}, "( " + rep(76, 'n') + "\n, 3 )"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(prettySignatureEntry(c.entry)), c.expected);
}

// ---------------------------------------------------------------- results

TEST(OutputResults, Table) {
  struct Case {
    Candidate found;
    RankedSignature signature;
    std::string expected;
  };
  RankedSignature twelve;
  const std::int64_t arities[] = {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1};
  for (int i = 0; i < 12; ++i) twelve.push_back({"s" + std::to_string(i), arities[i]});
  const std::vector<Case> cases = {
      {{S({"f(s0) -> s0"})},
       kS0F,
       "\n"
       "Successfully found TRSs:\n"
       "    f(s0) -> s0\n"
       "\n"
       "Used Signature: (s0, 0) (f, 1)"},
      // The second system has no rules: its line holds exactly 8 blanks.
      {{S({"f(x0) -> x0", "s0 -> f(s0)"}), {}},
       kS0F,
       "\n"
       "Successfully found TRSs:\n"
       "    TRS 0:\n"
       "        f(x0) -> x0\n"
       "        s0 -> f(s0)\n"
       "    TRS 1:\n"
       "        \n"
       "\n"
       "Used Signature: (s0, 0) (f, 1)"},
      // One system without rules: a line of exactly 4 blanks.
      {{{}},
       kS0F,
       "\n"
       "Successfully found TRSs:\n"
       "    \n"
       "\n"
       "Used Signature: (s0, 0) (f, 1)"},
      // An empty signature leaves one blank after the title.
      {{S({"s0 -> s0"})},
       {},
       "\n"
       "Successfully found TRSs:\n"
       "    s0 -> s0\n"
       "\n"
       "Used Signature: "},
      // The blank before s9 stays on the line because the first line of the
      // broken entry ends exactly at column 80.
      {{S({"s1 -> s0"})},
       twelve,
       "\n"
       "Successfully found TRSs:\n"
       "    s1 -> s0\n"
       "\n"
       "Used Signature:\n"
       "    (s0, 0) (s1, 0) (s2, 1) (s3, 1) (s4, 2) (s5, 2) (s6, 3) (s7, 3) (s8, 0) ( s9\n"
       "    , 0 ) (s10, 1) (s11, 1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(renderResults(c.found, c.signature), c.expected);
}

TEST(OutputResults, SignatureSectionWrapsEntriesAtColumnFour) {
  // Eleven entries of 13 columns: five per line after the indentation
  // (4 + 5 * 13 + 4 = 73; a blank and a sixth would end at column 87).
  RankedSignature sig;
  for (int i = 0; i < 11; ++i) sig.push_back({"name" + std::to_string(1000 + i), 1});
  const std::string out = renderResults({S({"s0 -> s0"})}, sig);
  EXPECT_EQ(out.substr(out.find("Used Signature:")),
            "Used Signature:\n"
            "    (name1000, 1) (name1001, 1) (name1002, 1) (name1003, 1) (name1004, 1)\n"
            "    (name1005, 1) (name1006, 1) (name1007, 1) (name1008, 1) (name1009, 1)\n"
            "    (name1010, 1)");
}

TEST(OutputResults, NumberedHeadersPastNine) {
  Candidate c(11, S({"s0 -> s1"}));
  const std::string out = renderResults(c, kS0F);
  EXPECT_NE(out.find("\n    TRS 0:\n        s0 -> s1\n    TRS 1:\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n    TRS 9:\n        s0 -> s1\n    TRS 10:\n        s0 -> s1\n\nUsed Signature: (s0, 0) (f, 1)"),
            std::string::npos)
      << out;
}

TEST(OutputResults, BrokenRuleKeepsTheIndentation) {
  const std::string rule =
      "append(cons(headelement,tailofthelist),secondlist) -> cons(headelement,append(tailofthelist,secondlist))";
  EXPECT_EQ(renderResults({S({rule})}, {}),
            "\n"
            "Successfully found TRSs:\n"
            "    append(cons(headelement,tailofthelist),secondlist) -> cons(headelement,\n"
            "     append(tailofthelist,secondlist))\n"
            "\n"
            "Used Signature: ");
}

TEST(OutputResults, NoTrsFoundMessage) { EXPECT_EQ(noTrsFoundMessage(), "\nNo TRS found within maximum depth.\n"); }

// ---------------------------------------------------------------- history

TEST(OutputHistory, CandidateLines) {
  const std::vector<Candidate> two = {{{}}, {S({"f(x0) -> x0"})}};
  EXPECT_EQ(historyCandidatesLine(two), "trss: [[[]], [[f(x0) -> x0]]]");
  EXPECT_EQ(historyFoundLine(two), "trs: [[[]], [[f(x0) -> x0]]]");
  EXPECT_EQ(historyCandidatesLine({}), "trss: []");
  EXPECT_EQ(historyFoundLine({}), "trs: []");

  // Broken: continuation lines start at column 0, not under the bracket.
  const std::vector<Candidate> four = {
      {{}},
      {S({"f(s1(x0)) -> x0"})},
      {S({"s1(s0) -> f(s0)"})},
      {S({"f(s1(x0)) -> x0", "s1(s0) -> f(s0)"})},
  };
  EXPECT_EQ(historyFoundLine(four),
            "trs: [ [[]]\n"
            ", [[f(s1(x0)) -> x0]]\n"
            ", [[s1(s0) -> f(s0)]]\n"
            ", [[f(s1(x0)) -> x0, s1(s0) -> f(s0)]] ]");
}

TEST(OutputHistory, PrefixIsNotCountedForTheFit) {
  // The flat list is exactly 80 columns; the prefix comes on top of that.
  const std::string a = rep(28, 'a'), b = rep(28, 'b');
  const std::vector<Candidate> fits = {{S({a + " -> s0"})}, {S({b + " -> s0"})}};
  const std::string flat = "[[[" + a + " -> s0]], [[" + b + " -> s0]]]";
  ASSERT_EQ(flat.size(), 80u);
  EXPECT_EQ(historyCandidatesLine(fits), "trss: " + flat);
  EXPECT_EQ(historyFoundLine(fits), "trs: " + flat);

  const std::vector<Candidate> over = {{S({a + " -> s0"})}, {S({b + "b -> s0"})}};
  EXPECT_EQ(historyCandidatesLine(over), "trss: [ [[" + a + " -> s0]]\n, [[" + b + "b -> s0]] ]");
}

namespace {

std::string written(const std::vector<Candidate>& list, const std::string& prefix) {
  std::ostringstream out;
  HistoryListWriter w(out, prefix);
  for (const auto& c : list) {
    std::vector<const System*> systems;
    for (const auto& s : c) systems.push_back(&s);
    w.add(systems);
  }
  w.finish();
  return out.str();
}

}  // namespace

// Written as the candidates come, the history line is the whole list's.
TEST(OutputHistory, WrittenAsTheCandidatesComeLikeTheWholeList) {
  std::vector<std::vector<Candidate>> lists = {
      {},
      {{{}}},
      {{{}}, {S({"f(x0) -> x0"})}},
      {{S({rep(28, 'a') + " -> s0"})}, {S({rep(28, 'b') + " -> s0"})}},
      {{S({rep(28, 'a') + " -> s0"})}, {S({rep(29, 'b') + " -> s0"})}},
      // Names of several bytes per column, and a name with a line break,
      // which only the document lays out.
      {{S({"\u00e9\u00e9 -> s0"})}, {S({rep(30, 'a') + "\u00e9 -> " + rep(30, 'b')})}},
      {{S({"a\nb -> s0"})}, {S({"s0 -> a\nb"})}, {S({rep(70, 'c') + "\nd -> s0"})}},
      // Candidates that do not fit a line by themselves: two systems, and
      // deep terms that break inside.
      {{S({rep(30, 'a') + " -> s0"}), S({rep(30, 'b') + " -> s0", "s0 -> " + rep(20, 'c')})}},
      {{{}}, {S({"f(" + rep(40, 'a') + "," + rep(40, 'b') + ") -> s0"})}, {{}}},
      {{{}}, {S({"f(" + rep(40, 'a') + "," + rep(40, 'b') + ") -> s0"})}},
  };
  // Around the width of a line: alone, first, between and last.
  for (std::size_t n = 64; n <= 76; ++n) {
    const Candidate c = {S({rep(n, 'a') + " -> s0"})};  // 12 columns more than n
    const Candidate small = {S({"s0 -> s0"})};
    lists.push_back({c});
    lists.push_back({c, small});
    lists.push_back({small, c});
    lists.push_back({small, c, small});
    lists.push_back({c, c});
  }
  // Wide candidates as the enumeration forms them: systems of three and
  // four rules of depth 2 and 3, alone and in pairs, flat and broken; and
  // rules too wide for their line.
  {
    std::vector<Term> all, prev;
    std::vector<Rule> rules;
    for (int d = 0; d <= 3; ++d) {
      const auto fresh = newTerms({{"a", 0}, {"b", 0}, {"f", 1}}, 1, all, prev);
      const auto made = newRules(false, fresh, all);
      if (d >= 2) rules.insert(rules.end(), made.begin(), made.end());
      all.insert(all.end(), fresh.begin(), fresh.end());
      prev = fresh;
    }
    std::vector<Candidate> wide, pairs;
    for (std::size_t i = 0; i + 3 < rules.size(); ++i) {
      const System three = {rules[i], rules[(i * 5 + 1) % rules.size()], rules[(i * 3 + 2) % rules.size()]};
      System four = three;
      four.push_back(rules[(i * 11 + 3) % rules.size()]);
      wide.push_back({three});
      wide.push_back({four});
      pairs.push_back({three, System{rules[i + 1]}});
      pairs.push_back({System{}, four});
    }
    const std::string name = rep(64, 'n');
    wide.push_back({S({name + " -> f(" + name + ")", "s0 -> s0"})});
    wide.push_back({S({"s0 -> s0", "f(" + name + ") -> s0"})});
    pairs.push_back({S({"s0 -> s0"}), S({"s0 -> " + name + "s0"})});
    ASSERT_GT(wide.size(), 100u);
    lists.push_back(wide);
    lists.push_back(pairs);
    for (std::size_t i = 0; i < 40; ++i) {
      lists.push_back({wide[i]});
      lists.push_back({pairs[i], pairs[i + 1]});
    }
  }
  // A rule whose arguments break when the closing brackets after it do not
  // fit, last in its system and in its candidate, or not.
  for (std::size_t n = 58; n <= 70; ++n) {
    const System s = S({"s0 -> s0", "g(" + rep(n, 'n') + ",s0) -> s0"});
    lists.push_back({{s}});
    lists.push_back({{s, S({"s0 -> s0"})}, {S({"s0 -> s0"})}});
    lists.push_back({{S({"s0 -> s0"}), s}, {S({"s0 -> s0"})}});
  }
  // Many candidates, from the enumeration of a depth.
  std::vector<Candidate> many;
  for (int i = 0; i < 300; ++i)
    many.push_back({S({"f(s" + std::to_string(i % 7) + ") -> s" + std::to_string(i)}), S({"s0 -> s1"})});
  lists.push_back(many);
  for (const auto& list : lists) {
    EXPECT_EQ(written(list, "trss: "), historyCandidatesLine(list));
    EXPECT_EQ(written(list, "trs: "), historyFoundLine(list));
  }
}

TEST(OutputHistory, SignatureLine) {
  EXPECT_EQ(historySignatureLine(kS0F), "\nUsed Signature: [(\"s0\",0),(\"f\",1)]");
  EXPECT_EQ(historySignatureLine({}), "\nUsed Signature: []");
  EXPECT_EQ(historySignatureLine({{"a\"b", 2}, {"\u00e91", 0}}),
            "\nUsed Signature: [(\"a\\\"b\",2),(\"\\233\\&1\",0)]");
}

TEST(OutputHistory, SignatureNameEscapes) {
  struct Case {
    std::string name;
    std::string quoted;
  };
  using namespace std::string_literals;
  const std::vector<Case> cases = {
      {"plain name~", R"("plain name~")"},
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {"\x7f", R"("\DEL")"},
      {"\x7f"
       "1",
       R"("\DEL1")"},
      {"\u00e9", R"("\233")"},
      {"\u00e9"
       "1",
       R"("\233\&1")"},
      {"\u00e9"
       "a",
       R"("\233a")"},
      {"\U0001D4AF"
       "9",
       R"("\119983\&9")"},
      {"\a\b\t\n\v\f\r", R"("\a\b\t\n\v\f\r")"},
      {"\x0e", R"("\SO")"},
      {"\x0eH", R"("\SO\&H")"},
      {"\x0eh", R"("\SOh")"},
      {"\x0e"
       "1",
       R"("\SO1")"},
      {"\0\x01\x06"s, R"("\NUL\SOH\ACK")"},
      {"\x0f\x10\x1b\x1f", R"("\SI\DLE\ESC\US")"},
      {"\x01"
       "2",
       R"("\SOH2")"},
      {"", R"("")"},
  };
  for (const auto& c : cases) EXPECT_EQ(signatureListText({{c.name, 1}}), "[(" + c.quoted + ",1)]") << c.quoted;
  EXPECT_EQ(signatureListText({}), "[]");
  EXPECT_EQ(signatureListText({{"s0", 0}, {"g", 12}, {"h", -1}}), R"([("s0",0),("g",12),("h",-1)])");
}

// ---------------------------------------------------------- property block

TEST(OutputFormulaInfo, Examples) {
  for (const auto& [text, expected] : tarn::app::testing::propertyBlockExamples())
    EXPECT_EQ(renderFormulaInfo(text, parsed(text)), expected) << text;
}

TEST(OutputFormulaInfo, PropertySectionEdges) {
  struct Case {
    std::string text;
    std::string propertyPart;  // everything before "\n\nInternal representation: "
  };
  // forall v (v = v) with a 19-character name: 70 characters, so the flat
  // section is exactly 80 wide; one more blank breaks it.
  const std::string v = rep(19, 'v');
  const std::string seventy = "forall " + v + " (" + v + " = " + v + ")";
  const std::string seventyOne = "forall " + v + "  (" + v + " = " + v + ")";
  const std::string longText = "forall left, right (left = right | right = left | left = left | right = right)";
  const std::vector<Case> cases = {
      {seventy, "Property: " + seventy},
      {seventyOne, "Property:\n    " + seventyOne},
      // A tab counts one column like every other character.
      {"forall\t" + v + " (" + v + " = " + v + ")", "Property: forall\t" + v + " (" + v + " = " + v + ")"},
      // Line feeds: blanks when flat; when broken, every line of the text on
      // a line of its own (empty ones left empty), its leading blanks kept.
      {"forall x (x = x)\n", "Property: forall x (x = x) "},
      {"\nforall x (x = x)", "Property:  forall x (x = x)"},
      {longText + "\n", "Property:\n    " + longText + "\n"},
      {"\n" + longText, "Property:\n\n    " + longText},
      {"forall left, right (left = right | right = left |\n\n  left = left | right = right)",
       "Property:\n"
       "    forall left, right (left = right | right = left |\n"
       "\n"
       "      left = left | right = right)"},
      {"forall x\n(x\n=\nx)", "Property: forall x (x = x)"},
  };
  for (const auto& c : cases) {
    const std::string out = renderFormulaInfo(c.text, parsed(c.text));
    const std::string tail = "\n\nInternal representation: " + render(tarn::formula::prettyFormula(parsed(c.text)));
    ASSERT_GE(out.size(), tail.size()) << c.text;
    EXPECT_EQ(out.substr(0, out.size() - tail.size()), c.propertyPart) << c.text;
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << c.text;
  }
}

TEST(OutputFormulaInfo, TrailingLineFeedBrokenGivesTwoEmptyLines) {
  const std::string text = "forall left, right (left = right | right = left | left = left | right = right)\n";
  EXPECT_EQ(renderFormulaInfo(text, parsed(text)),
            "Property:\n"
            "    forall left, right (left = right | right = left | left = left | right = right)\n"
            "\n"
            "\n"
            "Internal representation: ∀(∀((1 = 0 ∨ 0 = 1 ∨ 1 = 1 ∨ 0 = 0)))");
}

TEST(OutputFormulaInfo, InternalSectionAtEightyColumns) {
  // The notation is 55 code points (many more bytes: ∀, ∨, ¬), so the flat
  // section is exactly 80 wide; the next formula's notation is one longer.
  const std::string fits = "forall x, y (x = y | y = x | x = x | y = y | x = y | ~y = x)";
  EXPECT_EQ(renderFormulaInfo(fits, parsed(fits)),
            "Property: " + fits +
                "\n"
                "\n"
                "Internal representation: ∀(∀((1 = 0 ∨ 0 = 1 ∨ 1 = 1 ∨ 0 = 0 ∨ 1 = 0 ∨ ¬ 0 = 1)))");
  const std::string over = "forall x, y (x = y | y = x | x = x | y = y | x = y | ~y -> x)";
  EXPECT_EQ(renderFormulaInfo(over, parsed(over)), "Property: " + over +
                                                       "\n"
                                                       "\n"
                                                       "Internal representation:\n"
                                                       "    ∀(∀((1 = 0 ∨ 0 = 1 ∨ 1 = 1 ∨ 0 = 0 ∨ 1 = 0 ∨ ¬ 0 -> 1)))");
}
