/*
 * Writes formula-model values as constructor text by appending to one output string. Relations and
 * formulas share a generic node, so appendNode prints them from layout tables chosen by the node's
 * kind and tag, while proof steps, inferences and certificates are written field by field with
 * appendPrec calls. The precedence argument travels down with each value: 11 for a constructor's
 * field, 0 for a list element or tuple component. The write functions add the caller's following
 * text after the append functions are done.
 */
#include "FormulaLanguage/StructuralText.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>

namespace tarn::formula {
namespace {

using detail::Kind;
using detail::Node;

// Field layout of a constructor: one letter per field, in field order.
//   K  next child at precedence 11      L  all children as a list
//   T  the list of Trs                  I  next integer at precedence 11
//   J  the integers as a list           P  Pos_step (first integer)
//   E  Ext_step (second integer)
struct Layout {
  std::string_view name;  // with its trailing blank when there are fields
  std::string_view fields;
};

// Here and in the three tables below, a row's position is the node's tag number, so rows must keep
// the order of the tags; a moved row would print the wrong name and fields.
constexpr std::array<Layout, 8> kGTT = {{
    {"ARoot ", "T"},
    {"GInv ", "K"},
    {"AUnion ", "KK"},
    {"ATrancl ", "K"},
    {"GTrancl ", "K"},
    {"AComp ", "KK"},
    {"GComp ", "KK"},
    {"GSteps ", "T"},
}};
constexpr std::array<Layout, 8> kRR1 = {{
    {"R1Terms", ""},
    {"R1NF ", "T"},
    {"R1Inf ", "K"},
    {"R1Proj ", "IK"},
    {"R1Union ", "KK"},
    {"R1Inter ", "KK"},
    {"R1Diff ", "KK"},
    {"R1Fin ", "K"},
}};
// R2GTT is the one row that uses P and E: with integers 0 and 1 its text ends in "PRoot
// EParallel".
constexpr std::array<Layout, 26> kRR2 = {{
    {"R2GTT ", "KPE"},         {"R2Diag ", "K"},         {"R2Prod ", "KK"},
    {"R2Inv ", "K"},           {"R2Union ", "KK"},       {"R2Inter ", "KK"},
    {"R2Diff ", "KK"},         {"R2Comp ", "KK"},        {"R2Eq", ""},
    {"R2Reflc ", "K"},         {"R2Step ", "T"},         {"R2StepEq ", "T"},
    {"R2Steps ", "T"},         {"R2StepsEq ", "T"},      {"R2StepsNF ", "T"},
    {"R2ParStep ", "T"},       {"R2RootStep ", "T"},     {"R2RootStepEq ", "T"},
    {"R2RootSteps ", "T"},     {"R2RootStepsEq ", "T"},  {"R2NonRootStep ", "T"},
    {"R2NonRootStepEq ", "T"}, {"R2NonRootSteps ", "T"}, {"R2NonRootStepsEq ", "T"},
    {"R2Meet ", "T"},          {"R2Join ", "T"},
}};
// The integer fields follow the child even where a node stores the two apart, as in "FRR1 (R1NF
// [Fwd 0]) 2".
constexpr std::array<Layout, 11> kFormula = {{
    {"FRR1 ", "KI"},
    {"FRR2 ", "KII"},
    {"FAnd ", "L"},
    {"FOr ", "L"},
    {"FNot ", "K"},
    {"FExists ", "K"},
    {"FForall ", "K"},
    {"FTrue", ""},
    {"FFalse", ""},
    {"FExtendSig ", "KI"},
    {"FRestrict ", "KJ"},
}};

const Layout& layoutOf(const Node* n) {
  switch (n->kind) {
    case Kind::GTT: return kGTT[n->tag];
    case Kind::RR1: return kRR1[n->tag];
    case Kind::RR2: return kRR2[n->tag];
    case Kind::Formula: break;
  }
  return kFormula[n->tag];
}

// Both name tables are indexed by enumerator value and also by the integers stored in an R2GTT
// node, so the two numberings must agree and the integers must lie in 0 to 2.
constexpr std::array<std::string_view, 3> kPos = {"PRoot", "PNonRoot", "PAny"};
constexpr std::array<std::string_view, 3> kExt = {"ESingle", "EParallel", "EStrictParallel"};

void appendTrsList(std::string& out, const std::vector<Trs>& ts) {
  out += '[';
  for (std::size_t i = 0; i < ts.size(); ++i) {
    if (i > 0) out += ',';
    appendPrec(out, 0, ts[i]);
  }
  out += ']';
}

void appendIntList(std::string& out, const std::vector<Int>& xs) {
  out += '[';
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (i > 0) out += ',';
    // Precedence 0 leaves negative elements bare, as in "[-3,4]".
    appendInt(out, 0, xs[i]);
  }
  out += ']';
}

// Writes one expression node; pending work is a stack of items so that
// nesting depth costs heap, not call stack.
void appendNode(std::string& out, int d, const Node* root) {
  struct Item {
    enum class Op : std::uint8_t { Text, Node, Field } op;
    const Node* node;       // Node: the node to write; Field: its owner
    int prec;               // Node: the precedence
    char letter;            // Field: the layout letter
    std::size_t index;      // Field 'I': which integer
    std::string_view text;  // Text
  };
  // The item only views its text, so the characters must live until it is written; the callers
  // pass string literals.
  auto text = [](std::string_view t) { return Item{Item::Op::Text, nullptr, 0, 0, 0, t}; };
  std::vector<Item> stack{{Item::Op::Node, root, d, 0, 0, {}}};
  // Scratch list for the fields of one node, kept outside the loop so its capacity is reused.
  std::vector<Item> fields;
  while (!stack.empty()) {
    // Copied, not referenced, because the pushes below can reallocate the stack.
    const Item it = stack.back();
    stack.pop_back();
    const Node* n = it.node;
    switch (it.op) {
      case Item::Op::Text: out += it.text; continue;
      case Item::Op::Field:
        switch (it.letter) {
          case 'T': appendTrsList(out, n->trs); break;
          case 'I': appendInt(out, 11, n->ints[it.index]); break;
          case 'J': appendIntList(out, n->ints); break;
          case 'P': out += kPos[static_cast<std::size_t>(n->ints[0])]; break;
          case 'E': out += kExt[static_cast<std::size_t>(n->ints[1])]; break;
        }
        continue;
      case Item::Op::Node: break;
    }
    const Layout& lay = layoutOf(n);
    if (lay.fields.empty()) {
      out += lay.name;
      continue;
    }
    const bool paren = it.prec >= 11;
    if (paren) out += '(';
    out += lay.name;
    fields.clear();
    // Children and integers are counted separately, so a layout can mix them in either order: "IK"
    // in R1Proj takes ints[0] and then kids[0].
    std::size_t kid = 0, num = 0;
    for (std::size_t f = 0; f < lay.fields.size(); ++f) {
      if (f > 0) fields.push_back(text(" "));
      const char letter = lay.fields[f];
      if (letter == 'K') {
        fields.push_back({Item::Op::Node, n->kids[kid++].get(), 11, 0, 0, {}});
      } else if (letter == 'L') {
        fields.push_back(text("["));
        for (std::size_t i = 0; i < n->kids.size(); ++i) {
          if (i > 0) fields.push_back(text(","));
          // List elements are separated by commas, so they get precedence 0 and no parentheses,
          // unlike the K children at 11.
          fields.push_back({Item::Op::Node, n->kids[i].get(), 0, 0, 0, {}});
        }
        fields.push_back(text("]"));
      } else {
        fields.push_back({Item::Op::Field, n, 0, letter, letter == 'I' ? num++ : 0, {}});
      }
    }
    // The closing parenthesis is queued as the last item, since the children are not written yet.
    if (paren) fields.push_back(text(")"));
    // Pushed in reverse so that the first field is popped first. For FNot over FRR1 (R1NF [Fwd 0])
    // 2, "FNot " is written and the child is pushed at 11; it writes "(FRR1 " and leaves the R1NF
    // node on top, then a blank, the integer and ")". The result is "FNot (FRR1 (R1NF [Fwd 0])
    // 2)".
    for (auto i = fields.size(); i-- > 0;) stack.push_back(fields[i]);
  }
}

}  // namespace

void appendInt(std::string& out, int d, Int n) {
  if (n < 0 && d > 6) {
    out += '(';
    out += std::to_string(n);
    out += ')';
  } else {
    out += std::to_string(n);
  }
}

std::string writeInt(int d, Int n, const std::string& s) {
  std::string out;
  appendInt(out, d, n);
  out += s;
  return out;
}

void appendPrec(std::string& out, int d, const Trs& x) {
  if (d >= 11) out += '(';
  out += x.isFwd() ? "Fwd " : "Bwd ";
  // The index is a field, so a negative one is parenthesised even when the reference itself is
  // not: "Fwd (-1)".
  appendInt(out, 11, x.index);
  if (d >= 11) out += ')';
}

void appendPrec(std::string& out, int, Pos_step x) { out += kPos[static_cast<std::size_t>(x)]; }
void appendPrec(std::string& out, int, Ext_step x) { out += kExt[static_cast<std::size_t>(x)]; }
// Here and in the next three overloads, d only decides the parentheses around the root; appendNode
// sets the precedence of everything below it.
void appendPrec(std::string& out, int d, const GTT_rel& x) { appendNode(out, d, x.node()); }
void appendPrec(std::string& out, int d, const RR1_rel& x) { appendNode(out, d, x.node()); }
void appendPrec(std::string& out, int d, const RR2_rel& x) { appendNode(out, d, x.node()); }
void appendPrec(std::string& out, int d, const Formula& x) { appendNode(out, d, x.node()); }

void appendPrec(std::string& out, int d, const Info& x) {
  if (d >= 11) out += '(';
  out += "Size ";
  appendInt(out, 11, x.states);
  out += ' ';
  appendInt(out, 11, x.transitions);
  out += ' ';
  appendInt(out, 11, x.epsilons);
  if (d >= 11) out += ')';
}

void appendPrec(std::string& out, int, Equivalence x) {
  out += x == Equivalence::EDistribAndOr ? "EDistribAndOr" : "EDistribOrAnd";
}

void appendPrec(std::string& out, int, Claim x) { out += x == Claim::Empty ? "Empty" : "Nonempty"; }

void appendPrec(std::string& out, int d, const Inference& x) {
  const bool paren = d >= 11;
  if (paren) out += '(';
  // Each branch is compiled only for its own alternative, since the alternatives have different
  // fields. The type must be decayed first because v is a const reference and would match none of
  // them.
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Inference::IRR1>) {
          out += "IRR1 ";
          appendPrec(out, 11, v.a);
          out += ' ';
          appendInt(out, 11, v.x);
        } else if constexpr (std::is_same_v<V, Inference::IRR2>) {
          out += "IRR2 ";
          appendPrec(out, 11, v.r);
          out += ' ';
          appendInt(out, 11, v.x);
          out += ' ';
          appendInt(out, 11, v.y);
        } else if constexpr (std::is_same_v<V, Inference::IAnd>) {
          out += "IAnd ";
          appendIntList(out, v.steps);
        } else if constexpr (std::is_same_v<V, Inference::IOr>) {
          out += "IOr ";
          appendIntList(out, v.steps);
        } else if constexpr (std::is_same_v<V, Inference::INot>) {
          out += "INot ";
          appendInt(out, 11, v.step);
        } else if constexpr (std::is_same_v<V, Inference::IExists>) {
          out += "IExists ";
          appendInt(out, 11, v.step);
        } else if constexpr (std::is_same_v<V, Inference::IRename>) {
          out += "IRename ";
          appendInt(out, 11, v.step);
          out += ' ';
          appendIntList(out, v.vars);
        } else if constexpr (std::is_same_v<V, Inference::INNFPlus>) {
          out += "INNFPlus ";
          appendInt(out, 11, v.step);
        } else {
          // This last branch takes whatever the tests above did not, so a new alternative needs
          // its own test before it. The law comes first, then the list, then the single step, as
          // in "IRepl EDistribAndOr [0] 3".
          out += "IRepl ";
          appendPrec(out, 11, v.law);
          out += ' ';
          appendIntList(out, v.steps);
          out += ' ';
          appendInt(out, 11, v.step);
        }
      },
      x.v);
  if (paren) out += ')';
}

// The tuple's own parentheses and commas delimit the components, so each is written at precedence
// 0. Step 0 with an empty IAnd, FTrue and no sizes gives "(0,IAnd [],FTrue,[])".
void appendPrec(std::string& out, int, const ProofStep& x) {
  out += '(';
  appendInt(out, 0, x.step);
  out += ',';
  appendPrec(out, 0, x.inference);
  out += ',';
  appendPrec(out, 0, x.formula);
  out += ',';
  appendList(out, x.info);
  out += ')';
}

// With no steps, an Empty claim and number 0, the text is "Certificate [] Empty 0", in parentheses
// from precedence 11.
void appendPrec(std::string& out, int d, const Certificate& x) {
  const bool paren = d >= 11;
  if (paren) out += '(';
  out += "Certificate ";
  appendList(out, x.steps);
  out += ' ';
  appendPrec(out, 11, x.claim);
  out += ' ';
  appendInt(out, 11, x.number);
  if (paren) out += ')';
}

std::string writeTuple(const ProofStep& step, const std::string& s) {
  std::string out;
  appendPrec(out, 0, step);
  out += s;
  return out;
}

}  // namespace tarn::formula
