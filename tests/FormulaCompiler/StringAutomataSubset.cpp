// The subset construction over the relations' tuple symbols, and the
// difference of relations over strings (StringAutomata.hpp).
#include "FormulaCompiler/StringAutomata.hpp"

#include "RRn/Difference-inl.hpp"
#include "TA/Subset-inl.hpp"

using namespace tarn::testing::strings;

namespace tarn::ta {

template bool isSubsetTA(const TA<Tuple, Id>&, const TA<Tuple, Id>&, rrn::TupleLess<Less>, Less);

}  // namespace tarn::ta

namespace tarn::rrn {

using Rel = RRn<Str, Str, Id>;

template Rel rrnDifferenceNumbered(const Rel&, const Rel&, Less, Less, Less);

}  // namespace tarn::rrn
