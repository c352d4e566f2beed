// A small modal dialog that asks for exactly one phase before an operation
// that needs one (the outside programs, model densities, the powder
// pattern, the 2D section window): one radio button per phase, named by its
// title, and "&OK". Phases that lack the data the operation needs are shown
// but cannot be chosen.
//
// The caller runs it with ShowModal; wxID_OK confirms GetSelection, any
// other result (the window closed) is a cancel.
#pragma once

#include <wx/dialog.h>

#include "base/Vector.h"

class Crystal;
class wxButton;
class wxRadioButton;

class DlgLayerSelect : public wxDialog {
 public:
  // The radio buttons' ids are kFirstButtonId + the phase's index.
  enum { kFirstButtonId = 5000 };

  // `required`: the content bits (Crystal::HAS_*, as Scene::ResetDataFlag
  // leaves them) a phase must all have to be chosen; 2 asks for a grid, 17
  // for sites in a periodic lattice. The first phase that has them is
  // chosen at the start; when none has them, "&OK" is disabled and the
  // dialog can only be closed.
  DlgLayerSelect(wxWindow *parent, wxWindowID id, const ObjVector<Crystal> &phases,
                 int required, const wxString &title = "Select Layer",
                 const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
                 long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER |
                              wxCLIP_CHILDREN,
                 const wxString &name = wxDialogNameStr);

  // The chosen phase counted from 0.
  int GetSelection() const { return selection_; }

  wxRadioButton *GetButton(int i) const;
  wxButton *GetOkButton() const { return ok_; }

 private:
  void OnRadio(wxCommandEvent &event);
  void OnOK(wxCommandEvent &event);

  int selection_ = 0;
  wxWindow *panel_ = nullptr;
  wxButton *ok_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};
