#include "gui/common/PaintNow.h"

#include <chrono>
#include <memory>
#include <thread>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/window.h>

bool PaintNow(wxWindow *window, int maxMs) {
  if (!window || !window->IsShownOnScreen() || !wxTheApp) return false;
  bool painted = false;
  auto seen = [&painted](wxPaintEvent &event) {
    painted = true;
    event.Skip();
  };
  window->Bind(wxEVT_PAINT, seen);
  window->Refresh(false);
  // Outside a running loop (the work was started before the program's main
  // loop, or by a test) a loop of the moment does the yielding.
  wxEventLoopBase *loop = wxEventLoopBase::GetActive();
  std::unique_ptr<wxEventLoopBase> temporary;
  if (!loop && wxTheApp->GetTraits()) {
    temporary.reset(wxTheApp->GetTraits()->CreateEventLoop());
    loop = temporary.get();
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (loop && !painted) {
    // Window-system events only: input waits, so the work cannot be
    // started again or its window closed under it.
    loop->YieldFor(wxEVT_CATEGORY_UI);
    if (painted || std::chrono::steady_clock::now() >= end) break;
    // The toolkit paints at its next frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  window->Unbind(wxEVT_PAINT, seen);
  return painted;
}
