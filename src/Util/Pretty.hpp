// Small layout compositions over Util/Doc.hpp.
#pragma once

#include <vector>

#include "Util/Doc.hpp"

namespace tarn::util {

// header, then one group nested by 1 holding the items, each but the last
// followed by sep and the last by terminator, with soft breaks between them:
// "(a,b,c)" flat; broken, every further item on its own line one column
// deeper than the enclosing nesting. No items: header terminator.
Doc nestedListDoc(const Doc& header, const Doc& terminator, const Doc& sep, const std::vector<Doc>& items);

// a, a hard line break, b.
Doc vcat2(const Doc& a, const Doc& b);

}  // namespace tarn::util
