// Threads of the BLAS and LAPACK routines.
//
// The library's matrices are small (3 x 3 and 4 x 4 transforms, symmetry
// operators, least-squares systems of a few hundred rows): a pool of BLAS
// worker threads only costs processor time, since idle workers spin for a
// while after start-up and after every call they take part in. So the
// library runs its BLAS calls on the calling thread unless the environment
// asks for more (OPENBLAS_NUM_THREADS or GOTO_NUM_THREADS set) or a caller
// calls SetBlasThreads. OpenMP regions are not affected.
#pragma once

// Runs BLAS and LAPACK calls on n threads (n >= 1); with n == 1 an
// existing pool of worker threads is stopped. Returns false when the BLAS
// in use offers no such control (nothing changes then).
bool SetBlasThreads(int n);

// Threads the BLAS uses now (1 when it cannot tell).
int BlasThreads();

// The address space the BLAS's working buffer takes, with some room to
// spare (OpenBLAS maps 128 MB and a few pages for each thread that calls
// it at the same time; a buffer given back is reused).
constexpr unsigned long kBlasWorkspaceBytes = 136ul << 20;

// Takes the BLAS's working buffer now, while there is room for it: OpenBLAS
// waits without end for memory it cannot get, so a program under a tight
// memory limit must find out at start-up, not in the middle of a build.
// False (and nothing taken) when there is no room.
bool ReserveBlasWorkspace();
