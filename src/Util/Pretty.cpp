/*
 * Composes Doc values by concatenation; the header stays outside the group, so its own breaks are
 * decided separately.
 */
#include "Util/Pretty.hpp"

namespace tarn::util {

Doc nestedListDoc(const Doc& header, const Doc& terminator, const Doc& sep, const std::vector<Doc>& items) {
  std::vector<Doc> parts;
  if (items.empty()) {
    parts.push_back(terminator);
  } else {
    // For n items there are n documents and n - 1 breaks, so 2n slots suffice.
    parts.reserve(2 * items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) parts.push_back(softBreak());
      parts.push_back(items[i] + (i + 1 < items.size() ? sep : terminator));
    }
  }
  return header + nest(1, group(cat(parts)));
}

Doc vcat2(const Doc& a, const Doc& b) { return a + hardline() + b; }

}  // namespace tarn::util
