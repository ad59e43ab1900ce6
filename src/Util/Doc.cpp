#include "Util/Doc.hpp"

#include <algorithm>
#include <utility>

#include <boost/container/small_vector.hpp>

#include "Util/Check.hpp"
#include "Util/Utf8.hpp"

namespace tarn::util {

namespace docdetail {

enum class Kind : std::uint8_t { Text, Line, Cat, Nest, Align, Group, FlatAlt };

using NodePtr = std::shared_ptr<const Node>;

struct Node {
  Kind kind = Kind::Text;
  // The flat form holds a hard line break, so no group around it can be flat.
  bool hardFlat = false;
  // Width of the flat form.
  std::int64_t width = 0;
  // Groups met when the node is laid out broken (flat alternatives taking
  // their broken side); a flat group skips that many decisions.
  std::int64_t groups = 0;
  std::int64_t nestBy = 0;
  std::string str;
  // Cat: all parts; Nest, Align, Group: one; FlatAlt: broken, then flat.
  // Mutable only so that the destructor can take them apart without recursion.
  mutable boost::container::small_vector<NodePtr, 2> kids;

  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();
};

namespace {

// Room in pending for need entries. Grown geometrically: reserving the exact
// size would copy the whole stack at every node, quadratic along a deep
// document. When the doubled stack finds no room, the exact size may still.
bool makeRoom(std::vector<NodePtr>& pending, std::size_t need) noexcept {
  if (need <= pending.capacity()) return true;
  for (const std::size_t n : {std::max(need, 2 * pending.capacity()), need}) {
    try {
      pending.reserve(n);
      return true;
    } catch (...) {
    }
  }
  return false;
}

// Releases p and what only it holds with a stack of its own (pending, empty
// again on return). Growing the stack can fail when memory runs out, and a
// destructor must not throw: a node whose kids find no room there keeps
// itself alive through its last kid's place (it is leaked, with what it
// holds) and that kid is taken apart next. Nothing is released recursively.
void release(NodePtr p, std::vector<NodePtr>& pending) noexcept {
  while (true) {
    // Sole owner: no other thread can reach p any more.
    if (p && p.use_count() == 1 && !p->kids.empty()) {
      if (!makeRoom(pending, pending.size() + p->kids.size())) {
        NodePtr last = std::move(p->kids.back());
        p->kids.back() = p;
        p = std::move(last);
        continue;
      }
      for (auto& k : p->kids) pending.push_back(std::move(k));
      p->kids.clear();
    }
    p.reset();
    if (pending.empty()) return;
    p = std::move(pending.back());
    pending.pop_back();
  }
}

}  // namespace

Node::~Node() {
  if (kids.empty()) return;
  std::vector<NodePtr> pending;
  for (auto& k : kids) release(std::move(k), pending);
  kids.clear();
}

}  // namespace docdetail

using docdetail::Kind;
using docdetail::Node;
using docdetail::NodePtr;

std::int64_t Doc::flatWidth() const { return node_ ? node_->width : 0; }

namespace {

std::shared_ptr<Node> make(Kind k) {
  auto n = std::make_shared<Node>();
  n->kind = k;
  return n;
}

Doc textPiece(std::string_view s) {
  if (s.empty()) return Doc();
  auto n = make(Kind::Text);
  n->str = std::string(s);
  n->width = codePointWidth(s);
  return Doc(std::move(n));
}

Doc wrap(Kind k, const Doc& d, std::int64_t nestBy = 0) {
  auto n = make(k);
  n->nestBy = nestBy;
  n->hardFlat = d.ptr()->hardFlat;
  n->width = d.ptr()->width;
  n->groups = d.ptr()->groups + (k == Kind::Group ? 1 : 0);
  n->kids.push_back(d.ptr());
  return Doc(std::move(n));
}

}  // namespace

Doc empty() { return Doc(); }

Doc text(std::string_view s) {
  if (s.find('\n') == std::string_view::npos) return textPiece(s);
  std::vector<Doc> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t lf = s.find('\n', start);
    if (lf == std::string_view::npos) {
      parts.push_back(textPiece(s.substr(start)));
      break;
    }
    parts.push_back(textPiece(s.substr(start, lf - start)));
    parts.push_back(line());
    start = lf + 1;
  }
  return cat(parts);
}

Doc space() {
  static const Doc d = textPiece(" ");
  return d;
}

Doc number(std::int64_t n) { return textPiece(std::to_string(n)); }

Doc cat(const std::vector<Doc>& parts) {
  std::size_t nonEmpty = 0;
  const Doc* last = nullptr;
  for (const Doc& p : parts)
    if (!p.isEmpty()) {
      ++nonEmpty;
      last = &p;
    }
  if (nonEmpty == 0) return Doc();
  if (nonEmpty == 1) return *last;
  auto n = make(Kind::Cat);
  n->kids.reserve(nonEmpty);
  for (const Doc& p : parts) {
    if (p.isEmpty()) continue;
    n->hardFlat = n->hardFlat || p.ptr()->hardFlat;
    n->width += p.ptr()->width;
    n->groups += p.ptr()->groups;
    n->kids.push_back(p.ptr());
  }
  return Doc(std::move(n));
}

Doc operator+(const Doc& a, const Doc& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return cat({a, b});
}

Doc nest(std::int64_t by, const Doc& d) {
  if (d.isEmpty()) return d;
  return wrap(Kind::Nest, d, by);
}

Doc align(const Doc& d) { return d.isEmpty() ? d : wrap(Kind::Align, d); }

Doc group(const Doc& d) { return d.isEmpty() ? d : wrap(Kind::Group, d); }

Doc hardline() {
  static const Doc d = [] {
    auto n = make(Kind::Line);
    n->hardFlat = true;
    return Doc(std::move(n));
  }();
  return d;
}

Doc flatAlt(const Doc& broken, const Doc& flat) {
  auto n = make(Kind::FlatAlt);
  // An empty side is kept as an empty concatenation so that both slots exist.
  static const NodePtr none = [] { return NodePtr(make(Kind::Cat)); }();
  const NodePtr& b = broken.isEmpty() ? none : broken.ptr();
  const NodePtr& f = flat.isEmpty() ? none : flat.ptr();
  n->hardFlat = f->hardFlat;
  n->width = f->width;
  n->groups = b->groups;
  n->kids.push_back(b);
  n->kids.push_back(f);
  return Doc(std::move(n));
}

Doc softBreak() {
  static const Doc d = flatAlt(hardline(), Doc());
  return d;
}

Doc line() {
  static const Doc d = flatAlt(hardline(), space());
  return d;
}

Doc separatedList(const Doc& open, const Doc& close, const Doc& sep, const std::vector<Doc>& items) {
  if (items.empty()) return open + close;
  if (items.size() == 1) return cat({open, items[0], close});
  std::vector<Doc> parts;
  parts.reserve(3 * items.size());
  parts.push_back(open);
  parts.push_back(items[0]);
  const Doc brk = softBreak();
  for (std::size_t i = 1; i < items.size(); ++i) {
    parts.push_back(brk);
    parts.push_back(sep);
    parts.push_back(items[i]);
  }
  return group(cat(parts)) + close;
}

Doc standardList(const std::vector<Doc>& items) {
  static const Doc open = flatAlt(text("[ "), text("["));
  static const Doc close = flatAlt(text(" ]"), text("]"));
  static const Doc sep = text(", ");
  return align(group(separatedList(open, close, sep, items)));
}

namespace {

// For every group met in the broken layout, the last column at which its flat
// form may start so that the flat form and the rest of its line (later groups
// decided by the same rule) end at or before the width. Whether the rest of a
// line fits is monotone in the starting column, so each position has one such
// threshold, computed right to left. The thresholds come out in the reverse
// of the left-to-right order of the groups.
std::vector<std::int64_t> flatLimits(const Node* root, std::int64_t width) {
  std::vector<std::int64_t> limits;
  limits.reserve(static_cast<std::size_t>(root->groups));
  struct Frame {
    const Node* node;
    bool exit;           // a group whose contents have been walked
    std::int64_t after;  // threshold just after that group
  };
  std::vector<Frame> stack;
  stack.push_back({root, false, 0});
  std::int64_t t = width;  // threshold at the current position
  while (!stack.empty()) {
    const Frame f = stack.back();
    stack.pop_back();
    const Node* n = f.node;
    if (f.exit) {
      const std::int64_t flat = f.after - n->width;
      limits.push_back(flat);
      if (!n->hardFlat) t = std::max(t, flat);
      continue;
    }
    switch (n->kind) {
      case Kind::Text: t -= n->width; break;
      case Kind::Line: t = width; break;
      case Kind::Cat:
        for (const NodePtr& k : n->kids) stack.push_back({k.get(), false, 0});
        break;
      case Kind::Nest:
      case Kind::Align: stack.push_back({n->kids[0].get(), false, 0}); break;
      case Kind::Group:
        stack.push_back({n, true, t});
        stack.push_back({n->kids[0].get(), false, 0});
        break;
      case Kind::FlatAlt: stack.push_back({n->kids[0].get(), false, 0}); break;
    }
  }
  return limits;
}

}  // namespace

std::string render(const Doc& d, std::int64_t width) {
  std::string out;
  if (d.isEmpty()) return out;
  const Node* root = d.ptr().get();
  std::vector<std::int64_t> limits = flatLimits(root, width);

  struct Frame {
    const Node* node;
    std::int64_t indent;
    bool flat;
  };
  std::vector<Frame> stack;
  stack.push_back({root, 0, false});
  std::int64_t col = 0;
  std::int64_t pendingIndent = 0;  // blanks owed after the last line break
  while (!stack.empty()) {
    const Frame f = stack.back();
    stack.pop_back();
    const Node* n = f.node;
    switch (n->kind) {
      case Kind::Text:
        if (pendingIndent > 0) {
          out.append(static_cast<std::size_t>(pendingIndent), ' ');
          pendingIndent = 0;
        }
        out += n->str;
        col += n->width;
        break;
      case Kind::Line:
        out += '\n';
        pendingIndent = f.indent;
        col = f.indent;
        break;
      case Kind::Cat:
        for (auto it = n->kids.rbegin(); it != n->kids.rend(); ++it) stack.push_back({it->get(), f.indent, f.flat});
        break;
      case Kind::Nest: stack.push_back({n->kids[0].get(), f.indent + n->nestBy, f.flat}); break;
      case Kind::Align: stack.push_back({n->kids[0].get(), col, f.flat}); break;
      case Kind::Group: {
        bool flat = f.flat;
        if (!flat) {
          TARN_CHECK(!limits.empty());
          const std::int64_t limit = limits.back();
          limits.pop_back();
          if (!n->hardFlat && col <= limit) {
            flat = true;
            TARN_CHECK(limits.size() >= static_cast<std::size_t>(n->groups - 1));
            limits.resize(limits.size() - static_cast<std::size_t>(n->groups - 1));
          }
        }
        stack.push_back({n->kids[0].get(), f.indent, flat});
        break;
      }
      case Kind::FlatAlt: stack.push_back({n->kids[f.flat ? 1 : 0].get(), f.indent, f.flat}); break;
    }
  }
  return out;
}

}  // namespace tarn::util
