// The operations of RRn/Lift.hpp over the decision's symbols and sorts,
// built once for the library; apart from RRn/Instances.cpp so that a change
// to their bodies rebuilds this unit alone.
#include <functional>
#include <vector>

#include "RRn/InstanceTypes.hpp"
#include "RRn/Lift-inl.hpp"
#include "RRn/Parallel.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Signature.hpp"

namespace tarn::rrn {

using namespace instances;

template Sig mergeSignatures(const Sig&, const Sig&, Less, Less);
template Rel<ta::TaggedState<Id, Id>> rrnUnion(const Rel<Id>&, const Rel<Id>&, Less, Less);
template Rel<Id> rrnUnionRenumbered(const std::vector<const Rel<Id>*>&, Less, Less);
template Rel<ta::PairState<Id, Id>> rrnIntersect(const Rel<Id>&, const Rel<Id>&, Less, Less, Less, Less);
template Rel<ta::PairState<Padded, Lifted>> rrnIntersect(const Rel<Padded>&, const Rel<Lifted>&, Less, Less,
                                                         PaddedPairLess<Less, Less>,
                                                         LiftedLess<PaddedPairLess<Less, Less>>);
template Rel<Padded> prod(const Rel<Id>&, const Rel<Id>&, Less, Less, Less, Less);

}  // namespace tarn::rrn
