// One choice among fixed texts, shown either as a labelled drop-down choice
// or as a radio box, behind one interface. It is a sizer, not a window: the
// dialog adds it to its layout; the control is a child of `parent`.
#pragma once

#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

class nxSelectionCtrl : public wxBoxSizer {
 public:
  // usesChoice non-zero: an optional static text "label: " and a wxChoice on
  // its first item (the style is not used); zero: a wxRadioBox titled
  // `label` with the major dimension and style given.
  nxSelectionCtrl(wxWindow *parent, wxWindowID id, const wxString &label, int usesChoice,
                  const wxPoint &pos, const wxSize &size, int count, const wxString choices[],
                  int majorDimension = 0, long style = wxRA_SPECIFY_COLS,
                  const wxValidator &validator = wxDefaultValidator,
                  const wxString &name = "selection");

  void SetSelection(int n);
  int GetSelection() const;
  bool Enable(bool enable = true);

  wxControl *control;  // the wxChoice or the wxRadioBox
  int usesChoice;
};
