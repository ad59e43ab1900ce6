// The tarngen program run as a subprocess, with the limits a test asks for:
// its standard output, standard error and exit status.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Util/Sanitizers.hpp"

namespace tarn::app::testing {

// The program is built as the tests are; a sanitised one reserves its shadow
// memory up front, far beyond a small address-space limit, and stops at an
// allocation that fails instead of reporting it.
inline constexpr bool kSanitized = util::kSanitized;

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  // exit status; -1 when the run was killed or did not exit
  int signal = 0;   // the signal that ended the run, if one did
  bool timedOut = false;
  long peakKiB = 0;  // the run's peak resident memory
};

inline std::filesystem::path dataDir() { return std::filesystem::path(__FILE__).parent_path() / "data"; }

enum class Streams { Separate, Merged };

// Where the child's standard output goes, and the most address space it may
// take (0: the limit is left as it is).
struct ChildSetup {
  enum class Stdout { Pipe, Full, Closed } stdoutTo = Stdout::Pipe;
  rlim_t addressSpace = 0;
  rlim_t stackBytes = 0;  // above 0: the stack limit of the run
  // The standard output pipe in non-blocking mode, and a reader that starts
  // this late.
  bool nonBlockingStdout = false;
  std::chrono::milliseconds readerDelay{0};
};

// One read from each pipe of fds that poll found ready, appended to its sink;
// a pipe at its end (or failing) is closed and its entry set to -1. Returns
// the number of pipes closed.
inline int readReady(pollfd (&fds)[2], std::string* const (&sinks)[2], char* buffer, std::size_t size) {
  int closed = 0;
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || fds[i].revents == 0) continue;
    const ssize_t n = read(fds[i].fd, buffer, size);
    if (n > 0) {
      sinks[i]->append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      close(fds[i].fd);
      fds[i].fd = -1;
      ++closed;
    }
  }
  return closed;
}

// Runs tarngen with args in the directory cwd (so that problem files are
// named by short relative paths) and collects both streams; Merged sends
// standard error into the standard output pipe, which shows the order of the
// writes. A run that takes longer than timeout is killed and reported as
// timed out.
inline Outcome runTarngen(const std::vector<std::string>& args, std::chrono::seconds timeout = std::chrono::seconds(30),
                          Streams streams = Streams::Separate, const std::filesystem::path& cwd = dataDir(),
                          ChildSetup setup = {}) {
  Outcome result;
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  std::vector<char*> argv;
  std::string exe = TARNGEN_EXE;
  argv.push_back(exe.data());
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir = cwd.string();

  const pid_t pid = fork();
  if (pid == 0) {
    // Child: only async-signal-safe calls from here on.
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (setup.stackBytes > 0) {
      struct rlimit stack {};
      if (getrlimit(RLIMIT_STACK, &stack) != 0) _exit(126);
      stack.rlim_cur = setup.stackBytes;
      if (setrlimit(RLIMIT_STACK, &stack) != 0) _exit(126);
    }
    if (setup.addressSpace > 0) {
      const rlimit limit{setup.addressSpace, setup.addressSpace};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    switch (setup.stdoutTo) {
      case ChildSetup::Stdout::Pipe:
        dup2(outPipe[1], STDOUT_FILENO);
        if (setup.nonBlockingStdout && fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK) != 0)
          _exit(126);
        break;
      case ChildSetup::Stdout::Full: {
        const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (full < 0) _exit(126);
        dup2(full, STDOUT_FILENO);
        break;
      }
      case ChildSetup::Stdout::Closed: close(STDOUT_FILENO); break;
    }
    dup2(streams == Streams::Merged ? outPipe[1] : errPipe[1], STDERR_FILENO);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  if (pid < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
  }

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (setup.readerDelay.count() > 0) {
    timespec pause{static_cast<time_t>(setup.readerDelay.count() / 1000),
                   static_cast<long>(setup.readerDelay.count() % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int openPipes = 2;
  char buffer[65536];
  while (openPipes > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      result.timedOut = true;
      break;
    }
    const int ready = poll(fds, 2, static_cast<int>(left));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    openPipes -= readReady(fds, sinks, buffer, sizeof buffer);
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  if (result.timedOut) kill(pid, SIGKILL);
  int wstatus = 0;
  rusage usage{};
  while (wait4(pid, &wstatus, 0, &usage) < 0 && errno == EINTR) {
  }
  if (!result.timedOut && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (!result.timedOut && WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  result.peakKiB = usage.ru_maxrss;
  return result;
}

}  // namespace tarn::app::testing
