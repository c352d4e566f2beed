/*
 * Places and sizes windows with regard to the displays, and builds a row of dialog buttons and the
 * keypad zoom keys. KeepInsideWorkArea relies on FitRectInside for its geometry; the other
 * functions work independently.
 */
#include "gui/common/WindowLayout.h"

#include <algorithm>

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/window.h>

int FitPositionToDisplay(wxPoint &pos, const wxWindow *reference) {
  int onPoint = wxDisplay::GetFromPoint(pos);
  // Both lookups can give wxNOT_FOUND, so equal results alone would let a point outside every
  // display pass.
  if (onPoint != wxNOT_FOUND && onPoint == wxDisplay::GetFromWindow(reference)) return 0;
  pos = reference->GetPosition();
  pos.y += 16;
  return 1;
}

wxRect FitRectInside(const wxRect &rect, const wxRect &area) {
  wxRect r = rect;
  r.width = std::min(r.width, area.width);
  r.height = std::min(r.height, area.height);
  // The size is cut first because std::clamp needs a lower bound no greater than the upper. In an
  // area from 0 to 1000, a width of 300 at 900 moves to 700.
  r.x = std::clamp(r.x, area.x, area.x + area.width - r.width);
  r.y = std::clamp(r.y, area.y, area.y + area.height - r.height);
  return r;
}

void KeepInsideWorkArea(wxWindow *window) {
  if (!window || wxDisplay::GetCount() == 0) return;
  int index = wxDisplay::GetFromWindow(window);
  if (index == wxNOT_FOUND) index = 0;
  const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
  if (area.width <= 0 || area.height <= 0) return;
  const wxRect now = window->GetRect();
  const wxRect fitted = FitRectInside(now, area);
  if (fitted != now) window->SetSize(fitted);
}

// The parent owns the buttons; the returned row is the caller's until it is added to another sizer
// or set on a window.
wxBoxSizer *CreateButtonRow(wxWindow *parent) {
  wxButton *apply = new wxButton(parent, wxID_APPLY, "&Apply", wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "button");
  wxButton *cancel = new wxButton(parent, wxID_CANCEL, "&Cancel", wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "button");
  wxButton *ok = new wxButton(parent, wxID_OK, "&OK", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  const int flags = wxTOP | wxBOTTOM | wxALIGN_CENTER_VERTICAL;
  row->Add(apply, 0, flags, 10);
  row->Add(6, 0);
  row->Add(cancel, 0, flags, 10);
  row->Add(6, 0);
  row->Add(ok, 0, flags, 10);
  return row;
}

void AddKeypadZoomKeys(wxWindow *window) {
  if (!window) return;
  wxAcceleratorEntry keys[2];
  keys[0].Set(wxACCEL_CTRL, WXK_NUMPAD_ADD, wxID_ZOOM_IN);
  keys[1].Set(wxACCEL_CTRL, WXK_NUMPAD_SUBTRACT, wxID_ZOOM_OUT);
  // This replaces any accelerator table the window already had.
  window->SetAcceleratorTable(wxAcceleratorTable(2, keys));
}
