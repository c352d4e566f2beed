// The modal phase question asked before one-phase operations.
#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/testing.h>

#include "GuiTest.h"
#include "base/Object.h"
#include "core/model/Crystal.h"
#include "gui/controls/DlgLayerSelect.h"

namespace {

// Checks which phases the modal question lets the user choose and which index it reports after OK.
// The fixture's phase list is filled first, then handed to a dialog on the stack whose radio
// buttons are found by identifier. One test reads their enabled state; the other sends a click
// from a modal hook and reads the selection back.
class LayerSelect : public GuiTest {
 protected:
  // Phases titled "A", "B", ... with the given content bits.
  void MakePhases(std::initializer_list<unsigned char> flags) {
    char title[2] = "A";
    for (unsigned char f : flags) {
      Crystal *c = new Crystal(3);
      c->title_ = title;
      c->contentFlags_ = f;
      phases.add(c);
      title[0]++;
    }
  }
  wxRadioButton *Button(wxDialog *dialog, int i) {
    return dynamic_cast<wxRadioButton *>(
        dialog->FindWindow(DlgLayerSelect::kFirstButtonId + i));
  }
  ObjVector<Crystal> phases;
};

TEST_F(LayerSelect, PhasesWithoutTheRequiredDataCannotBeChosen) {
  // Required bits 2 (volumetric data); 17 (sites in a periodic lattice).
  MakePhases({0x13, 0x11, 0x01});
  // A phase needs every required bit: 0x01 shares bit 1 with 17 (0x11) yet is disabled, while 0
  // asks for nothing and enables all three.
  struct Case {
    int required;
    std::vector<bool> enabled;
  } cases[] = {{2, {true, false, false}}, {17, {true, true, false}}, {0, {true, true, true}}};
  for (const Case &c : cases) {
    DlgLayerSelect dialog(frame, wxID_ANY, phases, c.required, "Select Layer");
    for (int i = 0; i < 3; i++) {
      wxRadioButton *b = Button(&dialog, i);
      ASSERT_NE(nullptr, b);
      EXPECT_EQ(std::string(1, char('A' + i)), std::string(b->GetLabel().utf8_str()));
      EXPECT_EQ(c.enabled[i], b->IsEnabled()) << "required " << c.required << " phase " << i;
    }
    // Phase 0 has 0x13, which covers the bits of each case, so the selection starts at 0 every
    // time.
    EXPECT_EQ(0, dialog.GetSelection());
  }
}

// Clicks the radio button of phase `phase` and confirms with OK.
class ClickAndConfirm : public wxExpectModalBase<DlgLayerSelect, ClickAndConfirm> {
 public:
  explicit ClickAndConfirm(int phase) : phase_(phase) {}

 protected:
  int OnInvoked(DlgLayerSelect *dialog) const override {
    wxWindow *button = dialog->FindWindow(DlgLayerSelect::kFirstButtonId + phase_);
    wxCommandEvent click(wxEVT_RADIOBUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    // This value becomes the result of ShowModal without the modal loop running, so the click must
    // already have been delivered by hand above.
    return wxID_OK;
  }

 private:
  int phase_;
};

TEST_F(LayerSelect, TheClickedPhaseIsConfirmedWithOK) {
  MakePhases({0x11, 0x11, 0x11});
  DlgLayerSelect dialog(frame, wxID_ANY, phases, 17, "Select Layer");
  dialog.Show();
  SaveScreenshot(&dialog, "layer_select");
  dialog.Hide();
  int result = 0;
  wxTEST_DIALOG(result = dialog.ShowModal(), ClickAndConfirm(2));
  EXPECT_EQ(wxID_OK, result);
  EXPECT_EQ(2, dialog.GetSelection());
}

}  // namespace
