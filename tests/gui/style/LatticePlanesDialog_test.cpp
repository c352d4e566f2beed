// The "Lattice Planes" dialog in a real main window: a plane fitted through
// picked atoms of rock salt, the reduction of a fitted plane to indices, the
// preview switch with OK and Cancel, and what OK leaves as defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/spinctrl.h>

#include "GuiTest.h"
#include "ToolDialogTest.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/scene/Scene.h"
#include "gui/style/DlgLattice.h"
#include "gui/tables/HKLPlaneTable.h"
#include "gui/tables/nxDataViewHKLEditor.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";

class LatticePlanesDialog : public ToolDialogTest {
 protected:
  void SetUp() override {
    ToolDialogTest::SetUp();
    std::copy(defParam.planeColour_, defParam.planeColour_ + 4, savedColour_);
    savedWidth_ = defParam.planeEdgeWidth_;
    savedMode_ = defParam.planeEdgeMode_;
  }
  void TearDown() override {
    ToolDialogTest::TearDown();
    std::copy(savedColour_, savedColour_ + 4, defParam.planeColour_);
    defParam.planeEdgeWidth_ = savedWidth_;
    defParam.planeEdgeMode_ = savedMode_;
  }
  DlgLattice *OpenPlanes() { return OpenTool<DlgLattice>(DlgLattice::kKind, "Lattice Planes"); }
  static void NewPlane(nxDataViewHKLEditor *editor) {
    wxCommandEvent click(wxEVT_BUTTON);
    editor->AddItem(click);
  }
  static HKLPlane *Row(nxDataViewHKLEditor *editor, unsigned long i) {
    return static_cast<HKLPlane *>((*editor->GetObjects())[i]);
  }
  // Selects the atoms of phase 0 at these fractional positions; returns
  // how many were found.
  int SelectAtomsAt(const std::vector<std::vector<float>> &positions) {
    Crystal &phase = *scene()->phases_[0];
    int found = 0;
    for (unsigned long i = 0; i < phase.atoms_.size(); i++) {
      Vector3F f;
      phase.getFractionalCoodinate(*phase.atoms_[i], f);
      for (const auto &p : positions) {
        bool same = true;
        for (int k = 0; k < 3; k++) same = same && std::fabs(f.xyz_[k] - p[k]) < 1e-4f;
        if (same) {
          phase.atoms_[i]->flags_ |= XAtom::SELECTED | XAtom::SHOWN;
          found++;
        }
      }
    }
    return found;
  }

 private:
  unsigned char savedColour_[4] = {};
  float savedWidth_ = 0.0f;
  int savedMode_ = 0;
};

TEST_F(LatticePlanesDialog, PlaneThroughPickedAtomsIsTheirBestFit) {
  ASSERT_TRUE(Open(kRockSalt));
  DlgLattice *dialog = OpenPlanes();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetTitle(), "Lattice Planes - NaCl.cif");
  nxDataViewHKLEditor *editor = dialog->GetPage()->GetEditor();

  // Nothing selected: a warning and nothing else.
  NewPlane(editor);
  Click(dialog->GetPage(), nxDataViewHKLEditor::ID_BEST_PLANE);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0],
            "Warning\n\nPlease select more than three atoms before using this function!");
  EXPECT_EQ(Row(editor, 0)->hkl_[0], 1.0);
  EXPECT_EQ(Row(editor, 0)->hkl_[1], 0.0);

  // Four sodium atoms on the plane x + y + z = 1 of the cell.
  ASSERT_EQ(SelectAtomsAt({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 0}}), 4);
  quiet_->out().clear();
  Click(dialog->GetPage(), nxDataViewHKLEditor::ID_BEST_PLANE);
  EXPECT_EQ(Messages().size(), 1u);
  const HKLPlane &fitted = *Row(editor, 0);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(fitted.hkl_[k], 1.0, 1e-5) << k;
  EXPECT_NEAR(fitted.w_, 1.0, 1e-5);  // one spacing d(111) from the origin
  const double a = scene()->phases_[0]->GetCellParam()[0];
  EXPECT_NEAR(fitted.dist_, a / std::sqrt(3.0), 1e-4);
  const std::string &out = quiet_->out();
  EXPECT_NE(out.find("The best plane for the selected atoms:"), std::string::npos);
  EXPECT_NE(out.find(",   Distance from the origin"), std::string::npos);
  // The decomposition behind the fit is part of the report: the singular
  // values, then the four rows of V^T.
  EXPECT_NE(out.find(" // s\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" // vt[3]\n"), std::string::npos) << out;
  // The plane is drawn at once (preview on).
  EXPECT_FALSE(scene()->phases_[0]->planesExpanded_.empty());
  SaveScreenshot(dialog, "LatticePlanes_dialog");

  // Two atoms that fix no plane: the second warning, and a plane still.
  for (unsigned long i = 0; i < scene()->phases_[0]->atoms_.size(); i++)
    scene()->phases_[0]->atoms_[i]->flags_ &= ~XAtom::SELECTED;
  ASSERT_EQ(SelectAtomsAt({{0, 0, 0}, {0.5f, 0.5f, 0}}), 2);
  Click(dialog->GetPage(), nxDataViewHKLEditor::ID_BEST_PLANE);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_NE(Messages()[1].find("The nearest plane could not be uniquely determined."),
            std::string::npos);
}

TEST_F(LatticePlanesDialog, PreviewOffKeepsEditsApartUntilOk) {
  ASSERT_TRUE(Open(kRockSalt));
  DlgLattice *dialog = OpenPlanes();
  ASSERT_NE(dialog, nullptr);
  DlgLatticePage *page = dialog->GetPage();
  // The line width shows one decimal.
  EXPECT_EQ(page->GetLineWidthField()->GetValue(),
            wxString::Format("%.1f", scene()->style_.planeEdgeWidth_));

  // Preview off: a new plane stays in the private copy.
  dialog->GetPreviewBox()->SetValue(false);
  wxCommandEvent off(wxEVT_CHECKBOX, DlgLattice::ID_PREVIEW);
  off.SetInt(0);
  dialog->GetEventHandler()->ProcessEvent(off);
  EXPECT_FALSE(page->IsPreviewing());
  NewPlane(page->GetEditor());
  EXPECT_TRUE(scene()->phases_[0]->planes_.empty());
  EXPECT_EQ(page->GetWorking()->phases_[0]->planes_.size(), 1u);

  // OK with preview off carries the plane into the document, records an
  // undo entry and leaves the defaults.
  page->GetTemplate().colour_[0] = 12;
  const int before = doc()->MaxUndoLevel();
  Click(dialog, wxID_OK);
  Pump(20);
  EXPECT_EQ(doc()->dialogs_[DlgLattice::kKind], nullptr);
  EXPECT_EQ(scene()->phases_[0]->planes_.size(), 1u);
  EXPECT_EQ(doc()->MaxUndoLevel(), before + 1);
  EXPECT_EQ(defParam.planeColour_[0], 12);
}

TEST_F(LatticePlanesDialog, CancelGivesTheRecordedPlanesBack) {
  ASSERT_TRUE(Open(kRockSalt));
  for (bool preview : {true, false}) {
    DlgLattice *dialog = OpenPlanes();
    ASSERT_NE(dialog, nullptr);
    if (!preview) {
      dialog->GetPreviewBox()->SetValue(false);
      wxCommandEvent off(wxEVT_CHECKBOX, DlgLattice::ID_PREVIEW);
      dialog->GetEventHandler()->ProcessEvent(off);
    }
    NewPlane(dialog->GetPage()->GetEditor());
    EXPECT_EQ(scene()->phases_[0]->planes_.size(), preview ? 1u : 0u) << preview;
    const int before = doc()->MaxUndoLevel();
    Click(dialog, wxID_CANCEL);
    Pump(20);
    EXPECT_TRUE(scene()->phases_[0]->planes_.empty()) << preview;
    EXPECT_EQ(doc()->MaxUndoLevel(), before) << preview;
  }
}

// Planes typed in the dialog, one as a multiple of the spacing d and one in
// angstrom, come back where they were typed after the document is saved and
// opened again: the dialog's two distance fields and the table's distance
// column show what was typed, and the planes are drawn where they were.
TEST_F(LatticePlanesDialog, TypedPlanesComeBackAfterSaveAndOpen) {
  TempDir dir;
  ASSERT_TRUE(Open(kRockSalt));
  DlgLattice *dialog = OpenPlanes();
  ASSERT_NE(dialog, nullptr);
  nxDataViewHKLEditor *editor = dialog->GetPage()->GetEditor();
  const double d = scene()->phases_[0]->GetCellParam()[0] / std::sqrt(3.0);
  NewPlane(editor);
  for (int k = 0; k < 3; k++) Type(editor->GetIndexField(k), "1");
  Type(editor->GetMultipleField(), "1");
  NewPlane(editor);
  for (int k = 0; k < 3; k++) Type(editor->GetIndexField(k), "1");
  Type(editor->GetDistanceField(), "3");
  Click(dialog, wxID_OK);
  Pump(20);
  const Crystal &saved = *scene()->phases_[0];
  ASSERT_EQ(saved.planes_.size(), 2u);
  EXPECT_NEAR(saved.planes_[0]->dist_, d, 1e-4);
  EXPECT_NEAR(saved.planes_[1]->dist_, 3.0, 1e-6);
  std::vector<double> drawn;
  for (unsigned long i = 0; i < saved.planesExpanded_.size(); i++)
    drawn.push_back(saved.planesExpanded_[i]->w_);
  ASSERT_EQ(drawn.size(), 2u);

  const std::string path = dir / "planes.norix";
  ASSERT_EQ(save_data(path, *scene()), 1);
  ASSERT_TRUE(Open(path));
  ASSERT_EQ(scene()->filePath_, path);
  const Crystal &back = *scene()->phases_[0];
  ASSERT_EQ(back.planes_.size(), 2u);
  ASSERT_EQ(back.planesExpanded_.size(), drawn.size());
  for (unsigned long i = 0; i < drawn.size(); i++)
    EXPECT_NEAR(back.planesExpanded_[i]->w_, drawn[i], 1e-6) << i;

  dialog = OpenPlanes();
  ASSERT_NE(dialog, nullptr);
  editor = dialog->GetPage()->GetEditor();
  const struct {
    double distance, multiple;
  } expected[] = {{d, 1.0}, {3.0, 3.0 / d}};
  for (unsigned i = 0; i < 2; i++) {
    editor->GetCtrl()->Select(editor->GetModel()->GetItem(i));
    editor->RefreshDetails(nxDataViewEditList::REFRESH_SELECTION);
    double shown = 0.0;
    ASSERT_TRUE(editor->GetDistanceField()->GetValue().ToDouble(&shown)) << i;
    EXPECT_NEAR(shown, expected[i].distance, 1e-3) << i;
    ASSERT_TRUE(editor->GetMultipleField()->GetValue().ToDouble(&shown)) << i;
    EXPECT_NEAR(shown, expected[i].multiple, 1e-3) << i;
    wxVariant cell;
    editor->GetModel()->GetValueByRow(cell, i, nxDataViewHKLEditor::COL_DISTANCE);
    ASSERT_TRUE(cell.GetString().ToDouble(&shown)) << i;
    EXPECT_NEAR(shown, expected[i].distance, 1e-3) << i;
  }
  SaveScreenshot(dialog, "LatticePlanes_reopened");
  Click(dialog, wxID_CANCEL);
  Pump(20);
}

// The reduction of a fitted plane to indices, on a phase whose fractional
// and drawing frames are one (so the fitted normal is h, k, l itself).
class BestPlaneIndices : public GuiTest {};

TEST_F(BestPlaneIndices, SmallestIndexBecomesOneAndTinyOnesZero) {
  OutputCapture printed;
  Crystal phase(3);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) phase.c2xyz_(i, j) = i == j ? 1.0 : 0.0;
  ObjVector<Slice> planes;
  planes.add(new Slice());
  HKLPlane prototype;
  const nxListCallbacks callbacks = HKLPlaneTableCallbacks();
  nxDataViewHKLEditor *editor = new nxDataViewHKLEditor(
      panel, wxID_ANY, &callbacks, &prototype, &planes, &phase, nxDataViewHKLEditor::SHOW_COLOUR);
  editor->SetSize(panel->GetClientSize());
  Pump(20);
  const struct {
    double plane[4];
    double hkl[3];
  } cases[] = {
      {{0.5, 0.0, 0.25, 0.5}, {2, 0, 1}},
      {{4e-7, 1.0, 1.0, 0.0}, {0, 1, 1}},
      {{0.0, 0.0, -0.5, 0.5}, {0, 0, -1}},
      {{0.3, 0.6, 0.0, 0.3}, {1, 2, 0}},
  };
  // Without a selected row nothing changes.
  double result[5];
  EXPECT_FALSE(editor->SetBestPlane(cases[0].plane, result));
  EXPECT_EQ(static_cast<HKLPlane *>(planes[0])->hkl_[0], 1.0);
  EXPECT_DOUBLE_EQ(result[0], 2.0);
  editor->GetCtrl()->Select(editor->GetModel()->GetItem(0));
  for (const auto &c : cases) {
    Slice *before = planes[0];
    EXPECT_TRUE(editor->SetBestPlane(c.plane, result));
    EXPECT_NE(planes[0], before) << "the row is replaced by a copy";
    for (int k = 0; k < 3; k++) EXPECT_NEAR(planes[0]->hkl_[k], c.hkl[k], 1e-12) << k;
  }
  // Each fit is printed: header and one line of values.
  EXPECT_NE(printed.out().find("        1         2         0,"), std::string::npos);
  delete editor;
}

}  // namespace

namespace {

// The planes' material goes with the lattice-plane state: OK without
// preview keeps a material edit, Cancel with preview takes it back.
TEST_F(LatticePlanesDialog, MaterialFollowsThePreviewSwitch) {
  ASSERT_TRUE(Open(kRockSalt));
  const float recorded = scene()->style_.planeMaterial_.shininess_;
  for (bool preview : {true, false}) {
    DlgLattice *dialog = OpenPlanes();
    ASSERT_NE(dialog, nullptr);
    if (!preview) {
      dialog->GetPreviewBox()->SetValue(false);
      wxCommandEvent off(wxEVT_CHECKBOX, DlgLattice::ID_PREVIEW);
      dialog->GetEventHandler()->ProcessEvent(off);
    }
    nxSpinCtrl *spin = dialog->GetPage()->GetMaterial().spin;
    spin->SetValue(37);
    wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
    event.SetInt(37);
    event.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(event);
    EXPECT_FLOAT_EQ(dialog->GetPage()->GetWorking()->style_.planeMaterial_.shininess_, 37 * 1.28f);
    Click(dialog, preview ? wxID_CANCEL : wxID_OK);
    Pump(10);
    EXPECT_FLOAT_EQ(scene()->style_.planeMaterial_.shininess_, preview ? recorded : 37 * 1.28f)
        << preview;
  }
}

}  // namespace
