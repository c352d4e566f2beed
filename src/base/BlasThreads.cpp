#include "base/BlasThreads.h"

#include <cstdlib>

#include "MatrixBlas.h"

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
