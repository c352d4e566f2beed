// The swatch buttons of a colour row and the alpha popup.
#include <algorithm>

#include <wx/colordlg.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>

#include "gui/controls/nxColourTool.h"
#include "gui/controls/nxSpinCtrl.h"

// Shows a row's colour and alpha as small swatches and lets the user change them through a colour
// dialog or a popup slider. The colour swatch paints from its own copy of the bytes, while the
// alpha swatch paints straight from the array it was given, so a change to that array must be
// followed by its UpdateBitmap. A click on the colour swatch asks the ColourAsker, then updates
// the copy, the row's fields and the row's array in that order. The slider reports to SetAlpha of
// the button that opened it, which changes byte, field and swatch together.
wxBEGIN_EVENT_TABLE(nxColourButton, wxBitmapButton)
  EVT_BUTTON(wxID_ANY, nxColourButton::OnButton)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(AlphaTransientPopup, wxPopupTransientWindow)
  EVT_COMMAND_SCROLL(wxID_ANY, AlphaTransientPopup::OnScroll)
wxEND_EVENT_TABLE()

namespace {

const int kSwatch = 16;

wxBitmap NewSwatch() { return wxBitmap(kSwatch, kSwatch, 24); }

}  // namespace

// The result is a reference to one static object, so assigning to it replaces the asker for later
// clicks. The default opens the wx dialog, which gives an invalid colour on cancel.
ColourAsker &ColourChooserAsker() {
  static ColourAsker asker = [](wxWindow *parent, const wxColour &initial) {
    return wxGetColourFromUser(parent, initial, wxEmptyString);
  };
  return asker;
}

// ---- nxColourButton

nxColourButton::nxColourButton(wxWindow *parent, wxWindowID id, const unsigned char *colour,
                               int size, nxColourTool *row)
    : colour_{0, 0, 0, 255}, size_(size == 4 ? 4 : 3), row_(row) {
  // The caller must supply size_ bytes: four when size is 4, otherwise three, in which case alpha
  // stays at 255.
  for (int k = 0; k < size_; k++) colour_[k] = colour[k];
  Create(parent, id, NewSwatch(), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
         "button");
  UpdateBitmap();
}

void nxColourButton::UpdateBitmap() {
  wxBitmap bitmap = NewSwatch();
  {
    // The inner block ends the DC before SetBitmapLabel, because a bitmap must not be used
    // elsewhere while a memory DC still has it selected.
    wxMemoryDC dc(bitmap);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(colour_[0], colour_[1], colour_[2]), wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, kSwatch, kSwatch);
  }
  SetBitmapLabel(bitmap);
}

// Changes only this button's copy and picture; the row's fields and array are left to the caller.
void nxColourButton::SetColour(const unsigned char *colour) {
  for (int k = 0; k < size_; k++) colour_[k] = colour[k];
  UpdateBitmap();
}

void nxColourButton::GetColour(unsigned char *colour) const {
  for (int k = 0; k < size_; k++) colour[k] = colour_[k];
}

void nxColourButton::OnButton(wxCommandEvent &event) {
  const wxColour chosen =
      ColourChooserAsker()(this, wxColour(colour_[0], colour_[1], colour_[2]));
  if (!chosen.IsOk()) return;  // cancelled: the click stops here
  colour_[0] = chosen.Red();
  colour_[1] = chosen.Green();
  colour_[2] = chosen.Blue();
  UpdateBitmap();
  if (row_) {
    // nxSpinCtrl::SetValue also stores the number in the variable bound to the field, so the two
    // stay equal.
    row_->red->SetValue(colour_[0]);
    row_->green->SetValue(colour_[1]);
    row_->blue->SetValue(colour_[2]);
    // A choice sets red, green and blue only: an alpha set through the
    // popup since the row was last refreshed stays as it is.
    if (row_->colour) {
      for (int k = 0; k < 3; k++) row_->colour[k] = colour_[k];
      colour_[3] = row_->colour[3];
    }
    // Comes after the shared bytes are written, since the alpha swatch reads them when it paints.
    if (row_->alphaButton) row_->alphaButton->UpdateBitmap();
  }
  // The dialog learns of the choice from this click.
  event.Skip();
}

// ---- nxAlphaButton

nxAlphaButton::nxAlphaButton(wxWindow *parent, wxWindowID id, unsigned char *colour,
                             nxColourTool *row)
    : colour_(colour), row_(row) {
  Create(parent, id, NewSwatch(), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
         "button");
  Bind(wxEVT_BUTTON, &nxAlphaButton::OnButton, this);
  UpdateBitmap();
}

nxAlphaButton::~nxAlphaButton() {
  // The popup is a child of the button's parent, so it would outlive the button and keep an owner_
  // that points to nothing.
  if (popup_) popup_->Destroy();
}

void nxAlphaButton::UpdateBitmap() {
  const int a = colour_[3];
  unsigned char light[3], dark[3];
  for (int k = 0; k < 3; k++) {
    light[k] = static_cast<unsigned char>(AlphaSwatchLight(colour_[k], a));
    dark[k] = static_cast<unsigned char>(AlphaSwatchDark(colour_[k], a));
  }
  wxBitmap bitmap = NewSwatch();
  {
    const int w = kSwatch, h = kSwatch;
    wxMemoryDC dc(bitmap);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(light[0], light[1], light[2]), wxBRUSHSTYLE_SOLID));
    // Four squares of 8 by 8 pixels make a checkerboard: light at top left and bottom right, dark
    // in the other two corners.
    dc.DrawRectangle(0, 0, w / 2, h / 2);
    dc.DrawRectangle(w / 2, h / 2, w / 2, h / 2);
    dc.SetBrush(wxBrush(wxColour(dark[0], dark[1], dark[2]), wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(w / 2, 0, w / 2, h / 2);
    dc.DrawRectangle(0, h / 2, w / 2, h / 2);
  }
  SetBitmapLabel(bitmap);
}

void nxAlphaButton::SetAlpha(int a) {
  // Clamping before the cast turns 300 into 255 and -5 into 0; the cast alone would wrap them to
  // 44 and 251.
  colour_[3] = static_cast<unsigned char>(std::min(255, std::max(0, a)));
  if (row_ && row_->alpha) row_->alpha->SetValue(colour_[3]);
  UpdateBitmap();
}

void nxAlphaButton::OnButton(wxCommandEvent &) {
  // Made at the first click and used again for later ones.
  if (!popup_) popup_ = new AlphaTransientPopup(GetParent(), this);
  const wxPoint origin =
      ClientToScreen(PopupOrigin(GetSize().GetWidth(), popup_->GetSize().GetWidth()));
  // Below the button, or wherever the screen edge leaves room.
  popup_->Position(origin, wxSize(0, GetSize().GetHeight()));
  // Set at each opening, because the alpha may have been changed through its field since the last
  // one.
  popup_->SetValue(colour_[3]);
  popup_->Popup();
}

// ---- AlphaTransientPopup

AlphaTransientPopup::AlphaTransientPopup(wxWindow *parent, nxAlphaButton *owner)
    : wxPopupTransientWindow(parent, wxBORDER_NONE), owner_(owner) {
  wxPanel *panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  // The range is that of an alpha byte, and wxSL_INVERSE puts 255 at the top of the vertical
  // slider.
  slider_ = new wxSlider(panel, wxID_ANY, 0, 0, 255, wxDefaultPosition, wxSize(-1, 128),
                         wxSL_VERTICAL | wxSL_INVERSE, wxDefaultValidator, "slider");
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(slider_, 0, 0, 0);
  panel->SetSizer(sizer);
  sizer->Fit(panel);
  // Needs the Fit above: the panel first takes the slider's size, then the popup takes the
  // panel's.
  SetClientSize(panel->GetSize());
}

void AlphaTransientPopup::SetValue(int value) { slider_->SetValue(value); }

void AlphaTransientPopup::OnScroll(wxScrollEvent &event) {
  // Applied at each scroll event, so field and swatch follow the slider while it is dragged.
  if (owner_) owner_->SetAlpha(slider_->GetValue());
  event.Skip();
}
