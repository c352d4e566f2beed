// The Fourier Synthesis dialog on rock salt: reflections imported from
// files (with the data choice for .hkl files and the warning for forbidden
// reflections), the map computed into the phase's grid and drawn as an
// isosurface, one undo entry per map.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/radiobox.h>
#include <wx/testing.h>

#include "GuiTest.h"
#include "CrystalToolTest.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/volume/Isosurf.h"
#include "core/scene/Scene.h"
#include "gui/tools/DlgFourier.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/tables/nxDataViewSFEditor.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

// Answers the data choice with item `choice` and OK.
class ChooseData : public wxExpectModalBase<wxDialog, ChooseData> {
 public:
  explicit ChooseData(int choice) : choice_(choice) {}

 protected:
  int OnInvoked(wxDialog *dialog) const override {
    EXPECT_EQ(dialog->GetTitle(), "Choose data to import");
    wxRadioBox *box = nullptr;
    for (wxWindow *w : dialog->GetChildren())
      if (!box) box = dynamic_cast<wxRadioBox *>(w);
    EXPECT_NE(box, nullptr);
    if (box) {
      EXPECT_EQ(box->GetCount(), 3u);
      EXPECT_EQ(box->GetSelection(), 0);
      box->SetSelection(choice_);
    }
    return wxID_OK;
  }

 private:
  int choice_;
};

class FourierSynthesis : public CrystalToolTest {
 protected:
  void SetUp() override {
    CrystalToolTest::SetUp();
    if (HasFatalFailure()) return;
    Open(NORIX_SOURCE_DIR "/data/examples/NaCl.cif", "NaCl.cif");
    if (HasFatalFailure()) return;
    Command(NorixFrame::ID_FOURIER);
    dialog = dynamic_cast<DlgFourier *>(Doc()->dialogs_[DlgFourier::kKind]);
    ASSERT_NE(dialog, nullptr);
  }
  std::string Write(const std::string &name, const std::string &text) {
    const std::string path = (dir / name).string();
    std::ofstream(path) << text;
    return path;
  }
  void SetResolution(const char *text) {
    dialog->GetResolutionField()->ChangeValue(text);
    dialog->GetResolutionField()->ParseNumber();
  }
  void SetF000(const char *text) {
    dialog->GetF000Field()->ChangeValue(text);
    dialog->GetF000Field()->ParseNumber();
  }
  Crystal &Phase() { return *Current()->phases_[0]; }
  DlgFourier *dialog = nullptr;
};

TEST_F(FourierSynthesis, ImportedReflectionsBecomeAMapDrawnAsAnIsosurface) {
  EXPECT_EQ(dialog->GetTitle(), "Fourier Synthesis - NaCl.cif");
  EXPECT_EQ(dialog->GetF000Field()->GetValue(), "0");
  EXPECT_EQ(dialog->GetResolutionField()->GetValue(), "0.1");
  EXPECT_TRUE(dialog->GetTable()->GetNewButton()->IsShown());
  EXPECT_TRUE(dialog->GetTable()->GetImportButton()->IsShown());
  EXPECT_FALSE(dialog->GetTable()->GetExportButton()->IsShown());

  // Two title lines, then F(000) as A B, then h k l Ao Bo Ac Bc. (1 0 0)
  // is forbidden in a face-centred cell.
  const std::string hkl = Write("r.hkl",
                                "title\nsecond line\n100 4\n"
                                "1 1 1 40 0 38 0\n"
                                "2 0 0 90 0 88 0\n"
                                "1 0 0 5 0 4 0\n"
                                "2 2 0 60 0 61 0\n");
  {
    RecordedMessages messages;
    wxTEST_DIALOG(dialog->Import(wxString::FromUTF8(hkl)), ChooseData(1));
    ASSERT_EQ(RecordedMessages::dialogs.size(), 1u);
    EXPECT_EQ(RecordedMessages::dialogs[0].substr(0, 24), "Warning!|There are 1 ref");
  }
  ObjVector<StructureFactor> &list = dialog->GetList();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(dialog->GetF000Field()->GetValue(), "104");
  EXPECT_EQ(list[1]->F_[0], 90.0) << "the observed column";
  EXPECT_EQ(list[2]->F_[0], 0.0) << "the forbidden reflection";
  EXPECT_EQ(list[0]->equiv_.rows(), 8u) << "(1 1 1) with its equivalents";

  // A column file needs no choice and is added after the others.
  const std::string column = Write("more.txt", "3 1 1 30 29 0 1 0\n");
  {
    // The list still holds the forbidden reflection: warned again. Any
    // window but an (unused) file dialog would fail the test.
    RecordedMessages messages;
    wxTEST_DIALOG(dialog->Import(wxString::FromUTF8(column)),
                  wxExpectModal<wxFileDialog>(wxString()).Optional());
    EXPECT_EQ(RecordedMessages::dialogs.size(), 1u);
  }
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[4]->equiv_.row(0)[0], 3);

  SetResolution("0.25");
  const int undo = Doc()->MaxUndoLevel();
  {
    RecordedMessages messages;  // the forbidden reflection is still listed
    dialog->Calculate();
    EXPECT_EQ(RecordedMessages::dialogs.size(), 1u);
  }
  int n[3];
  Phase().cell_.CalcGridNo(n, 0.25f);
  ASSERT_TRUE(Phase().volData_.get());
  for (int k = 0; k < 3; k++) EXPECT_EQ(Phase().volData_->n_[k], n[k]);
  EXPECT_EQ(Phase().volData_->data_.size(), Phase().volData_->ExpectedSize());
  EXPECT_TRUE(Current()->dataFlags_ & Crystal::HAS_GRID);
  EXPECT_GT(Current()->isosurface_->triangles_.rows(), 0u) << "the map is drawn";
  EXPECT_EQ(Doc()->MaxUndoLevel(), undo + 1);
  SaveScreenshot(dialog, "fourier_dialog");
  // The map in the 3D view, with the dialog out of the way.
  dialog->Hide();
  canvas->Refresh(false);
  Pump(150);
  SaveScreenshot(frame, "fourier_map_rock_salt");
  dialog->Show();
  {
    RecordedMessages messages;
    wxTEST_DIALOG(dialog->Import(wxString::FromUTF8((dir / "missing.txt").string())),
                  wxExpectModal<wxFileDialog>(wxString()).Optional());
    EXPECT_EQ(RecordedMessages::errors.size(), 1u);
  }
  EXPECT_EQ(list.size(), 5u) << "a missing file adds nothing";
}

// With no reflections but F(000) the map is flat: F(000) / V everywhere.
// Each map goes into a grid of its own, so undo brings back the one before.
TEST_F(FourierSynthesis, EachMapIsAnUndoStepOfItsOwn) {
  SetResolution("0.5");
  SetF000("10");
  dialog->Calculate();
  const double V = Phase().cell_.c2o_.Determinant();
  ASSERT_FALSE(Phase().volData_->data_.empty());
  for (float v : Phase().volData_->data_) ASSERT_NEAR(v, 10.0 / V, 1e-5);
  SetF000("20");
  dialog->Calculate();
  for (float v : Phase().volData_->data_) ASSERT_NEAR(v, 20.0 / V, 1e-5);
  ASSERT_TRUE(Doc()->undo(1));
  ASSERT_TRUE(Phase().volData_.get());
  ASSERT_FALSE(Phase().volData_->data_.empty());
  for (float v : Phase().volData_->data_) ASSERT_NEAR(v, 10.0 / V, 1e-5);
}

TEST_F(FourierSynthesis, AResolutionThatMakesNoGridChangesNothing) {
  const int undo = Doc()->MaxUndoLevel();
  for (const char *text : {"0", "-1", "0.001"}) {
    SCOPED_TRACE(text);
    RecordedMessages messages;
    SetResolution(text);
    dialog->Calculate();
    ASSERT_EQ(RecordedMessages::errors.size(), 1u);
    if (std::string(text) == "0") {
      EXPECT_EQ(RecordedMessages::errors[0], "Resolution should be larger than 0.\n");
    }
    EXPECT_FALSE(Phase().volData_.get() && Phase().volData_->HasData());
    EXPECT_EQ(Doc()->MaxUndoLevel(), undo);
  }
}

}  // namespace

// The table of the structure-factor calculation, imported: its F(real) and
// F(imag) columns are the structure factors (not its d column as Fo). A
// table whose columns cannot be told is refused with a message naming them,
// and the list keeps what it held.
TEST_F(FourierSynthesis, ImportsTheStructureFactorTableByItsHeading) {
  const std::string table = Write(
      "sf.txt",
      "   h    k    l      d (\xC3\x85)      F(real)      F(imag)          |F|         2\xCE\xB8          I    M\n"
      "   2    0    0   2.820100    85.076597     3.264392      85.1392   31.70316  100.00000    6\n");
  {
    RecordedMessages messages;
    wxTEST_DIALOG(dialog->Import(wxString::FromUTF8(table)), wxExpectModal<wxFileDialog>(wxString()).Optional());
    EXPECT_TRUE(RecordedMessages::errors.empty());
  }
  ObjVector<StructureFactor> &list = dialog->GetList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_DOUBLE_EQ(list[0]->F_[0], 85.076597);
  EXPECT_DOUBLE_EQ(list[0]->F_[1], 3.264392);

  const std::string other = Write("other.txt", "H K L FOBS SIGMA\n2 2 0 40.0 0.5\n");
  {
    RecordedMessages messages;
    wxTEST_DIALOG(dialog->Import(wxString::FromUTF8(other)), wxExpectModal<wxFileDialog>(wxString()).Optional());
    ASSERT_EQ(RecordedMessages::errors.size(), 1u);
    EXPECT_NE(RecordedMessages::errors[0].find("(H K L FOBS SIGMA) cannot be told"), std::string::npos)
        << RecordedMessages::errors[0];
  }
  EXPECT_EQ(list.size(), 1u);
}
