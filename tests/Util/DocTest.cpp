/*
 * Builds small documents, renders them and compares the text with the exact expected lines. One
 * rule is behind the numbers: a group is written flat when it and whatever follows up to the next
 * line break fit the width; otherwise its own breaks break and the groups inside decide again.
 * render uses 80 columns unless it is given a width. The helpers at the top compose terms, rules
 * and signature entries for the tests of lists and nesting.
 */
#include "Util/Doc.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Util/Pretty.hpp"
#include "Util/Term.hpp"
#include "Util/Utf8.hpp"

namespace {

using namespace tarn::util;

std::string rep(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A term laid out the way the result printer does: arguments by nestedListDoc.
Doc termDoc(const STerm& t) {
  if (t.isVar()) return text(t.var());
  if (t.args().empty()) return text(t.symbol());
  std::vector<Doc> args;
  for (const auto& a : t.args()) args.push_back(termDoc(a));
  return text(t.symbol()) + nestedListDoc(text("("), text(")"), text(","), args);
}

STerm F(const std::string& f, std::vector<STerm> args = {}) { return STerm::Fun(f, std::move(args)); }
STerm V(const std::string& v) { return STerm::Var(v); }

// The arrow offers no break, so a rule that is too wide can break only inside its terms.
Doc ruleDoc(const STerm& l, const STerm& r) { return termDoc(l) + text(" -> ") + termDoc(r); }

// A signature entry: "(s0, 0)", broken "( s0\n, 0 )".
Doc sigEntry(const std::string& name, int arity) {
  // The inner group holds the opening bracket and the break before the comma, so both change
  // together, while the closing bracket belongs to the outer group. If the whole entry fits, the
  // outer group is flat and the inner one with it.
  const Doc inner = group(flatAlt(text("( "), text("(")) + text(name) + softBreak() + text(", ") + number(arity));
  return group(inner + flatAlt(text(" )"), text(")")));
}

TEST(DocTest, PrimitivesRender) {
  struct Case {
    Doc doc;
    std::string expected;
  };
  // A hard break keeps its group from being flat, so the line() beside it breaks too. Nested nests
  // add up, 2 + 3 = 5 blanks, while align takes the column where it starts: after the a that is
  // column 1, whatever the nest around it says.
  const std::vector<Case> cases = {
      {empty(), ""},
      {text("abc") + space() + number(-12), "abc -12"},
      {text("a") + hardline() + text("b"), "a\nb"},
      {group(text("a") + line() + text("b")), "a b"},
      {group(text("a") + softBreak() + text("b")), "ab"},
      {text("a") + line() + text("b"), "a\nb"},  // outside any group a break breaks
      {group(flatAlt(text("broken"), text("flat"))), "flat"},
      {flatAlt(text("broken"), text("flat")), "broken"},
      {group(text("a") + hardline() + text("b") + line() + text("c")), "a\nb\nc"},
      {text("x") + nest(2, text("y") + hardline() + text("z")), "xy\n  z"},
      {text("xx") + align(text("y") + hardline() + text("z")), "xxy\n  z"},
      {nest(2, text("a") + align(text("b") + hardline() + text("c"))), "ab\n c"},
      {nest(2, text("ab") + nest(3, hardline() + text("c"))), "ab\n     c"},
      // no blanks on a line that holds nothing, nor at the end
      {nest(4, text("a") + hardline() + hardline() + text("b") + hardline()), "a\n\n    b\n"},
      {nest(4, text("a") + hardline() + empty() + text("") + hardline() + text("b")), "a\n\n    b"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(render(cases[i].doc), cases[i].expected) << "case " << i;
}

TEST(DocTest, PlainStringsSplitAtLineFeeds) {
  // Flat, the line feed becomes one blank and the two blanks after it stay, which makes three.
  EXPECT_EQ(render(group(text("a\n  b"))), "a   b");
  EXPECT_EQ(render(text("a\n  b")), "a\n  b");
  EXPECT_EQ(render(nest(4, text("\na\n\nb\n"))), "\n    a\n\n    b\n");
  EXPECT_EQ(render(group(text("\na\n\nb\n"))), " a  b ");
  EXPECT_EQ(text("a\n\tb").flatWidth(), 4);
}

TEST(DocTest, GroupFitsAtExactlyTheWidth) {
  auto doc = [](int n) { return group(text(rep("a", n)) + line() + text("b")); };
  EXPECT_EQ(render(doc(78)), rep("a", 78) + " b");   // 80 columns
  EXPECT_EQ(render(doc(79)), rep("a", 79) + "\nb");  // 81 columns
  EXPECT_EQ(render(doc(8), 10), "aaaaaaaa b");
  EXPECT_EQ(render(doc(9), 10), "aaaaaaaaa\nb");
}

TEST(DocTest, WidthsCountCodePoints) {
  // "∀" is three bytes, "𝒯" four, the combining circumflex two: each one column.
  EXPECT_EQ(codePointWidth("∀∨¬𝒯+\u0302"), 6);
  EXPECT_EQ(text("∀∨¬𝒯+\u0302").flatWidth(), 6);
  // 78 code points, so that the blank and the x end at column 80. In bytes the text would be 39 *
  // 3 + 39 * 4 = 273 long and could not stay flat.
  const std::string wide = rep("∀", 39) + rep("𝒯", 39);
  EXPECT_EQ(render(group(text(wide) + line() + text("x"))), wide + " x");
  EXPECT_EQ(render(group(text(wide + "∨") + line() + text("x"))), wide + "∨\nx");
}

TEST(DocTest, FitIncludesTheRestOfTheLine) {
  // The text after the group up to the next line break counts.
  const Doc g = group(text(rep("a", 70)) + line() + text("b"));
  // 70 + 2 + 8 = 80 columns fit; one c more makes 81 and breaks the group, though the group alone
  // would have room.
  EXPECT_EQ(render(g + text(rep("c", 8))), rep("a", 70) + std::string(" b") + rep("c", 8));
  EXPECT_EQ(render(g + text(rep("c", 9))), rep("a", 70) + "\nb" + rep("c", 9));
  // ... but nothing beyond that line break.
  EXPECT_EQ(render(g + hardline() + text(rep("c", 100))), rep("a", 70) + " b\n" + rep("c", 100));
  // A text wider than the page is written whole.
  EXPECT_EQ(render(text(rep("w", 90)) + group(line() + text("x"))), rep("w", 90) + "\nx");
}

TEST(DocTest, LaterGroupsOnTheLineDecideByTheSameRule) {
  // The first group fits only because the second one breaks where it starts.
  const Doc second = group(text(rep("b", 5)) + line() + text(rep("c", 20)));
  const Doc first = group(text(rep("a", 70)) + line());
  // With the first group flat the line ends at the break of the second, at 70 + 1 + 5 = 76. The
  // second cannot be flat, as 76 + 1 + 20 = 97.
  EXPECT_EQ(render(first + second), rep("a", 70) + std::string(" ") + rep("b", 5) + "\n" + rep("c", 20));
  // When even the broken second group's first line is too long, the first breaks.
  const Doc second2 = group(text(rep("b", 10)) + line() + text("c"));
  // Here the line up to that break would take 70 + 1 + 10 = 81 columns, so the first group gives
  // way and the second then fits on the next line.
  EXPECT_EQ(render(first + second2), rep("a", 70) + "\n" + rep("b", 10) + " c");
}

TEST(DocTest, InnerGroupsDecideAfreshInABrokenGroup) {
  const Doc inner = group(text("x") + line() + text("y"));
  const Doc outer = group(text(rep("a", 60)) + line() + inner + line() + text(rep("b", 30)));
  // The outer group would need 60 + 1 + 3 + 1 + 30 = 95 columns. The inner one starts on a new
  // line, is followed by a break and stays flat.
  EXPECT_EQ(render(outer), rep("a", 60) + "\nx y\n" + rep("b", 30));
  // A group inside a flat group is flat.
  EXPECT_EQ(render(group(text("a") + line() + inner)), "a x y");
}

TEST(DocTest, SeparatedList) {
  const Doc o = text("["), c = text("]"), s = text(",");
  EXPECT_EQ(render(separatedList(o, c, s, {})), "[]");
  EXPECT_EQ(render(separatedList(o, c, s, {text(rep("a", 100))})), std::string("[") + rep("a", 100) + "]");
  EXPECT_EQ(render(separatedList(o, c, s, {text("0"), text("1"), text("2-")})), "[0,1,2-]");
  // Flat it would take 83 columns; the break comes before the separator, which starts at the
  // indentation of 2.
  EXPECT_EQ(render(nest(2, separatedList(o, c, s, {text(rep("a", 40)), text(rep("b", 40))}))),
            std::string("[") + rep("a", 40) + "\n  ," + rep("b", 40) + "]");
}

TEST(DocTest, StandardList) {
  const Doc r1 = ruleDoc(F("f", {V("x0")}), V("x0"));
  const Doc r2 = ruleDoc(F("g", {V("x0"), V("x0")}), F("s0"));
  EXPECT_EQ(render(standardList({})), "[]");
  EXPECT_EQ(render(standardList({r1, r2})), "[f(x0) -> x0, g(x0,x0) -> s0]");
  const Doc rev = ruleDoc(F("reverse", {F("append", {V("xs"), V("ys")})}),
                          F("append", {F("reverse", {V("ys")}), F("reverse", {V("xs")})}));
  const Doc app = ruleDoc(F("append", {F("cons", {V("head"), V("tail")}), V("list")}),
                          F("cons", {V("head"), F("append", {V("tail"), V("list")})}));
  EXPECT_EQ(render(standardList({rev, app})),
            "[ reverse(append(xs,ys)) -> append(reverse(ys),reverse(xs))\n"
            ", append(cons(head,tail),list) -> cons(head,append(tail,list)) ]");
  const Doc s1 = standardList({r1});
  const Doc s3 = standardList({ruleDoc(F("s0"), F("s1")), ruleDoc(F("s1"), F("s0"))});
  EXPECT_EQ(render(standardList({s1, standardList({}), s3})), "[[f(x0) -> x0], [], [s0 -> s1, s1 -> s0]]");
  // The outer list breaks between all of its elements, but each element decides for itself. The
  // inner list that breaks lines up its comma with its own opening bracket, at column 2.
  EXPECT_EQ(render(standardList({s1, standardList({rev, app}), standardList({})})),
            "[ [f(x0) -> x0]\n"
            ", [ reverse(append(xs,ys)) -> append(reverse(ys),reverse(xs))\n"
            "  , append(cons(head,tail),list) -> cons(head,append(tail,list)) ]\n"
            ", [] ]");
  // A single element too wide for the line takes the broken delimiters.
  EXPECT_EQ(render(standardList({text(rep("a", 79))})), std::string("[ ") + rep("a", 79) + " ]");
  EXPECT_EQ(render(standardList({text(rep("a", 78))})), std::string("[") + rep("a", 78) + "]");
}

TEST(DocTest, BrokenTermsFollowTheirDepth) {
  const STerm nil = F("nil");
  const STerm t =
      F("append",
        {F("reverse", {F("cons", {F("firstelement"),
                                  F("cons", {F("secondelement"),
                                             F("cons", {F("thirdelement"), F("cons", {F("fourthelement"), nil})})})})}),
         F("list1")});
  // A continued line is indented by one column for each argument list around it: the cons with
  // secondelement stands inside those of append, reverse and cons and gets three blanks, list1
  // only inside that of append and gets one.
  EXPECT_EQ(render(termDoc(t)),
            "append(reverse(cons(firstelement,\n"
            "   cons(secondelement,cons(thirdelement,cons(fourthelement,nil))))),\n"
            " list1)");
  const Doc rule = ruleDoc(F("append", {F("cons", {F("headelement"), F("tailofthelist")}), F("secondlist")}),
                           F("cons", {F("headelement"), F("append", {F("tailofthelist"), F("secondlist")})}));
  // The left side stays flat, since the line ends after 71 columns at the comma of the right
  // side's cons.
  EXPECT_EQ(render(rule),
            "append(cons(headelement,tailofthelist),secondlist) -> cons(headelement,\n"
            " append(tailofthelist,secondlist))");
  const Doc rev = ruleDoc(F("reverse", {F("append", {V("xs"), V("ys")})}),
                          F("append", {F("reverse", {V("ys")}), F("reverse", {V("xs")})}));
  // The broken rule continues at column 1 as it does on its own, not two columns further in behind
  // the opening bracket.
  EXPECT_EQ(render(standardList({rule, rev})),
            "[ append(cons(headelement,tailofthelist),secondlist) -> cons(headelement,\n"
            " append(tailofthelist,secondlist))\n"
            ", reverse(append(xs,ys)) -> append(reverse(ys),reverse(xs)) ]");
}

TEST(DocTest, TwoArgumentTermAtExactlyTheWidth) {
  // f( + 38 + , + 38 + ) = 80 columns
  const STerm t = F("f", {F(rep("a", 38)), F(rep("b", 38))});
  EXPECT_EQ(render(termDoc(t)), std::string("f(") + rep("a", 38) + std::string(",") + rep("b", 38) + ")");
  const STerm u = F("f", {F(rep("a", 38)), F(rep("b", 39))});
  EXPECT_EQ(render(termDoc(u)), std::string("f(") + rep("a", 38) + ",\n " + rep("b", 39) + ")");
}

TEST(DocTest, SignatureEntryBreaksInside) {
  EXPECT_EQ(render(sigEntry("s0", 0)), "(s0, 0)");
  // Flat this is 1 + 76 + 4 = 81 columns. The inner group cannot stay flat either, because the
  // closing bracket after it counts: 1 + 76 + 3 + 2 = 82.
  EXPECT_EQ(render(sigEntry(rep("n", 76), 3)), std::string("( ") + rep("n", 76) + "\n, 3 )");
  EXPECT_EQ(render(sigEntry(rep("n", 75), 3)), std::string("(") + rep("n", 75) + ", 3)");
}

TEST(DocTest, SignatureFillKeepsTheBlankBeforeABrokenEntry) {
  const std::vector<int> arities = {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1};
  Doc fill;
  for (std::size_t i = 0; i < arities.size(); ++i) {
    // Each separator is a group of its own, so it breaks only where not even the first line of the
    // next entry fits, rather than all of them at once.
    if (i > 0) fill = fill + group(line());
    std::string name = "s";
    name += std::to_string(i);
    fill = fill + sigEntry(name, arities[i]);
  }
  const Doc section = align(nest(4, group(text("Used Signature:") + line() + fill)));
  // Indentation, nine entries of 7 columns and nine blanks take 4 + 63 + 9 = 76 columns. The
  // opening of the broken s9 entry ends at exactly 80, so the blank before it stays and the entry
  // itself breaks.
  EXPECT_EQ(render(text("x") + hardline() + section),
            "x\n"
            "Used Signature:\n"
            "    (s0, 0) (s1, 0) (s2, 1) (s3, 1) (s4, 2) (s5, 2) (s6, 3) (s7, 3) (s8, 0) ( s9\n"
            "    , 0 ) (s10, 1) (s11, 1)");
  Doc two = sigEntry("s0", 0) + group(line()) + sigEntry("f", 1);
  EXPECT_EQ(render(align(nest(4, group(text("Used Signature:") + line() + two)))), "Used Signature: (s0, 0) (f, 1)");
}

TEST(DocTest, HugeListsRenderFastWithoutRecursion) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<Doc> items;
  const int n = 200000;
  items.reserve(n);
  for (int i = 0; i < n; ++i) items.push_back(standardList({text("f(x" + std::to_string(i % 10) + ")")}));
  const std::string out = render(standardList(items));
  EXPECT_EQ(out.substr(0, 20), "[ [f(x0)]\n, [f(x1)]\n");
  EXPECT_EQ(out.substr(out.size() - 11), ", [f(x9)] ]");
  std::size_t lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_EQ(lines, static_cast<std::size_t>(n - 1));

  // A left-nested chain of concatenations as deep as the list is long, built,
  // rendered flat and released.
  Doc chain;
  for (int i = 0; i < n; ++i) chain = chain + group(text("a") + softBreak());
  const std::string flat = render(group(chain), 1000000);
  EXPECT_EQ(flat.size(), static_cast<std::size_t>(n));
  // Broken where it stands, every line as full as the width allows.
  const std::string broken = render(chain);
  EXPECT_EQ(broken.substr(0, 81), rep("a", 80) + "\n");
  EXPECT_EQ(std::count(broken.begin(), broken.end(), 'a'), n);
  // Releases the chain before the clock is read, so that the time covers it.
  chain = Doc();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 30.0);  // generous: a quadratic renderer takes minutes
}

TEST(DocTest, SharedDocumentsLayOutWhereTheyStand) {
  const Doc shared = group(text("a") + line() + text("b"));
  const Doc d = shared + hardline() + text(rep("x", 78)) + shared;
  // The same node is flat at column 0 but would end at 78 + 3 = 81 the second time, so the choice
  // cannot be kept in the node.
  EXPECT_EQ(render(d), "a b\n" + rep("x", 78) + "a\nb");
}

}  // namespace
