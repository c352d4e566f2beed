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
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Freed slots first: they are the ones most likely still in the cache.
    while (free_ && taken < wanted) {
      Slot *s = free_;
      free_ = s->next;
      append(s);
      taken++;
    }
    if (taken == 0 && fresh_ == freshEnd_) {
      // The list may grow before the block is reserved: nothing is lost when
      // either allocation fails. It grows by doubling, so that a pool of many
      // blocks does not copy its list once per block.
      if (blocks_.size() == blocks_.capacity())
        blocks_.reserve(std::max<std::size_t>(16, 2 * blocks_.size()));
      char *block = static_cast<char *>(::operator new(perBlock_ * size_));
      blocks_.push_back(block);
      fresh_ = block;
      freshEnd_ = block + perBlock_ * size_;
    }
    freshCount = std::min(wanted - taken, static_cast<std::size_t>(freshEnd_ - fresh_) / size_);
    fresh = fresh_;
    fresh_ += freshCount * size_;
    taken += freshCount;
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
  free_ = nullptr;
  fresh_ = freshEnd_ = nullptr;
}

std::size_t BlockPool::BlockCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return blocks_.size();
}
