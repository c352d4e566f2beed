#include "base/BlockPool.h"

#include <algorithm>

namespace {

std::size_t SlotBytes(std::size_t size) {
  const std::size_t atLeast = std::max(size, sizeof(BlockPool::Slot));
  return (atLeast + 7) & ~static_cast<std::size_t>(7);
}

}  // namespace

BlockPool::BlockPool(std::size_t size, std::size_t blockBytes)
    : size_(SlotBytes(size)), perBlock_(std::max<std::size_t>(1, blockBytes / SlotBytes(size))) {}

BlockPool::~BlockPool() {
  for (void *b : blocks_) ::operator delete(b);
}

BlockPool::Slot *BlockPool::Take(std::size_t wanted, std::size_t &taken) {
  wanted = std::max<std::size_t>(wanted, 1);
  Slot *head = nullptr, *tail = nullptr;
  taken = 0;
  char *fresh = nullptr;
  std::size_t freshCount = 0;
  auto append = [&](Slot *s) {
    s->next = nullptr;
    if (tail)
      tail->next = s;
    else
      head = s;
    tail = s;
  };
  bool needBlock = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Freed slots first: they are the ones most likely still in the cache.
    while (free_ && taken < wanted) {
      Slot *s = free_;
      free_ = s->next;
      append(s);
      taken++;
    }
    if (taken < wanted && !fresh_.empty()) {
      Fresh &f = fresh_.back();
      freshCount = std::min(wanted - taken, static_cast<std::size_t>(f.end - f.next) / size_);
      fresh = f.next;
      f.next += freshCount * size_;
      if (f.next == f.end) fresh_.pop_back();
      taken += freshCount;
    }
    needBlock = taken == 0;
    out_.store(out_.load(std::memory_order_relaxed) + taken, std::memory_order_relaxed);
  }
  if (needBlock) {
    // A new block is allocated outside the lock: the allocator may touch new
    // memory for it, which is slow, and threads that find slots need not
    // wait. The lists grow before the block is filed: nothing is lost when
    // any of the allocations fails. They grow by doubling, so that a pool of
    // many blocks does not copy its list once per block.
    char *block = static_cast<char *>(::operator new(perBlock_ * size_));
    std::lock_guard<std::mutex> hold(lock_);
    try {
      if (blocks_.size() == blocks_.capacity())
        blocks_.reserve(std::max<std::size_t>(16, 2 * blocks_.size()));
      if (fresh_.size() == fresh_.capacity()) fresh_.reserve(std::max<std::size_t>(4, 2 * fresh_.size()));
    } catch (...) {
      ::operator delete(block);
      throw;
    }
    blocks_.push_back(block);
    freshCount = std::min(wanted, perBlock_);
    fresh = block;
    if (freshCount < perBlock_) fresh_.push_back({block + freshCount * size_, block + perBlock_ * size_});
    taken = freshCount;
    out_.store(out_.load(std::memory_order_relaxed) + taken, std::memory_order_relaxed);
  }
  // Slots never handed out are linked after the lock is let go: the first
  // touch of a new block's memory is the slow part, and other threads need
  // not wait for it. They count as handed out already, so the blocks stay.
  for (std::size_t k = 0; k < freshCount; k++) append(reinterpret_cast<Slot *>(fresh + k * size_));
  return head;
}

void BlockPool::GiveBack(Slot *head, Slot *tail, std::size_t count) {
  if (!head || count == 0) return;
  std::lock_guard<std::mutex> hold(lock_);
  const std::size_t out = out_.load(std::memory_order_relaxed) - count;
  out_.store(out, std::memory_order_relaxed);
  if (out != 0) {
    tail->next = free_;
    free_ = head;
    return;
  }
  // Nothing lives in the blocks any more.
  for (void *b : blocks_) ::operator delete(b);
  std::vector<void *>().swap(blocks_);
  std::vector<Fresh>().swap(fresh_);
  free_ = nullptr;
}

std::size_t BlockPool::BlockCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return blocks_.size();
}
