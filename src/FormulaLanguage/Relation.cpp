/*
 * Builds the relation for a matched operator family from its tag and the context's systems, taken
 * forward, backward or both; a family over no systems ignores its tag and becomes R2Eq.
 */
#include "FormulaLanguage/Relation.hpp"

#include "FormulaLanguage/Properties.hpp"

namespace tarn::formula::relation_parse_detail {

RR2_rel familyValue(const Family& f, const std::vector<Int>& trsIndices) {
  switch (f.over) {
    case Over::F: return R2WithTrs(f.tag, forwardRefs(trsIndices));
    case Over::B: return R2WithTrs(f.tag, backwardRefs(trsIndices));
    case Over::FB: return R2WithTrs(f.tag, forwardBackwardRefs(trsIndices));
    case Over::None: break;
  }
  return R2Eq();
}

}  // namespace tarn::formula::relation_parse_detail
