/*
 * Draws a packed colour in a table cell and edits it, the colour through the colour dialog and the
 * alpha through a slider in a popup. One byte is kept per channel, red lowest, then green, blue
 * and alpha. ActivateCell notes the model, item and column, because the slider reports its moves
 * after that call has returned; both ways of editing end in StoreValue, which relies on these
 * notes.
 */
#include "gui/tables/nxColorRenderer.h"

#include <wx/colordlg.h>
#include <wx/dc.h>
#include <wx/panel.h>
#include <wx/popupwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>

namespace {

// For 0x80FF4020, k = 1 shifts by 8 and gives 0x40, the green. The mask also drops the sign bits
// of a value that arrives negative where long has 32 bits.
int Channel(long long packed, int k) { return static_cast<int>((packed >> (8 * k)) & 0xFF); }

}  // namespace

nxColorRenderer::nxColorRenderer(int width, int height, bool showAlpha)
    : wxDataViewCustomRenderer("long", wxDATAVIEW_CELL_ACTIVATABLE, wxALIGN_CENTRE),
      width_(width),
      height_(height),
      parts_(1 + (showAlpha ? 1 : 0)) {}

nxColorRenderer::~nxColorRenderer() {
  // The popup is a child of the table and would outlive a renderer whose
  // column is removed; its slider must not call back into a dead one.
  if (popup_) popup_->Destroy();
}

bool nxColorRenderer::SetValue(const wxVariant &value) {
  value_ = value.GetLong();
  return true;
}

bool nxColorRenderer::GetValue(wxVariant &value) const {
  value = static_cast<long>(value_);
  return true;
}

bool nxColorRenderer::Render(wxRect cell, wxDC *dc, int) {
  cell.Deflate(2);
  const int x = cell.x, y = cell.y, w = cell.width, h = cell.height;
  const int r = Channel(value_, 0), g = Channel(value_, 1), b = Channel(value_, 2);
  dc->SetPen(*wxTRANSPARENT_PEN);
  dc->SetBrush(wxBrush(wxColour(r, g, b), wxBRUSHSTYLE_SOLID));
  // With one part the plain colour fills the cell; with two it takes the left half and the alpha
  // pattern the right.
  dc->DrawRectangle(x, y, w / parts_, h);
  if (parts_ == 2) {
    const int a = Channel(value_, 3);
    const wxColour light(Blend(r, a, LIGHT_GREY), Blend(g, a, LIGHT_GREY), Blend(b, a, LIGHT_GREY));
    const wxColour dark(Blend(r, a, DARK_GREY), Blend(g, a, DARK_GREY), Blend(b, a, DARK_GREY));
    // Four tiles form a checkerboard over the right half: for w = 40 they start 20 and 30 from the
    // left, each 10 wide. The lower tiles take h - h / 2 so that an odd height leaves no gap.
    dc->SetBrush(wxBrush(light, wxBRUSHSTYLE_SOLID));
    dc->DrawRectangle(x + 2 * w / 4, y, w / 4, h / 2);
    dc->DrawRectangle(x + 3 * w / 4, y + h / 2, w / 4, h - h / 2);
    dc->SetBrush(wxBrush(dark, wxBRUSHSTYLE_SOLID));
    dc->DrawRectangle(x + 3 * w / 4, y, w / 4, h / 2);
    dc->DrawRectangle(x + 2 * w / 4, y + h / 2, w / 4, h - h / 2);
  }
  return true;
}

bool nxColorRenderer::ActivateCell(const wxRect &cell, wxDataViewModel *model,
                                   const wxDataViewItem &item, unsigned int col,
                                   const wxMouseEvent *mouseEvent) {
  model_ = model;
  item_ = item;
  column_ = col;
  // Kept apart from value_, which SetValue overwrites whenever another cell of the column is
  // drawn; OnAlpha takes the colour bytes from here while the popup is open.
  activatedValue_ = value_;
  // Activation from the keyboard has no mouse event; x = 0 then leads to the colour dialog.
  const int x = mouseEvent ? mouseEvent->GetX() : 0;

  wxDataViewCtrl *table = GetOwner() ? GetOwner()->GetOwner() : nullptr;
  if (parts_ == 2 && x > width_ / 2 && table) {
    // The popup is built at the first use and reused afterwards. Its slider handler holds this
    // renderer's pointer, which is why the destructor has to destroy the popup.
    if (!popup_) {
      wxPopupTransientWindow *popup = new wxPopupTransientWindow(table, wxBORDER_NONE);
      wxPanel *panel = new wxPanel(popup);
      wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
      slider_ = new wxSlider(panel, wxID_ANY, 0, 0, 255, wxDefaultPosition, wxSize(-1, 128),
                             wxSL_VERTICAL | wxSL_INVERSE, wxDefaultValidator, "slider");
      slider_->Bind(wxEVT_SLIDER, [this](wxCommandEvent &e) { OnAlpha(e.GetInt()); });
      sizer->Add(slider_, 0, wxALL, 0);
      panel->SetSizer(sizer);
      sizer->Fit(panel);
      popup->SetClientSize(panel->GetSize());
      popup_ = popup;
    }
    slider_->SetValue(Channel(value_, 3));
    // Just below the cell, centred on the middle of the alpha half.
    const wxSize size = popup_->GetSize();
    // With cell.x = 100, width_ = 40 and a popup 20 wide, the left edge is 100 + 30 - 10 = 120 and
    // the centre 130.
    const wxPoint corner =
        table->ClientToScreen(wxPoint(cell.x + 3 * width_ / 4 - size.x / 2, cell.y));
    popup_->Position(corner, wxSize(0, height_ + 1));
    popup_->Popup();
    return true;
  }

  const wxColour chosen =
      ChooseColour(wxColour(Channel(value_, 0), Channel(value_, 1), Channel(value_, 2)));
  // A cancelled dialog returns an invalid colour, and nothing is stored.
  if (!chosen.IsOk()) return false;
  // The alpha byte is carried over from the old value; the dialog's result replaces the lower
  // three bytes.
  StoreValue((value_ & 0xFF000000LL) | chosen.Red() | (chosen.Green() << 8) |
             (chosen.Blue() << 16));
  return true;
}

wxColour nxColorRenderer::ChooseColour(const wxColour &initial) {
  return wxGetColourFromUser(nullptr, initial, wxString());
}

void nxColorRenderer::OnAlpha(int alpha) {
  StoreValue((static_cast<long long>(alpha & 0xFF) << 24) | (activatedValue_ & 0xFFFFFF));
}

// Without a model or a valid item just value_ changes. SetValue on the model does not notify the
// views, so ItemChanged has to follow for the cell to be redrawn.
void nxColorRenderer::StoreValue(long long packed) {
  value_ = packed;
  if (!model_ || !item_.IsOk()) return;
  model_->SetValue(wxVariant(static_cast<long>(packed)), item_, column_);
  model_->ItemChanged(item_);
}
