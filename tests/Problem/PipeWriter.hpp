// A writer on the other end of a named pipe, for reading pipes in tests.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace problem_test {

// Writes pieces into a named pipe, a pause between them, and keeps it open
// after the last one until released (or 20 s have passed).
class PipeWriter {
 public:
  PipeWriter(std::string path, std::vector<std::string> pieces)
      : thread_([this, path = std::move(path), pieces = std::move(pieces)] { run(path, pieces); }) {}
  ~PipeWriter() {
    release();
    thread_.join();
  }
  void release() { released_ = true; }
  // The reader was done before the writer let go of the pipe.
  bool heldOpenThroughout() const { return !gaveUp_; }

 private:
  void run(const std::string& path, const std::vector<std::string>& pieces) {
    // A reader that is gone makes a write fail with EPIPE, instead of
    // raising SIGPIPE, which is directed at this thread.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int fd = -1;
    // Without a reader a non-blocking open fails; wait for the reader.
    while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (fd < 0) {
      gaveUp_ = true;
      return;
    }
    ::fcntl(fd, F_SETFL, 0);
    for (const auto& piece : pieces) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (::write(fd, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) break;
    }
    while (!released_ && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    gaveUp_ = !released_;
    ::close(fd);
  }

  std::atomic<bool> released_{false};
  std::atomic<bool> gaveUp_{false};
  std::thread thread_;
};

}  // namespace problem_test
