// A window that shows a PNG picture at its natural size.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

class nxStaticBitmap : public wxWindow {
 public:
  // Loads `path` as PNG and fixes the window's size to the picture's. A
  // picture that does not load leaves an empty window of size 0.
  nxStaticBitmap(wxWindow *parent, wxWindowID id, const wxString &path,
                 const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
                 long style = 0, const wxString &name = "staticBitmap");

  void OnPaint(wxPaintEvent &event);

  wxBitmap bitmap;

 private:
  wxDECLARE_EVENT_TABLE();
};
