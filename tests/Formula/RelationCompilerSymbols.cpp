// The relation compiler over strings, built once for the tests (declared in
// AutomataSymbols.hpp); a file of its own, so that it builds beside the
// formula compiler.
#include "Formula/AutomataSymbols.hpp"

namespace tarn::formula {

template class RelationCompiler<std::string, std::string, std::string>;
template std::vector<util::SRule> selectTrs(const std::vector<std::vector<util::SRule>>&, const std::vector<Trs>&,
                                            std::less<>, std::less<>);
template Relation<std::string, std::string> minimizeRRn(Relation<std::string, std::string>, std::less<>);

}  // namespace tarn::formula
