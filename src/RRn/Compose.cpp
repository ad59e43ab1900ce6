// The composition of relations over the decision's symbols and sorts, built
// once for the library (RRn/Compose.hpp); apart from RRn/Instances.cpp so that
// a change to it rebuilds only this unit.
#include "RRn/Compose-inl.hpp"
#include "RRn/InstanceTypes.hpp"

namespace tarn::rrn {

using namespace instances;

template bool rrnComposable(const Rel<Id>&, const Rel<Id>&, const Rel<Id>&);
template Rel<Id> rrnCompose(const Rel<Id>&, const Rel<Id>&, const Rel<Id>&, Less, Less);

}  // namespace tarn::rrn
