#include "core/util/Parallel.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int UsableThreads(int limit) { return std::max(1, std::min(omp_get_max_threads(), limit)); }

void ParallelChunks(size_t count, size_t chunk, int threads,
                    const std::function<void(size_t, size_t, int)> &body) {
  if (count == 0) return;
  chunk = std::max<size_t>(chunk, 1);
  const size_t chunks = (count + chunk - 1) / chunk;
  const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(threads, 1)), chunks));
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorLock;
  auto work = [&](int worker) {
    try {
      while (!failed.load(std::memory_order_relaxed)) {
        // Chunk numbers, not indices, so that the counter cannot wrap
        // however often the threads look past the end.
        const size_t k = next.fetch_add(1, std::memory_order_relaxed);
        if (k >= chunks) return;
        const size_t begin = k * chunk;
        body(begin, std::min(count, begin + chunk), worker);
      }
    } catch (...) {
      // The first failure is handed to the caller once every thread is
      // done; the chunks not yet begun are left.
      std::lock_guard<std::mutex> hold(errorLock);
      if (!error) error = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<size_t>(n > 1 ? n - 1 : 0));
  for (int w = 1; w < n; w++) {
    try {
      helpers.emplace_back(work, w);
    } catch (const std::system_error &) {
      break;  // no more threads to be had: those running share the work
    }
  }
  work(0);
  for (std::thread &t : helpers) t.join();
  if (error) std::rethrow_exception(error);
}
