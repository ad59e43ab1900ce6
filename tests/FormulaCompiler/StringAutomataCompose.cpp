// The compositions of transducers over strings (StringAutomata.hpp).
#include "FormulaCompiler/StringAutomata.hpp"

#include "GTT/Compose-inl.hpp"

using namespace tarn::testing::strings;

namespace tarn::gtt {

using Plain = GTT<Str, Id>;
using Split = GTT<Str, SplitState<Id>>;

template GTT<Str, ta::TaggedState<Id, Id>> compGTT(const Plain&, const Plain&, Less, Less, Less);
template GTT<Str, ta::TaggedState<SplitState<Id>, SplitState<Id>>> anchoredCompGTT(const Split&, const Split&, Less,
                                                                                   SplitStateLess<Less>,
                                                                                   SplitStateLess<Less>);

}  // namespace tarn::gtt
