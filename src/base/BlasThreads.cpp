#include "base/BlasThreads.h"

#include <dlfcn.h>

#include <cstdlib>

#include "MatrixBlas.h"

namespace {

// The controls of the threaded OpenBLAS, looked up at run time so that the
// library also runs on a BLAS without them.
using SetThreadsFn = void (*)(int);
using GetThreadsFn = int (*)();
using ShutdownFn = int (*)();

template <class F>
F Lookup(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

bool AskedFromEnvironment() {
  return std::getenv("OPENBLAS_NUM_THREADS") || std::getenv("GOTO_NUM_THREADS");
}

// Runs when the library is loaded, after the BLAS has started its pool.
struct OneThreadAtLoad {
  OneThreadAtLoad() {
    if (!AskedFromEnvironment()) SetBlasThreads(1);
  }
} oneThreadAtLoad;

}  // namespace

bool SetBlasThreads(int n) {
  const auto set = Lookup<SetThreadsFn>("openblas_set_num_threads");
  if (!set) return false;
  if (n < 1) n = 1;
  set(n);
  if (n == 1) {
    // Fewer threads alone leave the surplus workers spinning until their
    // time-out; stop them. A later request for more starts them again.
    if (const auto shutdown = Lookup<ShutdownFn>("blas_thread_shutdown_")) shutdown();
  }
  return true;
}

int BlasThreads() {
  const auto get = Lookup<GetThreadsFn>("openblas_get_num_threads");
  return get ? get() : 1;
}

bool ReserveBlasWorkspace() {
  // OpenBLAS takes its working buffer (about 128 MB of address space, kept
  // and reused by later calls) at the first call that needs one, and waits
  // for the room forever when none is left. The room is looked for first,
  // then the buffer taken while it is there.
  void *room = std::malloc(kBlasWorkspaceBytes);
  if (!room) return false;
  std::free(room);
  double a[4] = {2.0, 1.0, 1.0, 3.0};
  int pivots[2];
  return matrix_blas::getrf(2, 2, a, 2, pivots) == 0;
}
