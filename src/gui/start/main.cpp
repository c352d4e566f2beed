// The entry of the graphical program.
//
// Denormal numbers are treated as zero for the whole run, and a write past
// the file-size limit fails like any other write. With "-nogui" on
// the command line the commands run in batch mode with the library alone:
// the toolkit is never loaded, so that scripts and servers run them without
// a display and without the toolkit's start-up. Otherwise the window
// program, a module beside this program, is loaded and run; "-h", "-help"
// and "--help" print the usage instead, as the batch road does. The BLAS is
// loaded without its pool of worker threads (see below).
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "gui/start/Startup.h"
#include "gui/start/StartupTrace.h"

namespace {

// The BLAS starts a pool of worker threads when it is loaded, which is
// before any constructor of this program runs, and every worker takes a
// working buffer of over 100 MB; under a memory limit they wait for room
// forever. The library runs its BLAS calls on one thread anyway unless the
// environment asks for more, so the BLAS is told so before it is loaded.
// Functions of the program's pre-initialisation array run before those of
// its libraries, but the C library sets the environment up afresh after
// them, so a variable set here would be lost: the program starts itself
// again with the variable and a mark, which main removes again, so that
// outside programs started from here see the environment as it was given.
const char kOneBlasThread[] = "OPENBLAS_NUM_THREADS=1";
const char kMark[] = "NORIX_ONE_BLAS_THREAD";
const char kMarkSet[] = "NORIX_ONE_BLAS_THREAD=1";

// Whether `env` sets `name`. The C library's own view of the environment
// is not there yet when the pre-initialisation runs: getenv sees nothing.
bool Sets(char **env, const char *name) {
  const size_t n = std::strlen(name);
  for (; *env; env++)
    if (std::strncmp(*env, name, n) == 0 && (*env)[n] == '=') return true;
  return false;
}

void OneBlasThreadBeforeLoad(int, char **argv, char **envp) {
  if (!argv || !envp || Sets(envp, "OPENBLAS_NUM_THREADS") || Sets(envp, "GOTO_NUM_THREADS") ||
      Sets(envp, kMark))
    return;
  constexpr int kMaxVariables = 4096;
  static char *env[kMaxVariables + 3];
  int n = 0;
  while (envp[n]) {
    if (n == kMaxVariables) return;
    env[n] = envp[n];
    n++;
  }
  env[n] = const_cast<char *>(kOneBlasThread);
  env[n + 1] = const_cast<char *>(kMarkSet);
  env[n + 2] = nullptr;
  execve("/proc/self/exe", argv, env);
  // Not started again: the program goes on with the BLAS's pool.
}

__attribute__((section(".preinit_array"), used)) void (*const oneBlasThreadBeforeLoad)(
    int, char **, char **) = OneBlasThreadBeforeLoad;

}  // namespace

int main(int argc, char **argv) {
  if (std::getenv(kMark)) {
    unsetenv("OPENBLAS_NUM_THREADS");
    unsetenv(kMark);
  }
  StartupMark("main");
  SetDenormalsToZero();
  FailWritesPastTheFileSizeLimit();
  if (IsBatchCommandLine(argc, argv)) return RunBatch(argc, argv);
  // Asked for its usage, the program prints it and ends, also where no
  // display could show a window.
  if (AsksForHelp(argc, argv)) return PrintUsage();
  return RunWindowProgram(argc, argv);
}
