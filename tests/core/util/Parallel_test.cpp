#include "core/util/Parallel.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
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

// A body that throws, on the caller's thread or on a helper, ends the call
// with that exception once every thread has stopped (a thread left running
// or an exception escaping a helper would end the whole program).
TEST(ParallelChunks, ThrowingBodyReachesTheCaller) {
  enum Thrower { kCaller, kHelper, kMiddleChunk };
  for (Thrower who : {kCaller, kHelper, kMiddleChunk}) {
    std::atomic<bool> thrown{false};
    auto body = [&](size_t begin, size_t, int worker) {
      bool fail = begin == 500;
      if (who != kMiddleChunk) {
        fail = (worker == 0) == (who == kCaller);
        // The others wait (a bounded time) for the thrower to come, so that
        // the failure is the chosen thread's and not work already done.
        for (int k = 0; !fail && !thrown && k < 5000; k++)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (fail) {
        thrown = true;
        throw std::runtime_error("chunk failed");
      }
    };
    try {
      ParallelChunks(1000, 1, 4, body);
      ADD_FAILURE() << "no exception, case " << who;
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "chunk failed") << who;
    }
  }
}

// The helpers of one call stay for the next: a program that shares out
// many short pieces of work is served by a bounded set of threads (at most
// 64 in all), not by new ones for every call, and every call still gets
// its work done.
TEST(ParallelChunks, HelpersStayForTheNextCall) {
  std::mutex lock;
  std::set<long> helpers;
  long sum = 0;
  const int calls = 200;
  for (int c = 0; c < calls; c++)
    ParallelChunks(16, 1, 4, [&](size_t begin, size_t end, int worker) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::lock_guard<std::mutex> hold(lock);
      for (size_t k = begin; k < end; k++) sum += static_cast<long>(k);
      if (worker != 0) helpers.insert(static_cast<long>(syscall(SYS_gettid)));
    });
  EXPECT_EQ(sum, calls * (15L * 16 / 2));
  EXPECT_FALSE(helpers.empty());
  EXPECT_LE(helpers.size(), 64u);
}
