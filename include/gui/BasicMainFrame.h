// The main window as far as it is built today: the side panel on the left,
// the document tabs above the 3D view in the middle, and the output pages
// "Output", "Summary" and "Comment" at the bottom. It opens structure and
// volumetric files into tabs and shows the selected tab's document. Menus
// and tool bar come with the full main window.
#pragma once

#include <wx/notebook.h>

#include "gui/MainFrame.h"

class wxSashEvent;
class wxPanel;

class BasicMainFrame : public MainFrame {
 public:
  BasicMainFrame(wxWindow *parent, const wxString &title, const wxPoint &pos, const wxSize &size,
                 long style);

  // Reads `path` into a new document and shows it: in the first tab while
  // that holds no structure, else in a new tab. A failed read is reported
  // and leaves the tabs as they were. True on success.
  bool OpenFile(const wxString &path, int index) override;

  // Window ids of the panes and pages.
  enum {
    ID_NOTEBOOK = 108,
    ID_OUTPUT_NOTEBOOK = 109,
    ID_OUTPUT = 110,
    ID_SIDE_PANE = 111,
    ID_CENTRE = 112,
    ID_OUTPUT_PANE = 113,
  };

 private:
  void OnSize(wxSizeEvent &event);
  void OnSashDrag(wxSashEvent &event);
  void OnPageChanged(wxBookCtrlEvent &event);
  // Shows the document of tab `page` in the 3D view.
  void ShowPage(int page);

  wxPanel *centre_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};
