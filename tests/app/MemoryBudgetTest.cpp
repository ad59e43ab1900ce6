/*
 * Checks the arithmetic that turns a machine's memory figures into a budget, one stage at a time
 * and then chained. Text in the formats of Linux's meminfo and control group files is parsed into
 * byte counts, the smaller of the machine's figure and the group's room becomes the available
 * memory, and memoryBudget takes its share of that. File access goes through a reader callback, so
 * most tests serve file contents from a map and give the same result on any machine. The last test
 * instead asks the machine it runs on and can check bounds only.
 */
#include "MemoryBudget.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

using tarn::app::availableMemory;
using tarn::app::controlGroupRoom;
using tarn::app::kMinimumBudget;
using tarn::app::memAvailable;
using tarn::app::memoryBudget;

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// The shifted one is already 64 bits wide, so products such as 16 * kGiB, which is 2^34, do not
// overflow an int.
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

TEST(MemoryBudget, ThreeQuartersOfTheAvailableMemoryAndAtLeastTheLeastBudget) {
  EXPECT_EQ(kMinimumBudget, 64 * kMiB);
  EXPECT_EQ(memoryBudget(0), kMinimumBudget);
  // Three quarters of 4 bytes is 3, so the floor decides here just as it does for zero.
  EXPECT_EQ(memoryBudget(4), kMinimumBudget);
  // The floor stops applying at 85 1/3 MiB: 85 MiB gives 63.75 MiB and is raised to 64, while 88
  // MiB gives 66 and stands.
  EXPECT_EQ(memoryBudget(85 * kMiB), kMinimumBudget);
  EXPECT_EQ(memoryBudget(88 * kMiB), 66 * kMiB);
  EXPECT_EQ(memoryBudget(16 * kGiB), 12 * kGiB);
  EXPECT_EQ(memoryBudget(24678064ull * 1024), 18508548ull * 1024);
  // Multiplying by three first would wrap around here. The expected value also fixes the rounding:
  // x - x / 4 is 3 * 2^62, whereas x / 4 * 3 would come out 3 less.
  EXPECT_EQ(memoryBudget(UINT64_MAX), UINT64_MAX - UINT64_MAX / 4);
}

TEST(MemoryBudget, MemAvailableInBytes) {
  const std::string meminfo =
      "MemTotal:       24678072 kB\nMemFree:        12148980 kB\nMemAvailable:   13782692 kB\nBuffers: 1 kB\n";
  // The figure counts units of 1024 bytes although the text says kB, and it is found on a later
  // line than the first.
  EXPECT_EQ(memAvailable(meminfo), 13782692ull * 1024);
  // A tab may separate label and figure, and the last line needs no line feed.
  EXPECT_EQ(memAvailable("MemAvailable:\t2048 kB"), 2048ull * 1024);
  // Older kernels leave it out; a prefix or a malformed figure is none.
  EXPECT_EQ(memAvailable("MemTotal: 1024 kB\nMemFree: 512 kB\n"), std::nullopt);
  // The first label ends in the wanted name and the second begins with it; a plain search for the
  // label with its colon would wrongly return 5 KiB from the first.
  EXPECT_EQ(memAvailable("XMemAvailable: 5 kB\nMemAvailableX: 6 kB\n"), std::nullopt);
  // A missing figure must differ from zero, which would count as a machine with no memory left.
  EXPECT_EQ(memAvailable("MemAvailable: kB\n"), std::nullopt);
  // Twenty nines exceed the largest 64-bit value, about 1.8 * 10^19, so the figure is rejected and
  // not wrapped or clamped.
  EXPECT_EQ(memAvailable("MemAvailable: 99999999999999999999 kB\n"), std::nullopt);
  EXPECT_EQ(memAvailable(""), std::nullopt);
}

// One simulated machine: files maps full paths to contents, and a path that is absent from it acts
// as a file that cannot be read.
struct GroupCase {
  std::string what;
  std::string selfCgroup;
  std::map<std::string, std::string> files;
  // The expected room in bytes. nullopt means that no limit was found, which is different from 0,
  // a group that is already full.
  std::optional<std::uint64_t> limit;
};

// Each case's room, its files read from the case.
void expectRooms(const std::vector<GroupCase>& cases) {
  for (const auto& c : cases) {
    // Looks up with find and not operator[], as the map is const and a missing path has to be
    // reported as nullopt, not as an empty file.
    const auto read = [&](const std::string& path) -> std::optional<std::string> {
      const auto it = c.files.find(path);
      if (it == c.files.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(controlGroupRoom(c.selfCgroup, read), c.limit) << c.what;
  }
}

// Without usage files a group's room is its limit.
TEST(MemoryBudget, TheSmallestLimitOfTheControlGroupsAndTheirAncestors) {
  // The path after the last colon is looked up below the mount and then at its ancestors. The cpu
  // case supplies a limit of 1024 that must be ignored, since its line does not name the memory
  // controller. In the malformed case "12ab" must not be read as 12, and the empty file, the
  // overflowing figure and the line without colons each add no limit, leaving nullopt.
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
  expectRooms(cases);
}

// A group's room is its limit less its usage, its inactive file cache
// counted as free; the least of the group and its ancestors.
TEST(MemoryBudget, TheRoomALimitedGroupLeaves) {
  // With inactive cache the room is 4 - (3 - 1) = 2 GiB. In the parent case the group has 1.5 GiB
  // left but its parent 0.5, and the root's usage without a limit is ignored. Usage 4096 bytes
  // over the limit gives 0, not a wrapped difference, and cache above usage gives the whole limit,
  // not more. For the memory controller total_inactive_file counts: 2 - (1.5 - 0.5) = 1 GiB, where
  // the inactive_file of 1 would leave about half that.
  const std::vector<GroupCase> cases = {
      {"unified: limit less usage",
       "0::/job\n",
       {{"/sys/fs/cgroup/job/memory.max", "4294967296\n"}, {"/sys/fs/cgroup/job/memory.current", "1073741824\n"}},
       3 * kGiB},
      {"unified: the inactive file cache is free",
       "0::/job\n",
       {{"/sys/fs/cgroup/job/memory.max", "4294967296\n"},
        {"/sys/fs/cgroup/job/memory.current", "3221225472\n"},
        {"/sys/fs/cgroup/job/memory.stat",
         "anon 1073741824\nfile 2147483648\nactive_file 1073741824\n"
         "inactive_file 1073741824\n"}},
       2 * kGiB},
      {"unified: a parent with less room than the group",
       "0::/a/b\n",
       {{"/sys/fs/cgroup/a/b/memory.max", "2147483648\n"},
        {"/sys/fs/cgroup/a/b/memory.current", "536870912\n"},
        {"/sys/fs/cgroup/a/memory.max", "4294967296\n"},
        {"/sys/fs/cgroup/a/memory.current", "3758096384\n"},
        {"/sys/fs/cgroup/memory.current", "9999999999\n"}},
       kGiB / 2},
      {"unified: usage at or over the limit",
       "0::/job\n",
       {{"/sys/fs/cgroup/job/memory.max", "1073741824\n"}, {"/sys/fs/cgroup/job/memory.current", "1073745920\n"}},
       0},
      {"unified: more inactive cache than usage",
       "0::/job\n",
       {{"/sys/fs/cgroup/job/memory.max", "1073741824\n"},
        {"/sys/fs/cgroup/job/memory.current", "4096\n"},
        {"/sys/fs/cgroup/job/memory.stat", "inactive_file 8192\n"}},
       kGiB},
      {"memory controller: hierarchical usage and cache",
       "4:memory:/process/job\n",
       {{"/sys/fs/cgroup/memory/process/job/memory.limit_in_bytes", "2147483648\n"},
        {"/sys/fs/cgroup/memory/process/job/memory.usage_in_bytes", "1610612736\n"},
        {"/sys/fs/cgroup/memory/process/job/memory.stat",
         "cache 536870912\ninactive_file 1\ntotal_inactive_file 536870912\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/memory.usage_in_bytes", "20000000000\n"}},
       kGiB},
  };
  expectRooms(cases);
}

// The budget from the figures of a machine: three quarters of MemAvailable,
// or of a control group's room when that is less. On 23.5 GiB with 5 GiB
// taken by others, MemAvailable is 18.5 GiB: the budget is 13.9 GiB, where
// three quarters of the whole machine (17.6 GiB) let the kernel kill a run.
TEST(MemoryBudget, TheBudgetOfGivenFigures) {
  const auto meminfo = [](std::uint64_t kib) {
    return "MemTotal:       24641536 kB\nMemFree:        1000000 kB\nMemAvailable:   " + std::to_string(kib) +
           " kB\nBuffers:          12345 kB\n";
  };
  // The group's room is 1024 - (624 - 100) = 500 MiB, the figure that the cases below expect.
  const std::map<std::string, std::string> group = {{"/sys/fs/cgroup/job/memory.max", "1073741824\n"},
                                                    {"/sys/fs/cgroup/job/memory.current", "654311424\n"},
                                                    {"/sys/fs/cgroup/job/memory.stat", "inactive_file 104857600\n"}};
  const auto read = [&](const std::string& path) -> std::optional<std::string> {
    const auto it = group.find(path);
    if (it == group.end()) return std::nullopt;
    return it->second;
  };
  // With no group file readable, the machine's own figures alone decide the result.
  const auto none = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
  // The same amount as MemTotal in the meminfo text, in bytes.
  const std::uint64_t physical = 24641536ull * 1024;
  struct Case {
    std::string what;
    std::optional<std::string> meminfo;
    std::optional<std::uint64_t> physical;
    std::optional<std::string> selfCgroup;
    std::optional<std::uint64_t> available;
  };
  // 19398656 kB is 18.5 GiB, so the group's 500 MiB wins; 262144 kB is 256 MiB, so there the
  // machine's figure wins. Physical memory stands in when the text has no MemAvailable line, and a
  // group's room suffices when both machine figures are absent. With no source at all the result
  // is nullopt, not 0.
  const std::vector<Case> cases = {
      {"MemAvailable", meminfo(19398656), physical, "0::/\n", 19398656ull * 1024},
      {"without MemAvailable: the physical memory", "MemTotal: 24641536 kB\n", physical, "0::/\n", physical},
      {"a group with less room", meminfo(19398656), physical, "0::/job\n", 500 * kMiB},
      {"a group with more room", meminfo(262144), physical, "0::/job\n", 256 * kMiB},
      {"the group alone", std::nullopt, std::nullopt, "0::/job\n", 500 * kMiB},
      {"nothing known", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto available = availableMemory(c.meminfo, c.physical, c.selfCgroup, read);
    EXPECT_EQ(available, c.available) << c.what;
  }
  const auto budget = [&](std::uint64_t kib) {
    // Dereferencing needs a value, which the MemAvailable line in the generated text provides.
    return memoryBudget(*availableMemory(meminfo(kib), physical, "0::/\n", none));
  };
  EXPECT_EQ(budget(19398656), 14548992ull * 1024);
  EXPECT_LT(budget(19398656), 14 * kGiB);
  // Three quarters of the group's 500 MiB, although the machine has 18.5 GiB available.
  EXPECT_EQ(memoryBudget(*availableMemory(meminfo(19398656), physical, "0::/job\n", read)), 375 * kMiB);
  // Next to nothing available: the least budget.
  EXPECT_EQ(budget(1024), kMinimumBudget);
}

// The overload without arguments gathers the real figures, which change between runs, so only the
// range from above zero to the physical memory can be checked.
TEST(MemoryBudget, AvailableMemoryIsAtMostThePhysicalMemory) {
  const auto memory = tarn::app::availableMemory();
  ASSERT_TRUE(memory.has_value());
  EXPECT_GT(*memory, 0u);
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // Both factors are widened before the multiplication, so the product is formed in 64 bits even
  // where long has 32.
  EXPECT_LE(*memory, static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize));
}

}  // namespace
