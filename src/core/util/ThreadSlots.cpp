#include "core/util/ThreadSlots.h"

#include <vector>

namespace {

// The kinds whose slots this thread keeps.
std::vector<void (*)()> &ThreadKinds() {
  static thread_local std::vector<void (*)()> kinds;
  return kinds;
}

}  // namespace

void RegisterThreadSlots(void (*giveBack)()) { ThreadKinds().push_back(giveBack); }

void GiveBackThreadSlots() {
  for (void (*giveBack)() : ThreadKinds()) giveBack();
}
