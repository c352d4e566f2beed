// Memory for the many small objects of one kind: atoms, bonds, faces.
//
// A large structure makes millions of them; taken one by one from the C
// library, each costs a block header and rounding (8 to 16 bytes on objects
// of 48 to 112) and a call into a heap shared by every thread. A pool takes
// memory from the system in blocks of many objects, hands out slots of
// exactly the object's size and keeps the freed ones for the next object of
// its kind. Once no object of the kind is left (every slot handed out has
// come back), the pool gives all its blocks back, so that a large structure
// that is closed leaves no memory behind.
//
// - BlockPool: the slots of one size, shared by all threads under a lock
//   and handed out and taken back in batches.
// - KindPool<T>: the pool of class T, with a few free slots per thread so
//   that most allocations take no lock. A class that uses it declares its
//   own operator new and delete and defines them in one source file with
//   KindPool<T>::Allocate and KindPool<T>::Free (there, and only there, the
//   pool and its per-thread caches exist). The blocks go back when the
//   thread that frees the last object holds every slot still out; free
//   slots kept by another thread hold them until that thread ends or frees
//   an object of the kind itself.
// Under AddressSanitizer KindPool hands every object to the C++ heap
// instead, so that the sanitizer still sees each one.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#include "core/util/ThreadSlots.h"

class BlockPool {
 public:
  // A free slot, linked to the next free one.
  struct Slot {
    Slot *next;
  };
  enum : std::size_t { kBlockBytes = 64 * 1024 };

  // Slots of `size` bytes (rounded up to a multiple of 8), taken from blocks
  // of about `blockBytes`.
  explicit BlockPool(std::size_t size, std::size_t blockBytes = kBlockBytes);
  BlockPool(const BlockPool &) = delete;
  BlockPool &operator=(const BlockPool &) = delete;
  // Gives the blocks back: every slot must be free by then.
  ~BlockPool();

  // Up to `wanted` (at least one) free slots as a list, their number in
  // `taken`. Throws std::bad_alloc when no block can be had.
  Slot *Take(std::size_t wanted, std::size_t &taken);
  // Takes back `count` slots linked from head to tail. When that leaves no
  // slot handed out, every block goes back to the C++ heap.
  void GiveBack(Slot *head, Slot *tail, std::size_t count);

  // Used by the tests only: the slot size, the slots per block and the blocks held, to check how
  // the pool lays out its memory.
  std::size_t SlotSize() const { return size_; }
  std::size_t SlotsPerBlock() const { return perBlock_; }
  std::size_t BlockCount();
  // Slots handed out and not yet given back (objects and the slots that
  // threads keep), read without the lock: exact only while no other thread
  // takes or gives back.
  std::size_t Outstanding() const { return out_.load(std::memory_order_relaxed); }

 private:
  const std::size_t size_, perBlock_;
  std::mutex lock_;
  Slot *free_ = nullptr;  // slots given back
  // The parts of blocks that were never handed out, the last one first. A
  // block is allocated outside the lock, so two threads may each add one.
  struct Fresh {
    char *next, *end;
  };
  std::vector<Fresh> fresh_;
  std::vector<void *> blocks_;
  // Written under the lock only.
  std::atomic<std::size_t> out_{0};
};

// The free slots one thread keeps of one kind. Trivial, so that reaching it
// costs no check for construction; Flusher gives it back at thread exit.
struct PoolCache {
  BlockPool::Slot *head = nullptr;
  std::size_t count = 0;
  bool registered = false;  // the thread's Flusher exists
  bool gone = false;        // the thread is ending: no more caching
};

template <class T>
class KindPool {
 public:
  // Slots are taken from the shared pool, and given back to it, this many
  // at a time; a thread keeps at most twice as many.
  enum : std::size_t { kBatch = 32 };

  static void *Allocate(std::size_t size) {
#ifndef __SANITIZE_ADDRESS__
    if (size == sizeof(T)) {
      PoolCache &c = Cache();
      if (c.head) {
        BlockPool::Slot *s = c.head;
        c.head = s->next;
        c.count--;
        return s;
      }
      return Refill(c);
    }
#endif
    // A larger derived class, or a checked build.
    return ::operator new(size);
  }

  static void Free(void *p, std::size_t size) {
    if (!p) return;
#ifndef __SANITIZE_ADDRESS__
    if (size == sizeof(T)) {
      PoolCache &c = Cache();
      BlockPool::Slot *s = static_cast<BlockPool::Slot *>(p);
      if (!c.registered) Register(c);
      if (c.gone) {
        Shared().GiveBack(s, s, 1);
        return;
      }
      s->next = c.head;
      c.head = s;
      if (++c.count > 2 * kBatch) Spill(c, c.count - kBatch);
      // Every slot still handed out is in this thread's hands: no object of
      // the kind is left, and giving the slots back frees the blocks.
      if (c.count == Shared().Outstanding()) Spill(c, c.count);
      return;
    }
#else
    (void)size;
#endif
    ::operator delete(p);
  }

  // The shared pool of T: made on first use and never destroyed, since
  // objects may still be freed while the program ends.
  static BlockPool &Shared() {
    static BlockPool *pool = new BlockPool(sizeof(T));
    return *pool;
  }

 private:
  static_assert(alignof(T) <= 8, "pool slots are aligned to 8 bytes");

  static PoolCache &Cache() {
    static thread_local PoolCache cache;
    return cache;
  }

  static void GiveBackAll() {
    PoolCache &c = Cache();
    Spill(c, c.count);
  }

  // Gives the thread's slots back when the thread ends.
  struct Flusher {
    ~Flusher() {
      PoolCache &c = Cache();
      Spill(c, c.count);
      c.gone = true;
    }
  };

  static void *Refill(PoolCache &c) {
    std::size_t taken = 0;
    if (!c.registered) Register(c);
    if (c.gone) return Shared().Take(1, taken);
    BlockPool::Slot *s = Shared().Take(kBatch, taken);
    c.head = s->next;
    c.count = taken - 1;
    return s;
  }

  // Gives the first n slots of the cache back to the shared pool.
  static void Spill(PoolCache &c, std::size_t n) {
    if (n == 0 || !c.head) return;
    BlockPool::Slot *head = c.head, *tail = head;
    for (std::size_t k = 1; k < n; k++) tail = tail->next;
    c.head = tail->next;
    c.count -= n;
    Shared().GiveBack(head, tail, n);
  }

  // Makes sure the thread gives its slots back when it ends. A thread that
  // is already ending (its Flusher gone) takes and gives back one slot at a
  // time under the lock.
  static void Register(PoolCache &c) {
    if (c.registered) return;
    c.registered = true;
    static thread_local Flusher flusher;
    (void)flusher;
    RegisterThreadSlots(&GiveBackAll);
  }
};
