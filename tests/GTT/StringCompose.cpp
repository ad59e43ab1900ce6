// The compositions over strings that the other tests of this area call
// (RewriteRelationTest.cpp), built once for them: the library's list
// (GTT/instances.inc) over strings.
#include <string>

#include "Fixtures.hpp"
#include "GTT/Compose-inl.hpp"

namespace tarn::gtt {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F std::string
#define TARN_S std::string
#define TARN_GTT_COMPOSE
#include "GTT/instances.inc"

}  // namespace tarn::gtt
