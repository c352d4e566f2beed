// The side panel's place in the main window, until the panel itself is
// built: an empty pane that ignores the document on display.
#include <wx/panel.h>

#include "gui/NorixFrame.h"

namespace {

class EmptySidePanel : public wxPanel, public SidePanelLink {
 public:
  EmptySidePanel(wxWindow *parent, FrameParts *parts)
      : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(220, -1),
                wxBORDER_STATIC | wxTAB_TRAVERSAL) {
    parts->sidePanel = this;
  }
  void SetDocument(Document *) override {}
};

}  // namespace

wxWindow *CreateSidePanel(wxWindow *parent, FrameParts *parts) {
  return new EmptySidePanel(parent, parts);
}
