// The relation compiler over the decision's symbols and sorts, built once.
#include "Formula/RelationCompiler.hpp"

namespace tarn::formula {

template class RelationCompiler<DecisionSymbol, UnitSort, std::string>;
template std::vector<util::Rule<DecisionSymbol, std::string>> selectTrs(
    const std::vector<std::vector<util::Rule<DecisionSymbol, std::string>>>&, const std::vector<Trs>&, std::less<>,
    std::less<>);
template Relation<DecisionSymbol, UnitSort> minimizeRRn(Relation<DecisionSymbol, UnitSort>, std::less<>);

}  // namespace tarn::formula
