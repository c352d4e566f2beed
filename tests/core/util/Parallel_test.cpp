#include "core/util/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

// Every index is handed out exactly once, in chunks of the asked size (the
// last one shorter), to workers numbered below the thread count.
TEST(ParallelChunks, EveryIndexOnceToAKnownWorker) {
  struct Case {
    size_t count, chunk;
    int threads;
  };
  const Case cases[] = {{0, 4, 3}, {1, 4, 3}, {10, 3, 1}, {10, 3, 8}, {1000, 64, 4}, {7, 0, 2}};
  for (const Case &c : cases) {
    std::vector<std::atomic<int>> seen(c.count);
    std::atomic<bool> badWorker{false}, badChunk{false};
    const size_t chunk = c.chunk == 0 ? 1 : c.chunk;
    ParallelChunks(c.count, c.chunk, c.threads, [&](size_t begin, size_t end, int worker) {
      if (worker < 0 || worker >= c.threads) badWorker = true;
      if (begin % chunk != 0 || end - begin > chunk || (end - begin < chunk && end != c.count))
        badChunk = true;
      for (size_t k = begin; k < end; k++) seen[k]++;
    });
    for (size_t k = 0; k < c.count; k++) EXPECT_EQ(seen[k].load(), 1) << c.count << " " << k;
    EXPECT_FALSE(badWorker) << c.count;
    EXPECT_FALSE(badChunk) << c.count;
  }
  EXPECT_GE(UsableThreads(8), 1);
  EXPECT_EQ(UsableThreads(1), 1);
}
