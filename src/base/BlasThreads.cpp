#include "base/BlasThreads.h"

#include <cstdlib>

#include "MatrixBlas.h"

namespace {

// 1 when the buffer was taken, 0 when there was no room, -1 before the
// first look.
int verdict = -1;

bool TakeWorkspace() {
  // OpenBLAS takes its working buffer (about 128 MB of address space, kept
  // and reused by later calls) at the first call that needs one, and waits
  // for the room forever when none is left. The room is looked for first,
  // then the buffer taken while it is there: nothing else may take address
  // space in between, so this runs while the process has no other thread.
  void *room = std::malloc(kBlasWorkspaceBytes);
  if (!room) return false;
  std::free(room);
  double a[4] = {2.0, 1.0, 1.0, 3.0};
  int pivots[2];
  return matrix_blas::getrf(2, 2, a, 2, pivots) == 0;
}

}  // namespace

bool ReserveBlasWorkspace() {
  // The first look decides: once taken the buffer is there for good, and a
  // second look, made when other threads may be running, could see room
  // that one of them takes before the BLAS does.
  if (verdict < 0) verdict = TakeWorkspace() ? 1 : 0;
  return verdict == 1;
}
