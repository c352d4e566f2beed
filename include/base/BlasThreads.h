// The BLAS and LAPACK routines and their working buffer.
//
// The library is built against a BLAS that starts no threads: its matrices
// are small (3 x 3 and 4 x 4 transforms, symmetry operators, least-squares
// systems of a few hundred rows), so every BLAS and LAPACK call runs on the
// thread that makes it, whatever the environment asks for. OpenMP regions
// are not affected.
#pragma once

// The address space the BLAS's working buffer takes, with some room to
// spare (OpenBLAS maps 128 MB and a few pages at its first call that needs
// a buffer; the buffer is kept and reused by later calls).
constexpr unsigned long kBlasWorkspaceBytes = 136ul << 20;

// Takes the BLAS's working buffer now, while there is room for it: OpenBLAS
// waits without end for memory it cannot get, so a program under a tight
// memory limit must find out at start-up, not in the middle of a build.
// False (and nothing taken) when there is no room. The first call decides
// for the whole process, later calls give its answer again; it must be made
// while the process has a single thread (between the look for room and the
// BLAS's own allocation another thread could take the room, and the BLAS
// would then wait for ever).
bool ReserveBlasWorkspace();
