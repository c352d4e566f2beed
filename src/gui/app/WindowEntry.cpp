// The entry of the window program, loaded by NORIX-gui for every run
// without "-nogui" (see RunWindowProgram).
#include <wx/app.h>
#include <wx/init.h>

#include "base/BlasThreads.h"
#include "gui/view/GLWarmUp.h"
#include "gui/app/InstanceLink.h"
#include "gui/app/NORIX.h"
#include "gui/app/StartGuard.h"
#include "gui/start/Startup.h"

wxIMPLEMENT_APP_NO_MAIN(NORIX);

// A start that was refused, each refusal with its message, ends with
// status 1, as the batch road's does.
extern "C" __attribute__((visibility("default"))) int NorixWindowMain(int argc, char **argv) {
  StartGuard();
  // The BLAS's buffer is taken before the OpenGL warm-up thread and the
  // toolkit's threads start: a thread started between the library's look
  // for room and the BLAS's own allocation could take the room (a thread's
  // heap alone takes 64 MB), and the BLAS would then wait for it without
  // end. Without room the library's start-up refuses the start.
  ReserveBlasWorkspace();
  PrepareOpenGLWarmUp();
  const int status = wxEntry(argc, argv);
  // What ends the process from here on is no failure of the start.
  EndStartGuard();
  EndOpenGLWarmUp();
  if (PathsWereHandedOver()) return 0;
  return NORIX::StartWasRefused() ? 1 : status;
}
