// The algorithms of this area over the decision's symbols and sorts
// (Util/DecisionSymbol.hpp), built once for the library (TA/instances.inc);
// each header declares them. Other instantiations are built where they are
// used, from the bodies in the -inl.hpp headers; those over the decision's
// relation automata, whose symbols are tuples, in RRn/instances.cpp.
#include <string>
#include <vector>

#include "TA/NormalForm-inl.hpp"
#include "TA/Normalize-inl.hpp"
#include "TA/Renumber-inl.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::ta {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_TA_NORMALIZE
#define TARN_TA_RENUMBER
#define TARN_TA_NORMALFORM
#include "TA/instances.inc"

}  // namespace tarn::ta
