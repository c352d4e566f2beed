#include "core/util/Parallel.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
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
  auto work = [&](int worker) {
    for (;;) {
      const size_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
      if (begin >= count) return;
      body(begin, std::min(count, begin + chunk), worker);
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<size_t>(n > 1 ? n - 1 : 0));
  for (int w = 1; w < n; w++) helpers.emplace_back(work, w);
  work(0);
  for (std::thread &t : helpers) t.join();
}
