/*
 * Builds a box with a specular colour row and a shininess field, and converts between stored
 * shininess and percent. The colour part is left to CreateColourRow; OnShininess writes the
 * percentage back multiplied by 1.28.
 */
#include "gui/controls/nxMaterialTool.h"

#include <cmath>

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "gui/controls/nxSpinCtrl.h"

// Rounds to the nearest percent: 64 gives 50, and 10 gives 7.8125, shown as 8. Only an edit writes
// back, and 8 would then be stored as 10.24.
int nxMaterialTool::PercentOf(float s) {
  const double p = std::floor(static_cast<double>(s / 1.28f) + 0.5);
  // A stored value far outside 0..128 (or not a number) still gives an int;
  // the field shows it clamped to its range.
  if (!(p > -1e9)) return p != p ? 0 : -1000000000;
  if (p > 1e9) return 1000000000;
  // The limits above come first because converting a double outside the int range is undefined.
  return static_cast<int>(p);
}

wxStaticBoxSizer *nxMaterialTool::Create(wxWindow *parent, int id, int buttonId,
                                         unsigned char *colourBytes, float *shininessValue) {
  const int w = parent->GetCharWidth();
  shininess = shininessValue;
  percent = PercentOf(*shininess);
  wxStaticBoxSizer *box = new wxStaticBoxSizer(wxVERTICAL, parent, _("Material"));
  wxBoxSizer *row = CreateColourRow(colour, parent, id, buttonId, _("Specular: "), colourBytes, 3);
  wxStaticText *label = new wxStaticText(parent, wxID_ANY, _("Shininess (%): "), wxDefaultPosition,
                                         wxDefaultSize, 0, "staticText");
  spin = new nxSpinCtrl(parent, id, &percent, wxDefaultPosition, wxSize(9 * w + 5, -1),
                        wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 1, 100, "wxSpinCtrl");
  spin->Bind(wxEVT_SPINCTRL, &nxMaterialTool::OnShininess, this);
  row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 15);
  row->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  box->Add(row, 0, wxALIGN_CENTRE | wxRIGHT, 5);
  return box;
}

void nxMaterialTool::OnShininess(wxSpinEvent &event) {
  // Read from the field, not from percent: this bound handler runs before the field's own OnSpin
  // has stored the new number.
  const int n = spin->GetValue();
  if (shininess) *shininess = static_cast<float>(n) * 1.28f;
  event.Skip();
}
