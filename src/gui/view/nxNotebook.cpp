#include "gui/view/nxNotebook.h"

#include <gtk/gtk.h>

#include <algorithm>

#include <wx/window.h>

#include "gui/view/MainFrame.h"
#include "gui/view/nxGLCanvas.h"

wxBEGIN_EVENT_TABLE(nxNotebook, wxNotebook)
  EVT_SIZE(nxNotebook::OnSize)
wxEND_EVENT_TABLE()

nxTabRowNotebook::nxTabRowNotebook(wxWindow *parent, wxWindowID id, const wxPoint &pos,
                                   const wxSize &size, long style, const wxString &name)
    : wxNotebook(parent, id, pos, size, style, name) {}

int nxTabRowNotebook::ToolkitMinWidth() const {
  int minimum = 0, natural = 0;
  // The notebook's own measure, as for the height below.
  GtkWidget *widget = GetHandle();
  if (widget && GTK_WIDGET_GET_CLASS(widget)->get_preferred_width)
    GTK_WIDGET_GET_CLASS(widget)->get_preferred_width(widget, &minimum, &natural);
  return minimum;
}

void nxTabRowNotebook::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
  if (width >= 0) width = std::max(width, ToolkitMinWidth());
  wxNotebook::DoSetSize(x, y, width, height, sizeFlags);
}

nxNotebook::nxNotebook(wxWindow *parent, FrameParts *parts, wxWindowID id, const wxPoint &pos,
                       const wxSize &size, long style)
    : nxTabRowNotebook(parent, id, pos, size, style, "notebook"), parts_(parts) {
  if (parts_) parts_->notebook = this;
}

nxNotebook::~nxNotebook() { documents_.clear(); }

bool nxNotebook::AddPage(wxWindow *, const wxString &text, bool select, int) {
  wxWindow *placeholder =
      new wxWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel");
  InvalidateBestSize();
  const bool added = InsertPage(GetPageCount(), placeholder, text, select, NO_IMAGE);
  FitStrip();
  return added;
}

int nxNotebook::ToolkitMinHeight() const {
  int minimum = 0, natural = 0;
  // The notebook's own measure: the widget-level query would return the
  // size the toolkit last requested for it, not what its tabs need.
  GtkWidget *widget = GetHandle();
  if (widget && GTK_WIDGET_GET_CLASS(widget)->get_preferred_height)
    GTK_WIDGET_GET_CLASS(widget)->get_preferred_height(widget, &minimum, &natural);
  return minimum;
}

void nxNotebook::FitStrip() {
  // Down to the tab strip, but never below what the toolkit needs for the
  // strip and the page frame: a notebook sized smaller has no room to lay
  // out its tabs.
  const int y = FirstFreeProbe();
  const int height = std::max(y >= 0 ? y + 1 : 0, ToolkitMinHeight());
  if (height > 0 && GetMinSize().GetHeight() != height) SetMinSize(wxSize(-1, height));
}

bool nxNotebook::RemoveDocumentPage(int index) {
  nxGLCanvas *canvas = parts_ ? parts_->canvas : nullptr;
  // The view lets go of the document before it can be deleted.
  if (canvas) canvas->SetDocument(nullptr);
  if (index >= 0 && static_cast<unsigned long>(index) < documents_.size())
    documents_.remove(index);
  if (GetPageCount() > 1) {
    if (index < 0 || !DeletePage(index)) return false;
    const int now = GetSelection();
    Document *doc = now >= 0 && static_cast<unsigned long>(now) < documents_.size()
                        ? documents_[now]
                        : nullptr;
    if (canvas) canvas->SetDocument(doc);
    return true;
  }
  SetPageText(0, "NORIX");
  return false;
}

int nxNotebook::FirstFreeProbe() const {
  for (int y = 8; y < 80; y++)
    if (HitTest(wxPoint(32, y)) == wxNOT_FOUND) return y;
  return -1;
}

void nxNotebook::OnSize(wxSizeEvent &event) {
  FitStrip();
  event.Skip();
}
