#include "core/util/Parallel.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/util/ThreadSlots.h"

int UsableThreads(int limit) { return std::max(1, std::min(omp_get_max_threads(), limit)); }

namespace {

// One call's work, shared by the caller and its helpers. A helper holds it
// as long as it lives, but reads the body only while it is signed in: a
// helper that the system starts only after the caller has done every chunk
// finds the call closed and ends without touching the caller's data.
struct Call {
  const std::function<void(size_t, size_t, int)> *body = nullptr;
  size_t count = 0, chunk = 1, chunks = 0;
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex lock;
  std::condition_variable idle;
  bool closed = false;  // no helper signs in any more
  int working = 0;      // helpers signed in
  int nextWorker = 1;
  std::exception_ptr error;

  // Takes chunks until none is left or a body has thrown.
  void Work(int worker) {
    try {
      while (!failed.load(std::memory_order_relaxed)) {
        // Chunk numbers, not indices, so that the counter cannot wrap
        // however often the threads look past the end.
        const size_t k = next.fetch_add(1, std::memory_order_relaxed);
        if (k >= chunks) return;
        const size_t begin = k * chunk;
        (*body)(begin, std::min(count, begin + chunk), worker);
      }
    } catch (...) {
      // The first failure is handed to the caller once every thread is
      // done; the chunks not yet begun are left.
      std::lock_guard<std::mutex> hold(lock);
      if (!error) error = std::current_exception();
      failed = true;
    }
  }
};

void Help(const std::shared_ptr<Call> &call) {
  int worker;
  {
    std::lock_guard<std::mutex> hold(call->lock);
    if (call->closed) return;
    worker = call->nextWorker++;
    call->working++;
  }
  call->Work(worker);
  // The objects this helper made may be freed as soon as the call returns:
  // the free slots it keeps go back first, or they would hold their blocks
  // until the thread has ended.
  GiveBackThreadSlots();
  std::lock_guard<std::mutex> hold(call->lock);
  if (--call->working == 0 && call->closed) call->idle.notify_all();
}

// Threads that stay for the next call: a call's helpers are then awake at
// once, where a thread started for each call of a short piece of work comes
// when the caller has done most of it. A waiting thread sleeps. Each offer
// is one place at a call; a thread that takes an offer of a call already
// closed finds it so in Help and waits for the next one.
class HelperThreads {
 public:
  void Offer(const std::shared_ptr<Call> &call, int helpers) {
    int start = 0;
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Offers of calls that ended before a thread came are dropped, so
      // that they start no thread.
      offers_.erase(std::remove_if(offers_.begin(), offers_.end(),
                                   [](const std::shared_ptr<Call> &c) {
                                     std::lock_guard<std::mutex> closing(c->lock);
                                     return c->closed;
                                   }),
                    offers_.end());
      for (int k = 0; k < helpers; k++) offers_.push_back(call);
      // Threads are started only for the offers no waiting thread takes.
      const int wanted = static_cast<int>(offers_.size()) - waiting_;
      start = std::min(wanted, kMostThreads - threads_);
      if (start > 0) threads_ += start;
    }
    wake_.notify_all();
    for (int k = 0; k < start; k++) {
      try {
        std::thread([this] { Serve(); }).detach();
      } catch (const std::system_error &) {
        // No more threads to be had: those running share the work.
        std::lock_guard<std::mutex> hold(lock_);
        threads_ -= start - k;
        break;
      }
    }
  }

 private:
  // More helpers than processors only when calls are made from helpers.
  static constexpr int kMostThreads = 64;

  void Serve() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      waiting_++;
      wake_.wait(hold, [this] { return !offers_.empty(); });
      waiting_--;
      std::shared_ptr<Call> call = std::move(offers_.front());
      offers_.pop_front();
      hold.unlock();
      Help(call);
      call.reset();
      hold.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Call>> offers_;
  int threads_ = 0, waiting_ = 0;
};

// Never destroyed: its threads wait for offers until the process ends.
HelperThreads &Helpers() {
  static HelperThreads *helpers = new HelperThreads;
  return *helpers;
}

}  // namespace

void ParallelChunks(size_t count, size_t chunk, int threads,
                    const std::function<void(size_t, size_t, int)> &body) {
  if (count == 0) return;
  auto call = std::make_shared<Call>();
  call->body = &body;
  call->count = count;
  call->chunk = std::max<size_t>(chunk, 1);
  call->chunks = (count + call->chunk - 1) / call->chunk;
  const int n =
      static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(threads, 1)), call->chunks));
  // The caller waits only for the helpers that have signed in, so that a
  // machine busy with other work, which may run a helper late, delays the
  // call by no more than the chunks begun.
  if (n > 1) Helpers().Offer(call, n - 1);
  call->Work(0);
  std::unique_lock<std::mutex> hold(call->lock);
  call->closed = true;
  call->idle.wait(hold, [&] { return call->working == 0; });
  if (call->error) std::rethrow_exception(call->error);
}
