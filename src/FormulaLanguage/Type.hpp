// Abstract syntax of the formula language and of the compilation log.
//
// Usage:
//   using namespace tarn::formula;
//   Formula f = FForall(FExists(FRR2(R2Steps({Fwd(0)}), 0, 1)));
//   RR2_rel r = R2GTT(ARoot({Fwd(0), Bwd(0)}), PAny, ESingle);
//   switch (f.tag()) {                      // inspect: tag + field accessors
//     case Formula::Tag::FRR2: use(f.r(), f.x(), f.y()); break;
//     case Formula::Tag::FAnd: for (Formula g : f.list()) use(g); break;
//     ...
//   }
//
// Formula, RR2_rel, RR1_rel and GTT_rel are handles to immutable, hash-consed
// nodes: structurally equal values are the same node, so == is a pointer test,
// hash_value is O(1) and <=> (the structural order: constructor first, then
// fields left to right) walks only the path down to the first difference.
// Handles are cheap to copy and safe to share between threads. A
// default-constructed handle holds the nullary value of its type (FTrue,
// R1Terms, R2Eq, ARoot []); a moved-from handle may only be assigned to or
// destroyed. Nullary expression constructors are functions (FTrue(), R2Eq());
// the field-less enumerations have constants (PRoot, ESingle, Empty, ...).
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "RRn/Modes.hpp"
#include "Util/Check.hpp"

namespace tarn::formula {

using Int = std::int64_t;

// ---------------------------------------------------------------- Trs

// A reference to one rewrite system by its index, used forwards or backwards.
struct Trs {
  enum class Tag : std::uint8_t { Fwd, Bwd };
  Tag tag = Tag::Fwd;
  Int index = 0;

  bool isFwd() const { return tag == Tag::Fwd; }
  bool isBwd() const { return tag == Tag::Bwd; }

  // Direction before number: every Fwd reference is less than every Bwd one.
  friend bool operator==(const Trs&, const Trs&) = default;
  friend std::strong_ordering operator<=>(const Trs&, const Trs&) = default;
  friend std::size_t hash_value(const Trs& t) {
    return static_cast<std::size_t>(t.index) * 2 + static_cast<std::size_t>(t.tag);
  }
};

inline Trs Fwd(Int i) { return Trs{Trs::Tag::Fwd, i}; }
inline Trs Bwd(Int i) { return Trs{Trs::Tag::Bwd, i}; }

// ---------------------------------------------------------------- modes

// Where the root pairs of a transducer may be placed in a context.
using Pos_step = rrn::Pos_step;
inline constexpr Pos_step PRoot = Pos_step::PRoot;
inline constexpr Pos_step PNonRoot = Pos_step::PNonRoot;
inline constexpr Pos_step PAny = Pos_step::PAny;

// How many parallel positions a lifted transducer step uses at once.
using Ext_step = rrn::Ext_step;
inline constexpr Ext_step ESingle = Ext_step::ESingle;
inline constexpr Ext_step EParallel = Ext_step::EParallel;
inline constexpr Ext_step EStrictParallel = Ext_step::EStrictParallel;

inline std::strong_ordering comparePosStep(Pos_step a, Pos_step b) { return a <=> b; }

// ---------------------------------------------------------------- nodes

namespace detail {

enum class Kind : std::uint8_t { GTT, RR1, RR2, Formula };

struct Node;
using Ref = std::shared_ptr<const Node>;

// One node of any expression type. Children are the expression-valued fields
// (list elements included) in field order; trs holds a list-of-Trs field;
// ints holds the integer and mode fields in field order. Only R1Proj has an
// integer before its child, which intsFirst records for the order.
struct Node : std::enable_shared_from_this<Node> {
  Kind kind;
  std::uint8_t tag;
  bool intsFirst = false;
  mutable bool interned = false;
  std::size_t hash = 0;
  std::vector<Ref> kids;
  std::vector<Trs> trs;
  std::vector<Int> ints;
  // Link of the thread's list of nodes waiting to be freed (see release).
  mutable const Node* nextPending = nullptr;

  Node(Kind k, std::uint8_t t) : kind(k), tag(t) {}
};

// Returns the unique node with these contents, creating it if needed.
Ref make(Kind kind, std::uint8_t tag, std::vector<Ref> kids, std::vector<Trs> trs = {}, std::vector<Int> ints = {});
// Structural order of two nodes of the same kind.
std::strong_ordering compare(const Node* a, const Node* b);
// Number of live interned nodes (for tests of the table's upkeep).
std::size_t liveNodeCount();

// Random-access view of a run of child nodes as handles of type T.
template <class T>
class ListView {
 public:
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = T;
    using pointer = void;
    iterator() = default;
    explicit iterator(const Ref* p) : p_(p) {}
    T operator*() const { return T(*p_); }
    T operator[](difference_type n) const { return T(p_[n]); }
    iterator& operator++() {
      ++p_;
      return *this;
    }
    iterator operator++(int) {
      auto r = *this;
      ++p_;
      return r;
    }
    iterator& operator--() {
      --p_;
      return *this;
    }
    iterator operator--(int) {
      auto r = *this;
      --p_;
      return r;
    }
    iterator& operator+=(difference_type n) {
      p_ += n;
      return *this;
    }
    iterator& operator-=(difference_type n) {
      p_ -= n;
      return *this;
    }
    friend iterator operator+(iterator i, difference_type n) { return i += n; }
    friend iterator operator+(difference_type n, iterator i) { return i += n; }
    friend iterator operator-(iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(iterator a, iterator b) { return a.p_ - b.p_; }
    friend bool operator==(iterator a, iterator b) { return a.p_ == b.p_; }
    friend auto operator<=>(iterator a, iterator b) { return a.p_ <=> b.p_; }

   private:
    const Ref* p_ = nullptr;
  };
  explicit ListView(const std::vector<Ref>& v) : v_(&v) {}
  iterator begin() const { return iterator(v_->data()); }
  iterator end() const { return iterator(v_->data() + v_->size()); }
  std::size_t size() const { return v_->size(); }
  bool empty() const { return v_->empty(); }
  T operator[](std::size_t i) const { return T((*v_)[i]); }
  std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

 private:
  const std::vector<Ref>* v_;
};

// Common part of the four expression handles.
template <class Self, Kind K>
class Handle {
 public:
  friend bool operator==(const Self& a, const Self& b) { return a.p_ == b.p_; }
  friend std::strong_ordering operator<=>(const Self& a, const Self& b) {
    return a.p_ == b.p_ ? std::strong_ordering::equal : compare(a.p_.get(), b.p_.get());
  }
  friend std::size_t hash_value(const Self& a) { return a.p_->hash; }
  std::size_t hash() const { return p_->hash; }

  // The node itself; for code that needs identity (e.g. a pointer-keyed cache
  // that must not outlive the values).
  const Node* node() const { return p_.get(); }
  const Ref& ref() const { return p_; }

 protected:
  Handle() = default;
  explicit Handle(Ref p) : p_(std::move(p)) {}
  Ref p_;
};

// Whether tag is one of tags; what the field accessors check.
template <class Tag, class... Tags>
constexpr bool tagIn(Tag tag, Tags... tags) {
  return ((tag == tags) || ...);
}

template <class T>
std::vector<Ref> refs(const std::vector<T>& xs) {
  std::vector<Ref> out;
  out.reserve(xs.size());
  for (const auto& x : xs) out.push_back(x.ref());
  return out;
}

}  // namespace detail

class GTT_rel;
class RR1_rel;
class RR2_rel;
class Formula;

// ---------------------------------------------------------------- GTT_rel

// Expression for a ground tree transducer.
class GTT_rel : public detail::Handle<GTT_rel, detail::Kind::GTT> {
 public:
  enum class Tag : std::uint8_t { ARoot, GInv, AUnion, ATrancl, GTrancl, AComp, GComp, GSteps };
  GTT_rel();  // ARoot []
  explicit GTT_rel(detail::Ref p) : Handle(std::move(p)) {}

  Tag tag() const { return static_cast<Tag>(p_->tag); }
  // Each field accessor is only for the tags it names (checked).
  // ARoot, GSteps
  const std::vector<Trs>& trs() const {
    TARN_CHECK(detail::tagIn(tag(), Tag::ARoot, Tag::GSteps));
    return p_->trs;
  }
  // GInv, ATrancl, GTrancl: the operand; AUnion, AComp, GComp: the first one.
  GTT_rel g() const {
    TARN_CHECK(detail::tagIn(tag(), Tag::GInv, Tag::ATrancl, Tag::GTrancl, Tag::AUnion, Tag::AComp, Tag::GComp));
    return GTT_rel(p_->kids[0]);
  }
  // AUnion, AComp, GComp: the second operand.
  GTT_rel h() const {
    TARN_CHECK(detail::tagIn(tag(), Tag::AUnion, Tag::AComp, Tag::GComp));
    return GTT_rel(p_->kids[1]);
  }
};

GTT_rel ARoot(std::vector<Trs> ts);
GTT_rel GInv(GTT_rel g);
GTT_rel AUnion(GTT_rel g, GTT_rel h);
GTT_rel ATrancl(GTT_rel g);
GTT_rel GTrancl(GTT_rel g);
GTT_rel AComp(GTT_rel g, GTT_rel h);
GTT_rel GComp(GTT_rel g, GTT_rel h);
GTT_rel GSteps(std::vector<Trs> ts);

// ---------------------------------------------------------------- RR1_rel

// Expression for a set of ground terms.
class RR1_rel : public detail::Handle<RR1_rel, detail::Kind::RR1> {
 public:
  enum class Tag : std::uint8_t { R1Terms, R1NF, R1Inf, R1Proj, R1Union, R1Inter, R1Diff, R1Fin };
  RR1_rel();  // R1Terms
  explicit RR1_rel(detail::Ref p) : Handle(std::move(p)) {}

  Tag tag() const { return static_cast<Tag>(p_->tag); }
  // Each field accessor is only for the tags it names (checked).
  // R1NF
  const std::vector<Trs>& trs() const {
    TARN_CHECK(tag() == Tag::R1NF);
    return p_->trs;
  }
  // R1Inf, R1Proj, R1Fin: the binary relation.
  RR2_rel r() const;
  // R1Proj: the component number.
  Int index() const {
    TARN_CHECK(tag() == Tag::R1Proj);
    return p_->ints[0];
  }
  // R1Union, R1Inter, R1Diff: the two operands.
  RR1_rel a() const {
    TARN_CHECK(isBinary());
    return RR1_rel(p_->kids[0]);
  }
  RR1_rel b() const {
    TARN_CHECK(isBinary());
    return RR1_rel(p_->kids[1]);
  }

 private:
  bool isBinary() const { return detail::tagIn(tag(), Tag::R1Union, Tag::R1Inter, Tag::R1Diff); }
};

// ---------------------------------------------------------------- RR2_rel

// Expression for a binary relation on ground terms.
class RR2_rel : public detail::Handle<RR2_rel, detail::Kind::RR2> {
 public:
  enum class Tag : std::uint8_t {
    R2GTT,
    R2Diag,
    R2Prod,
    R2Inv,
    R2Union,
    R2Inter,
    R2Diff,
    R2Comp,
    R2Eq,
    R2Reflc,
    R2Step,
    R2StepEq,
    R2Steps,
    R2StepsEq,
    R2StepsNF,
    R2ParStep,
    R2RootStep,
    R2RootStepEq,
    R2RootSteps,
    R2RootStepsEq,
    R2NonRootStep,
    R2NonRootStepEq,
    R2NonRootSteps,
    R2NonRootStepsEq,
    R2Meet,
    R2Join
  };
  RR2_rel();  // R2Eq
  explicit RR2_rel(detail::Ref p) : Handle(std::move(p)) {}

  Tag tag() const { return static_cast<Tag>(p_->tag); }
  // True for R2Step .. R2Join, whose one field is a list of Trs.
  bool hasTrs() const { return p_->tag >= static_cast<std::uint8_t>(Tag::R2Step); }
  // Each field accessor is only for the tags it names (checked).
  // R2Step .. R2Join
  const std::vector<Trs>& trs() const {
    TARN_CHECK(hasTrs());
    return p_->trs;
  }
  // R2GTT
  GTT_rel gtt() const {
    TARN_CHECK(tag() == Tag::R2GTT);
    return GTT_rel(p_->kids[0]);
  }
  Pos_step pos() const {
    TARN_CHECK(tag() == Tag::R2GTT);
    return static_cast<Pos_step>(p_->ints[0]);
  }
  Ext_step ext() const {
    TARN_CHECK(tag() == Tag::R2GTT);
    return static_cast<Ext_step>(p_->ints[1]);
  }
  // R2Diag: the set; R2Prod: the two sets.
  RR1_rel a() const {
    TARN_CHECK(detail::tagIn(tag(), Tag::R2Diag, Tag::R2Prod));
    return RR1_rel(p_->kids[0]);
  }
  RR1_rel b() const {
    TARN_CHECK(tag() == Tag::R2Prod);
    return RR1_rel(p_->kids[1]);
  }
  // R2Inv, R2Reflc: the operand; R2Union, R2Inter, R2Diff, R2Comp: the two operands.
  RR2_rel r() const {
    TARN_CHECK(isBinary() || detail::tagIn(tag(), Tag::R2Inv, Tag::R2Reflc));
    return RR2_rel(p_->kids[0]);
  }
  RR2_rel q() const {
    TARN_CHECK(isBinary());
    return RR2_rel(p_->kids[1]);
  }

 private:
  bool isBinary() const { return detail::tagIn(tag(), Tag::R2Union, Tag::R2Inter, Tag::R2Diff, Tag::R2Comp); }
};

inline RR2_rel RR1_rel::r() const {
  TARN_CHECK(detail::tagIn(tag(), Tag::R1Inf, Tag::R1Proj, Tag::R1Fin));
  return RR2_rel(p_->kids[0]);
}

RR1_rel R1Terms();
RR1_rel R1NF(std::vector<Trs> ts);
RR1_rel R1Inf(RR2_rel r);
RR1_rel R1Proj(Int i, RR2_rel r);
RR1_rel R1Union(RR1_rel a, RR1_rel b);
RR1_rel R1Inter(RR1_rel a, RR1_rel b);
RR1_rel R1Diff(RR1_rel a, RR1_rel b);
RR1_rel R1Fin(RR2_rel r);

RR2_rel R2GTT(GTT_rel g, Pos_step p, Ext_step e);
RR2_rel R2Diag(RR1_rel a);
RR2_rel R2Prod(RR1_rel a, RR1_rel b);
RR2_rel R2Inv(RR2_rel r);
RR2_rel R2Union(RR2_rel r, RR2_rel q);
RR2_rel R2Inter(RR2_rel r, RR2_rel q);
RR2_rel R2Diff(RR2_rel r, RR2_rel q);
RR2_rel R2Comp(RR2_rel r, RR2_rel q);
RR2_rel R2Eq();
RR2_rel R2Reflc(RR2_rel r);
RR2_rel R2Step(std::vector<Trs> ts);
RR2_rel R2StepEq(std::vector<Trs> ts);
RR2_rel R2Steps(std::vector<Trs> ts);
RR2_rel R2StepsEq(std::vector<Trs> ts);
RR2_rel R2StepsNF(std::vector<Trs> ts);
RR2_rel R2ParStep(std::vector<Trs> ts);
RR2_rel R2RootStep(std::vector<Trs> ts);
RR2_rel R2RootStepEq(std::vector<Trs> ts);
RR2_rel R2RootSteps(std::vector<Trs> ts);
RR2_rel R2RootStepsEq(std::vector<Trs> ts);
RR2_rel R2NonRootStep(std::vector<Trs> ts);
RR2_rel R2NonRootStepEq(std::vector<Trs> ts);
RR2_rel R2NonRootSteps(std::vector<Trs> ts);
RR2_rel R2NonRootStepsEq(std::vector<Trs> ts);
RR2_rel R2Meet(std::vector<Trs> ts);
RR2_rel R2Join(std::vector<Trs> ts);
// Any of R2Step .. R2Join (checked) by its tag, for code that maps over those
// sixteen.
RR2_rel R2WithTrs(RR2_rel::Tag tag, std::vector<Trs> ts);

// ---------------------------------------------------------------- Formula

// First-order formula over ground terms; variables are de Bruijn indices.
class Formula : public detail::Handle<Formula, detail::Kind::Formula> {
 public:
  enum class Tag : std::uint8_t { FRR1, FRR2, FAnd, FOr, FNot, FExists, FForall, FTrue, FFalse, FExtendSig, FRestrict };
  Formula();  // FTrue
  explicit Formula(detail::Ref p) : Handle(std::move(p)) {}

  Tag tag() const { return static_cast<Tag>(p_->tag); }
  // Each field accessor is only for the tags it names (checked).
  // FRR1: the set.
  RR1_rel a() const {
    TARN_CHECK(tag() == Tag::FRR1);
    return RR1_rel(p_->kids[0]);
  }
  // FRR2: the relation.
  RR2_rel r() const {
    TARN_CHECK(tag() == Tag::FRR2);
    return RR2_rel(p_->kids[0]);
  }
  // FRR1: the variable; FRR2: the first variable.
  Int x() const {
    TARN_CHECK(detail::tagIn(tag(), Tag::FRR1, Tag::FRR2));
    return p_->ints[0];
  }
  // FRR2: the second variable.
  Int y() const {
    TARN_CHECK(tag() == Tag::FRR2);
    return p_->ints[1];
  }
  // FAnd, FOr: the operands (a view, valid while this value lives).
  detail::ListView<Formula> list() const {
    TARN_CHECK(detail::tagIn(tag(), Tag::FAnd, Tag::FOr));
    return detail::ListView<Formula>(p_->kids);
  }
  // FNot, FExists, FForall, FExtendSig, FRestrict: the subformula.
  Formula body() const {
    TARN_CHECK(detail::tagIn(tag(), Tag::FNot, Tag::FExists, Tag::FForall, Tag::FExtendSig, Tag::FRestrict));
    return Formula(p_->kids[0]);
  }
  // FExtendSig: the number of fresh constants.
  Int count() const {
    TARN_CHECK(tag() == Tag::FExtendSig);
    return p_->ints[0];
  }
  // FRestrict: the system numbers.
  const std::vector<Int>& systems() const {
    TARN_CHECK(tag() == Tag::FRestrict);
    return p_->ints;
  }
};

Formula FRR1(RR1_rel a, Int x);
Formula FRR2(RR2_rel r, Int x, Int y);
Formula FAnd(std::vector<Formula> fs);
Formula FOr(std::vector<Formula> fs);
Formula FNot(Formula f);
Formula FExists(Formula f);
Formula FForall(Formula f);
Formula FTrue();
Formula FFalse();
Formula FExtendSig(Formula f, Int n);
Formula FRestrict(Formula f, std::vector<Int> ns);

inline std::strong_ordering compareGTT(const GTT_rel& a, const GTT_rel& b) { return a <=> b; }
inline std::strong_ordering compareRR1(const RR1_rel& a, const RR1_rel& b) { return a <=> b; }
inline std::strong_ordering compareRR2(const RR2_rel& a, const RR2_rel& b) { return a <=> b; }
inline std::strong_ordering compareFormula(const Formula& a, const Formula& b) { return a <=> b; }

// ---------------------------------------------------------------- derived connectives

// The universal relation R2Prod R1Terms R1Terms.
RR2_rel r2Universal();
RR2_rel r2Compl(RR2_rel r);               // R2Diff U r
RR2_rel r2Implies(RR2_rel a, RR2_rel b);  // R2Union (r2Compl a) b
RR2_rel r2Iff(RR2_rel a, RR2_rel b);      // R2Inter (r2Implies a b) (r2Implies b a)
Formula fImplies(Formula a, Formula b);   // FOr [FNot a, b]
Formula fIff(Formula a, Formula b);       // FAnd [fImplies a b, fImplies b a]

// ---------------------------------------------------------------- compilation log

// The law named by a replacement step.
enum class Equivalence : std::uint8_t { EDistribAndOr, EDistribOrAnd };
inline constexpr Equivalence EDistribAndOr = Equivalence::EDistribAndOr;
inline constexpr Equivalence EDistribOrAnd = Equivalence::EDistribOrAnd;

// What a certificate claims of its last automaton.
enum class Claim : std::uint8_t { Empty, Nonempty };
inline constexpr Claim Empty = Claim::Empty;
inline constexpr Claim Nonempty = Claim::Nonempty;

// Size of a step's automaton (the one constructor Size).
struct Info {
  Int states = 0;
  Int transitions = 0;
  Int epsilons = 0;
  friend bool operator==(const Info&, const Info&) = default;
  friend std::strong_ordering operator<=>(const Info&, const Info&) = default;
};
inline Info Size(Int states, Int transitions, Int epsilons) { return Info{states, transitions, epsilons}; }

// The rule of one logged step; fields named step hold earlier step numbers.
struct Inference {
  enum class Tag : std::uint8_t { IRR1, IRR2, IAnd, IOr, INot, IExists, IRename, INNFPlus, IRepl };

  struct IRR1 {
    RR1_rel a;
    Int x;
    bool operator==(const IRR1&) const = default;
    std::strong_ordering operator<=>(const IRR1&) const = default;
  };
  struct IRR2 {
    RR2_rel r;
    Int x;
    Int y;
    bool operator==(const IRR2&) const = default;
    std::strong_ordering operator<=>(const IRR2&) const = default;
  };
  struct IAnd {
    std::vector<Int> steps;
    bool operator==(const IAnd&) const = default;
    std::strong_ordering operator<=>(const IAnd&) const = default;
  };
  struct IOr {
    std::vector<Int> steps;
    bool operator==(const IOr&) const = default;
    std::strong_ordering operator<=>(const IOr&) const = default;
  };
  struct INot {
    Int step;
    bool operator==(const INot&) const = default;
    std::strong_ordering operator<=>(const INot&) const = default;
  };
  struct IExists {
    Int step;
    bool operator==(const IExists&) const = default;
    std::strong_ordering operator<=>(const IExists&) const = default;
  };
  struct IRename {
    Int step;
    std::vector<Int> vars;
    bool operator==(const IRename&) const = default;
    std::strong_ordering operator<=>(const IRename&) const = default;
  };
  struct INNFPlus {
    Int step;
    bool operator==(const INNFPlus&) const = default;
    std::strong_ordering operator<=>(const INNFPlus&) const = default;
  };
  struct IRepl {
    Equivalence law;
    std::vector<Int> steps;
    Int step;
    bool operator==(const IRepl&) const = default;
    std::strong_ordering operator<=>(const IRepl&) const = default;
  };

  std::variant<IRR1, IRR2, IAnd, IOr, INot, IExists, IRename, INNFPlus, IRepl> v;

  Tag tag() const { return static_cast<Tag>(v.index()); }
  // Constructor first, then fields left to right.
  friend bool operator==(const Inference&, const Inference&) = default;
  friend std::strong_ordering operator<=>(const Inference&, const Inference&) = default;
};

inline Inference IRR1(RR1_rel a, Int x) { return {Inference::IRR1{std::move(a), x}}; }
inline Inference IRR2(RR2_rel r, Int x, Int y) { return {Inference::IRR2{std::move(r), x, y}}; }
inline Inference IAnd(std::vector<Int> steps) { return {Inference::IAnd{std::move(steps)}}; }
inline Inference IOr(std::vector<Int> steps) { return {Inference::IOr{std::move(steps)}}; }
inline Inference INot(Int step) { return {Inference::INot{step}}; }
inline Inference IExists(Int step) { return {Inference::IExists{step}}; }
inline Inference IRename(Int step, std::vector<Int> vars) { return {Inference::IRename{step, std::move(vars)}}; }
inline Inference INNFPlus(Int step) { return {Inference::INNFPlus{step}}; }
inline Inference IRepl(Equivalence law, std::vector<Int> steps, Int step) {
  return {Inference::IRepl{law, std::move(steps), step}};
}

// One log entry: step number, inference, compiled formula, sizes.
struct ProofStep {
  Int step = 0;
  Inference inference;
  Formula formula;
  std::vector<Info> info;
  friend bool operator==(const ProofStep&, const ProofStep&) = default;
  friend std::strong_ordering operator<=>(const ProofStep&, const ProofStep&) = default;
};

struct Certificate {
  std::vector<ProofStep> steps;
  Claim claim = Claim::Empty;
  Int number = 0;
  friend bool operator==(const Certificate&, const Certificate&) = default;
  friend std::strong_ordering operator<=>(const Certificate&, const Certificate&) = default;
};

}  // namespace tarn::formula

template <>
struct std::hash<tarn::formula::Trs> {
  std::size_t operator()(const tarn::formula::Trs& t) const { return hash_value(t); }
};
template <>
struct std::hash<tarn::formula::GTT_rel> {
  std::size_t operator()(const tarn::formula::GTT_rel& x) const { return x.hash(); }
};
template <>
struct std::hash<tarn::formula::RR1_rel> {
  std::size_t operator()(const tarn::formula::RR1_rel& x) const { return x.hash(); }
};
template <>
struct std::hash<tarn::formula::RR2_rel> {
  std::size_t operator()(const tarn::formula::RR2_rel& x) const { return x.hash(); }
};
template <>
struct std::hash<tarn::formula::Formula> {
  std::size_t operator()(const tarn::formula::Formula& x) const { return x.hash(); }
};
