// A small modal dialog that asks for one phase of a scene before an
// operation that needs exactly one (the outside programs, model densities,
// the powder pattern, the 2D section window): one radio button per phase,
// named by its title, and "&OK". Phases that lack the data the operation
// needs are shown but cannot be chosen.
#pragma once

#include <wx/dialog.h>

#include "base/Vector.h"

class Crystal;

class DlgLayerSelect : public wxDialog {
 public:
  // The first radio button's id; phase i has id kFirstButtonId + i.
  enum { kFirstButtonId = 5000 };

  // `required`: the content bits (Crystal::contentFlags_) a phase must
  // have all of to be chosen, e.g. 2 for volumetric data, 17 for sites in
  // a periodic lattice. The first phase that has them is chosen at the
  // start; when none has them, "&OK" is disabled and the dialog can only be
  // closed (the toolkit's cancel code).
  DlgLayerSelect(wxWindow *parent, wxWindowID id, const ObjVector<Crystal> &phases,
                 int required, const wxString &title, const wxPoint &pos = wxDefaultPosition,
                 const wxSize &size = wxDefaultSize,
                 long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER |
                              wxCLIP_CHILDREN,
                 const wxString &name = "dialogBox");

  // The chosen phase counted from 0.
  int GetSelection() const { return selection_; }

  void OnRadio(wxCommandEvent &event);
  void OnOK(wxCommandEvent &event);

 private:
  int selection_ = 0;

  wxDECLARE_EVENT_TABLE();
};
