// The entry of the graphical program.
//
// Denormal numbers are treated as zero for the whole run, and a write past
// the file-size limit fails like any other write. With "-nogui" on
// the command line the commands run in batch mode with the library alone:
// the toolkit is never loaded, so that scripts and servers run them without
// a display and without the toolkit's start-up. Otherwise the window
// program, a module beside this program, is loaded and run; "-h", "-help"
// and "--help" print the usage instead, as the batch road does. Running out
// of memory where no step handles it ends the program with status 1 and a
// message, never by a signal.
#include <new>

#include "base/OutOfMemoryEnd.h"
#include "gui/start/Startup.h"
#include "gui/start/StartupTrace.h"

int main(int argc, char **argv) {
  try {
    SetOutOfMemoryName(ProgramName().c_str());
    StartupMark("main");
    SetDenormalsToZero();
    FailWritesPastTheFileSizeLimit();
    if (IsBatchCommandLine(argc, argv)) return RunBatch(argc, argv);
    // Asked for its usage, the program prints it and ends, also where no
    // display could show a window.
    if (AsksForHelp(argc, argv)) return PrintUsage();
    return RunWindowProgram(argc, argv);
  } catch (const std::bad_alloc &) {
    EndForWantOfMemory("to go on");
  }
}
