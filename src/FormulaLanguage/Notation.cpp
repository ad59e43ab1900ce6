/*
 * Renders relations and formulas as layout documents. The public printers wrap their argument in
 * an Item, and prettyItem walks its nodes bottom-up, giving combine the finished documents of a
 * node's children. The combine functions take fixed symbols from prettySymbols and choose arrows
 * through arrowFamily and prettyTrsArrow, which shortens the notation when only system 0 is
 * involved. The symbol and arrow tables are built on first use and shared afterwards.
 */
#include "FormulaLanguage/Notation.hpp"

#include <array>
#include <utility>
#include <variant>

#include <boost/unordered/unordered_flat_map.hpp>

namespace tarn::formula {

using util::Doc;
using util::text;

namespace {

// Takes the arrows in the order forward, both, backward but fills the result backward first, so
// the rows of the table below must keep the argument order.
ArrowFamily family(const char* forward, const char* both, const char* backward) {
  return ArrowFamily{text(backward), text(both), text(forward)};
}

// The table lookup relies on the sixteen arrow tags being consecutive from this one on.
constexpr std::size_t firstTrsTag = static_cast<std::size_t>(RR2_rel::Tag::R2Step);

// Indexed by tag - R2Step.
const std::array<ArrowFamily, 16>& rr2Arrows() {
  // Rows must follow the order of the tags. In the last two rows the backward arrow of one is the
  // forward arrow of the other, and both share the same two-way arrow.
  static const std::array<ArrowFamily, 16> table = {
      family("->", "<->", "<-"),           // R2Step
      family("->=", "<->=", "=<-"),        // R2StepEq
      family("->+", "<->+", "+<-"),        // R2Steps
      family("->*", "<->*", "*<-"),        // R2StepsEq
      family("->!", "<->!", "!<-"),        // R2StepsNF
      family("-∥->", "<-∥->", "<-∥-"),     // R2ParStep
      family("->ε", "<->ε", "ε<-"),        // R2RootStep
      family("->ε=", "<->ε=", "=ε<-"),     // R2RootStepEq
      family("->ε+", "<->ε+", "+ε<-"),     // R2RootSteps
      family("->ε*", "<->ε*", "*ε<-"),     // R2RootStepsEq
      family("->¬ε", "<->¬ε", "¬ε<-"),     // R2NonRootStep
      family("->¬ε=", "<->¬ε=", "=¬ε<-"),  // R2NonRootStepEq
      family("->¬ε+", "<->¬ε+", "+¬ε<-"),  // R2NonRootSteps
      family("->¬ε*", "<->¬ε*", "*¬ε<-"),  // R2NonRootStepsEq
      family("↑", "<->*", "↓"),            // R2Meet
      family("↓", "<->*", "↑"),            // R2Join
  };
  return table;
}

}  // namespace

const ArrowFamily& arrowFamily(RR2_rel::Tag tag) {
  const auto i = static_cast<std::size_t>(tag);
  // R2StepsEq lies three after R2Step and so selects row 3. A tag outside the sixteen falls back
  // to row 0, the plain step, instead of reading past the table.
  return rr2Arrows()[i >= firstTrsTag && i < firstTrsTag + 16 ? i - firstTrsTag : 0];
}

const ArrowFamily& arrowFamily(GTT_rel::Tag tag) {
  // ARoot shares the root-step arrows.
  static const ArrowFamily steps = family("->+\u0302", "<->+\u0302", "+\u0302<-");
  return tag == GTT_rel::Tag::GSteps ? steps : arrowFamily(RR2_rel::Tag::R2RootStep);
}

const PrettySymbols& prettySymbols() {
  static const PrettySymbols s = [] {
    PrettySymbols p;
    p.lparen = text("(");
    p.rparen = text(")");
    p.lbracket = text("[");
    p.rbracket = text("]");
    p.comma = text(",");
    p.eq = text("=");
    // Several symbols carry half of a parenthesis pair. Closers like this one include the closing
    // parenthesis and need an opening one in front, which postfix supplies; the Fin, Inf, diagonal
    // and quantifier symbols include the opening one, and their users append rparen.
    p.reflc = text(")=");
    p.comp = text("o");
    p.gcomp = text("\u00F4");
    p.inv = text(")\u207B");
    p.trancl = text(")+");
    p.gtrancl = text(")+\u0302 ");
    p.prod = text("\u00D7");
    p.diag = text("\u0394(");
    p.inter = text("\u2229");
    p.minus = text("-");
    p.union_ = text("\u222A");
    p.fin = text("Fin(");
    p.inf = text("Inf(");
    p.proj1 = text(")\u2081");
    p.proj2 = text(")\u2082");
    p.nf = text("NF");
    p.terms = text("\U0001D4AF");
    p.elem = text("\u2208");
    // The broken form has a blank only behind the sign, for a line that starts with it; the flat
    // form has blanks on both sides, for operands standing on one line.
    p.andBroken = text("\u2227 ");
    p.andFlat = text(" \u2227 ");
    p.orBroken = text("\u2228 ");
    p.orFlat = text(" \u2228 ");
    p.neg = text("\u00AC");
    p.exists = text("\u2203(");
    p.forall = text("\u2200(");
    p.top = text("\u22A4");
    p.bottom = text("\u22A5");
    p.extendSig = text("\u03A3+");
    return p;
  }();
  return s;
}

const Doc& commaDoc() { return prettySymbols().comma; }

// A forward reference is the bare number and a backward one gets a minus behind it: Bwd(3) prints
// as 3-.
Doc prettyTrs(const Trs& t) {
  return t.isFwd() ? util::number(t.index) : util::number(t.index) + prettySymbols().minus;
}

// Order and repetitions survive; prettyTrsArrow removes them by building sets from the result.
std::vector<Int> fwdIndices(const std::vector<Trs>& ts) {
  std::vector<Int> out;
  for (const Trs& t : ts)
    if (t.isFwd()) out.push_back(t.index);
  return out;
}

std::vector<Int> bwdIndices(const std::vector<Trs>& ts) {
  std::vector<Int> out;
  for (const Trs& t : ts)
    if (t.isBwd()) out.push_back(t.index);
  return out;
}

std::vector<Doc> indexSetDocs(const util::OrderedSet<Int>& ns) {
  std::vector<Doc> out;
  out.reserve(ns.size());
  for (Int n : ns) out.push_back(util::number(n));
  return out;
}

std::vector<Doc> trsSetDocs(const util::OrderedSet<Trs>& ts) {
  std::vector<Doc> out;
  out.reserve(ts.size());
  for (const Trs& t : ts) out.push_back(prettyTrs(t));
  return out;
}

// This set and the next two are the cases in which prettyTrsArrow leaves out the index list, so an
// arrow without brackets refers to system 0.
const util::OrderedSet<Trs>& fwdOnly() {
  static const util::OrderedSet<Trs> s{Fwd(0)};
  return s;
}

const util::OrderedSet<Trs>& fwdAndBwd() {
  static const util::OrderedSet<Trs> s{Fwd(0), Bwd(0)};
  return s;
}

const util::OrderedSet<Trs>& bwdOnly() {
  static const util::OrderedSet<Trs> s{Bwd(0)};
  return s;
}

Doc prettyPosStep(Pos_step p) {
  // Indexed by the enumerator's value, so the marks must stay in the order of Pos_step, whose
  // values have to lie in 0 to 2.
  static const std::array<Doc, 3> marks = {text("\u03B5"), text(">\u03B5"), text("\u2A7E\u03B5")};
  return marks[static_cast<std::size_t>(p)];
}

Doc prettyExtStep(Ext_step e) {
  // The same dependence on enumerator order holds here for Ext_step.
  static const std::array<Doc, 3> marks = {text("1"), text("\u2225"), text("\u2225\u0307")};
  return marks[static_cast<std::size_t>(e)];
}

namespace {

Doc bracketed(const std::vector<Doc>& items) {
  const PrettySymbols& s = prettySymbols();
  return util::separatedList(s.lbracket, s.rbracket, s.comma, items);
}

}  // namespace

Doc prettyTrsArrow(const Doc& backward, const Doc& both, const Doc& forward, const std::vector<Trs>& ts) {
  // Comparing as sets makes the notation independent of the order and repetition of the references
  // in ts.
  const util::OrderedSet<Trs> refs(ts.begin(), ts.end());
  if (refs == fwdOnly()) return forward;
  if (refs == fwdAndBwd()) return both;
  if (refs == bwdOnly()) return backward;
  const std::vector<Int> fwd = fwdIndices(ts), bwd = bwdIndices(ts);
  const util::OrderedSet<Int> a(fwd.begin(), fwd.end()), b(bwd.begin(), bwd.end());
  // Has to precede the next test, which would also accept equal non-empty sets and list every
  // index twice. Fwd 1 with Bwd 1 prints as <->[1] for a plain step; an empty ts also ends up
  // here, since both sets are empty.
  if (a == b) return both + bracketed(indexSetDocs(a));
  // Covers forward references alone or mixed with backward ones. The entries keep their minus, so
  // Fwd 0 with Bwd 1 gives a forward arrow whose bracket holds 0 and 1-.
  if (!a.empty()) return forward + bracketed(trsSetDocs(refs));
  // Just backward references are left, so the arrow already tells the direction and the numbers go
  // without a minus: Bwd 1 and Bwd 2 give [1,2]<- for a plain step.
  return bracketed(indexSetDocs(b)) + backward;
}

namespace {

using Item = std::variant<GTT_rel, RR1_rel, RR2_rel, Formula>;

// The node's address serves as the identity of a subexpression in prettyItem.
const detail::Node* nodeOf(const Item& it) {
  return std::visit([](const auto& x) { return x.node(); }, it);
}

Doc arrow(const ArrowFamily& f, const std::vector<Trs>& ts) {
  return prettyTrsArrow(f.backward, f.both, f.forward, ts);
}

Item itemOf(const detail::Ref& r) {
  switch (r->kind) {
    case detail::Kind::GTT: return GTT_rel(r);
    case detail::Kind::RR1: return RR1_rel(r);
    case detail::Kind::RR2: return RR2_rel(r);
    default: return Formula(r);
  }
}

// The expression-valued fields, in field order: the node's children.
void children(const Item& it, std::vector<Item>& out) {
  // Clearing first lets prettyItem reuse one vector for every node.
  out.clear();
  for (const detail::Ref& k : nodeOf(it)->kids) out.push_back(itemOf(k));
}

// "(" a " op " b ")"
Doc infix(const Doc& a, const Doc& op, const Doc& b) {
  // Parentheses are added around every infix expression, so no precedence has to be known and
  // nested operators stay unambiguous.
  const PrettySymbols& s = prettySymbols();
  return util::cat({s.lparen, a, util::space(), op, util::space(), b, s.rparen});
}

// "(" a closer
Doc postfix(const Doc& a, const Doc& closer) { return prettySymbols().lparen + a + closer; }

// The entries of k are the children's documents in field order, so k[0] is the left operand. Leaf
// tags do not touch k, which is empty for them.
Doc combineGTT(const GTT_rel& g, const std::vector<const Doc*>& k) {
  const PrettySymbols& s = prettySymbols();
  switch (g.tag()) {
    case GTT_rel::Tag::ARoot:
    case GTT_rel::Tag::GSteps: return arrow(arrowFamily(g.tag()), g.trs());
    case GTT_rel::Tag::GInv: return postfix(*k[0], s.inv);
    case GTT_rel::Tag::AUnion: return infix(*k[0], s.union_, *k[1]);
    case GTT_rel::Tag::ATrancl: return postfix(*k[0], s.trancl);
    case GTT_rel::Tag::GTrancl: return postfix(*k[0], s.gtrancl);
    case GTT_rel::Tag::AComp: return infix(*k[0], s.comp, *k[1]);
    case GTT_rel::Tag::GComp: return infix(*k[0], s.gcomp, *k[1]);
  }
  return Doc();
}

Doc combineRR1(const RR1_rel& u, const std::vector<const Doc*>& k) {
  const PrettySymbols& s = prettySymbols();
  switch (u.tag()) {
    case RR1_rel::Tag::R1Terms: return s.terms;
    case RR1_rel::Tag::R1NF: {
      // In list order, repetitions kept.
      std::vector<Doc> refs;
      for (const Trs& t : u.trs()) refs.push_back(prettyTrs(t));
      return s.nf + bracketed(refs);
    }
    case RR1_rel::Tag::R1Inf: return s.inf + *k[0] + s.rparen;
    // The index counts from 0 but the printed subscript from 1: index 0 gives the first
    // projection, any other value the second.
    case RR1_rel::Tag::R1Proj: return postfix(*k[0], u.index() == 0 ? s.proj1 : s.proj2);
    case RR1_rel::Tag::R1Union: return infix(*k[0], s.union_, *k[1]);
    case RR1_rel::Tag::R1Inter: return infix(*k[0], s.inter, *k[1]);
    case RR1_rel::Tag::R1Diff: return infix(*k[0], s.minus, *k[1]);
    case RR1_rel::Tag::R1Fin: return s.fin + *k[0] + s.rparen;
  }
  return Doc();
}

Doc combineRR2(const RR2_rel& r, const std::vector<const Doc*>& k) {
  const PrettySymbols& s = prettySymbols();
  // Relations that carry a list of systems are finished here, which is why the switch has no cases
  // for the arrow tags.
  if (r.hasTrs()) return arrow(arrowFamily(r.tag()), r.trs());
  switch (r.tag()) {
    case RR2_rel::Tag::R2GTT:
      return util::cat({s.lparen, *k[0], s.rparen, prettyPosStep(r.pos()), s.comma, prettyExtStep(r.ext())});
    case RR2_rel::Tag::R2Diag: return s.diag + *k[0] + s.rparen;
    case RR2_rel::Tag::R2Prod: return infix(*k[0], s.prod, *k[1]);
    case RR2_rel::Tag::R2Inv: return postfix(*k[0], s.inv);
    case RR2_rel::Tag::R2Union: return infix(*k[0], s.union_, *k[1]);
    case RR2_rel::Tag::R2Inter: return infix(*k[0], s.inter, *k[1]);
    case RR2_rel::Tag::R2Diff: return infix(*k[0], s.minus, *k[1]);
    case RR2_rel::Tag::R2Comp: return infix(*k[0], s.comp, *k[1]);
    case RR2_rel::Tag::R2Eq: return s.eq;
    case RR2_rel::Tag::R2Reflc: return postfix(*k[0], s.reflc);
    default: return Doc();
  }
}

Doc combineFormula(const Formula& f, const std::vector<const Doc*>& k) {
  const PrettySymbols& s = prettySymbols();
  const Doc blank = util::space();
  switch (f.tag()) {
    case Formula::Tag::FRR1: return util::cat({util::number(f.x()), blank, s.elem, blank, *k[0]});
    case Formula::Tag::FRR2: return util::cat({util::number(f.x()), blank, *k[0], blank, util::number(f.y())});
    case Formula::Tag::FAnd:
    case Formula::Tag::FOr: {
      static const Doc andSep = util::flatAlt(s.andBroken, s.andFlat);
      // Both separators are static because they depend on nothing but the fixed symbols, so the
      // layout choice is built once and reused by every conjunction and disjunction.
      static const Doc orSep = util::flatAlt(s.orBroken, s.orFlat);
      std::vector<Doc> items;
      items.reserve(k.size());
      for (const Doc* d : k) items.push_back(*d);
      return util::separatedList(s.lparen, s.rparen, f.tag() == Formula::Tag::FAnd ? andSep : orSep, items);
    }
    case Formula::Tag::FNot: return s.neg + blank + *k[0];
    case Formula::Tag::FExists: return s.exists + *k[0] + s.rparen;
    case Formula::Tag::FForall: return s.forall + *k[0] + s.rparen;
    case Formula::Tag::FTrue: return s.top;
    case Formula::Tag::FFalse: return s.bottom;
    case Formula::Tag::FExtendSig:
      return util::cat({s.extendSig, s.lbracket, util::number(f.count()), s.rbracket, s.lparen, *k[0], s.rparen});
    case Formula::Tag::FRestrict: {
      std::vector<Doc> numbers;
      for (Int n : f.systems()) numbers.push_back(util::number(n));
      return util::cat({bracketed(numbers), s.lparen, *k[0], s.rparen});
    }
  }
  return Doc();
}

Doc combine(const Item& it, const std::vector<const Doc*>& kids) {
  // The case numbers are positions in the Item variant; reordering its alternatives means changing
  // them as well.
  switch (it.index()) {
    case 0: return combineGTT(std::get<0>(it), kids);
    case 1: return combineRR1(std::get<1>(it), kids);
    case 2: return combineRR2(std::get<2>(it), kids);
    default: return combineFormula(std::get<3>(it), kids);
  }
}

// Bottom-up over the expression with an explicit stack; a subexpression that
// occurs several times is printed once and its document shared.
Doc prettyItem(const Item& root) {
  // Lookup goes by node address, so a shared node is recognised without comparing whole
  // expressions.
  boost::unordered_flat_map<const detail::Node*, Doc> done;
  struct Frame {
    Item item;
    bool expanded;
  };
  std::vector<Frame> stack;
  stack.push_back({root, false});
  std::vector<Item> kids;
  std::vector<const Doc*> kidDocs;
  while (!stack.empty()) {
    Frame& top = stack.back();
    const detail::Node* node = nodeOf(top.item);
    // A node can be on the stack more than once if several parents pushed it before it was
    // printed; the later frames are simply dropped.
    if (done.contains(node)) {
      stack.pop_back();
      continue;
    }
    children(top.item, kids);
    if (!top.expanded) {
      // Set before the pushes, because push_back may move the frames and leave top dangling.
      // Nothing below may use top after a push, hence the continue.
      top.expanded = true;
      // Pushed in reverse so that the first child lies on top and is handled first.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (!done.contains(nodeOf(*it))) stack.push_back({*it, false});
      continue;
    }
    kidDocs.clear();
    // When an expanded frame is on top again, everything pushed above it has been popped, and
    // frames are popped only once their node is in done, so at() finds every child.
    for (const Item& k : kids) kidDocs.push_back(&done.at(nodeOf(k)));
    Doc d = combine(top.item, kidDocs);
    // The pointers in kidDocs lead into the map, and an insertion can move its entries. The
    // document is therefore complete before emplace, and kidDocs is refilled for the next node.
    done.emplace(node, std::move(d));
    stack.pop_back();
  }
  return done.at(nodeOf(root));
}

template <class T>
Doc listOf(const std::vector<T>& xs) {
  std::vector<Doc> items;
  items.reserve(xs.size());
  // Each element gets its own walk with its own map, so subexpressions common to two elements are
  // printed once per element.
  for (const T& x : xs) items.push_back(prettyItem(Item(x)));
  return util::standardList(items);
}

}  // namespace

Doc prettyGTT(const GTT_rel& g) { return prettyItem(Item(g)); }
Doc prettyRR2(const RR2_rel& r) { return prettyItem(Item(r)); }
Doc prettyRR1(const RR1_rel& u) { return prettyItem(Item(u)); }
Doc prettyFormula(const Formula& f) { return prettyItem(Item(f)); }

Doc prettyGTTList(const std::vector<GTT_rel>& gs) { return listOf(gs); }
Doc prettyRR2List(const std::vector<RR2_rel>& rs) { return listOf(rs); }
Doc prettyRR1List(const std::vector<RR1_rel>& us) { return listOf(us); }
Doc prettyFormulaList(const std::vector<Formula>& fs) { return listOf(fs); }

}  // namespace tarn::formula
