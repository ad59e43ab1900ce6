#include "Util/Pretty.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tarn::util;

Doc args(const std::vector<Doc>& items) { return nestedListDoc(text("("), text(")"), text(","), items); }

TEST(NestedListDocTest, Layouts) {
  const std::vector<Doc> abc = {text("a"), text("b"), text("c")};
  struct Case {
    Doc doc;
    std::int64_t width;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {args(abc), 80, "(a,b,c)"},
      {args(abc), 7, "(a,b,c)"},
      {args(abc), 6, "(a,\n b,\n c)"},
      // one column deeper than the enclosing nesting, not under the header
      {text("f") + nest(3, args(abc)), 6, "f(a,\n    b,\n    c)"},
      {text("xyz") + args(abc), 8, "xyz(a,\n b,\n c)"},
      {args({}), 80, "()"},
      {args({}), 1, "()"},
      {args({text("aaaaaaaaaa")}), 3, "(aaaaaaaaaa)"},
      // a single item breaks only inside itself
      {args({text("a") + hardline() + text("b")}), 80, "(a\n b)"},
      // an item with a hard break forces one item per line
      {args({text("a"), text("b") + hardline() + text("c"), text("d")}), 80, "(a,\n b\n c,\n d)"},
      // separator and terminator are plain documents, nothing added around them
      {nestedListDoc(text("<"), text(" >"), text(" ;"), abc), 80, "<a ;b ;c >"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(render(cases[i].doc, cases[i].width), cases[i].expected) << "case " << i;
}

TEST(NestedListDocTest, NestedBlocksDeepenTheIndentation) {
  // f(g(h(x, y))) with every list broken: each block adds one column.
  const Doc inner = args({text("xxxx"), text("yyyy")});
  const Doc d = text("f") + args({text("g") + args({text("h") + inner, text("z")})});
  EXPECT_EQ(render(d, 12), "f(g(h(xxxx,\n   yyyy),\n  z))");
}

TEST(Vcat2Test, HardBreakBetween) {
  EXPECT_EQ(render(group(vcat2(text("a"), text("b")))), "a\nb");
  EXPECT_EQ(render(nest(2, vcat2(text("a"), text("b")))), "a\n  b");
}

}  // namespace
