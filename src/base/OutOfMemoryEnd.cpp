#include "base/OutOfMemoryEnd.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace {

const char *messageName = nullptr;
std::terminate_handler previousHandler = nullptr;

// Ends an uncaught std::bad_alloc with status 1 and a message; hands any
// other end on to the handler there was before.
[[noreturn]] void EndOnTerminate() {
  // An uncaught exception is the one being handled here: throwing it again
  // as it is allocates nothing (std::rethrow_exception would allocate, and
  // no memory may be left).
  if (std::current_exception()) {
    try {
      throw;
    } catch (const std::bad_alloc &) {
      EndForWantOfMemory("to go on");
    } catch (...) {
    }
  }
  if (previousHandler) previousHandler();
  std::abort();
}

// Before the library's and the program's own static initialisers, which
// may already run out of memory.
__attribute__((constructor(101))) void InstallTerminateHandler() {
  previousHandler = std::set_terminate(EndOnTerminate);
}

}  // namespace

void SetOutOfMemoryName(const char *name) { messageName = name; }

void WriteToStandardError(const char *text, unsigned long n) {
  while (n > 0) {
    const ssize_t w = write(STDERR_FILENO, text, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    text += w;
    n -= static_cast<unsigned long>(w);
  }
}

void EndForWantOfMemory(const char *what) {
  // What the program reported so far goes first, unless another thread is
  // writing it.
  if (ftrylockfile(stdout) == 0) {
    fflush_unlocked(stdout);
    funlockfile(stdout);
  }
  char limit[96] = "";
  rlimit r;
  if (getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
    std::snprintf(limit, sizeof limit, " (the program may use %lu MB of address space)",
                  static_cast<unsigned long>(r.rlim_cur >> 20));
  char text[512];
  const char *name = messageName && *messageName ? messageName : program_invocation_short_name;
  const int n = std::snprintf(text, sizeof text,
                              "%s: Not enough memory %s: it does not fit in the memory left to "
                              "the program%s.\n",
                              name, what, limit);
  if (n > 0) WriteToStandardError(text, std::min(static_cast<size_t>(n), sizeof text - 1));
  _exit(1);
}
