// The composition over strings that the other tests of this area call
// (RewriteRelationTest.cpp), built once for them.
#include <functional>

#include "Fixtures.hpp"
#include "GTT/Compose-inl.hpp"

namespace tarn::gtt {

template GTT<test::Sym, ta::TaggedState<test::Id, test::Id>> compGTT(const test::G&, const test::G&, std::less<>,
                                                                     std::less<>, std::less<>);

}  // namespace tarn::gtt
