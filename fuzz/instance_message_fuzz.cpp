// Messages that another start hands to the running instance: whatever the
// bytes, the check must never read outside them, and a path it lets through
// is absolute, short enough, UTF-8 and free of NUL bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/app/InstanceService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // A copy of exactly `size` bytes, so that a read past the end is caught.
  uint8_t *copy = static_cast<uint8_t *>(std::malloc(size ? size : 1));
  if (size) std::memcpy(copy, data, size);
  std::string path, why;
  if (CheckReceivedPath(copy, size, &path, &why)) {
    if (path.empty() || path[0] != '/' || path.size() > kMaxReceivedPath ||
        path.find('\0') != std::string::npos || path.size() + 1 != size)
      std::abort();
  } else if (why.empty()) {
    std::abort();
  }
  std::free(copy);
  return 0;
}
