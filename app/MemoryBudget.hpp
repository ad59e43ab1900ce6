// The memory the program keeps itself within. An allocation that would take
// the process beyond its address-space limit fails, and the run then stops
// with "out of memory" and status 1; without a limit the allocator never
// fails, and the kernel kills the process once the machine runs out. So when
// nobody has set a limit, the program sets one at start-up: three quarters of
// the memory it can count on (the machine's physical memory, or its control
// group's limit when that is lower), which leaves the rest to the system and
// to other processes.
//
// Address space is not resident memory: it also holds the thread stacks
// (8 MiB reserved per worker, 256 MiB for the formula parse, little of it
// ever touched) and whatever the allocator has mapped and not handed back
// (the program has it hand back what it frees, see Main.cpp). Those take part
// of the budget, so a run may stop a little before its resident memory
// reaches the budget; it never goes beyond it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarn::app {

// The address-space budget for memory bytes of memory: three quarters of it.
std::uint64_t memoryBudget(std::uint64_t memory);

// The smallest memory limit that the control groups of the process put on
// it, from the text of /proc/self/cgroup and the files that readFile gives
// (nothing for a file it cannot read): memory.max of the group and of every
// group above it (unified hierarchy), memory.limit_in_bytes likewise for the
// memory controller's own hierarchy. Nothing when no group has a limit.
std::optional<std::uint64_t> controlGroupLimit(
    const std::string& selfCgroup, const std::function<std::optional<std::string>(const std::string&)>& readFile);

// The memory the process can count on: the physical memory, or the control
// groups' limit when that is lower; nothing when neither can be read.
std::optional<std::uint64_t> availableMemory();

// Sets the soft address-space limit to memoryBudget(availableMemory()) when
// it is unlimited; a limit set by the user stays as it is. Does nothing in a
// sanitised build, whose runtime reserves far more address space than any
// budget leaves. Call first thing, before any thread starts.
void applyMemoryBudget();

}  // namespace tarn::app
