/*
 * Keeps a notebook's minimum height fitted to its tab strip, measured by hit tests on size events.
 */
#include "gui/nxNotebook.h"

#include <wx/window.h>

#include "gui/MainFrame.h"

wxBEGIN_EVENT_TABLE(nxNotebook, wxNotebook)
  EVT_SIZE(nxNotebook::OnSize)
wxEND_EVENT_TABLE()

nxNotebook::nxNotebook(wxWindow *parent, FrameParts *parts, wxWindowID id, const wxPoint &pos,
                       const wxSize &size, long style)
    : wxNotebook(parent, id, pos, size, style, "notebook"), parts_(parts) {
  if (parts_) parts_->notebook = this;
}

nxNotebook::~nxNotebook() { documents_.clear(); }

bool nxNotebook::AddPage(wxWindow *, const wxString &text, bool select, int) {
  wxWindow *placeholder =
      new wxWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel");
  InvalidateBestSize();
  return InsertPage(GetPageCount(), placeholder, text, select, NO_IMAGE);
}

// Walks down x = 32 and returns the first y from 8 to 79 that hits no tab, or -1, on which OnSize
// keeps the old minimum.
int nxNotebook::FirstFreeProbe() const {
  for (int y = 8; y < 80; y++)
    if (HitTest(wxPoint(32, y)) == wxNOT_FOUND) return y;
  return -1;
}

void nxNotebook::OnSize(wxSizeEvent &event) {
  const int y = FirstFreeProbe();
  // A probe of 30 gives a minimum height of 31; the width stays free.
  if (y >= 0) SetMinSize(wxSize(-1, y + 1));
  event.Skip();
}
