// An interrupted run whose standard output is a pipe: SIGINT and SIGTERM end
// it by the signal, with what it wrote ending in a whole line, also when the
// signal lands while a write into a full pipe is blocked.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Interrupts.hpp"
#include "StandardOutput.hpp"
#include "app/RunProgram.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using tarn::app::testing::dataDir;
using tarn::app::testing::Outcome;
using tarn::app::testing::readReady;
using tarn::app::testing::runTarngen;

struct Interrupted {
  std::string out;
  std::string err;
  int signal = 0;   // the signal that ended the run; 0 when it exited
  int status = -1;  // its exit status, when it exited
  bool timedOut = false;
};

void pauseFor(std::chrono::milliseconds ms) {
  timespec t{static_cast<time_t>(ms.count() / 1000), static_cast<long>(ms.count() % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// Runs tarngen with standard output a pipe that a slow reader takes 4 KiB at a
// time from, pausing a millisecond after each. sig goes to the run once the
// reader has taken readBefore bytes; with readBefore 0, the reader starts only
// once the run has filled the pipe, so that the run is blocked in a write
// when sig lands.
Interrupted interruptedRun(const std::vector<std::string>& args, int sig, std::size_t readBefore) {
  Interrupted result;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  std::string exe = TARNGEN_EXE;
  std::vector<std::string> copies = args;
  std::vector<char*> argv = {exe.data()};
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir = dataDir().string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  bool sent = false;
  const auto send = [&] {
    kill(pid, sig);
    sent = true;
  };
  if (readBefore == 0) {
    // Full: what the pipe holds has reached half its capacity and stays the
    // same for a while (a write fills whole pages only), or the run ended.
    const int capacity = fcntl(out[0], F_GETPIPE_SZ);
    const auto running = [pid] {
      siginfo_t info{};
      return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    };
    int held = 0, steady = 0;
    while (Clock::now() < deadline && running() && steady < 100) {
      int now = 0;
      if (ioctl(out[0], FIONREAD, &now) != 0) break;
      steady = now == held && 2 * now >= capacity ? steady + 1 : 0;
      held = now;
      pauseFor(std::chrono::milliseconds(1));
    }
    send();
    // The run meets the signal blocked; the reader comes later.
    pauseFor(std::chrono::milliseconds(100));
  }
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    if (Clock::now() >= deadline) {
      result.timedOut = true;
      break;
    }
    if (poll(fds, 2, 100) < 0 && errno != EINTR) break;
    open -= readReady(fds, sinks, buffer, sizeof buffer);
    if (!sent && result.out.size() >= readBefore) send();
    if (fds[0].fd >= 0) pauseFor(std::chrono::milliseconds(1));
  }
  for (const auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  if (result.timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// A search whose history, 280 KB, goes out after a twentieth of a second,
// long after the pipe is full: the run writes until it is interrupted.
const std::vector<std::string> kLongHistory = {"-S", "a 0 b 0 c 0 d 0", "-R", "5", "-D", "0", "--history", "CR & ~WCR"};

std::vector<std::string> withJobs(const char* jobs) {
  std::vector<std::string> args = {"-j", jobs};
  args.insert(args.end(), kLongHistory.begin(), kLongHistory.end());
  return args;
}

// Each signal, with the pipe full when it lands and with a reader behind by
// varying amounts, on one thread and on several: the output is a prefix of
// the whole run's output that ends with a line feed, and the run ends by the
// signal. Cut lines came in most of these runs.
TEST(ProgramInterrupts, AnInterruptedRunEndsItsOutputWithAWholeLine) {
  const Outcome whole = runTarngen(withJobs("1"));
  ASSERT_FALSE(whole.timedOut);
  ASSERT_EQ(whole.status, 0);
  ASSERT_GT(whole.out.size(), std::size_t{250000});
  int run = 0;
  for (const int sig : {SIGINT, SIGTERM})
    for (const char* jobs : {"1", "4"})
      for (const std::size_t readBefore : {std::size_t{0}, std::size_t{20000}, std::size_t{60000}}) {
        SCOPED_TRACE(std::string(strsignal(sig)) + ", -j " + jobs + ", signal after reading " +
                     std::to_string(readBefore) + " bytes");
        const Interrupted r = interruptedRun(withJobs(jobs), sig, readBefore + 4096 * static_cast<std::size_t>(run++));
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.signal, sig);
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.back(), '\n') << "the output ends with "
                                      << r.out.substr(r.out.size() - std::min<std::size_t>(r.out.size(), 40));
        EXPECT_LT(r.out.size(), whole.out.size());
        EXPECT_TRUE(whole.out.starts_with(r.out));
      }
}

// In a child with the handlers installed: work writes through an
// interruptible buffer of 16 bytes into a pipe. What arrived, and the signal
// that ended the child (0 when it exited, -1 when the child did not start).
std::pair<std::string, int> inChildWriting(const std::function<void(std::ostream&)>& work) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {"", -1};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    tarn::app::installInterruptHandlers();
    tarn::app::DescriptorBuffer buffer(fds[1], 16, true);
    std::ostream out(&buffer);
    work(out);
    out.flush();
    _exit(0);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return {"", -1};
  }
  std::string received;
  char chunk[256];
  ssize_t n;
  while ((n = read(fds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {received, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

// An interrupt while the output stands inside a line longer than the buffer
// waits: the run goes on until the line end is written, which goes out at
// once, and ends there by the signal. Between lines it ends the run at once;
// a second interrupt while one waits does too.
TEST(Interrupts, AnInterruptWaitsForTheLineUnderWay) {
  const std::string longLine(40, 'x');
  {
    const auto [out, sig] = inChildWriting([&](std::ostream& o) {
      o << longLine;
      raise(SIGINT);
      o << "yz\nmore";
      o.flush();
    });
    EXPECT_EQ(sig, SIGINT);
    EXPECT_EQ(out, longLine + "yz\n");
  }
  {
    const auto [out, sig] = inChildWriting([&](std::ostream& o) {
      o << "ab\n";
      o.flush();
      raise(SIGTERM);
      o << "cd\n";
    });
    EXPECT_EQ(sig, SIGTERM);
    EXPECT_EQ(out, "ab\n");
  }
  {
    const auto [out, sig] = inChildWriting([&](std::ostream& o) {
      o << longLine;
      raise(SIGINT);
      raise(SIGTERM);
      o << "yz\n";
    });
    EXPECT_EQ(sig, SIGTERM);
    EXPECT_EQ(out, longLine.substr(0, 32));
  }
}

// An interrupt that the caller ignores stays ignored.
TEST(Interrupts, AnIgnoredInterruptStaysIgnored) {
  const auto [out, sig] = inChildWriting([](std::ostream& o) {
    signal(SIGINT, SIG_IGN);
    tarn::app::installInterruptHandlers();
    raise(SIGINT);
    o << "after\n";
  });
  EXPECT_EQ(sig, 0);
  EXPECT_EQ(out, "after\n");
}

}  // namespace
