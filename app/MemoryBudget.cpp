#include "MemoryBudget.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "Util/Sanitizers.hpp"

namespace tarn::app {

namespace {

using util::kSanitized;

// A byte count as a control group file writes it: decimal digits and a line
// feed; "max" (no limit) and anything else give nothing.
std::optional<std::uint64_t> byteCount(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  if (end == 0 || end > 20) return std::nullopt;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
    if (v > (UINT64_MAX - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

std::optional<std::string> readWholeFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::uint64_t memoryBudget(std::uint64_t memory) { return memory - memory / 4; }

std::optional<std::uint64_t> controlGroupLimit(
    const std::string& selfCgroup, const std::function<std::optional<std::string>(const std::string&)>& readFile) {
  std::optional<std::uint64_t> least;
  // The file in the group's directory under each root and in every directory
  // above it, up to the root: a group is held to its ancestors' limits too.
  const auto visit = [&](const std::vector<std::string>& roots, std::string path, const std::string& file) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    for (const std::string& root : roots) {
      std::string dir = path;
      while (true) {
        if (const auto text = readFile(root + dir + "/" + file))
          if (const auto v = byteCount(*text)) least = least ? std::min(*least, *v) : *v;
        if (dir.empty()) break;
        dir.erase(dir.find_last_of('/'));
      }
    }
  };
  std::istringstream lines(selfCgroup);
  std::string line;
  while (std::getline(lines, line)) {
    // hierarchy-ID:controller-list:cgroup-path
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string id = line.substr(0, first);
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (path.empty() || path.front() != '/') continue;
    if (id == "0" && controllers.empty()) {
      visit({"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}, path, "memory.max");
      continue;
    }
    std::istringstream names(controllers);
    std::string name;
    while (std::getline(names, name, ','))
      if (name == "memory") visit({"/sys/fs/cgroup/memory"}, path, "memory.limit_in_bytes");
  }
  return least;
}

std::optional<std::uint64_t> availableMemory() {
  std::optional<std::uint64_t> memory;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) memory = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  if (const auto groups = readWholeFile("/proc/self/cgroup"))
    if (const auto limit = controlGroupLimit(*groups, readWholeFile))
      memory = memory ? std::min(*memory, *limit) : *limit;
  return memory;
}

void applyMemoryBudget() {
  if constexpr (kSanitized) return;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY) return;
  const auto memory = availableMemory();
  if (!memory || *memory == 0) return;
  const std::uint64_t budget = memoryBudget(*memory);
  limit.rlim_cur = static_cast<rlim_t>(std::min<std::uint64_t>(budget, limit.rlim_max));
  setrlimit(RLIMIT_AS, &limit);
}

}  // namespace tarn::app
