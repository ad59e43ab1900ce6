#include "Answers.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "MemoryBudget.hpp"
#include "Stop.hpp"
#include "Util/Check.hpp"
#include "Util/Error.hpp"
#include "Util/Sanitizers.hpp"

namespace tarn::app {

const char* const kHoldingWithoutDecision = "a candidate answered false without a decision holds";

namespace {

// The answer to a handout; one that was answered without a decision must not hold.
bool answerOf(const Decider& decider, const Handout& h) {
  const bool holds = decider.decide(h.candidate);
  if (!h.verifyOnly) return holds;
  if (holds) throw util::InternalError(kHoldingWithoutDecision);
  return false;
}

// One handout and its answer, on a cache line of its own.
struct alignas(64) Slot {
  Handout handout;
  bool answer = false;
  std::exception_ptr failure;
  std::atomic<bool> done{false};
};

// The candidates handed out and not yet consumed, in enumeration order, in a
// ring shared by the caller and the helpers of one walk. Only the caller
// hands out (publishing a count) and consumes; a thread starts the earliest
// unstarted candidate by raising the count of started ones, so the started
// ones are a prefix. The lock only guards sleeping: a thread sleeps when
// nothing is left to start, the caller also when its front candidate is
// being decided elsewhere.
struct Walk {
  // The front and the candidates handed out beyond it.
  static constexpr std::size_t kCapacity = kLookAhead + 1;

  std::vector<Slot> slots = std::vector<Slot>(kCapacity);
  std::shared_ptr<const Decider> decider;
  std::shared_ptr<const void> keep;
  alignas(64) std::atomic<std::uint64_t> published{0};  // handed out
  alignas(64) std::atomic<std::uint64_t> started{0};
  alignas(64) std::atomic<bool> closed{false};  // the walk has ended: start nothing more
  std::atomic<int> sleepers{0};
  std::atomic<std::int64_t> waitedFor{-1};  // the front, while the caller sleeps on it
  std::mutex m;
  std::condition_variable work;      // helpers: a candidate was handed out, or the walk ended
  std::condition_variable headDone;  // caller: the front candidate is decided

  Slot& slot(std::uint64_t i) { return slots[i % kCapacity]; }

  // Takes the earliest unstarted candidate, if there is one.
  bool claim(std::uint64_t& i) {
    std::uint64_t s = started.load(std::memory_order_relaxed);
    while (s < published.load(std::memory_order_acquire))
      if (started.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel)) {
        i = s;
        return true;
      }
    return false;
  }

  void decide(std::uint64_t i) {
    Slot& e = slot(i);
    bool answer = false;
    std::exception_ptr failure;
    try {
      answer = answerOf(*decider, e.handout);
    } catch (...) {
      failure = std::current_exception();
    }
    e.answer = answer;
    e.failure = std::move(failure);
    e.done.store(true);
    if (waitedFor.load() == static_cast<std::int64_t>(i)) {
      std::lock_guard<std::mutex> lock(m);
      headDone.notify_one();
    }
  }

  // The caller's: makes element i, filled in its slot, available.
  void publish(std::uint64_t i) {
    published.store(i + 1);
    if (sleepers.load() > 0) {
      std::lock_guard<std::mutex> lock(m);
      work.notify_one();
    }
  }

  // The caller's: decides what it can until element i is decided.
  void awaitDone(std::uint64_t i) {
    Slot& e = slot(i);
    while (!e.done.load(std::memory_order_acquire)) {
      std::uint64_t j = 0;
      if (claim(j)) {
        decide(j);
        continue;
      }
      std::unique_lock<std::mutex> lock(m);
      waitedFor.store(static_cast<std::int64_t>(i));
      headDone.wait(lock, [&] { return e.done.load(); });
      waitedFor.store(-1);
    }
  }

  // A helper's share: decide until the walk ends.
  void help() {
    while (!closed.load(std::memory_order_acquire)) {
      std::uint64_t i = 0;
      if (claim(i)) {
        decide(i);
        continue;
      }
      std::unique_lock<std::mutex> lock(m);
      sleepers.fetch_add(1);
      work.wait(lock, [&] { return closed.load() || started.load() < published.load(); });
      sleepers.fetch_sub(1);
    }
  }

  void close() {
    closed.store(true);
    std::lock_guard<std::mutex> lock(m);
    work.notify_all();
  }
};

// A worker's stack. The decisions walk formulas and automata on stacks of
// their own on the heap; what recursion is left follows the nesting of rule
// sides, about 250 bytes a level (1,000 levels, the most a problem file
// nests, take a quarter of a MiB). The sanitizers' frames are larger.
constexpr std::size_t kWorkerStackBytes = std::size_t{util::kSanitized ? 8 : 2} << 20;

// Worker threads that help one walk at a time. They live for the rest of the
// process: a helper still deciding when its walk ends never delays the exit.
class WorkerPool {
 public:
  static WorkerPool& instance() {
    static WorkerPool* pool = new WorkerPool();  // never destroyed
    return *pool;
  }

  // Starts workers until there are count of them, or until no more fit, and
  // returns how many there are. The workers take at most half of the address
  // space that is free beyond kThreadReserveBytes when the first ones start,
  // counting for each its stack and what the allocator sets up for it at its
  // first allocation; the rest is for their work. The allocator faults when
  // that first step finds no memory, so each worker makes it at once, and
  // this returns when all have. When fewer than count start, a notice says
  // so once, with the jobs asked for.
  std::size_t ensureWorkers(std::size_t count, std::int64_t jobs) {
    std::unique_lock<std::mutex> lock(m_);
    if (threads_ >= count || limited_) return std::min(count, threads_);
    constexpr std::size_t kEach = kWorkerStackBytes + kThreadAllocatorBytes;
    const auto fit = [&](std::size_t k) {
      return k <= (SIZE_MAX - kThreadReserveBytes) / 2 / kEach && addressSpaceFree(2 * k * kEach + kThreadReserveBytes);
    };
    // The most that fit, up to what is asked: fit(low) holds, or low is 0.
    std::size_t low = 0, high = count - threads_;
    while (low < high) {
      const std::size_t mid = low + (high - low + 1) / 2;
      if (fit(mid))
        low = mid;
      else
        high = mid - 1;
    }
    const std::size_t target = threads_ + low;
    while (threads_ < target && startWorker()) ++threads_;
    started_.wait(lock, [&] { return ready_ == threads_; });
    if (threads_ < count) {
      limited_ = true;
      const std::size_t running = threads_ + 1;
      notice("running " + std::to_string(running) + (running == 1 ? " job" : " jobs") + ", not " +
             std::to_string(jobs) + ": no room for more threads");
    }
    return std::min(count, threads_);
  }

  // Has count workers help the walk.
  void submit(const std::shared_ptr<Walk>& walk, std::size_t count) {
    if (count == 0) return;
    {
      std::lock_guard<std::mutex> lock(m_);
      queue_.insert(queue_.end(), count, walk);
    }
    cv_.notify_all();
  }

 private:
  bool startWorker() {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_t thread;
    const bool started = pthread_attr_setstacksize(&attr, kWorkerStackBytes) == 0 &&
                         pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0 &&
                         pthread_create(
                             &thread, &attr,
                             [](void* pool) -> void* {
                               static_cast<WorkerPool*>(pool)->loop();
                               return nullptr;
                             },
                             this) == 0;
    pthread_attr_destroy(&attr);
    return started;
  }

  void loop() {
    {
      void* volatile first = std::malloc(1);
      std::free(first);
      std::lock_guard<std::mutex> lock(m_);
      ++ready_;
    }
    started_.notify_all();
    while (true) {
      std::shared_ptr<Walk> walk;
      {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return !queue_.empty(); });
        walk = std::move(queue_.front());
        queue_.pop_front();
      }
      walk->help();
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<Walk>> queue_;
  std::condition_variable started_;
  std::size_t threads_ = 0;
  std::size_t ready_ = 0;  // workers past their first allocation
  bool limited_ = false;   // no more workers start
};

// Ends the walk however the caller leaves: the helpers go back to the pool.
struct CloseOnExit {
  Walk& w;
  ~CloseOnExit() { w.close(); }
};

}  // namespace

bool firstHolding(const HandoutSource& next, const std::function<std::shared_ptr<const Decider>()>& deciderOf,
                  std::int64_t jobs, const std::function<void(const CandidateRef&)>& found,
                  std::shared_ptr<const void> keep) {
  if (jobs <= 1) {
    std::shared_ptr<const Decider> decider;
    Handout h;
    while (next(h)) {
      if (!decider) decider = deciderOf();
      if (answerOf(*decider, h)) {
        found(h.candidate);
        return true;
      }
    }
    return false;
  }
  // The caller decides too, so jobs - 1 helpers; no more than the window
  // can keep busy.
  const std::size_t helpers = std::min<std::size_t>(static_cast<std::size_t>(jobs - 1), kLookAhead);
  auto w = std::make_shared<Walk>();
  w->keep = std::move(keep);
  CloseOnExit closer{*w};
  std::uint64_t head = 0, tail = 0;  // consumed, handed out: only this thread changes them
  bool exhausted = false;
  while (true) {
    while (!exhausted && tail - head <= kLookAhead) {
      Slot& e = w->slot(tail);
      e.done.store(false, std::memory_order_relaxed);
      e.failure = nullptr;
      if (!next(e.handout)) {
        exhausted = true;
        break;
      }
      if (!w->decider) {
        w->decider = deciderOf();
        WorkerPool& pool = WorkerPool::instance();
        pool.submit(w, pool.ensureWorkers(helpers, jobs));
      }
      w->publish(tail++);
    }
    if (head == tail) return false;
    // While the front is decided elsewhere, decide the next unstarted one.
    w->awaitDone(head);
    Slot& e = w->slot(head++);
    // The failure leaves the slot, so that the caller holds its last owner
    // and a helper that ends the walk never releases what the caller reads:
    // the count of an exception's owners lives in the C++ runtime, whose
    // ordering ThreadSanitizer does not see.
    if (e.failure) std::rethrow_exception(std::exchange(e.failure, nullptr));
    if (e.answer) {
      found(e.handout.candidate);
      return true;
    }
  }
}

std::optional<CandidateRef> firstSatisfied(const Generator<CandidateRef>& next,
                                           const std::function<std::shared_ptr<const Decider>()>& deciderOf,
                                           std::int64_t jobs, std::vector<CandidateRef>* record) {
  const HandoutSource take = [&](Handout& h) {
    auto c = next();
    if (!c) return false;
    if (record) record->push_back(*c);
    h.candidate = std::move(*c);
    return true;
  };
  std::optional<CandidateRef> out;
  firstHolding(take, deciderOf, jobs, [&](const CandidateRef& c) { out = c; });
  return out;
}

}  // namespace tarn::app
