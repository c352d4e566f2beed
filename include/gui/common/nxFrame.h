// The top-level window base of the graphical program.
//
// A frame can open a path (a structure, volumetric data, a command script,
// or for the powder window observed data) and make itself the current
// window. Paths that arrive as OpenPathEvents and script lines that arrive as
// CommandStringEvents are handled here for every frame.
#pragma once

#include <wx/frame.h>

class nxFrame : public wxFrame {
 public:
  nxFrame(wxWindow *parent, wxWindowID id, const wxString &title,
          const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
          long style = wxDEFAULT_FRAME_STYLE);

  // Opens `path`; `index` is its position in the batch that delivered it
  // (the first path of a batch may be treated differently). True on success.
  virtual bool OpenFile(const wxString &path, int index) = 0;
  virtual void MakeCurrent() = 0;

  void OnCommandStringEvent(wxCommandEvent &event);
  void OnOpenPathEvent(wxCommandEvent &event);

 private:
  wxDECLARE_EVENT_TABLE();
};
