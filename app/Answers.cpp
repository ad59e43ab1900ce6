#include "Answers.hpp"

#include <algorithm>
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

// One candidate and its answer; the window's lock guards everything but the
// candidate, which the deciding thread reads while not holding it.
struct Element {
  CandidateRef candidate;
  bool done = false;
  bool answer = false;
  std::exception_ptr failure;
};

// The candidates handed out and not yet consumed, in enumeration order, shared
// by the caller and the helpers of one walk. Every thread takes the earliest
// unstarted element, so the started ones are a prefix of the window.
struct Window {
  std::mutex m;
  std::condition_variable work;      // helpers: an element was added, or the walk ended
  std::condition_variable headDone;  // caller: the front element is decided
  std::deque<Element> elements;      // references stay valid at both ends
  std::size_t started = 0;           // elements[0, started) are started
  bool closed = false;               // the walk has ended: start nothing more
  std::shared_ptr<const Decider> decider;

  // Decides the earliest unstarted element, if any, and reports whether there
  // was one. Called and returns with the lock held.
  bool decideNext(std::unique_lock<std::mutex>& lock) {
    if (started == elements.size()) return false;
    Element& e = elements[started++];
    lock.unlock();
    bool answer = false;
    std::exception_ptr failure;
    try {
      answer = decider->decide(e.candidate);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    e.done = true;
    e.answer = answer;
    e.failure = std::move(failure);
    if (&e == &elements.front()) headDone.notify_one();
    return true;
  }

  // A helper's share: decide until the walk ends.
  void help() {
    std::unique_lock<std::mutex> lock(m);
    while (!closed)
      if (!decideNext(lock)) work.wait(lock);
  }
};

// Worker threads that help one walk at a time. They live for the rest of the
// process: a helper still deciding when its walk ends never delays the exit.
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

  // Has count workers help the window.
  void submit(const std::shared_ptr<Window>& window, std::size_t count) {
    {
      std::lock_guard<std::mutex> lock(m_);
      queue_.insert(queue_.end(), count, window);
    }
    cv_.notify_all();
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
      std::shared_ptr<Window> window;
      {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return !queue_.empty(); });
        window = std::move(queue_.front());
        queue_.pop_front();
      }
      window->help();
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<Window>> queue_;
  std::condition_variable started_;
  std::size_t threads_ = 0;
  std::size_t ready_ = 0;  // workers past their first allocation
};

// Ends the walk however the caller leaves: the helpers go back to the pool.
struct CloseOnExit {
  Window& w;
  ~CloseOnExit() {
    {
      std::lock_guard<std::mutex> lock(w.m);
      w.closed = true;
    }
    w.work.notify_all();
  }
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
  if (jobs <= 1) {
    std::shared_ptr<const Decider> decider;
    while (auto c = take()) {
      if (!decider) decider = deciderOf();
      if (decider->decide(*c)) return c;
    }
    return std::nullopt;
  }
  // The caller decides too, so jobs - 1 helpers; no more than the window
  // can keep busy.
  const std::size_t helpers = std::min<std::size_t>(static_cast<std::size_t>(jobs - 1), kLookAhead);
  auto w = std::make_shared<Window>();
  CloseOnExit closer{*w};
  std::size_t size = 0;  // the window's size, which only this thread changes
  bool exhausted = false;
  auto refill = [&] {
    while (!exhausted && size <= kLookAhead) {
      auto c = take();
      if (!c) {
        exhausted = true;
        break;
      }
      if (!w->decider) {
        w->decider = deciderOf();
        WorkerPool::instance().ensureWorkers(helpers);
        WorkerPool::instance().submit(w, helpers);
      }
      {
        std::lock_guard<std::mutex> lock(w->m);
        w->elements.emplace_back().candidate = std::move(*c);
      }
      ++size;
      w->work.notify_one();
    }
  };
  while (true) {
    refill();
    std::unique_lock<std::mutex> lock(w->m);
    if (w->elements.empty()) return std::nullopt;
    // While the front is decided elsewhere, decide the next unstarted one.
    while (!w->elements.front().done)
      if (!w->decideNext(lock)) w->headDone.wait(lock);
    Element head = std::move(w->elements.front());
    w->elements.pop_front();
    --w->started;
    --size;
    lock.unlock();
    if (head.failure) std::rethrow_exception(head.failure);
    if (head.answer) return std::move(head.candidate);
  }
}

}  // namespace tarn::app
