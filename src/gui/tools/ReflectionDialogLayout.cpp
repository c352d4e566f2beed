/*
 * Stacks a phase chooser, controls, a table and a Close button in a dialog; only the table takes
 * spare height.
 */
#include "gui/tools/ReflectionDialogLayout.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

void LayOutReflectionDialog(wxDialog &dialog, wxWindow *phaseChooser, wxSizer *controls,
                            wxWindow *table, const wxSize &size) {
  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  box->Add(phaseChooser, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  box->Add(controls, 0, wxALIGN_RIGHT | wxALL, 10);
  box->Add(table, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  box->Add(new wxButton(&dialog, wxID_CANCEL, _("Close")), 0, wxALIGN_CENTER | wxALL, 10);
  dialog.SetSizer(box);
  box->Fit(&dialog);
  // The requested size is a minimum per axis: fitted 500x300 and requested 400x600 give 500x600.
  const wxSize fitted = dialog.GetSize();
  dialog.SetSize(std::max(fitted.x, size.x), std::max(fitted.y, size.y));
}
