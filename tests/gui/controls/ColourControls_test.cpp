// The colour row of the dialogs: its spin fields, the colour button with the
// colour chooser, the alpha button with its swatch and popup slider, and how
// each of them keeps the bound colour and the others in step.
#include <gtest/gtest.h>

#include <vector>

#include <wx/colordlg.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/testing.h>

#include "GuiTest.h"
#include "gui/controls/nxColourTool.h"
#include "gui/controls/nxSpinCtrl.h"

namespace {

// Answers the colour chooser with `answer` while in scope (the native GTK
// chooser reads its answer from its own widget, which a test cannot fill),
// remembering the colour it was opened with.
class PickColour {
 public:
  explicit PickColour(const wxColour &answer) : saved_(ColourChooserAsker()) {
    ColourChooserAsker() = [this, answer](wxWindow *parent, const wxColour &initial) {
      this->parent = parent;
      this->initial = initial;
      return answer;
    };
  }
  ~PickColour() { ColourChooserAsker() = saved_; }
  wxWindow *parent = nullptr;
  wxColour initial;

 private:
  ColourAsker saved_;
};

wxColour PixelOf(const wxBitmap &bitmap, int x, int y) {
  const wxImage img = bitmap.ConvertToImage();
  return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
}

class ColourControls : public GuiTest {
 protected:
  // Builds a row into the test panel and records every event that reaches
  // the panel from it, as a dialog would receive them.
  void MakeRow(int components, const wxString &label = "Colour: ") {
    frame->SetSize(900, 200);  // room for the whole row
    wxBoxSizer *s = CreateColourRow(row, panel, 41, 42, label, colour, components);
    wxBoxSizer *outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(s, 0, wxALL, 10);
    panel->SetSizer(outer);
    panel->Layout();
    panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent &e) { buttonIds.push_back(e.GetId()); });
    panel->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent &e) { spinIds.push_back(e.GetId()); });
    Pump();
  }
  // The user types `v` into a spin field and commits it.
  static void Spin(nxSpinCtrl *field, int v) {
    field->wxSpinCtrl::SetValue(v);
    wxSpinEvent event(wxEVT_SPINCTRL, field->GetId());
    event.SetEventObject(field);
    event.SetPosition(v);
    field->GetEventHandler()->ProcessEvent(event);
  }
  static void Click(wxWindow *button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  }

  nxColourTool row;
  unsigned char colour[4] = {10, 20, 30, 40};
  std::vector<int> buttonIds, spinIds;
};

TEST_F(ColourControls, ARowIsBuiltAroundItsBoundColour) {
  nxColourTool fresh;
  EXPECT_FALSE(fresh.IsBound());
  EXPECT_EQ(fresh.red, nullptr);
  EXPECT_EQ(fresh.alphaButton, nullptr);

  MakeRow(4);
  EXPECT_TRUE(row.IsBound());
  EXPECT_EQ(row.colour, colour);
  ASSERT_NE(row.label, nullptr);
  EXPECT_EQ(row.label->GetLabel(), "Colour: ");
  EXPECT_EQ(row.label->GetName(), "staticText");
  const nxSpinCtrl *fields[4] = {row.red, row.green, row.blue, row.alpha};
  for (int k = 0; k < 4; k++) {
    ASSERT_NE(fields[k], nullptr);
    EXPECT_EQ(fields[k]->GetValue(), colour[k]);
    EXPECT_EQ(row.values[k], colour[k]);
    EXPECT_EQ(fields[k]->GetId(), 41);
    EXPECT_EQ(fields[k]->GetMin(), 0);
    EXPECT_EQ(fields[k]->GetMax(), 255);
    EXPECT_EQ(fields[k]->GetName(), "wxSpinCtrl");
  }
  EXPECT_EQ(row.button->GetId(), 42);
  EXPECT_EQ(row.button->GetName(), "button");
  ASSERT_NE(row.alphaButton, nullptr);
  EXPECT_EQ(row.alphaButton->GetName(), "button");
  // Left to right: label, red, green, blue, alpha, colour, alpha swatch.
  std::vector<wxWindow *> order = {row.label, row.red, row.green, row.blue,
                                   row.alpha, row.button, row.alphaButton};
  for (size_t k = 1; k < order.size(); k++)
    EXPECT_LT(order[k - 1]->GetPosition().x, order[k]->GetPosition().x) << k;
  SaveScreenshot(frame, "ColourControls_row");

  row.Enable(false);
  for (wxWindow *w : order) EXPECT_FALSE(w->IsEnabled());
  row.Enable(true);
  for (wxWindow *w : order) EXPECT_TRUE(w->IsEnabled());
}

TEST_F(ColourControls, ASpinFieldEditsTheBoundColourAndTellsTheDialog) {
  MakeRow(3, "");
  EXPECT_EQ(row.label, nullptr);
  EXPECT_EQ(row.alpha, nullptr);
  EXPECT_EQ(row.alphaButton, nullptr);
  Spin(row.red, 200);
  // Red follows, the fourth byte of a three-component row is left alone.
  EXPECT_EQ(colour[0], 200);
  EXPECT_EQ(colour[1], 20);
  EXPECT_EQ(colour[2], 30);
  EXPECT_EQ(colour[3], 40);
  EXPECT_EQ(row.values[0], 200);
  EXPECT_EQ(PixelOf(row.button->GetBitmapLabel(), 8, 8), wxColour(200, 20, 30));
  EXPECT_EQ(spinIds, std::vector<int>{41});
  EXPECT_TRUE(buttonIds.empty());
}

TEST_F(ColourControls, AnAlphaFieldSetsTheFourthByteAndRedrawsTheAlphaSwatch) {
  MakeRow(4);
  Spin(row.alpha, 255);
  EXPECT_EQ(colour[3], 255);
  EXPECT_EQ(row.values[3], 255);
  // Opaque: the plain colour in every quarter.
  for (wxPoint p : {wxPoint(2, 2), wxPoint(13, 2), wxPoint(2, 13), wxPoint(13, 13)})
    EXPECT_EQ(PixelOf(row.alphaButton->GetBitmapLabel(), p.x, p.y), wxColour(10, 20, 30));
}

TEST_F(ColourControls, SetColourWritesAllFourBytesWithoutAnEvent) {
  const struct {
    int components;
    int in[4];
    unsigned char out[4];
  } cases[] = {
      {3, {1, 2, 3, 4}, {1, 2, 3, 4}},  // the fourth byte too, on three components
      {4, {1, 2, 3, 4}, {1, 2, 3, 4}},
      // Values outside a byte are clamped rather than wrapped (300 would
      // otherwise become 44).
      {4, {300, -5, 256, -1}, {255, 0, 255, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.components);
    panel->DestroyChildren();
    row = nxColourTool();
    MakeRow(c.components);
    row.SetColour(c.in[0], c.in[1], c.in[2], c.in[3]);
    for (int k = 0; k < 4; k++) EXPECT_EQ(colour[k], c.out[k]) << k;
    EXPECT_EQ(row.red->GetValue(), c.out[0]);
    EXPECT_EQ(row.values[2], c.out[2]);
    if (row.alpha) {
      EXPECT_EQ(row.values[3], c.out[3]);
    }
    EXPECT_EQ(PixelOf(row.button->GetBitmapLabel(), 4, 4),
              wxColour(c.out[0], c.out[1], c.out[2]));
    EXPECT_TRUE(spinIds.empty());
    EXPECT_TRUE(buttonIds.empty());
  }
}

TEST_F(ColourControls, TheColourChooserSetsRedGreenBlueAndTellsTheDialog) {
  MakeRow(4);
  // Cancelled: nothing changes and the dialog hears nothing.
  wxTEST_DIALOG(Click(row.button), wxExpectDismissableModal<wxColourDialog>(wxID_CANCEL));
  EXPECT_EQ(colour[0], 10);
  EXPECT_TRUE(buttonIds.empty());

  // An alpha set through the popup since the last refresh survives a choice.
  row.alphaButton->SetAlpha(99);
  {
    PickColour pick(wxColour(1, 2, 250));
    Click(row.button);
    EXPECT_EQ(pick.parent, row.button);
    EXPECT_EQ(pick.initial, wxColour(10, 20, 30));
  }
  EXPECT_EQ(colour[0], 1);
  EXPECT_EQ(colour[1], 2);
  EXPECT_EQ(colour[2], 250);
  EXPECT_EQ(colour[3], 99);
  EXPECT_EQ(row.values[0], 1);
  EXPECT_EQ(row.blue->GetValue(), 250);
  EXPECT_EQ(row.alpha->GetValue(), 99);
  EXPECT_EQ(PixelOf(row.button->GetBitmapLabel(), 8, 8), wxColour(1, 2, 250));
  EXPECT_EQ(buttonIds, std::vector<int>{42});

  // A button used alone keeps the choice to itself.
  unsigned char own[4] = {5, 6, 7, 8};
  nxColourButton *alone = new nxColourButton(panel, 43, own, 3, nullptr);
  unsigned char out[4] = {0, 0, 0, 0};
  alone->GetColour(out);
  EXPECT_EQ(out[2], 7);
  EXPECT_EQ(alone->Colour()[3], 255);  // a three-byte button stays opaque
  {
    PickColour pick(wxColour(100, 110, 120));
    Click(alone);
  }
  alone->GetColour(out);
  EXPECT_EQ(out[0], 100);
  EXPECT_EQ(own[0], 5);
  EXPECT_EQ(buttonIds, (std::vector<int>{42, 43}));
}

TEST_F(ColourControls, TheAlphaSwatchIsACheckerboardOverTwoGreys) {
  const struct {
    unsigned char rgba[4];
    wxColour light, dark;
  } cases[] = {
      {{255, 0, 0, 128}, wxColour(204, 76, 76), wxColour(178, 50, 50)},
      {{0, 0, 0, 0}, wxColour(153, 153, 153), wxColour(102, 102, 102)},
      {{9, 99, 199, 255}, wxColour(9, 99, 199), wxColour(9, 99, 199)},
  };
  for (const auto &c : cases) {
    unsigned char bound[4] = {c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]};
    nxAlphaButton *b = new nxAlphaButton(panel, wxID_ANY, bound, nullptr);
    const wxBitmap bm = b->GetBitmapLabel();
    EXPECT_EQ(bm.GetWidth(), 16);
    EXPECT_EQ(PixelOf(bm, 0, 0), c.light);
    EXPECT_EQ(PixelOf(bm, 15, 15), c.light);
    EXPECT_EQ(PixelOf(bm, 8, 8), c.light);
    EXPECT_EQ(PixelOf(bm, 15, 0), c.dark);
    EXPECT_EQ(PixelOf(bm, 0, 15), c.dark);
    EXPECT_EQ(PixelOf(bm, 7, 8), c.dark);
    b->Destroy();
  }
}

TEST_F(ColourControls, ThePopupSliderSetsTheAlphaAndTheAlphaFieldFollows) {
  EXPECT_EQ(nxAlphaButton::PopupOrigin(30, 44), wxPoint(-7, 0));
  EXPECT_EQ(nxAlphaButton::PopupOrigin(30, 35), wxPoint(-2, 0));  // -2.5 toward zero

  MakeRow(4);
  frame->Raise();
  EXPECT_EQ(row.alphaButton->GetPopup(), nullptr);
  Click(row.alphaButton);
  AlphaTransientPopup *popup = row.alphaButton->GetPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(buttonIds.empty());  // the click stays with the button
  wxSlider *slider = popup->GetSlider();
  EXPECT_EQ(slider->GetName(), "slider");
  EXPECT_EQ(slider->GetMin(), 0);
  EXPECT_EQ(slider->GetMax(), 255);
  EXPECT_EQ(slider->GetValue(), 40);
  EXPECT_TRUE(slider->HasFlag(wxSL_VERTICAL));
  EXPECT_TRUE(slider->HasFlag(wxSL_INVERSE));
  Pump(100);
  EXPECT_TRUE(popup->IsShown());
  // Below the button, centred on it (the screen is large enough here).
  const wxRect b = row.alphaButton->GetScreenRect();
  const wxRect p = popup->GetScreenRect();
  EXPECT_EQ(p.y, b.y + b.height);
  EXPECT_EQ(p.x, b.x + (b.width - p.width) / 2);
  SaveScreenshot(frame, "ColourControls_alpha_popup");

  // Dragged to the top.
  slider->SetValue(255);
  wxScrollEvent drag(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), 255, wxVERTICAL);
  drag.SetEventObject(slider);
  slider->GetEventHandler()->ProcessEvent(drag);
  EXPECT_EQ(colour[3], 255);
  EXPECT_EQ(row.alpha->GetValue(), 255);
  EXPECT_EQ(row.values[3], 255);
  EXPECT_EQ(PixelOf(row.alphaButton->GetBitmapLabel(), 0, 15), wxColour(10, 20, 30));

  // The popup is made once and reused.
  popup->Dismiss();
  colour[3] = 7;
  Click(row.alphaButton);
  EXPECT_EQ(row.alphaButton->GetPopup(), popup);
  EXPECT_EQ(slider->GetValue(), 7);
  popup->Dismiss();
}

}  // namespace
