// The relation operations of RRn/Lift.hpp over strings that the other tests
// of this area call (ProjectTest.cpp, DifferenceTest.cpp), built once for
// them, so that a change to those bodies rebuilds this unit and the tests of
// those operations only.
#include <functional>
#include <string>

#include "RRn/Fixtures.hpp"
#include "RRn/Lift-inl.hpp"
#include "RRn/Parallel.hpp"

namespace tarn::rrn {

using Str = std::string;
using Sig = util::SortedSignature<Str, Str>;
using Padded = PaddedPairState<Str, Str>;
using Lifted = LiftedState<Padded>;
template <class Q>
using Rel = RRn<Str, Str, Q>;

template Sig mergeSignatures(const Sig&, const Sig&);
template Rel<ta::TaggedState<Str, Str>> rrnUnion(const Rel<Str>&, const Rel<Str>&);
template Rel<ta::PairState<Str, Str>> rrnIntersect(const Rel<Str>&, const Rel<Str>&);
template Rel<Padded> prod(const Rel<Str>&, const Rel<Str>&);
template Rel<PaddedPairState<Str, Padded>> prod(const Rel<Str>&, const Rel<Padded>&);
template Rel<PaddedPairState<Padded, Str>> prod(const Rel<Padded>&, const Rel<Str>&);
template Rel<Str> rrnDiag(const Rel<Str>&);
template Rel<ta::StateId> rrnRenumber(const Rel<Str>&);
template Rel<ta::StateId> rrnRenumber(const Rel<Padded>&);
template Rel<ta::StateId> rrnRenumber(const Rel<Lifted>&);
template Rel<ta::StateId> rrnRenumber(const Rel<PaddedPairState<Str, Padded>>&);
template Rel<ta::StateId> rrnRenumber(const Rel<PaddedPairState<Padded, Str>>&);
template Rel<Padded> rrnRemoveEpsilons(const Rel<Padded>&);
template Rel<Lifted> rrnRemoveEpsilons(const Rel<Lifted>&);
template Rel<Padded> rrnTrim(const Rel<Padded>&);
template Rel<Lifted> rrnTrim(const Rel<Lifted>&);

}  // namespace tarn::rrn
