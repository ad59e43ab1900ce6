#include "Util/Check.hpp"

#include <string_view>

namespace tarn::util {

void checkFailed(const char* condition, const char* file, int line) {
  // The path from the source tree's top (src/..., app/...), not the build
  // machine's.
  std::string_view path(file);
  for (std::string_view top : {"/src/", "/app/", "/tests/"}) {
    if (auto k = path.rfind(top); k != std::string_view::npos) {
      path.remove_prefix(k + 1);
      break;
    }
  }
  throw InternalError("check failed: " + std::string(condition) + " (" + std::string(path) + ":" +
                      std::to_string(line) + ")");
}

}  // namespace tarn::util
