// The entry of the graphical program.
//
// Denormal numbers are treated as zero for the whole run. With "-nogui" on
// the command line the commands run in batch mode before the toolkit is
// started, so that scripts and servers can run them without a display; the
// toolkit's entry is then never reached.
#include <wx/app.h>
#include <wx/init.h>

#include "gui/GLWarmUp.h"
#include "gui/InstanceLink.h"
#include "gui/NORIX.h"
#include "gui/Startup.h"
#include "gui/StartupTrace.h"

wxIMPLEMENT_APP_NO_MAIN(NORIX);

int main(int argc, char **argv) {
  StartupMark("main");
  SetDenormalsToZero();
  if (IsBatchCommandLine(argc, argv)) return RunBatch(argc, argv);
  PrepareOpenGLWarmUp();
  const int status = wxEntry(argc, argv);
  EndOpenGLWarmUp();
  return PathsWereHandedOver() ? 0 : status;
}
