/*
 * Builds two titled boxes of number fields for property pages: one for a stacks and slices
 * resolution, one for a maximum and a minimum that are also given in percent. The fields are
 * children of the page and are handed the caller's value pointers, so those variables must live as
 * long as the fields do. Each function passes the new controls back through its parameters and
 * returns a sizer, which the caller has to add to its own layout.
 */
#include "gui/style/PropPageBoxes.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"

wxStaticBoxSizer *MakeResolutionBox(wxWindow *page, int width, wxWindowID stacksId, int *stacks,
                                    int stacksMin, wxWindowID slicesId, int *slices,
                                    nxSpinCtrl *&stacksSpin, nxSpinCtrl *&slicesSpin) {
  wxStaticBoxSizer *box = new wxStaticBoxSizer(wxVERTICAL, page, _("Resolution"));
  wxFlexGridSizer *grid = new wxFlexGridSizer(2, 3, 0);
  // The fields first: they come before the labels in the Tab order.
  stacksSpin = new nxSpinCtrl(page, stacksId, stacks, wxDefaultPosition, wxSize(width, -1),
                              wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, stacksMin, 10000);
  // The lower limit is fixed at 3, the fewest sides a closed outline can have, while the caller
  // chooses the limit for stacks.
  slicesSpin = new nxSpinCtrl(page, slicesId, slices, wxDefaultPosition, wxSize(width, -1),
                              wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 3, 10000);
  const int labelFlags = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT;
  grid->Add(new wxStaticText(page, wxID_ANY, _("Stacks: ")), 0, labelFlags, 5);
  grid->Add(stacksSpin, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  grid->Add(new wxStaticText(page, wxID_ANY, _("Slices: ")), 0, labelFlags, 5);
  grid->Add(slicesSpin, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  box->Add(grid, 0, wxALIGN_RIGHT | wxALL, 5);
  return box;
}

wxStaticBoxSizer *MakeSaturationBox(wxWindow *page, const wxString &title, const wxSize &fieldSize,
                                    const SaturationField (&fields)[4]) {
  wxStaticBoxSizer *box = new wxStaticBoxSizer(wxVERTICAL, page, title);
  // The fields are made in array order and before the labels, so Tab goes through 0, 1, 2, 3: down
  // the value column first, then down the percent column.
  nxTextCtrl *made[4];
  for (int i = 0; i < 4; i++) {
    made[i] = new nxTextCtrl(page, fields[i].id, fields[i].value, -1, wxDefaultPosition,
                             fieldSize, wxTE_PROCESS_ENTER);
    *fields[i].field = made[i];
  }
  // Five columns match the five items addRow adds; with another count per call the rows would no
  // longer line up.
  wxFlexGridSizer *grid = new wxFlexGridSizer(5, 3, 0);
  const int labelFlags = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT;
  auto addRow = [&](const wxString &name, nxTextCtrl *value, nxTextCtrl *percent) {
    grid->Add(new wxStaticText(page, wxID_ANY, name), 0, labelFlags, 0);
    grid->Add(value, 0, labelFlags, 1);
    grid->Add(new wxStaticText(page, wxID_ANY, " ( "), 0, labelFlags | wxLEFT, 15);
    grid->Add(percent, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
    grid->Add(new wxStaticText(page, wxID_ANY, " % ) "), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  };
  // Entries 0 and 2 of the array are the value and percent of the maximum, 1 and 3 those of the
  // minimum.
  addRow(_("Max.: "), made[0], made[2]);
  addRow(_("Min.: "), made[1], made[3]);
  box->Add(grid, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  return box;
}
