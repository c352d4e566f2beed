#include "base/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/Object.h"

namespace {

// Slots handed out together are distinct, aligned, of the rounded size, and
// come from as few blocks as their number needs; slots given back while
// others are still out are handed out again before any new block is taken.
TEST(BlockPool, HandsOutDistinctSlotsAndReusesThoseGivenBack) {
  BlockPool pool(44, 1024);
  EXPECT_EQ(pool.SlotSize(), 48u);
  EXPECT_EQ(pool.SlotsPerBlock(), 1024u / 48u);
  std::vector<BlockPool::Slot *> slots;
  for (int round = 0; round < 10; round++) {
    size_t taken = 0;
    for (BlockPool::Slot *s = pool.Take(7, taken); s; s = s->next) slots.push_back(s);
    EXPECT_GE(taken, 1u);
    EXPECT_LE(taken, 7u);
  }
  std::set<BlockPool::Slot *> distinct(slots.begin(), slots.end());
  EXPECT_EQ(distinct.size(), slots.size());
  for (BlockPool::Slot *s : slots) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s) % 8, 0u);
  const size_t perBlock = pool.SlotsPerBlock();
  EXPECT_EQ(pool.BlockCount(), (slots.size() + perBlock - 1) / perBlock);

  EXPECT_EQ(pool.Outstanding(), slots.size());

  // Give every slot but the last back as one list, then take them all again.
  BlockPool::Slot *kept = slots.back();
  slots.pop_back();
  distinct.erase(kept);
  for (size_t k = 0; k + 1 < slots.size(); k++) slots[k]->next = slots[k + 1];
  const size_t blocks = pool.BlockCount();
  pool.GiveBack(slots.front(), slots.back(), slots.size());
  EXPECT_EQ(pool.Outstanding(), 1u);
  EXPECT_EQ(pool.BlockCount(), blocks);
  std::set<BlockPool::Slot *> again;
  while (again.size() < distinct.size()) {
    size_t taken = 0;
    const size_t wanted = std::min<size_t>(5, distinct.size() - again.size());
    for (BlockPool::Slot *s = pool.Take(wanted, taken); s; s = s->next) again.insert(s);
  }
  EXPECT_EQ(again, distinct);
  EXPECT_EQ(pool.BlockCount(), blocks);
}

// The pool keeps its blocks while any slot is out and gives every one back
// with the last slot; it takes new blocks when asked again.
TEST(BlockPool, GivesItsBlocksBackWithTheLastSlot) {
  BlockPool pool(40, 1024);
  std::vector<BlockPool::Slot *> slots;
  while (slots.size() < 3 * pool.SlotsPerBlock()) {
    size_t taken = 0;
    for (BlockPool::Slot *s = pool.Take(16, taken); s; s = s->next) slots.push_back(s);
  }
  EXPECT_EQ(pool.BlockCount(), 3u);
  // One at a time, in an order that is not the one they were taken in.
  std::reverse(slots.begin(), slots.end());
  for (size_t k = 0; k + 1 < slots.size(); k++) {
    pool.GiveBack(slots[k], slots[k], 1);
    ASSERT_EQ(pool.BlockCount(), 3u) << k;
  }
  EXPECT_EQ(pool.Outstanding(), 1u);
  pool.GiveBack(slots.back(), slots.back(), 1);
  EXPECT_EQ(pool.Outstanding(), 0u);
  EXPECT_EQ(pool.BlockCount(), 0u);

  size_t taken = 0;
  BlockPool::Slot *s = pool.Take(4, taken);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(taken, 4u);
  EXPECT_EQ(pool.BlockCount(), 1u);
  BlockPool::Slot *tail = s;
  while (tail->next) tail = tail->next;
  pool.GiveBack(s, tail, taken);
  EXPECT_EQ(pool.BlockCount(), 0u);
}

TEST(BlockPool, ObjectsLargerThanABlockGetABlockEach) {
  BlockPool pool(3000, 1024);
  EXPECT_EQ(pool.SlotsPerBlock(), 1u);
  size_t taken = 0;
  BlockPool::Slot *a = pool.Take(4, taken);
  EXPECT_EQ(taken, 1u);
  BlockPool::Slot *b = pool.Take(4, taken);
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.BlockCount(), 2u);
}

// A counted object of the kind that uses KindPool, and a larger class
// derived from it, which must go to the C++ heap.
struct Pooled : public Object {
  static void *operator new(std::size_t size) { return KindPool<Pooled>::Allocate(size); }
  static void operator delete(void *p, std::size_t size) { KindPool<Pooled>::Free(p, size); }
  explicit Pooled(int v) : value(v) {}
  long value;
};
struct Larger : public Pooled {
  Larger() : Pooled(-1) {}
  char extra[200] = {};
};

TEST(KindPool, ObjectsLiveSideBySideAndLeaveTheirSlotsForTheNext) {
#ifndef __SANITIZE_ADDRESS__
  const size_t before = KindPool<Pooled>::Shared().BlockCount();
#endif
  // One object outlives the rounds, so that the pool keeps its blocks.
  Pooled *keeper = new Pooled(-2);
  std::vector<Pooled *> made;
  for (int i = 0; i < 5000; i++) made.push_back(new Pooled(i));
  for (int i = 0; i < 5000; i++) EXPECT_EQ(made[static_cast<size_t>(i)]->value, i);
  std::set<Pooled *> distinct(made.begin(), made.end());
  EXPECT_EQ(distinct.size(), made.size());
#ifndef __SANITIZE_ADDRESS__
  // 5000 objects of 24 bytes in blocks of 64 kB: at most three blocks, not
  // 5000 allocations; a second round takes no new block.
  const size_t blocks = KindPool<Pooled>::Shared().BlockCount();
  EXPECT_LE(blocks - before, 3u);
  for (Pooled *p : made) Object::Release(p);
  made.clear();
  for (int i = 0; i < 5000; i++) made.push_back(new Pooled(i));
  EXPECT_EQ(KindPool<Pooled>::Shared().BlockCount(), blocks);
#endif
  for (Pooled *p : made) Object::Release(p);
  EXPECT_EQ(keeper->value, -2);
  Object::Release(keeper);
}

// Objects made on several threads and freed on the main one, and the other
// way round: once the last object is gone and the threads have ended, the
// pool holds no block, whichever thread freed it.
TEST(KindPool, GivesItsBlocksBackWhenTheLastObjectIsFreed) {
  constexpr int kThreads = 3, kEach = 4000;
  std::vector<std::vector<Pooled *>> made(kThreads);
  std::vector<std::thread> makers;
  for (int t = 0; t < kThreads; t++)
    makers.emplace_back([&made, t]() {
      for (int i = 0; i < kEach; i++) made[static_cast<size_t>(t)].push_back(new Pooled(i));
    });
  for (std::thread &m : makers) m.join();
#ifndef __SANITIZE_ADDRESS__
  EXPECT_GE(KindPool<Pooled>::Shared().BlockCount(), 2u);
#endif
  for (std::vector<Pooled *> &list : made)
    for (Pooled *p : list) Object::Release(p);
  EXPECT_EQ(KindPool<Pooled>::Shared().BlockCount(), 0u);
  EXPECT_EQ(KindPool<Pooled>::Shared().Outstanding(), 0u);

  // Made here, freed by threads that then end.
  std::vector<Pooled *> mine;
  for (int i = 0; i < kThreads * kEach; i++) mine.push_back(new Pooled(i));
  std::vector<std::thread> freers;
  for (int t = 0; t < kThreads; t++)
    freers.emplace_back([&mine, t]() {
      for (size_t k = static_cast<size_t>(t); k < mine.size(); k += kThreads)
        Object::Release(mine[k]);
    });
  for (std::thread &f : freers) f.join();
  // The slots this thread keeps for its next objects hold the blocks until
  // it frees one more object.
  Object::Release(new Pooled(0));
  EXPECT_EQ(KindPool<Pooled>::Shared().BlockCount(), 0u);
  EXPECT_EQ(KindPool<Pooled>::Shared().Outstanding(), 0u);
}

TEST(KindPool, ALargerDerivedClassIsNotTakenIntoThePool) {
  Object *larger = new Larger;
  EXPECT_EQ(static_cast<Larger *>(larger)->value, -1);
  Object::Release(larger);
  // Had the larger object's memory gone into the pool, the next objects
  // would be handed its address.
  std::vector<Pooled *> made;
  for (int i = 0; i < 100; i++) made.push_back(new Pooled(i));
  for (Pooled *p : made) EXPECT_NE(static_cast<Object *>(p), larger);
  for (Pooled *p : made) Object::Release(p);
}

// Objects made on several threads and freed on others; the slots that
// threads still held when they ended go back to the pool, so that rounds
// of the same work take no new blocks.
TEST(KindPool, ThreadsGiveTheirSlotsBackWhenTheyEnd) {
  auto round = []() {
    constexpr int kThreads = 4, kEach = 3000;
    std::vector<std::vector<Pooled *>> made(kThreads);
    std::vector<std::thread> makers;
    for (int t = 0; t < kThreads; t++)
      makers.emplace_back([&made, t]() {
        for (int i = 0; i < kEach; i++) made[static_cast<size_t>(t)].push_back(new Pooled(t));
      });
    for (std::thread &m : makers) m.join();
    std::set<Pooled *> distinct;
    for (int t = 0; t < kThreads; t++)
      for (Pooled *p : made[static_cast<size_t>(t)]) {
        EXPECT_EQ(p->value, t);
        distinct.insert(p);
      }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kEach));
    // Each thread frees the objects another one made.
    std::vector<std::thread> freers;
    for (int t = 0; t < kThreads; t++)
      freers.emplace_back([&made, t]() {
        for (Pooled *p : made[static_cast<size_t>((t + 1) % kThreads)]) Object::Release(p);
      });
    for (std::thread &f : freers) f.join();
  };
  // One object outlives the rounds, so that the pool keeps its blocks.
  Pooled *keeper = new Pooled(-2);
  round();
#ifndef __SANITIZE_ADDRESS__
  const size_t blocks = KindPool<Pooled>::Shared().BlockCount();
  for (int r = 0; r < 5; r++) round();
  EXPECT_EQ(KindPool<Pooled>::Shared().BlockCount(), blocks);
#else
  for (int r = 0; r < 5; r++) round();
#endif
  Object::Release(keeper);
  EXPECT_EQ(KindPool<Pooled>::Shared().BlockCount(), 0u);
}

// A thread that made objects keeps the spare slots of its last batch; it
// gives them back when told, while it still lives, so that the objects,
// freed by another thread, leave no block behind.
TEST(KindPool, AThreadGivesItsSlotsBackWhenToldBeforeItEnds) {
  std::vector<Pooled *> made;
  std::mutex lock;
  std::condition_variable changed;
  int stage = 0;  // 1: made and given back, 2: may end
  std::thread maker([&]() {
    for (int i = 0; i < 5; i++) made.push_back(new Pooled(i));
    GiveBackThreadSlots();
    std::unique_lock<std::mutex> hold(lock);
    stage = 1;
    changed.notify_all();
    changed.wait(hold, [&] { return stage == 2; });
  });
  {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return stage == 1; });
  }
  for (Pooled *p : made) Object::Release(p);
  EXPECT_EQ(KindPool<Pooled>::Shared().Outstanding(), 0u);
  EXPECT_EQ(KindPool<Pooled>::Shared().BlockCount(), 0u);
  {
    std::lock_guard<std::mutex> hold(lock);
    stage = 2;
  }
  changed.notify_all();
  maker.join();
}

}  // namespace
