// The thin controls and the text formatting of the dialogs.
#include <clocale>
#include <string>

#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "GuiTest.h"
#include "gui/common/FormatString.h"
#include "gui/controls/nxListCtrl.h"
#include "gui/controls/nxSelectionCtrl.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxStaticBitmap.h"
#include "support/TempDir.h"

namespace {

// Bound variables live in the fixture: the controls outlive the test body
// until the frame is destroyed.
class SmallControls : public GuiTest {
 protected:
  int value = 0, other = 0;
  std::vector<int> seen;
};

TEST_F(SmallControls, SpinFieldIsWidenedAndStartsFromItsVariable) {
  value = 7;
  nxSpinCtrl *spin = new nxSpinCtrl(panel, 401, &value, wxDefaultPosition, wxSize(100, -1),
                                    wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 255, 3);
  EXPECT_EQ(7, spin->GetValue());
  // The toolkit's own control asked for 100 + 48 pixels has the same size.
  wxSpinCtrl *plain148 = new wxSpinCtrl(panel, wxID_ANY, "", wxDefaultPosition,
                                        wxSize(148, -1), wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER,
                                        0, 255, 0);
  EXPECT_EQ(plain148->GetSize(), spin->GetSize());
  nxSpinCtrl *standard = new nxSpinCtrl(panel, 402, &other, wxDefaultPosition, wxDefaultSize,
                                        wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 255);
  wxSpinCtrl *plain = new wxSpinCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 255, 0);
  EXPECT_EQ(plain->GetSize(), standard->GetSize());

  standard->SetValue(42);
  EXPECT_EQ(42, other);
  EXPECT_EQ(42, standard->GetValue());
}

// A field asked for less than the toolkit's smallest spin field (entry and
// both buttons) gets that smallest width, also after a range with more
// digits widens it: narrower, the toolkit lays its parts out with negative
// room once the field is shown.
TEST_F(SmallControls, SpinFieldIsNeverNarrowerThanItsParts) {
  nxSpinCtrl *narrow = new nxSpinCtrl(panel, 401, &value, wxDefaultPosition, wxSize(20, -1),
                                      wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 9);
  wxSpinCtrl *plain = new wxSpinCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 9, 0);
  EXPECT_EQ(plain->GetBestSize().x, narrow->GetSize().x);
  EXPECT_EQ(plain->GetBestSize().x, narrow->GetMinSize().x);

  narrow->SetRange(0, 1000000000);
  wxSpinCtrl *plainWide = new wxSpinCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                         wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 1000000000, 0);
  const int wider = plainWide->GetBestSize().x;
  EXPECT_GT(wider, plain->GetBestSize().x);
  EXPECT_EQ(wider, narrow->GetSize().x);
  EXPECT_EQ(wider, narrow->GetMinSize().x);

  // In a sizer it keeps that width when the row is squeezed.
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(narrow, 1);
  row->SetDimension(wxPoint(0, 0), wxSize(wider + 200, 40));
  row->SetDimension(wxPoint(0, 0), wxSize(30, 40));
  EXPECT_GE(narrow->GetSize().x, wider);
  panel->SetSizer(row);
  Pump(50);
  SaveScreenshot(frame, "spin_never_narrower");
}

// A click on the up arrow changes the variable before the dialog's own
// handler of the spin event runs.
TEST_F(SmallControls, SpinArrowUpdatesTheVariableBeforeTheDialogHears) {
  value = 7;
  nxSpinCtrl *spin = new nxSpinCtrl(panel, 403, &value, wxPoint(10, 10), wxSize(60, -1),
                                    wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 255, 0);
  panel->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent &) { seen.push_back(value); });
  Pump(200);
  // GTK draws the "+" button at the right end of the control.
  wxRect r = spin->GetScreenRect();
  wxUIActionSimulator sim;
  sim.MouseMove(r.GetRight() - 8, r.y + r.height / 2);
  sim.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return !seen.empty(); }));
  SaveScreenshot(frame, "spin_after_click");
  EXPECT_EQ(8, value);
  EXPECT_EQ(8, seen[0]);
}

TEST_F(SmallControls, ListRemembersTheLastSelectedRow) {
  nxListCtrl *list = new nxListCtrl(panel, 404, wxDefaultPosition, wxSize(200, 150));
  list->AppendColumn("Site");
  for (int i = 0; i < 5; i++) list->InsertItem(i, wxString::Format("row %d", i));
  EXPECT_EQ(-1, list->GetSelection());
  EXPECT_EQ("listCtrl", list->GetName());
  list->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  Pump();
  EXPECT_EQ(3, list->GetSelection());
  list->DeleteAllItems();
  Pump();
  EXPECT_EQ(-1, list->GetSelection());
}

TEST_F(SmallControls, SelectionIsAChoiceWithLabelOrARadioBox) {
  const wxString styles[] = {"Ball", "Stick", "Wire"};
  nxSelectionCtrl *choice = new nxSelectionCtrl(panel, 405, "Style", 1, wxDefaultPosition,
                                                wxDefaultSize, 3, styles);
  nxSelectionCtrl *radio = new nxSelectionCtrl(panel, 406, "Style", 0, wxDefaultPosition,
                                               wxDefaultSize, 3, styles, 1, wxRA_SPECIFY_ROWS);
  wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
  column->Add(choice);
  column->Add(radio);
  panel->SetSizer(column);
  panel->Layout();

  ASSERT_EQ(2u, choice->GetItemCount());
  wxStaticText *label = dynamic_cast<wxStaticText *>(choice->GetItem(size_t(0))->GetWindow());
  ASSERT_NE(nullptr, label);
  EXPECT_EQ("Style: ", label->GetLabel());
  EXPECT_NE(nullptr, dynamic_cast<wxChoice *>(choice->control));
  EXPECT_EQ(0, choice->GetSelection());

  wxRadioBox *box = dynamic_cast<wxRadioBox *>(radio->control);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ("Style", box->GetLabel());
  EXPECT_EQ(1u, radio->GetItemCount());

  for (nxSelectionCtrl *s : {choice, radio}) {
    s->SetSelection(2);
    EXPECT_EQ(2, s->GetSelection());
    s->Enable(false);
    EXPECT_FALSE(s->control->IsEnabled());
  }
  SaveScreenshot(frame, "selection_controls");
  // No label: the choice alone.
  nxSelectionCtrl *bare = new nxSelectionCtrl(panel, 407, "", 1, wxDefaultPosition,
                                              wxDefaultSize, 3, styles);
  EXPECT_EQ(1u, bare->GetItemCount());
  delete bare;  // a sizer not added anywhere; its choice stays a child of the panel
}

TEST_F(SmallControls, PictureWindowTakesThePicturesSize) {
  TempDir dir;
  std::string path = dir.path() + "/pic.png";
  wxImage image(7, 5);
  image.SetRGB(wxRect(0, 0, 7, 5), 200, 40, 40);
  ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
  nxStaticBitmap *pic = new nxStaticBitmap(panel, 408, path);
  EXPECT_EQ(wxSize(7, 5), pic->GetSize());
  EXPECT_EQ(wxSize(7, 5), pic->GetMinSize());
  EXPECT_EQ(wxSize(7, 5), pic->GetMaxSize());
  nxStaticBitmap *missing = new nxStaticBitmap(panel, 409, dir.path() + "/none.png");
  EXPECT_FALSE(missing->bitmap.IsOk());
  Pump();
}

TEST(FormatString, FormatsNarrowTextsOfTheCurrentEncoding) {
  const char *old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old ? old : "C";
  ASSERT_NE(nullptr, std::setlocale(LC_ALL, "C.UTF-8"));
  wxString out = "old text";
  int n = FormatString(out, "Radius of ionic sphere (in \xc3\x85): \n");
  EXPECT_EQ(wxString::FromUTF8("Radius of ionic sphere (in \xc3\x85): \n"), out);
  EXPECT_EQ(static_cast<int>(out.length()), n);
  n = FormatString(out, "%s%d atoms, %.2f %%", "\xc3\x85", 12, 0.5);
  EXPECT_EQ(wxString::FromUTF8("\xc3\x85" "12 atoms, 0.50 %"), out);
  EXPECT_EQ(17, n);
  std::setlocale(LC_ALL, saved.c_str());
}

// Under the plain C locale the library's UTF-8 texts are still shown, not
// dropped.
TEST(FormatString, KeepsTheLibrarysUtf8TextsUnderTheCLocale) {
  const char *old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old ? old : "C";
  ASSERT_NE(nullptr, std::setlocale(LC_ALL, "C"));
  wxString out;
  FormatString(out, "l(%s-%s) = %*.*f(%i) \xc3\x85\n", "C1", "C2", 8, 5, 2.5, 3);
  EXPECT_EQ(wxString::FromUTF8("l(C1-C2) =  2.50000(3) \xc3\x85\n"), out);
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
