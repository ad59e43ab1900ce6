// The grammar over readers other than PlainReader: it must need nothing of a
// reader but the ContextReader operations, give exactly parseFormula's results
// whatever the reader keeps, and replace the context for a restriction's
// operand alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "FormulaLanguage/Parse.hpp"
#include "FormulaLanguage/ParseFixtures.hpp"
#include "FormulaLanguage/StructuralText.hpp"
#include "Util/StackThreads.hpp"

namespace {

using namespace tarn::formula;
using tarn::formula::fixtures::at;
using tarn::formula::fixtures::constants;
using tarn::formula::fixtures::describe;
using tarn::testing::onStackOf;
using tarn::testing::stackFor;
using tarn::util::Input;
using tarn::util::ParseError;
using tarn::util::Property;
using tarn::util::Reply;
using tarn::util::SourcePos;
using tarn::util::State;

// ---------------------------------------------------------------- archetype

// What currentContext gives: only a conversion to the context.
struct ContextView {
  // Without copies the grammar can use the view only where it is returned or bind it in place;
  // code that copies it into a member or a second variable does not compile.
  ContextView(const ContextView&) = delete;
  ContextView& operator=(const ContextView&) = delete;
  // The conversion is implicit, so the view can be passed where a const ParseContext& is wanted,
  // but reading a member of the context directly off the view is a compile error.
  operator const ParseContext&() const { std::abort(); }  // NOLINT: the one conversion
};

// The reader operations and nothing else: no construction, no copies, no other
// member. Compiled against, never run.
class ArchetypeReader {
 public:
  // The deleted copy operations also suppress the moves, so the grammar has to hold the reader by
  // reference throughout.
  ArchetypeReader() = delete;
  ArchetypeReader(const ArchetypeReader&) = delete;
  ArchetypeReader& operator=(const ArchetypeReader&) = delete;

  // Returning a view that can be neither copied nor moved works because the result is constructed
  // directly in the caller; the grammar must cope with such a return value.
  ContextView currentContext() const { std::abort(); }

  template <class F, class M>
  auto withContext(F&&, M&& m) -> decltype(m()) {
    // Fixes what the grammar may pass as the modifier: something callable more than once on a
    // const context that yields a new ParseContext by value. A modifier that returned a reference
    // or changed the context in place would fail here.
    static_assert(std::is_same_v<std::invoke_result_t<F&, const ParseContext&>, ParseContext>);
    std::abort();
  }

  // The result type is that of g, so the grammar may fetch any value computed from the context
  // without a copy of the context itself.
  template <class G>
  auto fromContext(G&& g) const -> decltype(g(std::declval<const ParseContext&>())) {
    std::abort();
  }
};

// The pair of assertions bounds the concept from both sides: the bare operations suffice, and a
// plain context without them is refused.
static_assert(ContextReader<ArchetypeReader>);
static_assert(!ContextReader<ParseContext>);

}  // namespace

// The whole grammar, instantiated on the archetype.
template class tarn::formula::FormulaGrammar<ArchetypeReader>;
// Instantiating the class does not instantiate the free function templates, so each entry is named
// here and its body compiled even though nothing calls it. A use of the reader beyond its
// operations becomes a compile error at this point. The instantiations stand outside the unnamed
// namespace because they must appear in a namespace that encloses the template.
template tarn::util::Reply<tarn::formula::Formula> tarn::formula::topFormulaGeneric(State&, ArchetypeReader&);
template tarn::util::Reply<tarn::formula::Formula> tarn::formula::formulaGeneric(State&, ArchetypeReader&, BoundNames);
template tarn::util::Reply<tarn::formula::Formula> tarn::formula::atomGeneric(State&, ArchetypeReader&, BoundNames);
template tarn::util::Reply<tarn::formula::Formula> tarn::formula::atomChoiceGeneric(State&, ArchetypeReader&,
                                                                                    BoundNames);
template tarn::util::Reply<tarn::formula::Formula> tarn::formula::restrictFormulaGeneric(State&, ArchetypeReader&,
                                                                                         BoundNames, std::vector<Int>);
template tarn::util::Reply<tarn::formula::RR2_rel> tarn::formula::relationNameGeneric(State&, ArchetypeReader&);
template tarn::util::Reply<tarn::formula::RR2_rel> tarn::formula::relationExprGeneric(State&, ArchetypeReader&);
template tarn::util::Reply<tarn::formula::PropertyMacro> tarn::formula::property(State&, ArchetypeReader&);

namespace {

// ---------------------------------------------------------------- a stack of contexts

// The contexts in force, innermost last, in a vector that moves its elements
// whenever it grows: a reference kept across a restriction would dangle.
class StackReader {
 public:
  // The stack starts with one context and withContext pops just what it pushed, so back() has an
  // element to refer to for the life of the reader.
  explicit StackReader(ParseContext c) { stack_.push_back(std::move(c)); }

  // The reference holds only until the next withContext, whose push may move the vector's
  // elements.
  const ParseContext& currentContext() const { return stack_.back(); }

  template <class F, class M>
  auto withContext(F&& f, M&& m) -> decltype(m()) {
    // The new context is finished before the push, since f reads the last element and the push may
    // relocate it.
    ParseContext inner = f(stack_.back());
    stack_.push_back(std::move(inner));
    // Giving back the spare capacity makes the next push reallocate, so that a reference kept too
    // long shows up in nearly every restriction and not just when the vector happens to be full.
    stack_.shrink_to_fit();
    // Restoring in a destructor covers a failed operand and an exception as well as success. It
    // runs after the result of m has been constructed, so the operand is parsed entirely under the
    // inner context.
    struct Pop {
      std::vector<ParseContext>& s;
      ~Pop() {
        s.pop_back();
        s.shrink_to_fit();
      }
    } pop{stack_};
    return m();
  }

  template <class G>
  auto fromContext(G&& g) const {
    return g(stack_.back());
  }

  // One means that no restriction is in force; the tests expect this after a parse, whether it
  // succeeded or failed.
  std::size_t depth() const { return stack_.size(); }

 private:
  std::vector<ParseContext> stack_;
};
static_assert(ContextReader<StackReader>);

// Parses a whole text with a new StackReader. The result has the error at index 0 and the formula
// at index 1, and the depth is taken after the parse, on failure too.
FormulaParse genericParse(const std::string& text, const std::vector<Int>& ts, bool lv, std::size_t* depthAfter) {
  Input input(text, "<formula>");
  StackReader reader(ParseContext{ts, constants(lv)});
  State s = input.start();
  auto r = topFormulaGeneric(s, reader);
  *depthAfter = reader.depth();
  if (!r.ok()) return r.error;
  return *r.value;
}

const std::vector<Int> T0{0};
const std::vector<Int> T01{0, 1};
const std::vector<Int> T0123{0, 1, 2, 3};

// Shorthands for the expected values.
std::vector<Trs> fwd(const std::vector<Int>& ts) { return forwardRefs(ts); }
// The expected value of the atom CR: a closed formula under an extension by n. The table passes 2
// in the row that sets lv and leaves 1 elsewhere.
Formula crProperty(const std::vector<Int>& ts, Int n = 1) { return FExtendSig(FForall(crFormula(ts)), n); }
// The variable x counts binders outwards from 0 for the innermost, so x in "forall x, y (CR(x))"
// is 1.
Formula crTerm(const std::vector<Int>& ts, Int x) { return termPredicateFormula(TermPredicate::CR, ts, x); }

struct GrammarCase {
  std::string text;
  std::vector<Int> ts;
  // Columns start at 1 and count tabs by stops: the text of one space and one tab fails at column
  // 9.
  std::variant<Int, Formula> expected;  // the column of the failure, or the formula
  bool lv = false;
};

// Texts that take a parse through every part of the grammar, with their results.
const std::vector<GrammarCase>& grammarCases() {
  using Case = GrammarCase;
  // A restriction renumbers its systems by position. Under "[0,2] x -> y" the operand sees two
  // systems, 0 and 1, so the expected step is over T01, while the original numbers 0 and 2 stay in
  // the FRestrict node.
  const RR2_rel step01 = R2Step(fwd(T01));
  const RR2_rel step0123 = R2Step(fwd(T0123));
  // Built on the first call, when the lists T0, T01 and T0123 it uses have been initialised.
  static const std::vector<Case> cases = {
      // The road of one parse through the grammar.
      {"forall x (CR(x))", T0, FForall(crTerm(T0, 0))},
      {"forall x, y (CR(x))", T0, FForall(FForall(crTerm(T0, 1)))},
      {"forall x (NF(x))", T0, FForall(FRR1(R1NF(fwd(T0)), 0))},
      {"forall x (WN(x))", T0, FForall(FExists(FRR2(R2StepsNF(fwd(T0)), 1, 0)))},
      {"forall x (UN(x))", T0, FForall(termPredicateFormula(TermPredicate::UNR, T0, 0))},
      {"forall x (INF(x))", T0, FForall(FRR1(R1Inf(R2Step(fwd(T0))), 0))},
      {"forall x (Fin(->*, x))", T0, FForall(FRR1(R1Fin(R2StepsEq(fwd(T0))), 0))},
      {"forall x (INF(join, x))", T0, FForall(FRR1(R1Inf(R2Join(fwd(T0))), 0))},
      {"forall x (SN ( x ))", T0, FForall(termPredicateFormula(TermPredicate::SN, T0, 0))},
      {"forall x, NFx (NFx -> x)", T0, FForall(FForall(FRR2(R2Step(fwd(T0)), 0, 1)))},
      {"forall x ([3, 5] CR(x))", T0, FForall(FRestrict(crTerm(T01, 0), {3, 5}))},
      {"forall x (CR(z))", T0, Int{13}},   // the group gives CR(z back; CR is the property
      {"forall x (INF(1))", T0, Int{11}},  // given back too; INF is then an unbound name
      {"forall x, y (FIN(x, y))", T0, Int{14}},
      {"forall x (INF(joinx))", T0, Int{11}},
      // Argument-less keywords and the ground two-system atom.
      {"SN & WN", T01, FAnd({snFormula(T01), wnFormula(T01)})},
      {"GUNC", T0, FForall(uncFormula(T0))},
      {"GUN", T0, FForall(unrFormula(T0))},
      {"SNX", T0, Int{3}},
      {"GCE([0,1],[2])", T0, gceFormula({0, 1}, {2})},
      {"GCOM [0]", T0, Int{6}},
      {"[3] GCR", T0123, FRestrict(FForall(crFormula(T0)), {3})},
      {"[1,2] GCE([0],[1])", T0, FRestrict(gceFormula({0}, {1}), {1, 2})},
      {"forall x (GCR)", T01, FForall(FForall(crFormula(T01)))},
      // Property atoms.
      {"CR", T01, crProperty(T01)},
      {"UN", T0, FExtendSig(FForall(unrFormula(T0)), 2), true},
      {"UNC", T0, FExtendSig(FForall(uncFormula(T0)), 2)},
      {"UNRC", T0, Int{4}},
      {"CRx", T0, Int{3}},
      {"cr", T0, Int{1}},
      {"CR   & WCR", T0, FAnd({crProperty(T0), FExtendSig(FForall(wcrFormula(T0)), 1)})},
      {"UNC(x)", T0, Int{4}},
      {"NF", T0, Int{1}},
      {"Compute -> y", T0, Int{4}},
      {"COM([0],[1])", T0, FExtendSig(comProperty({0}, {1}).formula, 1)},
      {"LCom ( [0] , [1] )", T0, FExtendSig(lcomProperty({0}, {1}).formula, 2), true},
      {"CE([1],[0])", T0, FExtendSig(ceProperty({1}, {0}).formula, 1), true},
      {"COMx([0],[1])", T0, Int{4}},
      {"COM([0])", T0, Int{8}},
      {"COM([],[1])", T0, Int{6}},
      {"LCOm([0],[1])", T0, Int{1}},
      {"[2,3] COM([0],[1])", T0123, FRestrict(FExtendSig(comProperty({0}, {1}).formula, 1), {2, 3})},
      // Quantifiers, restrictions, extensions and binary atoms.
      {"\u2200x, y (x -> y)", T0, FForall(FForall(FRR2(R2Step(fwd(T0)), 1, 0)))},
      {"exists x (forall y (x -> y))", T0, FExists(FForall(FRR2(R2Step(fwd(T0)), 1, 0)))},
      {"forall x, x (x -> x)", T0, FForall(FForall(FRR2(R2Step(fwd(T0)), 0, 0)))},
      {"forall (x -> x)", T0, Int{8}},
      {"forall x x -> x", T0, Int{10}},
      {"forall existsy, x (existsy -> x)", T0, Int{28}},
      {"forall existsy, x (x <- existsy)", T0, FForall(FForall(FRR2(R2Step({Bwd(0)}), 0, 1)))},
      {"forall x, y ([0,2] x -> y)", T0123, FForall(FForall(FRestrict(FRR2(step01, 1, 0), {0, 2})))},
      {"forall x, y ([] x -> y)", T0, Int{15}},
      {"forall x, y ([0] ~x -> y)", T0, Int{18}},
      {"forall x, y ([0] (~x -> y))", T01, FForall(FForall(FRestrict(FNot(FRR2(R2Step(fwd(T0)), 1, 0)), {0})))},
      {"forall x, y ({+2} x -> y)", T0123, FForall(FForall(FExtendSig(FRR2(step0123, 1, 0), 2)))},
      {"forall x, y ({+} x -> y)", T0, Int{16}},
      {"forall x, y ({+1}{+2} x -> y)", T0,
       FForall(FForall(FExtendSig(FExtendSig(FRR2(R2Step(fwd(T0)), 1, 0), 2), 1)))},
      {"{+2} (forall x (x -> x))", T0, FExtendSig(FForall(FRR2(R2Step(fwd(T0)), 0, 0)), 2)},
      {"forall x (x -> z)", T0, Int{16}},
      {"forall x (+)", T0, Int{11}},
      // Restrictions under an enclosing context of four systems.
      {"[3,1] CR", T0123, FRestrict(crProperty(T01), {3, 1})},
      {"[5,5] CR", T0123, FRestrict(crProperty(T01), {5, 5})},
      {"[0] CR & WCR", T0123, FAnd({FRestrict(crProperty(T0), {0}), FExtendSig(FForall(wcrFormula(T0123)), 1)})},
      {"[0] (CR & WCR)", T0123, FRestrict(FAnd({crProperty(T0), FExtendSig(FForall(wcrFormula(T0)), 1)}), {0})},
      {"[2,3] [1] CR", T0123, FRestrict(FRestrict(crProperty(T0), {1}), {2, 3})},
      {"[0,1] ~CR", T0123, Int{7}},
      {"[0,1] (~CR)", T0123, FRestrict(FNot(crProperty(T01)), {0, 1})},
      {"[2,5] CR", T0123, FRestrict(crProperty(T01, 2), {2, 5}), true},
      // Connectives.
      {"forall x (x = x <=> x = x)", T0, FForall(fIff(FRR2(R2Eq(), 0, 0), FRR2(R2Eq(), 0, 0)))},
      {"forall x (x = x x = x)", T0, Int{17}},
      {"forall x (x = x && x = x)", T0, Int{18}},
      {"forall x (x = x & )", T0, Int{19}},
      {"~", T0, Int{2}},
      {"(CR", T0, Int{4}},
      {"", T0, Int{1}},
      {" \t", T0, Int{9}},
      {"CR )", T0, Int{4}},
      {"WN", {}, wnFormula({})},
  };
  return cases;
}

TEST(GenericFormulaParser, GivesExactlyTheResultsOfParseFormula) {
  for (const auto& c : grammarCases()) {
    std::size_t depth = 0;
    const FormulaParse generic = genericParse(c.text, c.ts, c.lv, &depth);
    const FormulaParse plain = parseFormula(constants(c.lv), c.ts, c.text);
    EXPECT_EQ(generic, plain) << c.text << ": " << describe(generic) << " / " << describe(plain);
    // Some rows fail inside a restriction's operand, so this also checks that the context is
    // restored on the error path.
    EXPECT_EQ(depth, 1u) << c.text;
    // An expected failure gives its column alone; the messages are covered by the comparison of
    // the two parsers above.
    if (const Formula* f = std::get_if<Formula>(&c.expected)) {
      ASSERT_EQ(generic.index(), 1u) << c.text << ": " << describe(generic);
      EXPECT_EQ(std::get<1>(generic), *f) << c.text << ": " << describe(generic);
    } else {
      ASSERT_EQ(generic.index(), 0u) << c.text << ": " << describe(generic);
      EXPECT_EQ(std::get<0>(generic).pos, at(std::get<Int>(c.expected))) << c.text << ": " << describe(generic);
    }
  }
}

// On a caller's thread whose stack holds the deepest nesting.
TEST(GenericFormulaParser, NestingUpToTheBoundOnTheCallersThread) {
  if (!tarn::testing::kDeepParsesAffordable) GTEST_SKIP() << "parses thousands of levels deep";
  const std::string inner = "forall x ([1] x -> x)";
  const auto nest = [&](int n) { return std::string(n, '(') + inner + std::string(n, ')'); };
  std::size_t depth = 0;
  // stackFor is handed this very parse as a function of the nesting, so the stack is sized for the
  // frames of the generic grammar with this reader.
  const std::size_t stack = stackFor(kMaxNesting, [&](int n) { genericParse(nest(n), T01, false, &depth); });
  onStackOf(stack, [&] {
    // Three levels are left for the inner text, which nests further by itself. The parentheses
    // leave no trace in the formula, and the operand of [1] is read over a single system, number
    // 0.
    const auto deep = genericParse(nest(kMaxNesting - 3), T01, false, &depth);
    ASSERT_EQ(deep.index(), 1u);
    EXPECT_EQ(std::get<1>(deep), FForall(FRestrict(FRR2(R2Step(fwd(T0)), 0, 0), {1})));
    // With as many parentheses as the bound, the error stands on the first character after them,
    // the C of CR, which is column kMaxNesting + 1.
    const auto tooDeep =
        genericParse(std::string(kMaxNesting, '(') + "CR" + std::string(kMaxNesting, ')'), T0, false, &depth);
    EXPECT_EQ(tooDeep,
              FormulaParse(ParseError{at(kMaxNesting + 1), {tarn::util::plainMsg("formula nested too deeply")}}));
    EXPECT_EQ(depth, 1u);
  });
}

// ---------------------------------------------------------------- proxies and thread-local state

template <class Reader>
FormulaParse readerParse(Reader& reader, const std::string& text) {
  // The reader belongs to the caller, who can inspect afterwards what it recorded.
  Input input(text, "<formula>");
  State s = input.start();
  auto r = topFormulaGeneric(s, reader);
  if (!r.ok()) return r.error;
  return *r.value;
}

// A count that no expected formula contains: an extension built from a stale or missing context
// would be by 99 and differ from the plain parse.
std::int64_t staleCount(Property) { return 99; }

// Hands the context out through a proxy that owns a copy of it, in a slot of
// the reader's. The proxy's end overwrites the slot with other systems and
// another fresh-constant count: a reference kept past the proxy reads those.
class ProxyReader {
 public:
  explicit ProxyReader(ParseContext c) { stack_.push_back(std::move(c)); }

  // The view refers to a slot in the reader, not to a member of its own, so that reading after its
  // end gives wrong values instead of touching a destroyed object.
  class View {
   public:
    View(ParseContext& slot, const ParseContext& context) : slot_(slot) { slot_ = context; }
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    // The systems 97 to 99 occur in none of the table's contexts, so a relation built from them
    // cannot equal the expected one.
    ~View() { slot_ = ParseContext{{97, 98, 99}, staleCount}; }
    operator const ParseContext&() const { return slot_; }  // NOLINT: the one conversion

   private:
    ParseContext& slot_;
  };

  View currentContext() const {
    // Each reading takes a new slot, so views that live at the same time do not overwrite each
    // other. Appending to a deque leaves references to its elements valid, which the earlier views
    // depend on.
    slots_.push_back(ParseContext{{}, staleCount});
    return View(slots_.back(), stack_.back());
  }

  template <class F, class M>
  auto withContext(F&& f, M&& m) -> decltype(m()) {
    // The deque keeps its other elements in place during the push, so this reader tests the
    // lifetime of the proxy alone and leaves moving contexts to StackReader.
    stack_.push_back(f(stack_.back()));
    struct Pop {
      std::deque<ParseContext>& s;
      ~Pop() { s.pop_back(); }
    } pop{stack_};
    return m();
  }

  // The callback gets the stacked context itself, without a proxy, and is done with it before the
  // call returns.
  template <class G>
  auto fromContext(G&& g) const {
    return g(stack_.back());
  }

 private:
  std::deque<ParseContext> stack_;
  mutable std::deque<ParseContext> slots_;  // never shrinks: a stale reference stays readable
};
static_assert(ContextReader<ProxyReader>);

TEST(GenericFormulaParser, AProxyContextIsReadWhileTheProxyLives) {
  for (const auto& c : grammarCases()) {
    ProxyReader reader(ParseContext{c.ts, constants(c.lv)});
    const FormulaParse proxy = readerParse(reader, c.text);
    const FormulaParse plain = parseFormula(constants(c.lv), c.ts, c.text);
    EXPECT_EQ(proxy, plain) << c.text << ": " << describe(proxy) << " / " << describe(plain);
  }
  // The relation and property entries on their own.
  for (const std::u32string text : {U"->* x", U"<->", U"~(-> | <-) x"}) {
    // Systems 0 and 2 differ from their positions 0 and 1, so a parser that used positions for the
    // numbers would be noticed.
    ProxyReader proxy(ParseContext{{0, 2}, tarn::util::freshConstantCount});
    PlainReader plain(ParseContext{{0, 2}, tarn::util::freshConstantCount});
    Input in1(text, "<formula>");
    Input in2(text, "<formula>");
    State s1 = in1.start();
    State s2 = in2.start();
    EXPECT_EQ(relationExprGeneric(s1, proxy).value, relationExpr(s2, plain).value) << tarn::util::encodeUtf8(text);
  }
  ProxyReader proxy(ParseContext{{0, 2}, tarn::util::freshConstantCount});
  Input in(std::u32string(U"WCR"), "<formula>");
  State s = in.start();
  const auto p = property(s, proxy);
  ASSERT_TRUE(p.ok());
  // The macro holds the formula without its extension; the FExtendSig seen around a property in
  // the table is added by the atom.
  EXPECT_EQ(p.value->formula, FForall(wcrFormula({0, 2})));
}

// Keeps the contexts in force in storage of the thread that reads them, and
// notes every thread that reads: a parse that moved to another thread would
// find no context there.
class ThreadLocalReader {
 public:
  // The storage belongs to the thread and not to the reader, so a thread can have one such reader
  // at a time: a second would replace the contexts of the first. It has to be constructed on the
  // thread that is to parse.
  explicit ThreadLocalReader(ParseContext c) { contexts().assign(1, std::move(c)); }
  ~ThreadLocalReader() { contexts().clear(); }

  const ParseContext& currentContext() const {
    note();
    // On a thread without contexts back() would be undefined, so the reading falls back to a
    // context with no systems; the parse then goes on and the mismatch is reported by the test.
    return contexts().empty() ? none() : contexts().back();
  }

  template <class F, class M>
  auto withContext(F&& f, M&& m) -> decltype(m()) {
    note();
    // Both the push and the later pop act on the storage of the thread that executes them, so they
    // match as long as the operand is parsed on one thread.
    contexts().push_back(f(contexts().empty() ? none() : contexts().back()));
    struct Pop {
      ~Pop() { contexts().pop_back(); }
    } pop;
    return m();
  }

  // Goes through currentContext so that these readings are noted as well.
  template <class G>
  auto fromContext(G&& g) const {
    return g(currentContext());
  }

  // Returns a copy made under the lock, so the caller does not hold a reference into the guarded
  // set.
  std::set<std::thread::id> readers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return readers_;
  }

 private:
  static std::vector<ParseContext>& contexts() {
    thread_local std::vector<ParseContext> here;
    return here;
  }
  static const ParseContext& none() {
    static const ParseContext empty{{}, staleCount};
    return empty;
  }
  void note() const {
    std::lock_guard<std::mutex> lock(mutex_);
    readers_.insert(std::this_thread::get_id());
  }

  // The contexts need no lock, being separate per thread; the set of readers is shared by them and
  // does.
  mutable std::mutex mutex_;
  mutable std::set<std::thread::id> readers_;
};
static_assert(ContextReader<ThreadLocalReader>);

TEST(GenericFormulaParser, ReadsTheContextOnTheCallersThreadOnly) {
  const std::set<std::thread::id> caller{std::this_thread::get_id()};
  for (const auto& c : grammarCases()) {
    ThreadLocalReader reader(ParseContext{c.ts, constants(c.lv)});
    const FormulaParse local = readerParse(reader, c.text);
    const FormulaParse plain = parseFormula(constants(c.lv), c.ts, c.text);
    EXPECT_EQ(local, plain) << c.text << ": " << describe(local) << " / " << describe(plain);
    // Equality with the one-element set fails for a foreign thread and also for a parse that never
    // consulted the reader.
    EXPECT_EQ(reader.readers(), caller) << c.text;
  }
}

// The levels for a caller's own position, names and reader.
TEST(GenericFormulaParser, LevelEntries) {
  // One reader serves all the rows, so a context left behind by one row would spoil the next; the
  // depth is checked after each.
  StackReader reader(ParseContext{{4, 6}, tarn::util::freshConstantCount});
  // The names form a linked list from the innermost outwards, owned by the caller, and must
  // outlive the parse. Here x has index 0 and y index 1.
  const BoundName y{U"y", nullptr};
  const BoundName x{U"x", &y};  // x innermost
  struct Case {
    std::u32string text;
    std::string entry;
    Formula expected;
    // The input that the entry leaves unread. Trailing blanks are consumed with the last token, so
    // after the atom "x -> y " the rest begins at the ampersand.
    std::u32string rest;
  };
  // Unrestricted rows use the reader's own numbers 4 and 6. The rows with entry "restrict" pass
  // the list {3, 5} and expect the operand over 0 and 1.
  const RR2_rel step46 = R2Step({Fwd(4), Fwd(6)});
  const std::vector<Case> cases = {
      {U"x -> y & y -> x )", "formula", FAnd({FRR2(step46, 0, 1), FRR2(step46, 1, 0)}), U")"},
      {U"x -> y & y -> x", "atom", FRR2(step46, 0, 1), U"& y -> x"},
      {U"(x -> y) | CR", "atom", FRR2(step46, 0, 1), U"| CR"},
      {U"NF(y) y", "atomChoice", FRR1(R1NF({Fwd(4), Fwd(6)}), 1), U"y"},
      {U"CR & WCR", "restrict", FRestrict(crProperty(T01), {3, 5}), U"& WCR"},
      {U"x -> y", "restrict", FRestrict(FRR2(R2Step(fwd(T01)), 0, 1), {3, 5}), U""},
  };
  for (const auto& c : cases) {
    Input input(c.text, "<formula>");
    State s = input.start();
    Reply<Formula> r;
    // The entries differ in how much they take: "formula" reads the connectives, while the others
    // stop before them, as the rest column shows.
    if (c.entry == "formula") r = formulaGeneric(s, reader, &x);
    if (c.entry == "atom") r = atomGeneric(s, reader, &x);
    if (c.entry == "atomChoice") r = atomChoiceGeneric(s, reader, &x);
    if (c.entry == "restrict") r = restrictFormulaGeneric(s, reader, &x, {3, 5});
    const std::string text = tarn::util::encodeUtf8(c.text);
    ASSERT_TRUE(r.ok()) << text << ": " << tarn::util::showParseError(r.error);
    EXPECT_TRUE(r.consumed) << text;
    EXPECT_EQ(*r.value, c.expected) << text << ": " << toText(*r.value);
    EXPECT_EQ(std::u32string(s.rest()), c.rest) << text;
    EXPECT_EQ(reader.depth(), 1u) << text;
  }
}

TEST(GenericRelationParser, GivesExactlyTheResultsOfThePlainReader) {
  const std::vector<std::u32string> texts = {
      U"->e+ x", U"->ex", U"->bx",    U"<->*",     U"<->", U"<-",  U"!\u2190", U"<-!", U"\u21fa",          U"=e<-",
      U"=e<x",   U"e<x",  U"=>",      U"joinx",    U"<=>", U" ->", U"-|x",     U"",    U"~-> & (->* | =)", U"-> &",
      U"(->",    U"~",    U"->=> ->", U"-> => ->", U"x"};
  // The empty list of systems checks that names are recognised alike when there is nothing to
  // refer to.
  for (const std::vector<Int>& ts : {std::vector<Int>{0, 2}, std::vector<Int>{}}) {
    for (const auto& text : texts) {
      for (bool expr : {false, true}) {
        Input in1(text, "<formula>");
        Input in2(text, "<formula>");
        State s1 = in1.start();
        State s2 = in2.start();
        StackReader stack(ParseContext{ts, tarn::util::freshConstantCount});
        PlainReader plain(ParseContext{ts, tarn::util::freshConstantCount});
        const auto g = expr ? relationExprGeneric(s1, stack) : relationNameGeneric(s1, stack);
        const auto p = expr ? relationExpr(s2, plain) : relationName(s2, plain);
        const std::string shown = tarn::util::encodeUtf8(text) + (expr ? " (expression)" : " (name)");
        // The consumed flag decides whether an enclosing choice may try another alternative, so it
        // has to agree on failures too. The remaining input is compared on success only.
        EXPECT_EQ(g.consumed, p.consumed) << shown;
        EXPECT_EQ(g.value, p.value) << shown;
        EXPECT_EQ(g.error, p.error) << shown;
        if (g.ok()) {
          EXPECT_EQ(std::u32string(s1.rest()), std::u32string(s2.rest())) << shown;
        }
      }
    }
  }
  // The three direction lists over [0, 2].
  Input in(U"<->*", "<formula>");
  State s = in.start();
  StackReader stack(ParseContext{{0, 2}, tarn::util::freshConstantCount});
  // The forward references of both systems come first, then the backward ones; the order is part
  // of the value.
  EXPECT_EQ(*relationNameGeneric(s, stack).value, R2StepsEq({Fwd(0), Fwd(2), Bwd(0), Bwd(2)}));
}

// ---------------------------------------------------------------- tracing

std::string list(const std::vector<Int>& ts) {
  // The list {0,1} gives "[0,1]" and an empty list "[]"; the comma is left out while nothing has
  // been written.
  std::string out;
  for (Int t : ts) out += (out.empty() ? "" : ",") + std::to_string(t);
  return "[" + out + "]";
}

// Logs every reading of the context (repeats of the same reading once), every
// replacement with the column where it begins and every restoration with the
// column where it ends. Hands out copies of the context.
class TracingReader {
 public:
  // The watched state is the one the parser advances. It is read through the pointer at each
  // event, so it must outlive the reader.
  TracingReader(ParseContext c, const State* watched) : watched_(watched) { stack_.push_back(std::move(c)); }

  ParseContext currentContext() const {
    // Counts every call, including the repeats that the trace merges into one entry.
    ++reads;
    note("read " + list(stack_.back().trsIndices));
    return stack_.back();
  }

  template <class F, class M>
  auto withContext(F&& f, M&& m) -> decltype(m()) {
    stack_.push_back(f(stack_.back()));
    // The column is that of the operand's first character: the prefix "[2,5] " has six, so the
    // entry is at 7.
    note("enter " + list(stack_.back().trsIndices) + " at " + std::to_string(watched_->column));
    struct Leave {
      TracingReader& r;
      // Runs when the operand is over, with its trailing blank consumed: in "[0] CR & WCR" that is
      // column 8, the ampersand. The context is popped before the event is noted.
      ~Leave() {
        r.stack_.pop_back();
        r.note("leave at " + std::to_string(r.watched_->column));
      }
    } leave{*this};
    return m();
  }

  template <class G>
  auto fromContext(G&& g) const {
    // Readings through this operation are neither counted nor logged, so the expected numbers and
    // traces cover currentContext alone.
    return g(stack_.back());
  }

  const std::vector<Int>& inForce() const { return stack_.back().trsIndices; }

  mutable std::vector<std::string> trace;
  mutable int reads = 0;

 private:
  void note(std::string event) const {
    // An event is dropped only if it repeats the last one and begins with "read". Two equal
    // "leave" events in a row are both kept, as when nested restrictions end at the same column.
    if (trace.empty() || trace.back() != event || event.rfind("read", 0) != 0) trace.push_back(std::move(event));
  }

  const State* watched_;
  std::vector<ParseContext> stack_;
};
static_assert(ContextReader<TracingReader>);

TEST(GenericFormulaParser, RestrictionReplacesTheContextForItsOperandAlone) {
  struct Case {
    std::string text;
    std::vector<std::string> trace;
    bool ok;
  };
  // A row that fails after consuming omits the final "leave" event, while "[0] ~CR" fails without
  // consuming in its operand and can state the column.
  const std::vector<Case> cases = {
      // Only CR is restricted; WCR is read under the enclosing systems again.
      {"[0] CR & WCR", {"read [0,1,2,3]", "enter [0] at 5", "read [0]", "leave at 8", "read [0,1,2,3]"}, true},
      // The operand fails where it begins; the context is restored all the same.
      {"[0] ~CR", {"read [0,1,2,3]", "enter [0] at 5", "read [0]", "leave at 5"}, false},
      // A quantifier body inside the operand is read under the replaced context.
      {"[2,5] forall x (CR(x) & x -> x)", {"read [0,1,2,3]", "enter [0,1] at 7", "read [0,1]", "leave at 32"}, true},
      {"[1,2] [1] CR & CR",
       {"read [0,1,2,3]", "enter [0,1] at 7", "read [0,1]", "enter [0] at 11", "read [0]", "leave at 14", "leave at 14",
        "read [0,1,2,3]"},
       true},
      {"{+1} [3] (x)", {"read [0,1,2,3]", "enter [0] at 10", "read [0]"}, false},
  };
  for (const auto& c : cases) {
    Input input(c.text, "<formula>");
    State s = input.start();
    TracingReader reader(ParseContext{T0123, tarn::util::freshConstantCount}, &s);
    const auto r = topFormulaGeneric(s, reader);
    EXPECT_EQ(r.ok(), c.ok) << c.text;
    EXPECT_EQ(reader.inForce(), T0123) << c.text;
    // A failure after consuming leaves the position unspecified: the
    // restoration is checked, not where it happened.
    std::vector<std::string> trace = reader.trace;
    // One event more than listed is accepted only if it is a restoration, and it is removed before
    // the traces are compared. A missing or additional reading still fails.
    if (trace.size() == c.trace.size() + 1) {
      EXPECT_EQ(trace.back().rfind("leave at ", 0), 0u) << c.text;
      trace.pop_back();
    }
    EXPECT_EQ(trace, c.trace) << c.text;
  }
  // The operand's values are those of the replaced context.
  Input input(std::string("[2,5] forall x (CR(x) & x -> x)"), "<formula>");
  State s = input.start();
  TracingReader reader(ParseContext{T0123, tarn::util::freshConstantCount}, &s);
  const auto r = topFormulaGeneric(s, reader);
  ASSERT_TRUE(r.ok());
  // The list [2,5] stays in the node, while both atoms of the body are built over systems 0 and 1.
  EXPECT_EQ(*r.value, FRestrict(FForall(FAnd({crTerm(T01, 0), FRR2(R2Step(fwd(T01)), 0, 0)})), {2, 5}));
}

TEST(GenericFormulaParser, AnAtomReadsTheContextBeforeEachGroupOfAlternatives) {
  // Before the term predicates, before the system keywords, before the
  // properties, once more for a property's fresh constants, and once per
  // relation name.
  struct Case {
    std::string text;
    int reads;
  };
  // CR takes 4: one for each of the three groups and one for the fresh constants. NF(x) ends in
  // the first group with 1, WN in the second with 2. The quantified row has 7, three for the outer
  // atom before the quantifier is tried and four for y -> x in its body.
  const std::vector<Case> cases = {
      {"NF(x)", 1},        {"WN(x)", 1}, {"WN", 2},    {"GCE([0],[1])", 2}, {"CR", 4},
      {"COM([0],[1])", 4}, {"+", 3},     {"x = x", 4}, {"x y", 4},          {"forall y (y -> x)", 7},
  };
  const BoundName x{U"x", nullptr};
  for (const auto& c : cases) {
    Input input(c.text, "<formula>");
    State s = input.start();
    TracingReader reader(ParseContext{T0, tarn::util::freshConstantCount}, &s);
    const auto r = atomChoiceGeneric(s, reader, &x);
    // Only the number of readings is checked; "+" and "x y" are not atoms, and their failures
    // count as well.
    EXPECT_EQ(reader.reads, c.reads) << c.text << ": " << (r.ok() ? toText(*r.value) : "error");
  }
}

}  // namespace
