/*
 * Builds a row of colour fields and swatch buttons and keeps it in step with a byte array owned by
 * the caller. Edits flow from the fields through OnValueChanged and Update into the array and then
 * to the swatches. SetColour goes the other way, pushing given numbers into fields, array and
 * swatches.
 */
#include "gui/controls/nxColourTool.h"

#include <algorithm>

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/common/Events.h"
#include "gui/controls/nxSpinCtrl.h"

namespace {

unsigned char ToByte(int v) { return static_cast<unsigned char>(std::min(255, std::max(0, v))); }

}  // namespace

// The controls keep pointers to row and to row.values, so row must stay at the same address as
// long as they live.
wxBoxSizer *CreateColourRow(nxColourTool &row, wxWindow *parent, int spinId, int buttonId,
                            const wxString &label, unsigned char *colour, int components) {
  const bool withAlpha = components == 4;
  row.colour = colour;
  // Copies four bytes whatever components says, so the array must hold four even for a row without
  // alpha.
  for (int k = 0; k < 4; k++) row.values[k] = colour[k];

  if (!label.empty())
    row.label = new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                 "staticText");
  const wxSize spinSize(9 * parent->GetCharWidth() + 5, -1);
  // Pointers to the members let the loop store each new field; with three components row.alpha is
  // not assigned.
  nxSpinCtrl **fields[4] = {&row.red, &row.green, &row.blue, &row.alpha};
  for (int k = 0; k < (withAlpha ? 4 : 3); k++) {
    nxSpinCtrl *spin = new nxSpinCtrl(parent, spinId, &row.values[k], wxDefaultPosition,
                                      spinSize, wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 255,
                                      "wxSpinCtrl");
    // Bound on the field itself, so the colour is written before the
    // field's own handling and the dialog see the event.
    spin->Bind(wxEVT_SPINCTRL, &nxColourTool::OnValueChanged, &row);
    spin->Bind(ValueChangedEvent, &nxColourTool::OnValueChanged, &row);
    *fields[k] = spin;
  }
  row.button = new nxColourButton(parent, buttonId, colour, components, &row);
  if (withAlpha) row.alphaButton = new nxAlphaButton(parent, wxID_ANY, colour, &row);

  wxBoxSizer *sizer = new wxBoxSizer(wxHORIZONTAL);
  const int centred = wxALIGN_CENTER_VERTICAL | wxLEFT;
  if (row.label) sizer->Add(row.label, 0, centred, 5);
  sizer->Add(row.red, 0, centred, 1);
  sizer->Add(row.green, 0, centred, 5);
  sizer->Add(row.blue, 0, centred, 5);
  if (row.alpha) sizer->Add(row.alpha, 0, centred, 5);
  sizer->Add(row.button, 0, centred, 5);
  if (row.alphaButton) sizer->Add(row.alphaButton, 0, centred, 2);
  return sizer;
}

void nxColourTool::OnValueChanged(wxCommandEvent &event) {
  Update();
  event.Skip();
}

void nxColourTool::Update() {
  // A row without an array has nothing to update; its numbers live in the fields alone.
  if (!colour) return;
  // The fields' range keeps their values in 0..255; the clamp only guards
  // a byte against a value set past the range by other means.
  colour[0] = ToByte(red->GetValue());
  colour[1] = ToByte(green->GetValue());
  colour[2] = ToByte(blue->GetValue());
  if (alpha) {
    colour[3] = ToByte(alpha->GetValue());
    // Repainted once all four bytes are written, because its swatch mixes colour and alpha.
    if (alphaButton) alphaButton->UpdateBitmap();
  }
  // The colour button holds a copy, so it has to be handed the new bytes.
  if (button) button->SetColour(colour);
}

void nxColourTool::SetColour(int r, int g, int b, int a) {
  const unsigned char bytes[4] = {ToByte(r), ToByte(g), ToByte(b), ToByte(a)};
  nxSpinCtrl *fields[4] = {red, green, blue, alpha};
  for (int k = 0; k < 4; k++)
    if (fields[k]) fields[k]->SetValue(bytes[k]);
  // The fourth byte is written even when the row has no alpha field, so the argument a matters
  // there too.
  if (colour)
    for (int k = 0; k < 4; k++) colour[k] = bytes[k];
  if (button && colour) button->SetColour(colour);
  if (alphaButton) alphaButton->UpdateBitmap();
}

void nxColourTool::Enable(bool enable) {
  wxWindow *controls[] = {label, red, green, blue, alpha, button, alphaButton};
  for (wxWindow *w : controls)
    if (w) w->Enable(enable);
}
