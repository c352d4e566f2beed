// The two phase choosers: the strip with the spin field and the box of
// titles that announces a choice to its dialog, and the modal list of radio
// buttons, which never starts on a phase without the data an operation
// needs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>

#include "GuiTest.h"
#include "core/model/Crystal.h"
#include "gui/controls/DlgLayerSelect.h"
#include "gui/common/Events.h"
#include "gui/controls/nxLayerCombo.h"

namespace {

ObjVector<Crystal> Phases(const std::vector<std::pair<std::string, int>> &titlesAndFlags) {
  ObjVector<Crystal> phases;
  for (const auto &p : titlesAndFlags) {
    Crystal *c = new Crystal(3);
    c->title_ = p.first;
    c->contentFlags_ = static_cast<unsigned char>(p.second);
    phases.add(c);
  }
  return phases;
}

class PhaseChooser : public GuiTest {
 protected:
  nxLayerCombo *MakeCombo(const ObjVector<Crystal> &phases, long style) {
    nxLayerCombo *combo = new nxLayerCombo(panel, 42, phases, style);
    wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
    box->Add(combo, 0, wxEXPAND | wxALL, 5);
    panel->SetSizer(box);
    panel->Layout();
    // The dialog that owns the strip hears of each choice.
    panel->Bind(LayerChangedEvent, [this](wxCommandEvent &e) {
      heard.push_back(e.GetId());
      senders.push_back(e.GetEventObject());
    });
    Pump();
    return combo;
  }
  // The user picks entry i of the box.
  static void PickInBox(nxLayerCombo *combo, int i) {
    wxComboBox *box = combo->GetCombo();
    box->SetSelection(i);
    wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(i);
    box->GetEventHandler()->ProcessEvent(event);
  }
  // The user sets the spin field to n.
  static void TypeInSpin(nxLayerCombo *combo, int n) {
    wxSpinCtrl *spin = combo->GetSpin();
    spin->SetValue(n);
    wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
    event.SetEventObject(spin);
    event.SetPosition(n);
    spin->GetEventHandler()->ProcessEvent(event);
  }

  std::vector<int> heard;
  std::vector<wxObject *> senders;
};

TEST_F(PhaseChooser, TheStripStartsOnTheFirstPhase) {
  ObjVector<Crystal> phases = Phases({{"Quartz", 0}, {"Calcite", 0}, {"Halite", 0}});
  nxLayerCombo *combo = MakeCombo(phases, wxCB_READONLY);
  EXPECT_EQ(combo->index_, 0);
  EXPECT_EQ(combo->GetSpin()->GetValue(), 1);
  EXPECT_EQ(combo->GetSpin()->GetMin(), 1);
  EXPECT_EQ(combo->GetSpin()->GetMax(), 3);
  EXPECT_EQ(combo->GetCombo()->GetValue(), "Quartz");
  ASSERT_EQ(combo->GetLayerCount(), 3);
  std::string name;
  combo->GetLayerName(2, name);
  EXPECT_EQ(name, "Halite");
  combo->GetLayerName(3, name);
  EXPECT_EQ(name, "");
  SaveScreenshot(frame, "PhaseChooser_strip");
}

TEST_F(PhaseChooser, AChoiceInTheBoxOrTheSpinFieldIsAnnouncedOnce) {
  ObjVector<Crystal> phases = Phases({{"Quartz", 0}, {"Calcite", 0}, {"Halite", 0}});
  nxLayerCombo *combo = MakeCombo(phases, wxCB_READONLY);

  PickInBox(combo, 2);
  EXPECT_EQ(combo->index_, 2);
  EXPECT_EQ(combo->GetSpin()->GetValue(), 3);
  EXPECT_EQ(heard, std::vector<int>{42});
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], combo);

  TypeInSpin(combo, 2);
  EXPECT_EQ(combo->index_, 1);
  EXPECT_EQ(combo->GetCombo()->GetSelection(), 1);
  EXPECT_EQ(combo->GetCombo()->GetValue(), "Calcite");
  EXPECT_EQ(heard.size(), 2u);
  // The same number again is no new choice.
  TypeInSpin(combo, 2);
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(PhaseChooser, SetLayerOutsideTheListKeepsTheChoiceAndSendsNothing) {
  ObjVector<Crystal> phases = Phases({{"Quartz", 0}, {"Calcite", 0}, {"Halite", 0}});
  nxLayerCombo *combo = MakeCombo(phases, wxCB_READONLY);
  EXPECT_EQ(combo->SetLayer(1), 1);
  EXPECT_EQ(combo->GetSpin()->GetValue(), 2);
  combo->GetSpin()->SetValue(3);
  const struct {
    int asked, index;
  } cases[] = {{5, 1}, {3, 1}, {-1, 1}, {2, 2}, {0, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(combo->SetLayer(c.asked), c.index) << c.asked;
    EXPECT_EQ(combo->index_, c.index) << c.asked;
    EXPECT_EQ(combo->GetCombo()->GetSelection(), c.index) << c.asked;
    EXPECT_EQ(combo->GetSpin()->GetValue(), c.index + 1) << c.asked;
  }
  EXPECT_TRUE(heard.empty());
}

// Runs `dialog` modally; while it is up, `inside` acts on it.
int RunModal(DlgLayerSelect &dialog, const std::function<void()> &inside) {
  wxTheApp->CallAfter([&] {
    inside();
    // A test that did not end the run ends it as the close box does.
    if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
  });
  return dialog.ShowModal();
}

void Click(wxWindow *w, wxEventType type) {
  wxCommandEvent event(type, w->GetId());
  event.SetEventObject(w);
  w->GetEventHandler()->ProcessEvent(event);
}

// Confirming without a choice must not hand the operation a phase that
// lacks its data; with no such phase at all there is nothing to confirm.
TEST_F(PhaseChooser, TheListNeverStartsOnAPhaseWithoutTheData) {
  ObjVector<Crystal> phases = Phases({{"Sites", 0x11}, {"Density", 0x13}, {"More", 0x13}});
  DlgLayerSelect dialog(frame, wxID_ANY, phases, 2, "Select Layer");
  wxWindow *ok = dialog.FindWindow(wxID_OK);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(dialog.GetSelection(), 1);
  auto *second = dynamic_cast<wxRadioButton *>(dialog.FindWindow(DlgLayerSelect::kFirstButtonId + 1));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->GetValue());
  EXPECT_TRUE(ok->IsEnabled());
  const int result = RunModal(dialog, [&] {
    SaveScreenshot(&dialog, "PhaseChooser_list");
    Click(ok, wxEVT_BUTTON);
  });
  EXPECT_EQ(result, wxID_OK);
  EXPECT_EQ(dialog.GetSelection(), 1);

  ObjVector<Crystal> none = Phases({{"Sites", 0x11}});
  DlgLayerSelect empty(frame, wxID_ANY, none, 2, "Select Layer");
  EXPECT_FALSE(empty.FindWindow(wxID_OK)->IsEnabled());
  EXPECT_EQ(RunModal(empty, [] {}), wxID_CANCEL);
}

}  // namespace
