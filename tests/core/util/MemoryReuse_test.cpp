#include "core/util/MemoryReuse.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/util/Parallel.h"

namespace {

// The heap's mappings as the kernel lists them: size in kB and whether
// they are advised for huge pages.
struct HeapArea {
  long kb = 0;
  bool huge = false;
};

[[maybe_unused]] std::vector<HeapArea> HeapAreas() {
  std::ifstream smaps("/proc/self/smaps");
  std::vector<HeapArea> areas;
  std::string line;
  bool inHeap = false;
  while (std::getline(smaps, line)) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {  // a mapping's first line
      inHeap = line.find("[heap]") != std::string::npos;
      if (inHeap) areas.push_back(HeapArea());
      continue;
    }
    if (!inHeap) continue;
    long kb = 0;
    if (std::sscanf(line.c_str(), "Size: %ld kB", &kb) == 1) areas.back().kb = kb;
    if (line.compare(0, 8, "VmFlags:") == 0)
      areas.back().huge = line.find(" hg") != std::string::npos;
  }
  return areas;
}

// Whether p lies in one of the heap's mappings (the break area).
[[maybe_unused]] bool InHeap(const void *p) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const unsigned long a = reinterpret_cast<unsigned long>(p);
  while (std::getline(maps, line)) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) != 2) continue;
    if (line.find("[heap]") != std::string::npos && from <= a && a < to) return true;
  }
  return false;
}

// The process's resident memory in kB.
[[maybe_unused]] long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Waits up to 20 s for `done`.
template <class Done>
bool WaitFor(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

// In a child process (the setting holds for the whole process): a thread
// started after the reservation takes its blocks from the heap that holds
// the reserved room, not from a heap of its own.
TEST(MemoryReuse, LaterThreadsAllocateFromTheReservedHeap) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has no heap of its own";
#else
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ReserveHeapInLargePages(std::size_t{16} << 20);
    void *blocks[3] = {nullptr, nullptr, nullptr};
    std::thread worker([&blocks]() {
      for (void *&b : blocks) b = std::malloc(1000);
    });
    worker.join();
    for (void *b : blocks) {
      if (!b) _exit(2);
      if (!InHeap(b)) _exit(3);
    }
    for (void *b : blocks) std::free(b);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no block, 3: a block outside the heap";
#endif
}

// In a child process (the settings change the whole process): the heap
// takes one step of the reservation, and that room is advised for huge
// pages.
TEST(MemoryReuse, ReservedHeapRoomIsAdvisedForHugePages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has no heap of its own to advise";
#else
  std::ifstream thp("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string mode;
  std::getline(thp, mode);
  if (mode.find("[never]") != std::string::npos || mode.empty())
    GTEST_SKIP() << "transparent huge pages are off on this system";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    long before = 0;
    for (const HeapArea &a : HeapAreas()) before += a.kb;
    const std::size_t reserve = std::size_t{64} << 20;
    if (!ReserveHeapInLargePages(reserve)) _exit(2);
    long after = 0, advised = 0;
    for (const HeapArea &a : HeapAreas()) {
      after += a.kb;
      if (a.huge) advised += a.kb;
    }
    if (after - before < static_cast<long>(reserve >> 10)) _exit(3);
    if (advised < static_cast<long>(reserve >> 10)) _exit(4);
    // Blocks of the room come from the advised part.
    char *block = static_cast<char *>(std::malloc(std::size_t{8} << 20));
    if (!block) _exit(5);
    std::memset(block, 1, std::size_t{8} << 20);
    std::free(block);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: nothing reserved, 3: the heap did not grow by the "
                                       "reservation, 4: the room is not advised, 5: no block";
#endif
}

// Nothing to reserve, or more than a process should hold back: refused and
// nothing advised.
TEST(MemoryReuse, UnreasonableReservationsAreRefused) {
  EXPECT_FALSE(ReserveHeapInLargePages(0));
  EXPECT_FALSE(ReserveHeapInLargePages(std::size_t{1} << 40));
}

// A range is faulted in on other threads and keeps what was written into it
// before; a small one is left alone.
TEST(MemoryReuse, APopulatedRangeIsFaultedInAndKeepsItsContents) {
  if (UsableThreads(2) < 2) GTEST_SKIP() << "one processor: the filling thread faults its pages in itself";
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t bytes = std::size_t{16} << 20, pages = bytes / page;
  void *map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  char *text = static_cast<char *>(map);
  for (std::size_t k = 0; k < pages; k += 61) text[k * page + 7] = static_cast<char>(1 + k % 100);
  std::vector<unsigned char> resident(pages);
  auto allResident = [&]() {
    if (mincore(map, bytes, resident.data()) != 0) return false;
    for (unsigned char r : resident)
      if (!(r & 1)) return false;
    return true;
  };
  ASSERT_FALSE(allResident());
  PopulateInBackground(map, bytes);
  EXPECT_TRUE(WaitFor(allResident));
  for (std::size_t k = 0; k < pages; k += 61) {
    ASSERT_EQ(text[k * page + 7], static_cast<char>(1 + k % 100)) << k;
    ASSERT_EQ(text[k * page + 8], 0) << k;
  }
  EXPECT_EQ(munmap(map, bytes), 0);

  void *small = mmap(nullptr, std::size_t{4} << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(small, MAP_FAILED);
  PopulateInBackground(small, std::size_t{4} << 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::vector<unsigned char> smallResident((std::size_t{4} << 20) / page);
  ASSERT_EQ(mincore(small, std::size_t{4} << 20, smallResident.data()), 0);
  for (unsigned char r : smallResident) ASSERT_FALSE(r & 1);
  EXPECT_EQ(munmap(small, std::size_t{4} << 20), 0);
}

// In a child process (the reservation holds for the whole process): the
// free room of the reserved heap is faulted in up to what is asked; without
// a reservation nothing is.
TEST(MemoryReuse, HeapRoomIsFaultedInOnlyAfterAReservation) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has no heap of its own";
#else
  if (UsableThreads(2) < 2) GTEST_SKIP() << "one processor: the filling thread faults its pages in itself";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const long before = ResidentKb();
    PopulateHeapRoom(std::size_t{48} << 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (ResidentKb() > before + (16 << 10)) _exit(2);
    if (!ReserveHeapInLargePages(std::size_t{96} << 20)) _exit(3);
    const long reserved = ResidentKb();
    PopulateHeapRoom(std::size_t{48} << 20);
    if (!WaitFor([&]() { return ResidentKb() >= reserved + (44 << 10); })) _exit(4);
    // No more than was asked.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (ResidentKb() > reserved + (64 << 10)) _exit(5);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: room faulted in without a reservation, 3: nothing reserved, "
                                       "4: the room was not faulted in, 5: more than asked";
#endif
}
