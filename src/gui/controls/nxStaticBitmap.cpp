/*
 * Loads a PNG at construction, fixes the window to the picture's size and draws it on each paint
 * event.
 */
#include "gui/controls/nxStaticBitmap.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>

wxBEGIN_EVENT_TABLE(nxStaticBitmap, wxWindow)
  EVT_PAINT(nxStaticBitmap::OnPaint)
wxEND_EVENT_TABLE()

nxStaticBitmap::nxStaticBitmap(wxWindow *parent, wxWindowID id, const wxString &path,
                               const wxPoint &pos, const wxSize &size, long style,
                               const wxString &name)
    : wxWindow(parent, id, pos, size, style, name) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  {
    wxLogNull quiet;  // a missing picture is shown as nothing, not as an error box
    bitmap.LoadFile(path, wxBITMAP_TYPE_PNG);
  }
  wxSize natural = bitmap.IsOk() ? bitmap.GetSize() : wxSize(0, 0);
  // Equal least and greatest sizes keep a sizer from stretching the window; a failed load gives 0
  // by 0.
  SetSizeHints(natural, natural);
  SetSize(natural);
}

void nxStaticBitmap::OnPaint(wxPaintEvent &) {
  // Created even with no picture, since a paint handler must make a wxPaintDC.
  wxPaintDC dc(this);
  if (bitmap.IsOk()) dc.DrawBitmap(bitmap, 0, 0, true);
}
