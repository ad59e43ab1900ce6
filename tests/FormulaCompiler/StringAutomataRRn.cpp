// The relation operations over strings (StringAutomata.hpp), except the
// difference.
#include "FormulaCompiler/StringAutomata.hpp"

#include <cstdint>
#include <vector>

#include "GTT/Type.hpp"
#include "RRn/Compose-inl.hpp"
#include "RRn/GTT-inl.hpp"
#include "RRn/Lift-inl.hpp"
#include "RRn/Parallel-inl.hpp"
#include "RRn/Project-inl.hpp"

using namespace tarn::testing::strings;

namespace tarn::rrn {

template <class Q>
using Rel = RRn<Str, Str, Q>;

template Sig mergeSignatures(const Sig&, const Sig&, Less, Less);
template Rel<ta::TaggedState<Id, Id>> rrnUnion(const Rel<Id>&, const Rel<Id>&, Less, Less);
template Rel<Id> rrnUnionRenumbered(const std::vector<const Rel<Id>*>&, Less, Less);
template Rel<ta::PairState<Id, Id>> rrnIntersect(const Rel<Id>&, const Rel<Id>&, Less, Less, Less, Less);
template Rel<ta::PairState<Padded, Lifted>> rrnIntersect(const Rel<Padded>&, const Rel<Lifted>&, Less, Less,
                                                         PaddedPairLess<Less, Less>,
                                                         LiftedLess<PaddedPairLess<Less, Less>>);
template Rel<Padded> prod(const Rel<Id>&, const Rel<Id>&, Less, Less, Less, Less);
template bool rrnComposable(const Rel<Id>&, const Rel<Id>&, const Rel<Id>&);
template Rel<Id> rrnCompose(const Rel<Id>&, const Rel<Id>&, const Rel<Id>&, Less, Less);
template Rel<Id> subst(const std::vector<std::int64_t>&, const Rel<Id>&, Less);
template Rel<Id> project(const std::vector<std::int64_t>&, const Rel<Id>&, Less);
template Rel<Padded> project(const std::vector<std::int64_t>&, const Rel<Padded>&, Less);
template Rel<ta::TaggedState<Id, Id>> rrnInfinite(const Rel<Id>&, Less, Less, util::DefaultHash, std::equal_to<>);
template Rel<Lifted> parallel(Pos_step, Ext_step, std::int64_t, const Sig&, const ta::TA<Tuple, Padded>&);
template Rel<Padded> gttToRR2(const Sig&, const gtt::GTT<Str, Id>&, Less);

}  // namespace tarn::rrn
