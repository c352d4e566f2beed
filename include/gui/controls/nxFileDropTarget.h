// Files dropped on a frame become OpenPathEvents queued to that frame, one
// per file in the dropped order, numbered from 0, so they open after the
// drop has finished.
#pragma once

#include <wx/dnd.h>

class nxFrame;

class nxFileDropTarget : public wxFileDropTarget {
 public:
  explicit nxFileDropTarget(nxFrame *frame) : frame(frame) {}
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString &names) override;

  nxFrame *frame;  // not owned: the frame owns its drop target
};
