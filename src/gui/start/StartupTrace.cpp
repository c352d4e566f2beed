/*
 * Writes one line of wall-clock and CPU times to standard error for each mark reached, provided an
 * environment variable asks for it; otherwise a mark costs one test.
 */
#include "gui/start/StartupTrace.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool TraceWanted() {
  const char *v = std::getenv("NORIX_TRACE_STARTUP");
  return v && *v;
}

}  // namespace

void StartupMark(const char *what) {
  // Decided once, at the first mark; later changes to the environment have no effect.
  static const bool wanted = TraceWanted();
  if (!wanted) return;
  timespec now, thread, process;
  clock_gettime(CLOCK_MONOTONIC, &now);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
  auto seconds = [](const timespec &t) { return t.tv_sec + t.tv_nsec * 1e-9; };
  std::fprintf(stderr, "startup %.6f %.6f %.6f %s\n", seconds(now), seconds(thread),
               seconds(process), what);
  std::fflush(stderr);
}
