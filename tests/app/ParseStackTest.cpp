// The program reads every formula nested up to the parser's bound, and under
// an address-space limit that leaves no room for its parse thread it parses on
// the main thread, where a formula too deep for that stack does not parse
// instead of overrunning the stack.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "Util/StackThreads.hpp"

namespace {

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  // exit status; -1 when the run did not exit
};

std::string readAll(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fd);
  return text;
}

int scratchFile() {
  char name[] = "/tmp/tarngen-parse-stack-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) unlink(name);
  return fd;
}

// Runs tarngen with args; addressSpace > 0 limits the address space (and sets
// the main thread's stack limit to 8 MiB) from before the program starts.
Outcome runTarngen(const std::vector<std::string>& args, rlim_t addressSpace) {
  Outcome result;
  const int out = scratchFile();
  const int err = scratchFile();
  if (out < 0 || err < 0) return result;
  std::string exe = TARNGEN_EXE;
  std::vector<std::string> copies = args;
  std::vector<char*> argv{exe.data()};
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // Child: only async-signal-safe calls from here on.
    if (addressSpace > 0) {
      const rlimit stack{rlim_t{8} << 20, rlim_t{8} << 20};
      const rlimit space{addressSpace, addressSpace};
      if (setrlimit(RLIMIT_STACK, &stack) != 0 || setrlimit(RLIMIT_AS, &space) != 0) _exit(126);
    }
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int wstatus = 0;
  while (pid > 0 && waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (pid > 0 && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  result.out = readAll(out);
  result.err = readAll(err);
  return result;
}

std::string parens(int n, const std::string& inner) { return std::string(n, '(') + inner + std::string(n, ')'); }

// A sanitised program reserves its shadow memory up front, far beyond a small
// address-space limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

const std::string kCr = "Σ+[1](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1))))";
const std::string kFound = "\n\nSuccessfully found TRSs:\n    \n\nUsed Signature: (a, 0)\n";
const std::string kNotParsed = "Error: formula could not be parsed\n";
// Too small for a parse stack that holds the deepest nesting, large enough
// for the rest of a run.
constexpr rlim_t kSmallAddressSpace = rlim_t{200} << 20;

TEST(ProgramParseStack, NestingUpToTheBoundParses) {
  if (!tarn::testing::kDeepParsesAffordable) GTEST_SKIP() << "parses thousands of levels deep";
  const std::string deepest = parens(9999, "CR");
  const Outcome ok = runTarngen({"-S", "a 0", "-D", "0", deepest}, 0);
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.err, "");
  EXPECT_EQ(ok.out, "Property:\n    " + deepest + "\n\nInternal representation: " + kCr + kFound);
  const Outcome beyond = runTarngen({"-S", "a 0", "-D", "0", parens(10000, "CR")}, 0);
  EXPECT_EQ(beyond.status, 1);
  EXPECT_EQ(beyond.out, "");
  EXPECT_EQ(beyond.err, kNotParsed);
}

TEST(ProgramParseStack, WithoutRoomForTheParseThreadTheMainThreadParses) {
  if (kSanitized) GTEST_SKIP() << "a sanitised program does not start under a small address-space limit";
  const Outcome shallow = runTarngen({"-S", "a 0", "-D", "0", parens(100, "CR")}, kSmallAddressSpace);
  EXPECT_EQ(shallow.status, 0);
  EXPECT_EQ(shallow.err, "");
  EXPECT_EQ(shallow.out, "Property:\n    " + parens(100, "CR") + "\n\nInternal representation: " + kCr + kFound);
  for (const int depth : {9999, 10000}) {
    const Outcome deep = runTarngen({"-S", "a 0", "-D", "0", parens(depth, "CR")}, kSmallAddressSpace);
    EXPECT_EQ(deep.status, 1) << depth;
    EXPECT_EQ(deep.out, "") << depth;
    EXPECT_EQ(deep.err, kNotParsed) << depth;
  }
}

}  // namespace
