// The row of document tabs of a main window. Every tab stands for one open
// Document; the window's single 3D view below the tabs shows the document
// of the selected tab, so the pages themselves are empty placeholders and
// the notebook keeps itself as low as its tab strip.
#pragma once

#include <wx/notebook.h>

#include "base/Vector.h"
#include "core/document/Document.h"

struct FrameParts;

// A notebook that is never laid out narrower than the toolkit can draw its
// row of tabs: in a pane squeezed below that width it reaches past the
// pane's edge, which clips it, instead of giving its tabs negative room.
class nxTabRowNotebook : public wxNotebook {
 public:
  nxTabRowNotebook(wxWindow *parent, wxWindowID id, const wxPoint &pos = wxDefaultPosition,
                   const wxSize &size = wxDefaultSize, long style = 0,
                   const wxString &name = wxNotebookNameStr);

  // The least width the toolkit lays the notebook out in: its tabs (or the
  // selected one and the scroll arrows) and the page frame.
  int ToolkitMinWidth() const;

 protected:
  void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
};

class nxNotebook : public nxTabRowNotebook {
 public:
  // Named "notebook", with no documents; enters itself into `parts`.
  nxNotebook(wxWindow *parent, FrameParts *parts, wxWindowID id,
             const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
             long style = 0);
  // Releases every document still listed.
  ~nxNotebook() override;

  // Ignores `page`: inserts a new empty window named "panel" as the last
  // page, with `text`, `select` and no image. The caller keeps `page`.
  bool AddPage(wxWindow *page, const wxString &text, bool select = false,
               int imageId = NO_IMAGE) override;

  // Removes tab `index` and its document (released; deleted when nothing
  // else holds it). The 3D view then shows the document of the tab now
  // selected. The last tab is never removed: it is emptied and named
  // "NORIX". True while a document tab remains; false when the notebook is
  // back to its single empty tab, or when the toolkit refused to remove
  // the page (the document is gone from the list either way).
  bool RemoveDocumentPage(int index);

  // The first y from 8 to 79 at which the point (32, y) is on no tab, or
  // -1 when every probe hits a tab.
  int FirstFreeProbe() const;
  // The least height the toolkit lays the notebook out in: the tab strip
  // and the frame of the (empty) pages.
  int ToolkitMinHeight() const;
  // Sets the minimum height to the tab strip (FirstFreeProbe() + 1), or to
  // ToolkitMinHeight() when that is more.
  void FitStrip();

  // The documents, one per tab in tab order; the list holds one reference
  // on each. The main window's tab operations keep it in step with the tabs.
  ObjVector<Document> documents_;
  FrameParts *parts_;

 protected:
  // Keeps the minimum height at the tab strip (FitStrip); the event goes on
  // in any case.
  void OnSize(wxSizeEvent &event);

 private:
  wxDECLARE_EVENT_TABLE();
};
