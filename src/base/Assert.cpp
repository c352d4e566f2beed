/*
 * Ends the process on a failed check, flushing stdout first because abort need not write buffered
 * output.
 */
#include "base/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace nx {
void AssertFail(const char *cond, const char *file, int line, const char *func) {
  std::fflush(stdout);
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d, function %s\n",
               cond, file, line, func);
  std::fflush(stderr);
  std::abort();
}
}  // namespace nx
