#include "core/util/MemoryReuse.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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
