/*
 * Shows a bond style as a number in a table cell and changes it through a dialog of radio buttons.
 * The control passes the cell's value in through SetValue before it asks for drawing or
 * activation, so value_ belongs to the cell being handled at that moment. Activation opens the
 * dialog and sends an accepted choice to the model.
 */
#include "gui/tables/nxChoiceIntRenderer.h"

#include <wx/button.h>
#include <wx/dc.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/radiobox.h>
#include <wx/settings.h>
#include <wx/sizer.h>

// The position of a name is the stored style value, so reordering the names would change what
// existing values mean. They are translated when the dialog opens and so follow the language in
// use then.
const char *const nxChoiceIntRenderer::kStyleNames[6] = {
    "Unicolor cylinder", "Bicolor cylinder", "Color line",
    "Gradient line",     "Dotted line",      "Dashed line"};

nxChoiceIntRenderer::nxChoiceIntRenderer(int width, int height)
    : wxDataViewCustomRenderer("long", wxDATAVIEW_CELL_ACTIVATABLE, wxALIGN_CENTRE),
      width_(width),
      height_(height) {}

bool nxChoiceIntRenderer::SetValue(const wxVariant &value) {
  value_ = value.GetLong();
  return true;
}

bool nxChoiceIntRenderer::GetValue(wxVariant &value) const {
  value = value_;
  return true;
}

bool nxChoiceIntRenderer::Render(wxRect cell, wxDC *dc, int state) {
  if (state & wxDATAVIEW_CELL_SELECTED)
    dc->SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
  // Styles are stored from 0 and shown from 1: a stored 2 appears as "3".
  dc->DrawText(wxString::Format("%ld", value_ + 1), cell.x + 2, cell.y);
  return true;
}

int nxChoiceIntRenderer::ChooseStyle(int current) {
  wxWindow *parent = GetOwner() ? GetOwner()->GetOwner() : nullptr;
  wxDialog dialog(parent, wxID_ANY, _("Style"), wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  wxArrayString names;
  for (const char *n : kStyleNames) names.Add(wxGetTranslation(n));
  wxRadioBox *styles = new wxRadioBox(&dialog, wxID_ANY, _("Bond style"), wxDefaultPosition,
                                      wxDefaultSize, names, 1, wxRA_SPECIFY_COLS);
  // A value outside 0 to 5 has no button to select and is passed over.
  if (current >= 0 && current < static_cast<int>(names.size())) styles->SetSelection(current);
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(styles, 0, wxALL | wxEXPAND, 5);
  sizer->Add(new wxButton(&dialog, wxID_OK, _("OK")), 0, wxALL | wxALIGN_CENTRE, 5);
  dialog.SetSizerAndFit(sizer);
  // Closing the dialog by other means than OK gives -1, which ActivateCell takes as no change.
  if (dialog.ShowModal() != wxID_OK) return -1;
  return styles->GetSelection();
}

bool nxChoiceIntRenderer::ActivateCell(const wxRect &, wxDataViewModel *model,
                                       const wxDataViewItem &item, unsigned int col,
                                       const wxMouseEvent *) {
  const int chosen = ChooseStyle(static_cast<int>(value_));
  if (chosen >= 0 && model) {
    value_ = chosen;
    // ChangeValue stores the value and also notifies the views, so no separate notification is
    // needed.
    model->ChangeValue(wxVariant(value_), item, col);
  }
  return true;
}
