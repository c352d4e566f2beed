// The element picker: the element a click picks, what Escape and the close
// box give, and where the table puts the elements.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/uiaction.h>

#include "GuiTest.h"
#include "gui/controls/DlgPeriodicTable.h"

namespace {

// Shows `dialog` modally; once it is up, `inside` runs on it. Returns what
// ShowModal returned.
int RunModal(DlgPeriodicTable &dialog, const std::function<void()> &inside) {
  bool ran = false;
  wxTheApp->CallAfter([&] {
    ran = true;
    PumpUntil([&] { return dialog.IsShownOnScreen(); });
    Pump(100);
    inside();
  });
  const int result = dialog.ShowModal();
  EXPECT_TRUE(ran);
  return result;
}

wxButton *ButtonOf(wxWindow *dialog, int z) {
  return dynamic_cast<wxButton *>(dialog->FindWindow(DlgPeriodicTable::IdOfElement(z)));
}

class PeriodicTable : public GuiTest {};

TEST_F(PeriodicTable, EveryElementHasItsButtonAndIdentifier) {
  DlgPeriodicTable dialog(frame, wxID_ANY, "Periodic Table");
  const struct {
    int z;
    const char *symbol;
    int id;
  } known[] = {{1, "H", 10000},   {2, "He", 10001},  {56, "Ba", 10055}, {72, "Hf", 10056},
               {88, "Ra", 10072}, {104, "Rf", 10073}, {111, "Rg", 10080}, {57, "La", 10088},
               {71, "Lu", 10102}, {89, "Ac", 10103}, {103, "Lr", 10117}, {26, "Fe", 10025}};
  for (const auto &k : known) {
    EXPECT_EQ(DlgPeriodicTable::IdOfElement(k.z), k.id) << k.symbol;
    wxButton *b = ButtonOf(&dialog, k.z);
    ASSERT_NE(b, nullptr) << k.symbol;
    EXPECT_EQ(b->GetLabel(), k.symbol);
  }
  // One button per element, each identifier once; the seven numbers after
  // Rg belong to nobody.
  int buttons = 0;
  for (int id = 10000; id <= 10117; id++) {
    wxButton *b = dynamic_cast<wxButton *>(dialog.FindWindow(id));
    if (id >= 10081 && id <= 10087) {
      EXPECT_EQ(b, nullptr) << id;
      continue;
    }
    ASSERT_NE(b, nullptr) << id;
    buttons++;
  }
  EXPECT_EQ(buttons, 111);
  for (int z = 1; z <= 111; z++)
    EXPECT_EQ(ButtonOf(&dialog, z)->GetLabel(), DlgPeriodicTable::SymbolOfElement(z)) << z;
  EXPECT_EQ(DlgPeriodicTable::IdOfElement(0), -1);
  EXPECT_EQ(DlgPeriodicTable::IdOfElement(112), -1);
  EXPECT_EQ(dialog.GetSymbol(), "");
}

TEST_F(PeriodicTable, ElementsStandInTheirGroupsAndPeriods) {
  DlgPeriodicTable dialog(frame, wxID_ANY, "Periodic Table", wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  dialog.Layout();
  dialog.Show();
  Pump(200);
  auto at = [&](int z) { return ButtonOf(&dialog, z)->GetPosition(); };
  // Same group, same column: alkali metals, iron's group, the noble gases,
  // and the group-3 column of period 6 and 7 taken by the f-block.
  for (int z : {3, 11, 19, 37, 55, 87}) EXPECT_EQ(at(z).x, at(1).x) << z;
  for (int z : {44, 76, 108}) EXPECT_EQ(at(z).x, at(26).x) << z;
  for (int z : {10, 18, 36, 54, 86}) EXPECT_EQ(at(z).x, at(2).x) << z;
  for (int z : {13, 31, 49, 81}) EXPECT_EQ(at(z).x, at(5).x) << z;
  EXPECT_EQ(at(72).x, at(40).x);  // Hf under Zr
  EXPECT_EQ(at(104).x, at(72).x);  // Rf under Hf
  EXPECT_EQ(at(111).x, at(79).x);  // Rg under Au
  // Same period, same row; periods step downwards.
  for (int z = 19; z <= 36; z++) EXPECT_EQ(at(z).y, at(19).y) << z;
  EXPECT_EQ(at(2).y, at(1).y);
  EXPECT_LT(at(1).y, at(3).y);
  EXPECT_LT(at(55).y, at(87).y);
  // He at the far right, 17 columns from H; boron's group is 12 columns
  // from beryllium's across the empty d-block cells of period 2.
  const int step = at(20).x - at(19).x;
  EXPECT_GE(step, 36);
  EXPECT_EQ(at(2).x - at(1).x, 17 * step);
  EXPECT_EQ(at(5).x - at(4).x, 11 * step);
  // Group 3 of period 6 looks empty: the hidden button fills it and is
  // never shown.
  wxWindow *hidden = dialog.FindWindow(wxID_CANCEL);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->IsShown());
  EXPECT_EQ(at(72).x - at(56).x, 2 * step);
  EXPECT_EQ(at(104).x - at(88).x, 2 * step);
  // The f-block rows below the main table: lanthanoids above actinoids,
  // each row in order, La over Ac.
  EXPECT_GT(at(57).y, at(104).y);
  EXPECT_GT(at(89).y, at(57).y);
  EXPECT_EQ(at(57).x, at(89).x);
  for (int z = 58; z <= 71; z++) EXPECT_EQ(at(z).y, at(57).y) << z;
  EXPECT_EQ(at(71).x - at(57).x, 14 * step);
  EXPECT_EQ(at(103).x - at(89).x, 14 * step);
  // The dialog fits the tables.
  const wxSize client = dialog.GetClientSize();
  EXPECT_GE(client.x, at(2).x + 36);
  EXPECT_GE(client.y, at(103).y + 36);
  SaveScreenshot(&dialog, "PeriodicTable");
}

TEST_F(PeriodicTable, AClickedElementEndsTheDialogWithItsSymbol) {
  // A real click through the X server on "Rg".
  {
    DlgPeriodicTable dialog(frame, wxID_ANY, "Periodic Table");
    const int result = RunModal(dialog, [&] {
      wxButton *rg = ButtonOf(&dialog, 111);
      wxUIActionSimulator sim;
      sim.MouseMove(rg->GetScreenRect().GetPosition() + wxPoint(18, 18));
      Pump(50);
      sim.MouseClick();
      Pump(100);
      // Whatever happened, the modal loop must end.
      if (dialog.IsModal()) dialog.EndModal(-1);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetSymbol(), "Rg");
  }
  // A lanthanoid, through the button's own event.
  {
    DlgPeriodicTable dialog(frame, wxID_ANY, "Periodic Table");
    const int result = RunModal(dialog, [&] {
      wxButton *la = dynamic_cast<wxButton *>(dialog.FindWindow(10088));
      ASSERT_NE(la, nullptr);
      wxCommandEvent press(wxEVT_BUTTON, 10088);
      press.SetEventObject(la);
      la->GetEventHandler()->ProcessEvent(press);
      if (dialog.IsModal()) dialog.EndModal(-1);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetSymbol(), "La");
  }
}

TEST_F(PeriodicTable, EscapeAndTheCloseBoxCancel) {
  {
    DlgPeriodicTable dialog(frame, wxID_ANY, "Periodic Table");
    const int result = RunModal(dialog, [&] {
      // The focus is on an element button, as it is for a user.
      ButtonOf(&dialog, 26)->SetFocus();
      Pump(50);
      wxUIActionSimulator sim;
      sim.Char(WXK_ESCAPE);
      Pump(200);
      if (dialog.IsModal()) dialog.EndModal(-1);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dialog.GetSymbol(), "");
  }
  {
    DlgPeriodicTable dialog(frame, wxID_ANY, "Periodic Table");
    const int result = RunModal(dialog, [&] {
      dialog.Close();
      Pump(50);
      if (dialog.IsModal()) dialog.EndModal(-1);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dialog.GetSymbol(), "");
  }
  // Other keys leave the dialog open.
  {
    DlgPeriodicTable dialog(frame, wxID_ANY, "Periodic Table");
    bool stillOpen = false;
    const int result = RunModal(dialog, [&] {
      wxKeyEvent key(wxEVT_CHAR);
      key.m_keyCode = 'a';
      dialog.GetEventHandler()->ProcessEvent(key);
      Pump(50);
      stillOpen = dialog.IsModal();
      if (dialog.IsModal()) dialog.EndModal(-1);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, -1);
  }
}

}  // namespace
