// The tree-automaton algorithms over strings and over their tuple symbols
// (StringAutomata.hpp), except the subset construction: the library's lists
// (TA/instances.inc, RRn/instances.inc) over strings.
#include "FormulaCompiler/StringAutomata.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "FormulaCompiler/Data.hpp"
#include "TA/Collapse-inl.hpp"
#include "TA/NormalForm-inl.hpp"
#include "TA/Normalize-inl.hpp"
#include "TA/ProductiveProduct-inl.hpp"
#include "TA/Quotient-inl.hpp"
#include "TA/Reachability-inl.hpp"
#include "TA/Renumber-inl.hpp"
#include "TA/Union-inl.hpp"
#include "Util/Term.hpp"

using namespace tarn::testing::strings;

namespace tarn::ta {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F std::string
#define TARN_S std::string
#define TARN_TA_NORMALIZE
#define TARN_TA_RENUMBER
#define TARN_TA_NORMALFORM
#include "TA/instances.inc"

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F std::string
#define TARN_S std::string
#define TARN_RRN_TUPLE_AUTOMATA
#include "RRn/instances.inc"

// The compiler's renumbering of the intersection with a lifted relation.
template TA<Tuple, Id> renumberStates(const TA<Tuple, PairState<Padded, Lifted>>&);
template TA<Tuple, Id> renumberStates(const TA<Tuple, Lifted>&);

}  // namespace tarn::ta
