#include "MemoryBudget.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

using tarn::app::controlGroupLimit;
using tarn::app::memoryBudget;

namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

TEST(MemoryBudget, ThreeQuartersOfTheMemory) {
  EXPECT_EQ(memoryBudget(0), 0u);
  EXPECT_EQ(memoryBudget(4), 3u);
  EXPECT_EQ(memoryBudget(16 * kGiB), 12 * kGiB);
  EXPECT_EQ(memoryBudget(24678064ull * 1024), 18508548ull * 1024);
  EXPECT_EQ(memoryBudget(UINT64_MAX), UINT64_MAX - UINT64_MAX / 4);
}

struct GroupCase {
  std::string what;
  std::string selfCgroup;
  std::map<std::string, std::string> files;
  std::optional<std::uint64_t> limit;
};

TEST(MemoryBudget, TheSmallestLimitOfTheControlGroupsAndTheirAncestors) {
  const std::vector<GroupCase> cases = {
      {"unified, own limit",
       "0::/user.slice/job\n",
       {{"/sys/fs/cgroup/user.slice/job/memory.max", "4294967296\n"}, {"/sys/fs/cgroup/memory.max", "max\n"}},
       4 * kGiB},
      {"unified, a parent's limit",
       "0::/user.slice/job\n",
       {{"/sys/fs/cgroup/user.slice/job/memory.max", "max\n"},
        {"/sys/fs/cgroup/user.slice/memory.max", "2147483648\n"}},
       2 * kGiB},
      {"unified, the smaller of two",
       "0::/a/b\n",
       {{"/sys/fs/cgroup/a/b/memory.max", "3221225472\n"}, {"/sys/fs/cgroup/a/memory.max", "1073741824\n"}},
       1 * kGiB},
      {"unified, in a namespace: the root's file", "0::/\n", {{"/sys/fs/cgroup/memory.max", "536870912\n"}}, kGiB / 2},
      {"unified under a hybrid mount", "0::/job\n", {{"/sys/fs/cgroup/unified/job/memory.max", "1073741824"}}, kGiB},
      {"unified, no limit anywhere", "0::/a\n", {{"/sys/fs/cgroup/a/memory.max", "max\n"}}, std::nullopt},
      {"memory controller",
       "12:pids:/x\n4:memory:/process/job\n0::/\n",
       {{"/sys/fs/cgroup/memory/process/job/memory.limit_in_bytes", "1073741824\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       kGiB},
      {"memory controller shared with others",
       "3:cpu,memory,blkio:/j\n",
       {{"/sys/fs/cgroup/memory/j/memory.limit_in_bytes", "2147483648\n"}},
       2 * kGiB},
      {"both hierarchies",
       "4:memory:/j\n0::/j\n",
       {{"/sys/fs/cgroup/memory/j/memory.limit_in_bytes", "3221225472\n"},
        {"/sys/fs/cgroup/j/memory.max", "2147483648\n"}},
       2 * kGiB},
      {"other controllers only",
       "4:cpu:/j\n",
       {{"/sys/fs/cgroup/cpu/j/memory.limit_in_bytes", "1024\n"}},
       std::nullopt},
      {"unreadable and malformed files",
       "0::/j\n4:memory:/j\nbroken line\n",
       {{"/sys/fs/cgroup/j/memory.max", "12ab\n"},
        {"/sys/fs/cgroup/memory/j/memory.limit_in_bytes", ""},
        {"/sys/fs/cgroup/memory.max", "99999999999999999999999\n"}},
       std::nullopt},
      {"nothing", "", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = [&](const std::string& path) -> std::optional<std::string> {
      const auto it = c.files.find(path);
      if (it == c.files.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(controlGroupLimit(c.selfCgroup, read), c.limit) << c.what;
  }
}

TEST(MemoryBudget, AvailableMemoryIsAtMostThePhysicalMemory) {
  const auto memory = tarn::app::availableMemory();
  ASSERT_TRUE(memory.has_value());
  EXPECT_GT(*memory, 0u);
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  EXPECT_LE(*memory, static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize));
}

}  // namespace
