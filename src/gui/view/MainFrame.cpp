#include "gui/view/MainFrame.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/textctrl.h>

#include "core/document/Document.h"
#include "gui/common/ToolkitSize.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/common/stdwrap.h"

std::vector<MainFrame *> OpenFrames;

MainFrame::MainFrame(wxWindow *parent, const wxString &title, const wxPoint &pos,
                     const wxSize &size, long style)
    : nxFrame(parent, wxID_ANY, title, pos, size, style) {
  parts_.frame = this;
}

MainFrame::~MainFrame() {
  DefaultParam &d = defParam;
  if (IsMaximized()) {
    d.windowFlags_ |= DefaultParam::MAIN_WINDOW_MAXIMISED;
  } else {
    d.windowFlags_ &= ~DefaultParam::MAIN_WINDOW_MAXIMISED;
    if (!IsIconized()) {
      const wxPoint p = GetPosition();
      const wxSize s = GetSize();
      d.mainWindowRect_[0] = p.x;
      d.mainWindowRect_[1] = p.y;
      d.mainWindowRect_[2] = s.GetWidth();
      d.mainWindowRect_[3] = s.GetHeight();
    }
  }

  OpenFrames.erase(std::remove(OpenFrames.begin(), OpenFrames.end(), this), OpenFrames.end());
  if (!OpenFrames.empty()) {
    OpenFrames.front()->MakeCurrent();
  } else {
    CurrentFrame = nullptr;
    CurrentTextArea = nullptr;
  }

  if (sidePane_) d.mainWindowPanes_[0] = sidePane_->GetSize().GetWidth();
  if (outputPane_) d.mainWindowPanes_[1] = outputPane_->GetSize().GetHeight();

  if (nxGLCanvas *canvas = parts_.canvas) {
    d.rotationStep_ = canvas->rotationStep_;
    d.translationStep_ = canvas->translationStep_;
    d.zoomStep_ = static_cast<int>(canvas->magnificationStep_);
    // The option byte is a signed char widened to the int of the settings.
    d.viewOptions_ = static_cast<signed char>(canvas->smoothing_);
  }
}

void MainFrame::MakeCurrent() {
  CurrentFrame = this;
  CurrentTextArea = output_;
}

bool MainFrame::Show(bool show) {
  if (show && std::find(OpenFrames.begin(), OpenFrames.end(), this) == OpenFrames.end())
    OpenFrames.push_back(this);
  // Laid out first at its own size, not at the stand-in size the toolkit
  // realises a window at while a window manager frames it.
  if (show) RealizeAtOwnSize(this);
  const bool changed = nxFrame::Show(show);
  if (show && parts_.canvas) {
    // The canvas's window exists on the display only once the toolkit has
    // shown it; its context can then be made current.
    for (int i = 0; i < 200 && !parts_.canvas->IsShownOnScreen(); i++) wxYield();
    for (int i = 0; i < 50 && !parts_.canvas->MakeContextCurrent(); i++) wxYield();
    parts_.canvas->SetupView();
  }
  return changed;
}
