// The "Orientation" dialog in a real main window: the matrix text, Apply
// turning the view (one undo entry each time), the two modes, the phase
// whose cell and placement are used, and the text following a view turned
// elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "GuiTest.h"
#include "ToolDialogTest.h"
#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "gui/style/DlgOrient.h"
#include "gui/common/Events.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";

class OrientationDialog : public ToolDialogTest {
 protected:
  DlgOrient *OpenOrientation() { return OpenTool<DlgOrient>(DlgOrient::kKind, "Orientation"); }
  static std::string Text(DlgOrient *d) {
    return std::string(d->GetMatrixText()->GetValue().utf8_str());
  }
  static void SetVectors(DlgOrient *d, const double (&p)[3], const double (&u)[3]) {
    for (int k = 0; k < 3; k++) {
      Type(d->GetField(k), wxString::Format("%g", p[k]));
      Type(d->GetField(k + 3), wxString::Format("%g", u[k]));
    }
  }
  static void ChooseMode(DlgOrient *d, int mode) {
    d->GetModeBox()->SetSelection(mode);
    wxCommandEvent event(wxEVT_RADIOBOX, 1);
    event.SetInt(mode);
    event.SetEventObject(d->GetModeBox());
    d->GetEventHandler()->ProcessEvent(event);
  }
  static void ExpectView(const Matrix4D &v, const double (&rows)[3][3]) {
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) EXPECT_NEAR(v(i, j), rows[i][j], 1e-9) << i << "," << j;
  }
};

TEST_F(OrientationDialog, ApplyTurnsTheViewAndEachApplyIsOneUndoStep) {
  ASSERT_TRUE(Open(kRockSalt));
  scene()->view_.Initialize();
  DlgOrient *dialog = OpenOrientation();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetTitle(), "Orientation - NaCl.cif");
  // Each number signed, six decimals, right-aligned in ten characters.
  EXPECT_EQ(Text(dialog),
            " +1.000000  +0.000000  +0.000000\n"
            " +0.000000  +1.000000  +0.000000\n"
            " +0.000000  +0.000000  +1.000000");
  EXPECT_EQ(dialog->GetLabel(0)->GetLabel(), " u : ");
  EXPECT_EQ(dialog->GetLabel(3)->GetLabel(), " h : ");
  SaveScreenshot(dialog, "Orientation_dialog");

  // Along [1 0 0] with (0 0 1) up: the rows of the view are y x z, y and z.
  SetVectors(dialog, {1, 0, 0}, {0, 0, 1});
  const int before = doc()->MaxUndoLevel();
  Click(dialog, wxID_APPLY);
  EXPECT_EQ(doc()->MaxUndoLevel(), before + 1);
  ExpectView(scene()->view_, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}});
  EXPECT_EQ(Text(dialog),
            " +0.000000  +1.000000  +0.000000\n"
            " +0.000000  +0.000000  +1.000000\n"
            " +1.000000  +0.000000  +0.000000");
  EXPECT_DOUBLE_EQ(scene()->style_.projectionVector_.xyz_[0], 1.0);
  EXPECT_DOUBLE_EQ(scene()->style_.upwardVector_.xyz_[2], 1.0);

  // Apply again with the same numbers: another undo entry.
  Click(dialog, wxID_APPLY);
  EXPECT_EQ(doc()->MaxUndoLevel(), before + 2);
  // Two steps back is the view before the first Apply.
  ASSERT_TRUE(doc()->undo(2));
  ExpectView(scene()->view_, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  ASSERT_TRUE(doc()->redo(1));
  ExpectView(scene()->view_, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}});

  // OK applies without a further text refresh and closes; the next dialog
  // starts from the stored vectors in the direction mode.
  SetVectors(dialog, {0, 1, 0}, {1, 0, 0});
  Click(dialog, wxID_OK);
  Pump(20);
  EXPECT_EQ(doc()->dialogs_[DlgOrient::kKind], nullptr);
  ExpectView(scene()->view_, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}});
  DlgOrient *again = OpenOrientation();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetModeBox()->GetSelection(), DlgOrient::MODE_DIRECTION);
  EXPECT_EQ(again->GetField(1)->GetValue(), "1");
  EXPECT_EQ(again->GetField(3)->GetValue(), "1");
}

// Along [0 0 1] with (0 1 0) up the rotation holds rounding left-overs such
// as -1e-17; no entry that shows as zero carries a minus sign, while a small
// value that shows a digit keeps its sign.
TEST_F(OrientationDialog, EntriesThatShowAsZeroHaveNoMinusSign) {
  ASSERT_TRUE(Open(kRockSalt));
  scene()->view_.Initialize();
  DlgOrient *dialog = OpenOrientation();
  ASSERT_NE(dialog, nullptr);
  SetVectors(dialog, {0, 0, 1}, {0, 1, 0});
  Click(dialog, wxID_APPLY);
  ExpectView(scene()->view_, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  EXPECT_EQ(Text(dialog).find("-0.000000"), std::string::npos) << Text(dialog);
  EXPECT_EQ(Text(dialog),
            " +1.000000  +0.000000  +0.000000\n"
            " +0.000000  +1.000000  +0.000000\n"
            " +0.000000  +0.000000  +1.000000");

  const struct {
    double value;
    const char *shown;
  } cases[] = {
      {-1e-17, " +0.000000"}, {-0.0, " +0.000000"},     {-4e-7, " +0.000000"},
      {-6e-7, " -0.000001"},  {1e-17, " +0.000000"},    {-0.25, " -0.250000"},
  };
  for (const auto &c : cases) {
    scene()->view_.Initialize();
    scene()->view_(1, 2) = c.value;
    dialog->UpdateMatrixText();
    const std::string text = Text(dialog);
    // The second line's third entry.
    const size_t line = text.find('\n') + 1;
    EXPECT_EQ(text.substr(line + 22, 10), c.shown) << c.value << "\n" << text;
  }
}

TEST_F(OrientationDialog, ModesRelabelTheFieldsAndReadTheNumbersAnew) {
  // A hexagonal cell, where a direction and a plane normal of the same
  // numbers differ.
  ASSERT_TRUE(Open(kRockSalt));
  Crystal &phase = *scene()->phases_[0];
  float *p = phase.GetCellParam();
  p[2] = 2 * p[0];
  p[5] = 120.0f;
  scene()->BuildOrientMatrix();
  DlgOrient *dialog = OpenOrientation();
  ASSERT_NE(dialog, nullptr);
  SetVectors(dialog, {1, 1, 0}, {0, 0, 1});

  ChooseMode(dialog, DlgOrient::MODE_NORMAL);
  const char *normal[6] = {" h : ", " k : ", " l : ", " u : ", " v : ", " w : "};
  for (int k = 0; k < 6; k++) EXPECT_EQ(dialog->GetLabel(k)->GetLabel(), normal[k]) << k;
  EXPECT_EQ(dialog->GetField(0)->GetValue(), "1");
  Click(dialog, wxID_APPLY);
  // The normal to (1 1 0), a* + b*, points along [1 1 0] in this cell
  // (60 degrees from a); the normal to (1 0 0), a*, lies 30 degrees from a.
  const Matrix4D normalView = scene()->view_;
  ChooseMode(dialog, DlgOrient::MODE_DIRECTION);
  const char *direction[6] = {" u : ", " v : ", " w : ", " h : ", " k : ", " l : "};
  for (int k = 0; k < 6; k++) EXPECT_EQ(dialog->GetLabel(k)->GetLabel(), direction[k]) << k;
  Click(dialog, wxID_APPLY);
  const Matrix4D directionView = scene()->view_;
  // The third row is the viewing direction, a unit vector in both modes.
  double dot = 0.0, lenN = 0.0, lenD = 0.0;
  for (int j = 0; j < 3; j++) {
    dot += normalView(2, j) * directionView(2, j);
    lenN += normalView(2, j) * normalView(2, j);
    lenD += directionView(2, j) * directionView(2, j);
  }
  EXPECT_NEAR(lenN, 1.0, 1e-9);
  EXPECT_NEAR(lenD, 1.0, 1e-9);
  EXPECT_NEAR(dot, 1.0, 1e-6);
  SetVectors(dialog, {1, 0, 0}, {0, 0, 1});
  Click(dialog, wxID_APPLY);
  const Matrix4D a = scene()->view_;
  ChooseMode(dialog, DlgOrient::MODE_NORMAL);
  Click(dialog, wxID_APPLY);
  const Matrix4D aStar = scene()->view_;
  dot = 0.0;
  for (int j = 0; j < 3; j++) dot += a(2, j) * aStar(2, j);
  EXPECT_NEAR(dot, std::cos(M_PI / 6), 1e-6);
}

TEST_F(OrientationDialog, TheChosenPhasePlacesTheViewAndTheTextFollowsTheView) {
  ASSERT_TRUE(Open(kRockSalt));
  // A second phase turned by 90 degrees about z.
  Crystal *turned = scene()->phases_[0]->Clone(~0u);
  turned->layerMatrix_.RotateZ(M_PI / 2);
  scene()->phases_.add(turned);
  scene()->view_.Initialize();
  DlgOrient *dialog = OpenOrientation();
  ASSERT_NE(dialog, nullptr);
  SetVectors(dialog, {0, 0, 1}, {0, 1, 0});
  nxLayerCombo *selector = dialog->GetPhaseSelector();
  selector->SetLayer(1);
  wxCommandEvent event(LayerChangedEvent, 0);
  event.SetEventObject(selector);
  dialog->GetEventHandler()->ProcessEvent(event);
  EXPECT_EQ(dialog->GetPhaseIndex(), 1);
  // Nothing changes until Apply.
  ExpectView(scene()->view_, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  Click(dialog, wxID_APPLY);
  // The view undoes the phase's turn: view = R (turn)^T.
  ExpectView(scene()->view_, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}});

  // A turn made elsewhere reaches the text with the next picture.
  scene()->view_.RotateX(0.5);
  const std::string before = Text(dialog);
  frame->GetCanvas()->Refresh(false);
  EXPECT_TRUE(PumpUntil([&] { return Text(dialog) != before; }, 3000));
  EXPECT_NE(Text(dialog).find(std::string(wxString::Format("%+10.6f", scene()->view_(1, 1)).utf8_str())),
            std::string::npos);
}

}  // namespace
