// Closing document tabs and main windows, and the question whether to save
// a document before it is dropped.
//
// A plain first version: nothing is asked yet.
#include <wx/textctrl.h>

#include "core/document/Document.h"
#include "gui/NorixFrame.h"
#include "gui/nxGLCanvas.h"
#include "gui/nxNotebook.h"

int NorixFrame::ConfirmSaveTab(int) { return wxID_OK; }

void NorixFrame::OnCloseDocument(wxCommandEvent &) {
  nxNotebook *tabs = GetNotebook();
  nxGLCanvas *canvas = GetCanvas();
  if (tabs->documents_.size() == 0) {
    Destroy();
    return;
  }
  const int page = tabs->GetSelection();
  if (page < 0 || static_cast<size_t>(page) >= tabs->documents_.size()) return;
  canvas->SetDocument(nullptr);
  tabs->documents_.remove(page);
  if (tabs->GetPageCount() > 1) {
    tabs->DeletePage(page);
    const int now = tabs->GetSelection();
    if (now >= 0 && static_cast<size_t>(now) < tabs->documents_.size())
      canvas->SetDocument(tabs->documents_[now]);
  } else {
    tabs->SetPageText(0, "NORIX");
    GetCommentText()->Clear();
  }
  canvas->SetupView();
  const int now = tabs->GetSelection();
  SetTitle(now >= 0 ? tabs->GetPageText(now) : wxString("NORIX"));
  canvas->Refresh(false);
}

void NorixFrame::OnExit(wxCommandEvent &) { Close(true); }

void NorixFrame::OnCloseWindow(wxCloseEvent &) {
  GetCanvas()->SetDocument(nullptr);
  GetNotebook()->documents_.clear();
  Destroy();
}
