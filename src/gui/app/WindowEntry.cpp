// The entry of the window program, loaded by NORIX-gui for every run
// without "-nogui" (see RunWindowProgram).
#include <wx/app.h>
#include <wx/init.h>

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
  PrepareOpenGLWarmUp();
  const int status = wxEntry(argc, argv);
  EndOpenGLWarmUp();
  if (PathsWereHandedOver()) return 0;
  return NORIX::StartWasRefused() ? 1 : status;
}
