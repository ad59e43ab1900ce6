#include "Answers.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "Util/Error.hpp"

namespace tarn::app {

namespace {

// One candidate and its answer, computed once by whichever thread starts it.
struct Element {
  CandidateRef candidate;
  std::atomic<int> state{0};  // 0 unstarted, 1 running, 2 done
  bool answer = false;
  std::exception_ptr failure;
  std::mutex m;
  std::condition_variable cv;

  bool tryStart() {
    int expected = 0;
    return state.compare_exchange_strong(expected, 1);
  }
  void run(const Decider& decider) {
    try {
      answer = decider.decide(candidate);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(m);
      state.store(2);
    }
    cv.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return state.load() == 2; });
  }
};

struct Job {
  std::shared_ptr<Element> element;
  std::shared_ptr<const Decider> decider;
};

// Worker threads that take handed-over elements in order. They live for the
// rest of the process: abandoned work never delays the exit.
class WorkerPool {
 public:
  static WorkerPool& instance() {
    static WorkerPool* pool = new WorkerPool();  // never destroyed
    return *pool;
  }

  // Starts workers until there are count of them and returns once each has
  // made its first allocation: the allocator sets up its per-thread state
  // then, while memory is still there, since running out of memory in that
  // step would be fatal to the process rather than a failed allocation.
  void ensureWorkers(std::size_t count) {
    std::unique_lock<std::mutex> lock(m_);
    while (threads_ < count) {
      try {
        std::thread([this] { loop(); }).detach();
      } catch (const std::system_error& e) {
        util::fatal(std::string("cannot start a worker thread: ") + std::strerror(e.code().value()));
      }
      ++threads_;
    }
    started_.wait(lock, [&] { return ready_ == threads_; });
  }

  void submit(Job job) {
    {
      std::lock_guard<std::mutex> lock(m_);
      queue_.push_back(std::move(job));
    }
    cv_.notify_one();
  }

 private:
  void loop() {
    {
      void* volatile first = std::malloc(1);
      std::free(first);
      std::lock_guard<std::mutex> lock(m_);
      ++ready_;
    }
    started_.notify_all();
    while (true) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return !queue_.empty(); });
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      if (job.element->tryStart()) job.element->run(*job.decider);
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Job> queue_;
  std::condition_variable started_;
  std::size_t threads_ = 0;
  std::size_t ready_ = 0;  // workers past their first allocation
};

}  // namespace

std::optional<CandidateRef> firstSatisfied(const Generator<CandidateRef>& next,
                                           const std::function<std::shared_ptr<const Decider>()>& deciderOf,
                                           std::int64_t jobs, std::vector<CandidateRef>* record) {
  auto take = [&]() -> std::optional<CandidateRef> {
    auto c = next();
    if (c && record) record->push_back(*c);
    return c;
  };
  std::shared_ptr<const Decider> decider;
  if (jobs <= 1) {
    while (auto c = take()) {
      if (!decider) decider = deciderOf();
      if (decider->decide(*c)) return c;
    }
    return std::nullopt;
  }
  std::deque<std::shared_ptr<Element>> window;  // handed over, not yet consumed
  bool exhausted = false;
  auto refill = [&] {
    while (!exhausted && window.size() <= kLookAhead) {
      auto c = take();
      if (!c) {
        exhausted = true;
        break;
      }
      if (!decider) {
        decider = deciderOf();
        WorkerPool::instance().ensureWorkers(std::min<std::size_t>(static_cast<std::size_t>(jobs - 1), kLookAhead));
      }
      auto e = std::make_shared<Element>();
      e->candidate = std::move(*c);
      window.push_back(e);
      WorkerPool::instance().submit(Job{e, decider});
    }
  };
  while (true) {
    refill();
    if (window.empty()) return std::nullopt;
    std::shared_ptr<Element> e = std::move(window.front());
    window.pop_front();
    if (e->tryStart()) e->run(*decider);
    else e->wait();
    if (e->failure) std::rethrow_exception(e->failure);
    if (e->answer) return e->candidate;
  }
}

}  // namespace tarn::app
