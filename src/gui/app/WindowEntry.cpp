// The entry of the window program, loaded by NORIX-gui for every run
// without "-nogui" (see RunWindowProgram).
#include <wx/app.h>
#include <wx/init.h>

#include "gui/view/GLWarmUp.h"
#include "gui/app/InstanceLink.h"
#include "gui/app/NORIX.h"
#include "gui/start/Startup.h"

wxIMPLEMENT_APP_NO_MAIN(NORIX);

extern "C" __attribute__((visibility("default"))) int NorixWindowMain(int argc, char **argv) {
  PrepareOpenGLWarmUp();
  const int status = wxEntry(argc, argv);
  EndOpenGLWarmUp();
  return PathsWereHandedOver() ? 0 : status;
}
