/*
 * Works out how much memory the process may take and sets that as its soft address-space limit.
 * The figures come from the text of kernel files, read by strict number parsers that give nothing
 * for text they cannot use, so an odd file drops its own figure and the others still count. The
 * lower of the machine's figure and the control groups' room becomes the budget. The parsing takes
 * its texts and a file reader as arguments; the overload of availableMemory without arguments
 * supplies the real system's. Two probes at the end ask whether a block of address space still
 * fits under the limit.
 */
#include "MemoryBudget.hpp"

#include <sys/mman.h>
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
  // The largest 64-bit value has 20 digits, so longer text is refused unread.
  if (end == 0 || end > 20) return std::nullopt;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
    // Tested before the multiplication, which could wrap: after 1844674407370955161 a digit 5
    // still fits and gives UINT64_MAX, while a 6 is refused.
    if (v > (UINT64_MAX - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

// The number after "key" at the start of a line of text, such as
// "inactive_file 4096" or "MemAvailable:   1024 kB" (key "MemAvailable:").
std::optional<std::uint64_t> keyedNumber(const std::string& text, const std::string& key) {
  std::size_t at = 0;
  while (at < text.size()) {
    // A last line without a line feed ends at the end of the text, and the step past it then ends
    // the loop.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    // The key must start the line and be followed by white space, so "inactive_file" matches
    // neither "total_inactive_file 1" nor a longer name that begins with it.
    if (text.compare(at, key.size(), key) == 0 && at + key.size() < end &&
        std::isspace(static_cast<unsigned char>(text[at + key.size()]))) {
      std::size_t p = at + key.size();
      while (p < end && (text[p] == ' ' || text[p] == '\t')) ++p;
      std::size_t q = p;
      while (q < end && text[q] >= '0' && text[q] <= '9') ++q;
      return byteCount(text.substr(p, q - p));
    }
    at = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> readWholeFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Subtracting a quarter cannot overflow, as multiplying by three could: 1000 gives 750. Below
// about 85 MiB available the minimum takes over.
std::uint64_t memoryBudget(std::uint64_t available) { return std::max(available - available / 4, kMinimumBudget); }

std::optional<std::uint64_t> memAvailable(const std::string& meminfo) {
  const std::string key = "MemAvailable:";
  const auto kib = keyedNumber(meminfo, key);
  // The figure is in kB, which /proc/meminfo means as KiB.
  if (!kib || *kib > UINT64_MAX / 1024) return std::nullopt;
  return *kib * 1024;
}

std::optional<std::uint64_t> controlGroupRoom(const std::string& selfCgroup, const FileReader& readFile) {
  std::optional<std::uint64_t> least;
  struct Files {
    const char* limit;
    const char* usage;
    const char* inactiveFile;  // the key in memory.stat
  };
  // The group's directory under each root and every directory above it, up
  // to the root: a group is held to its ancestors' limits too.
  const auto visit = [&](const std::vector<std::string>& roots, std::string path, const Files& files) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    for (const std::string& root : roots) {
      // "/a/b" is visited as "/a/b", "/a" and then the empty string, which is the root itself.
      std::string dir = path;
      while (true) {
        const std::string at = root + dir + "/";
        if (const auto text = readFile(at + files.limit))
          if (const auto limit = byteCount(*text)) {
            std::uint64_t used = 0;
            if (const auto usage = readFile(at + files.usage))
              if (const auto u = byteCount(*usage)) used = *u;
            if (const auto stat = readFile(at + "memory.stat"))
              if (const auto inactive = keyedNumber(*stat, files.inactiveFile)) used -= std::min(used, *inactive);
            // Limit 1000, usage 700 and inactive 200 leave 500. Both subtractions are capped, so a
            // usage above the limit gives 0 instead of wrapping round.
            const std::uint64_t room = *limit - std::min(*limit, used);
            least = least ? std::min(*least, room) : room;
          }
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
    // The walk in visit relies on the leading slash: without one, erase would get npos and throw.
    if (path.empty() || path.front() != '/') continue;
    if (id == "0" && controllers.empty()) {
      visit({"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}, path, {"memory.max", "memory.current", "inactive_file"});
      continue;
    }
    std::istringstream names(controllers);
    std::string name;
    // Controllers can share a hierarchy, as in "cpu,memory", so the names are compared one by one.
    while (std::getline(names, name, ','))
      if (name == "memory")
        visit({"/sys/fs/cgroup/memory"}, path,
              {"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file"});
  }
  return least;
}

std::optional<std::uint64_t> availableMemory(const std::optional<std::string>& meminfo,
                                             std::optional<std::uint64_t> physical,
                                             const std::optional<std::string>& selfCgroup, const FileReader& readFile) {
  std::optional<std::uint64_t> memory = meminfo ? memAvailable(*meminfo) : std::nullopt;
  if (!memory) memory = physical;
  if (selfCgroup)
    if (const auto room = controlGroupRoom(*selfCgroup, readFile)) memory = memory ? std::min(*memory, *room) : *room;
  return memory;
}

std::optional<std::uint64_t> availableMemory() {
  std::optional<std::uint64_t> physical;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 on failure, which the casts would turn into a huge size.
  if (pages > 0 && pageSize > 0) physical = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  return availableMemory(readWholeFile("/proc/meminfo"), physical, readWholeFile("/proc/self/cgroup"), readWholeFile);
}

void applyMemoryBudget() {
  if constexpr (kSanitized) return;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY) return;
  const auto memory = availableMemory();
  if (!memory) return;
  const std::uint64_t budget = memoryBudget(*memory);
  // A soft limit above the hard one would be rejected.
  limit.rlim_cur = static_cast<rlim_t>(std::min<std::uint64_t>(budget, limit.rlim_max));
  setrlimit(RLIMIT_AS, &limit);
}

bool addressSpaceFree(std::size_t bytes) {
  if (bytes == 0) return true;
  // Inaccessible, unreserved pages count towards the address-space limit but take up no memory.
  void* probe = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  munmap(probe, bytes);
  return true;
}

bool roomForThread(std::size_t stackBytes) {
  // Keeps the sum below from wrapping to a small size that would seem to fit.
  constexpr std::size_t kMost = SIZE_MAX - kThreadAllocatorBytes - kThreadReserveBytes;
  return stackBytes <= kMost && addressSpaceFree(stackBytes + kThreadAllocatorBytes + kThreadReserveBytes);
}

}  // namespace tarn::app
