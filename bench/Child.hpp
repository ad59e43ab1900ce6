// Runs a benchmark's work in a forked child, so that its peak memory and CPU
// time are its own and a run that fails or leaves threads behind ends with
// the child.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <type_traits>
#include <utility>

namespace tarn::bench {

inline double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// The report that work() gives in the child, and the child's resource usage;
// nothing when the fork, the work or the report failed. The child leaves
// with _exit: threads it started may still run, so no destructor may.
template <class Work>
auto inChild(Work&& work) -> std::optional<std::pair<std::invoke_result_t<Work&>, rusage>> {
  using Report = std::invoke_result_t<Work&>;
  static_assert(std::is_trivially_copyable_v<Report>, "the report goes through a pipe as bytes");
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(fds[0]);
    const Report r = work();
    const bool written = write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
    _exit(written ? 0 : 1);
  }
  close(fds[1]);
  Report r{};
  const bool read_ = read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!read_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return std::make_pair(r, usage);
}

}  // namespace tarn::bench
