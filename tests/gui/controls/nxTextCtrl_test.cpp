// Numeric fields: what they accept, what they store, what they show and
// which events their dialog sees.
#include <cmath>
#include <string>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "GuiTest.h"
#include "gui/common/Events.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

TEST(NumberText, PlainNumbersAndTwoNumberExpressions) {
  struct Case {
    const char *text;
    double value;  // expected; kOld means the old value is kept
    bool plain;
  };
  const double kOld = 1.5;
  const Case cases[] = {
      {"2*3", 6, false},
      {"-4-1", -5, false},
      {"1e-3", 0.001, true},
      {"4/2xyz", 2, false},        // characters after the second number are ignored
      {"1+1", 2, false},
      {"0.25", 0.25, true},
      {"3-", kOld, false},         // fewer than three items
      {"7/0", kOld, false},
      {"1/1e-9", kOld, false},     // divisor below 2^-23
      {"1/2e-7", 5e6, false},      // just above it
      {"2 * 3", kOld, false},      // the blank is read as the operator
      {"2*", kOld, false},
      {"abc", kOld, false},
      {"", kOld, false},
      {"2^3", kOld, false},
      {"inf", kOld, false},        // not finite: never stored
      {"nan", kOld, false},
      {"1e308*10", kOld, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    bool plain = !c.plain;
    double v = EvaluateNumberText(c.text, kOld, &plain);
    EXPECT_DOUBLE_EQ(c.value, v);
    EXPECT_EQ(c.plain, plain);
  }
}

// Counts the ValueChangedEvents that reach the panel, and the value of the
// bound variable that the panel saw when each arrived.
class NumericField : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    panel->Bind(ValueChangedEvent, [this](wxCommandEvent &e) {
      changedIds.push_back(e.GetId());
      changedObjects.push_back(e.GetEventObject());
    });
  }
  // What the toolkit does when the field loses the keyboard focus.
  void LoseFocus(wxWindow *w) {
    wxFocusEvent loss(wxEVT_KILL_FOCUS, w->GetId());
    loss.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(loss);
  }
  std::vector<int> changedIds;
  std::vector<wxObject *> changedObjects;
  // Bound variables and counters live in the fixture: the fields and the
  // handlers outlive the test body until the frame is destroyed.
  int i = 0;
  float f = 0, f2 = 0;
  double d = 0, d2 = 0;
  int parentSaw = 0, losses = 0, parentKeys = 0, entersSeen = 0;
};

TEST_F(NumericField, ExpressionIsStoredAndShownInTheFieldsFormat) {
  float &value = f;
  value = 1.5f;
  nxTextCtrl *field = new nxTextCtrl(panel, 301, &value, 3);
  EXPECT_EQ("1.500", field->GetValue());
  field->ChangeValue("2*3");
  LoseFocus(field);
  EXPECT_FLOAT_EQ(6.0f, value);
  EXPECT_EQ("6.000", field->GetValue());
  ASSERT_EQ(1u, changedIds.size());
  EXPECT_EQ(301, changedIds[0]);
  EXPECT_EQ(field, changedObjects[0]);
}

TEST_F(NumericField, UnreadableTextRestoresTheOldValueAndStillTellsTheDialog) {
  double &value = d;
  value = 2.25;
  nxTextCtrl *field = new nxTextCtrl(panel, 302, &value, 2);
  const char *bad[] = {"7/0", "1/1e-9", "2 * 3", "2*", "abc"};
  for (const char *text : bad) {
    SCOPED_TRACE(text);
    field->ChangeValue(text);
    LoseFocus(field);
    EXPECT_DOUBLE_EQ(2.25, value);
    EXPECT_EQ("2.25", field->GetValue());
  }
  EXPECT_EQ(5u, changedIds.size());
}

TEST_F(NumericField, IntFieldTruncatesButShowsTheArgument) {
  int &value = i;
  nxTextCtrl *field = new nxTextCtrl(panel, 303, &value);
  EXPECT_EQ("0", field->GetValue());
  field->SetNumber(2.9);
  EXPECT_EQ(2, value);
  EXPECT_EQ("3", field->GetValue());
  EXPECT_TRUE(changedIds.empty());  // SetNumber is not an edit
  LoseFocus(field);
  EXPECT_EQ(3, value);
  field->SetNumber(-2.9);
  EXPECT_EQ(-2, value);
  // Out of the int range the value stops at the ends instead of wrapping.
  field->SetNumber(1e12);
  EXPECT_EQ(INT_MAX, value);
  field->SetNumber(-1e12);
  EXPECT_EQ(INT_MIN, value);
}

TEST_F(NumericField, EmptyFormatSwitchesToGeneralOnlyForAPlainNumber) {
  double &a = d, &b = d2;
  a = b = 5;
  nxTextCtrl *first = new nxTextCtrl(panel, 304, &a, -2);
  nxTextCtrl *second = new nxTextCtrl(panel, 305, &b, -2);
  EXPECT_EQ("", first->GetValue());
  first->ChangeValue("0.25");
  LoseFocus(first);
  EXPECT_DOUBLE_EQ(0.25, a);
  EXPECT_EQ(-1, first->GetDigits());
  EXPECT_EQ("0.25", first->GetValue());

  second->ChangeValue("1+1");
  LoseFocus(second);
  EXPECT_DOUBLE_EQ(2, b);
  EXPECT_EQ(-2, second->GetDigits());
  EXPECT_EQ("", second->GetValue());
}

TEST_F(NumericField, LeavingWithoutTypingRewritesTheVariableFromItsText) {
  double &value = d;
  value = 1.0 / 3.0;
  nxTextCtrl *field = new nxTextCtrl(panel, 306, &value, 2);
  LoseFocus(field);
  EXPECT_DOUBLE_EQ(0.33, value);
  EXPECT_EQ(1u, changedIds.size());
}

TEST_F(NumericField, FocusLossIsAlsoSeenByTheParent) {
  d = 1;
  nxTextCtrl *field = new nxTextCtrl(panel, 307, &d, 1);
  panel->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent &e) {
    parentSaw++;
    e.Skip();
  });
  LoseFocus(field);
  EXPECT_EQ(1, parentSaw);
}

// Real typing and Enter, through the X server: Enter commits and moves the
// focus to the next control; the dialog hears of the edit once, not again
// from the focus loss that follows.
TEST_F(NumericField, TypingAndEnterCommitThroughTheFocusMove) {
  float &value = f;
  value = 1.5f;
  wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
  nxTextCtrl *field = new nxTextCtrl(panel, 308, &value, 3, wxDefaultPosition, wxSize(200, -1));
  wxButton *next = new wxButton(panel, 309, "next");
  column->Add(field, 0, wxALL, 10);
  column->Add(next, 0, wxALL, 10);
  panel->SetSizer(column);
  panel->Layout();
  panel->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent &) { entersSeen++; });
  Pump(200);

  wxUIActionSimulator sim;
  sim.MouseMove(field->GetScreenRect().GetPosition() + wxPoint(20, 8));
  sim.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == field; }));
  field->SelectAll();
  sim.Text("2*3");
  ASSERT_TRUE(PumpUntil([&] { return field->GetValue() == "2*3"; }));
  SaveScreenshot(frame, "numeric_field_typed");
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == next; }));
  Pump(100);
  EXPECT_FLOAT_EQ(6.0f, value);
  EXPECT_EQ("6.000", field->GetValue());
  EXPECT_EQ(1u, changedIds.size());
  EXPECT_EQ(0, entersSeen);
}

// An unbound field: Up and Down leave the focus where it was, with a focus
// loss and regain in between (the panel commits); Alt+Up also reaches the
// parent as a key event.
TEST_F(NumericField, ArrowKeysOfTheTextFieldBounceTheFocus) {
  wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
  nxTextCtrlT *field = new nxTextCtrlT(panel, 310, "Fe1");
  wxButton *next = new wxButton(panel, 311, "next");
  column->Add(field, 0, wxALL, 10);
  column->Add(next, 0, wxALL, 10);
  panel->SetSizer(column);
  panel->Layout();
  field->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent &e) {
    losses++;
    e.Skip();
  });
  panel->Bind(wxEVT_CHAR, [this](wxKeyEvent &) { parentKeys++; });
  Pump(200);
  field->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == field; }));

  wxKeyEvent up(wxEVT_CHAR);
  up.m_keyCode = WXK_UP;
  up.SetEventObject(field);
  field->GetEventHandler()->ProcessEvent(up);
  Pump(100);
  EXPECT_EQ(field, wxWindow::FindFocus());
  EXPECT_EQ(1, losses);
  EXPECT_EQ(0, parentKeys);

  wxKeyEvent altDown(wxEVT_CHAR);
  altDown.m_keyCode = WXK_DOWN;
  altDown.SetAltDown(true);
  altDown.SetEventObject(field);
  field->GetEventHandler()->ProcessEvent(altDown);
  Pump(100);
  EXPECT_EQ(field, wxWindow::FindFocus());
  EXPECT_EQ(2, losses);
  EXPECT_EQ(1, parentKeys);

  wxKeyEvent enter(wxEVT_CHAR);
  enter.m_keyCode = WXK_RETURN;
  enter.SetEventObject(field);
  field->GetEventHandler()->ProcessEvent(enter);
  Pump(100);
  EXPECT_EQ(next, wxWindow::FindFocus());
  EXPECT_EQ(1, parentKeys);
}

}  // namespace
