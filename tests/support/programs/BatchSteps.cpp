// The batch road as the program runs it, with one step made to run out of
// memory: the step whose words (as the run names its steps, "-o out.cif",
// "building the structure") are in NORIX_FAIL_STEP throws std::bad_alloc as
// it begins. Every step that begins is named on standard error first
// ("step: -o out.cif"). The program's data files are found beside the
// graphical program, which this program stands in for.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/commands/Commands.h"
#include "gui/start/Startup.h"

namespace {

void FailNamedStep(const char *step) {
  std::fprintf(stderr, "step: %s\n", step);
  const char *fail = std::getenv("NORIX_FAIL_STEP");
  if (fail && std::strcmp(fail, step) == 0) throw std::bad_alloc();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 1) return 2;
  static char program[] = NORIX_BIN_DIR "NORIX-gui";
  argv[0] = program;
  SetBatchStepHook(FailNamedStep);
  SetDenormalsToZero();
  FailWritesPastTheFileSizeLimit();
  return RunBatch(argc, argv);
}
