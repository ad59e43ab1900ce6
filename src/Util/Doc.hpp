// Document layout: immutable, shared documents rendered to text with a page
// width (80 by default).
//
// Usage:
//   using namespace tarn::util;
//   Doc d = text("Used Signature:") + group(line() + text("(s0, 0)"));
//   std::string s = render(d);           // no final line break
//
// Primitives
//   empty()            nothing
//   text(s)            a plain string: split at every line feed (empty pieces
//                      kept), the pieces joined by line(); width = code points
//   space()            one blank
//   number(n)          decimal text of an integer
//   a + b, cat(ds)     concatenation
//   nest(n, d)         line breaks inside d start n columns right of the
//                      current nesting
//   align(d)           inside d the current nesting is the column where d starts
//   group(d)           d flat on one line when it fits, broken otherwise
//   softBreak()        nothing when its group is flat, a line break otherwise
//   line()             one blank when its group is flat, a line break otherwise
//   hardline()         always a line break; a group holding one is never flat
//   flatAlt(x, y)      reads x when its group is broken, y when it is flat
// Compositions
//   separatedList(open, close, sep, items)
//                      0 items: open close; 1 item: open item close (no group);
//                      more: group(open i1 (softBreak sep ik)*) close
//   standardList(items)  the bracketed list "[a, b]" / "[ a\n, b ]", aligned
//
// Layout rule: a group is flat when its flat form followed by what comes after
// it up to the next line break (later groups there decided by the same rule,
// each where it starts) ends at or before the page width. A line break writes
// "\n" and the current nesting as blanks, except that the blanks are left out
// when nothing but another line break or the end follows. Text is never cut.
//
// Rendering is iterative and linear in the size of the document as laid out;
// documents of any depth may be built, rendered and destroyed.
#pragma once

#include "Util/Cxx20.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::util {

namespace docdetail {
struct Node;
}

class Doc {
 public:
  Doc() = default;  // the empty document

  // Width of the flat form in code points.
  std::int64_t flatWidth() const;
  bool isEmpty() const { return node_ == nullptr; }

  // Representation, for the builders and the renderer.
  const std::shared_ptr<const docdetail::Node>& ptr() const { return node_; }
  explicit Doc(std::shared_ptr<const docdetail::Node> n) : node_(std::move(n)) {}

 private:
  std::shared_ptr<const docdetail::Node> node_;
};

Doc empty();
Doc text(std::string_view s);
Doc space();
Doc number(std::int64_t n);
Doc cat(const std::vector<Doc>& parts);
Doc operator+(const Doc& a, const Doc& b);
Doc nest(std::int64_t n, const Doc& d);
Doc align(const Doc& d);
Doc group(const Doc& d);
Doc softBreak();
Doc line();
Doc hardline();
Doc flatAlt(const Doc& broken, const Doc& flat);

Doc separatedList(const Doc& open, const Doc& close, const Doc& sep, const std::vector<Doc>& items);
Doc standardList(const std::vector<Doc>& items);

std::string render(const Doc& d, std::int64_t width = 80);

}  // namespace tarn::util
