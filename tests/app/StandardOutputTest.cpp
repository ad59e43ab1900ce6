#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "StandardOutput.hpp"

using namespace tarn::app;

namespace {

std::string readAll(int fd) {
  std::string out;
  char buffer[4096];
  lseek(fd, 0, SEEK_SET);
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

}  // namespace

TEST(DescriptorStream, WritesInOrderWhenFlushed) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const int fd = fileno(file);
  std::string expected;
  {
    DescriptorStream out(fd);
    // Pieces smaller than the buffer, one that fills it exactly and ones far beyond it.
    for (std::size_t size : {1u, 10u, 65536u, 3u, 200000u, 7u, 65535u, 2u}) {
      const std::string piece(size, static_cast<char>('a' + size % 26));
      out << piece;
      expected += piece;
    }
    out << 'z';
    expected += 'z';
    out.flush();
    EXPECT_EQ(readAll(fd), expected);
    out << "not yet";
    EXPECT_EQ(readAll(fd), expected);
    out.flush();
    EXPECT_EQ(readAll(fd), expected + "not yet");
  }
  std::fclose(file);
}

TEST(DescriptorStream, AFailedWriteRaisesTheSystemsReason) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  struct Case {
    int fd;
    std::string text;
  };
  for (const auto& c : {Case{full, "error writing standard output: No space left on device"},
                        Case{-1, "error writing standard output: Bad file descriptor"}}) {
    DescriptorStream out(c.fd);
    out << "block\n";
    try {
      out.flush();
      ADD_FAILURE() << "no failure for " << c.text;
    } catch (const tarn::util::FatalError& e) {
      EXPECT_EQ(std::string(e.what()), c.text);
    }
    EXPECT_TRUE(out.bad());
  }
  close(full);
  EXPECT_EQ(writeErrorText(ENOSPC), "error writing standard output: No space left on device");
}

// A pipe in non-blocking mode whose reader starts late: the writer waits for
// room instead of failing, and everything arrives in order.
TEST(DescriptorStream, ANonBlockingPipeIsWaitedFor) {
  for (const std::size_t total : {std::size_t{100000}, std::size_t{1} << 20}) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    ASSERT_EQ(fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
    std::string expected;
    for (std::size_t i = 0; expected.size() < total; ++i) expected += "line " + std::to_string(i) + "\n";
    std::string received;
    std::thread reader([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      char buffer[4096];
      ssize_t n;
      while ((n = read(fds[0], buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(n));
    });
    {
      DescriptorStream out(fds[1]);
      // Small pieces through the buffer, then one far beyond it.
      const std::size_t half = expected.size() / 2;
      for (std::size_t i = 0; i < half; i += 1000) out << expected.substr(i, std::min<std::size_t>(1000, half - i));
      out << expected.substr(half);
      EXPECT_NO_THROW(out.flush());
      EXPECT_TRUE(out.good());
    }
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
  }
}

// Every write a full buffer makes ends with its last line feed, the rest of
// the line staying for the next write; a line longer than the buffer goes
// out in pieces, and a flush writes everything. A socket of packets keeps
// the writes apart.
TEST(DescriptorStream, AFullBufferGoesOutUpToItsLastLineEnd) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
  const std::string text = "ab\ncdefg\nhi\njk\n" + std::string(40, 'x') + "\nlm\nno";
  {
    DescriptorBuffer buffer(fds[1], 16);
    std::ostream out(&buffer);
    // In pieces of every length up to five, through both ways in.
    for (std::size_t i = 0, k = 1; i < text.size(); i += k, k = k % 5 + 1) {
      if (k == 1)
        out.put(text[i]);
      else
        out << text.substr(i, k);
    }
    out.flush();
  }
  close(fds[1]);
  std::vector<std::string> writes;
  char packet[256];
  ssize_t n;
  while ((n = read(fds[0], packet, sizeof packet)) > 0) writes.emplace_back(packet, static_cast<std::size_t>(n));
  close(fds[0]);
  std::string joined;
  for (const auto& w : writes) joined += w;
  EXPECT_EQ(joined, text);
  // The first x fills the buffer: the lines before it go out, the x stays.
  const std::vector<std::string> expected = {"ab\ncdefg\nhi\njk\n", std::string(16, 'x'), std::string(16, 'x'),
                                             "xxxxxxxx\nlm\nno"};
  EXPECT_EQ(writes, expected);
}
