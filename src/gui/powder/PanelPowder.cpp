/*
 * Shows a centred Calculate button and hands its click to the owning dialog, which does the
 * calculation.
 */
#include "gui/powder/PanelPowder.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "gui/powder/DlgPowder.h"

// The click is matched by ID_CALCULATE, so the button must be created with that id or OnCalculate
// is not reached.
wxBEGIN_EVENT_TABLE(PanelPowder, wxPanel)
  EVT_BUTTON(PanelPowder::ID_CALCULATE, PanelPowder::OnCalculate)
wxEND_EVENT_TABLE()

PanelPowder::PanelPowder(DlgPowder *owner, wxWindowID id, const wxPoint &pos,
                         const wxSize &size, long style, const wxString &name)
    : wxPanel(owner, id, pos, size, style, name), owner_(owner) {
  calculateButton_ = new wxButton(this, ID_CALCULATE, "Calculate", wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "button");
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(calculateButton_, 0, wxALL | wxALIGN_CENTER, 5);
  SetSizer(sizer);
}

void PanelPowder::OnCalculate(wxCommandEvent &) { owner_->Calculate(); }
