// The memory the program keeps itself within. An allocation that would take
// the process beyond its address-space limit fails, and the run then stops
// with "out of memory" and status 1; without a limit the allocator never
// fails, and the kernel kills the process once the machine runs out. So when
// nobody has set a limit, the program sets one at start-up: three quarters of
// the memory available then, which leaves the rest to the system and to
// other processes. Available is what the kernel counts as available
// (MemAvailable: free memory and the caches it can reclaim), or, when lower,
// what the control groups of the process leave it: a group's limit less its
// usage, the group's inactive file cache counted as free.
//
// Address space is not resident memory: it also holds the thread stacks
// (2 MiB reserved per worker, 256 MiB for the formula parse, little of it
// ever touched) and whatever the allocator has mapped and not handed back
// (the program has it hand back what it frees, see Main.cpp). Those take part
// of the budget, so a run may stop a little before its resident memory
// reaches the budget; it never goes beyond it. Measured, the resident memory
// of a run that stops for want of memory is 99% of its budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarn::app {

// The least budget: below it the program cannot start its work, and a
// machine that has less available has it back soon or kills something anyway.
inline constexpr std::uint64_t kMinimumBudget = std::uint64_t{64} << 20;

// The address-space budget for available bytes of memory: three quarters of
// them, at least kMinimumBudget.
std::uint64_t memoryBudget(std::uint64_t available);

// The MemAvailable figure of the text of /proc/meminfo, in bytes.
std::optional<std::uint64_t> memAvailable(const std::string& meminfo);

// The text of a file, nothing when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string&)>;

// The least memory that the control groups of the process leave it, from the
// text of /proc/self/cgroup and the files that readFile gives (nothing for a
// file it cannot read): for the group and every group above it that has a
// limit, the limit less the usage plus the inactive file cache (unified
// hierarchy: memory.max, memory.current and inactive_file of memory.stat;
// the memory controller's own hierarchy: memory.limit_in_bytes,
// memory.usage_in_bytes and total_inactive_file). A usage that cannot be read
// counts as none. Nothing when no group has a limit.
std::optional<std::uint64_t> controlGroupRoom(const std::string& selfCgroup, const FileReader& readFile);

// The memory available from the texts of /proc/meminfo and /proc/self/cgroup
// (nothing: unreadable) and the physical memory: MemAvailable (the physical
// memory when it is not given), or the control groups' room when that is
// lower; nothing when none of them is known.
std::optional<std::uint64_t> availableMemory(const std::optional<std::string>& meminfo,
                                             std::optional<std::uint64_t> physical,
                                             const std::optional<std::string>& selfCgroup, const FileReader& readFile);
// The same for this process now.
std::optional<std::uint64_t> availableMemory();

// Sets the soft address-space limit to memoryBudget(availableMemory()) when
// it is unlimited; a limit set by the user stays as it is. Does nothing in a
// sanitised build, whose runtime reserves far more address space than any
// budget leaves. Call first thing, before any thread starts.
void applyMemoryBudget();

// What the allocator maps for a thread at its first allocation, at most: the
// first block of the thread's arena, 2 MiB placed at a 2 MiB boundary, which
// takes up to twice as much until it is placed, and the thread's cache. The
// allocator cannot fail that step: it faults instead, so the room must be
// there before the thread starts.
inline constexpr std::size_t kThreadAllocatorBytes = (std::size_t{4} << 20) + (std::size_t{256} << 10);

// Left free after a new thread has set itself up, for the work it is for.
inline constexpr std::size_t kThreadReserveBytes = std::size_t{32} << 20;

// Whether bytes of address space are free now: mapped without access and
// unmapped again.
bool addressSpaceFree(std::size_t bytes);

// Whether a thread with a stack of stackBytes has room to start and make its
// first allocation, with kThreadReserveBytes to spare. Ask with no other
// thread allocating, and start the thread and have it allocate before other
// threads allocate again.
bool roomForThread(std::size_t stackBytes);

}  // namespace tarn::app
