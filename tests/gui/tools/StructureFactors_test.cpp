// The structure-factor table (texts, edits, sorting, option bits) and the
// Structure Factors dialog on rock salt: its table holds the library's own
// numbers, sorts by every column, and exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/testing.h>

#include "GuiTest.h"
#include "CrystalToolTest.h"
#include "base/Vec3.h"
#include "core/commands/Commands.h"
#include "core/diffraction/ExpCond.h"
#include "core/diffraction/ReflectionPowder.h"
#include "core/diffraction/StructureFactorTable.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "gui/tools/DlgFourier.h"
#include "gui/tools/DlgStrucFac.h"
#include "gui/common/Events.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/tables/nxDataViewSFEditor.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

// A powder reflection (h k l) with F, 1/d, 2-theta and an intensity.
ReflectionPowder *Make(int h, int k, int l, double re, double im, double g, double tth,
                       double f2corr) {
  ReflectionPowder *r = new ReflectionPowder;
  const int row[3] = {h, k, l};
  r->equiv_.add(row);
  r->F_[0] = re;
  r->F_[1] = im;
  r->g_ = g;
  r->twoTheta_ = tth;
  r->F2_ = f2corr;
  r->correction_ = 1.0;
  r->weight_ = 1.0;
  return r;
}

std::string Cell(VectorBase &list, unsigned row, unsigned column) {
  wxVariant v;
  SFCellText(list[row], nullptr, v, row, column);
  return std::string(v.GetString().utf8_str());
}

// The h indices of the list in order, as one string.
std::string HOrder(VectorBase &list) {
  std::string s;
  for (unsigned long i = 0; i < list.size(); i++)
    s += std::to_string(static_cast<StructureFactor *>(list[i])->equiv_.row(0)[0]) + " ";
  return s;
}

TEST(SFTable, EditsRoundIndicesAndRefuseWhatIsNoNumber) {
  ObjVector<StructureFactor> list;
  list.add(Make(1, 2, 3, 4.0, 5.0, 0.5, 10.0, 1.0));
  const struct {
    unsigned column;
    wxVariant value;
    bool taken;
    int h, k, l;
    double re, im;
  } cases[] = {
      {1, wxVariant("2.6"), true, 3, 2, 3, 4.0, 5.0},
      {1, wxVariant("-2.5"), true, -2, 2, 3, 4.0, 5.0},
      {2, wxVariant(7.49), true, -2, 7, 3, 4.0, 5.0},
      {3, wxVariant("abc"), false, -2, 7, 3, 4.0, 5.0},
      {3, wxVariant("nan"), false, -2, 7, 3, 4.0, 5.0},
      {3, wxVariant("1e30"), false, -2, 7, 3, 4.0, 5.0},
      {5, wxVariant("-1.25"), true, -2, 7, 3, -1.25, 5.0},
      {6, wxVariant("3e-3"), true, -2, 7, 3, -1.25, 0.003},
      {6, wxVariant("inf"), false, -2, 7, 3, -1.25, 0.003},
      {0, wxVariant("9"), false, -2, 7, 3, -1.25, 0.003},
      {4, wxVariant("9"), false, -2, 7, 3, -1.25, 0.003},
      {7, wxVariant("9"), false, -2, 7, 3, -1.25, 0.003},
      {10, wxVariant("9"), false, -2, 7, 3, -1.25, 0.003},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.value.MakeString().utf8_str()) + " in column " +
                 std::to_string(c.column));
    EXPECT_EQ(SFSetCell(&list, nullptr, c.value, 0, c.column), c.taken);
    const StructureFactor &r = *list[0];
    EXPECT_EQ(r.equiv_.row(0)[0], c.h);
    EXPECT_EQ(r.equiv_.row(0)[1], c.k);
    EXPECT_EQ(r.equiv_.row(0)[2], c.l);
    EXPECT_EQ(r.F_[0], c.re);
    EXPECT_EQ(r.F_[1], c.im);
  }
  EXPECT_FALSE(SFSetCell(&list, nullptr, wxVariant("1"), 1, 1)) << "row past the end";
  // The F texts: a part below 1e-12 is " 0".
  list[0]->F_[0] = 1e-13;
  list[0]->F_[1] = -2.5;
  EXPECT_EQ(Cell(list, 0, 5), " 0");
  EXPECT_EQ(Cell(list, 0, 6), "-2.5");
  EXPECT_EQ(Cell(list, 0, 7), "2.5");
}

TEST(SFTable, SortsByEachColumnInBothOrders) {
  ObjVector<StructureFactor> list;
  // h is the label; every other key orders the records differently.
  //            h  k   l   re    im    g    2theta  I
  list.add(Make(1, 3, -1, 2.0, 0.0, 0.30, 20.0, 5.0));
  list.add(Make(2, 1, 0, -1.0, 4.0, 0.10, 10.0, 9.0));
  list.add(Make(3, 2, 5, 3.0, -2.0, 0.20, NAN, 1.0));
  list.add(Make(4, 0, 2, 0.5, 1.0, 0.40, 30.0, 3.0));
  const struct {
    int column;
    bool flag;
    const char *order;
  } cases[] = {
      {1, false, "1 2 3 4 "}, {1, true, "4 3 2 1 "},
      {2, false, "4 2 3 1 "}, {2, true, "1 3 2 4 "},
      {3, false, "1 2 4 3 "}, {3, true, "3 4 2 1 "},
      // d: the largest spacing (smallest 1/d) first on the first click.
      {4, false, "2 3 1 4 "}, {4, true, "4 1 3 2 "},
      {5, false, "2 4 1 3 "}, {5, true, "3 1 4 2 "},
      {6, false, "3 1 4 2 "}, {6, true, "2 4 1 3 "},
      // |F|: the strongest first on the first click (|F|^2 17, 13, 4, 1.25).
      {7, false, "2 3 1 4 "}, {7, true, "4 1 3 2 "},
      // 2-theta: the record without one goes last, then first.
      {8, false, "2 1 4 3 "}, {8, true, "3 4 1 2 "},
      {9, false, "3 4 1 2 "}, {9, true, "2 1 4 3 "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column) + " flag " + std::to_string(c.flag));
    SFSortColumn(&list, 1, false);
    SFSortColumn(&list, c.column, c.flag);
    EXPECT_EQ(HOrder(list), c.order);
  }
  // Columns that do not sort leave the order.
  SFSortColumn(&list, 4, false);
  for (int column : {0, 10, 11, 12, 13, -1}) {
    SFSortColumn(&list, column, false);
    EXPECT_EQ(HOrder(list), "2 3 1 4 ") << column;
  }
  // Two records without 2-theta are ordered by 1/d between themselves.
  static_cast<ReflectionPowder *>(list[0])->twoTheta_ = NAN;
  SFSortColumn(&list, 8, false);
  EXPECT_EQ(HOrder(list), "1 4 2 3 ");
  SFSortColumn(&list, 8, true);
  EXPECT_EQ(HOrder(list), "3 2 4 1 ");
  ObjVector<StructureFactor> empty;
  SFSortColumn(&empty, 4, false);
  EXPECT_TRUE(empty.empty());
  SFSortColumn(nullptr, 4, false);
}

using SFEditor = GuiTest;

TEST_F(SFEditor, OptionBitsChooseColumnsAndButtons) {
  const struct {
    long flags;
    const char *columns;  // 1 shown, 0 hidden, for the 13 columns
    bool edit, import, exportButton;
  } cases[] = {
      {3, "1111111100100", true, true, false},
      {4, "1111111111100", false, false, true},
      {8, "1111111111111", false, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.flags);
    ObjVector<StructureFactor> list;
    StructureFactor prototype;
    nxDataViewSFEditor *table =
        new nxDataViewSFEditor(panel, -1, &kSFTableCallbacks, &prototype, &list, nullptr, c.flags);
    ASSERT_EQ(table->GetCtrl()->GetColumnCount(), 13u);
    std::string shown;
    for (unsigned i = 0; i < 13; i++) shown += table->GetCtrl()->GetColumn(i)->IsHidden() ? '0' : '1';
    EXPECT_EQ(shown, c.columns);
    EXPECT_EQ(table->GetNewButton()->IsShown(), c.edit);
    EXPECT_EQ(table->GetClearButton()->IsShown(), c.edit);
    EXPECT_EQ(table->GetImportButton()->IsShown(), c.import);
    EXPECT_EQ(table->GetExportButton()->IsShown(), c.exportButton);
    // Only h, k, l and the two parts of F can be typed into.
    for (unsigned i = 0; i < 13; i++) {
      const bool editable = table->GetCtrl()->GetColumn(i)->GetRenderer()->GetMode() ==
                            wxDATAVIEW_CELL_EDITABLE;
      EXPECT_EQ(editable, i == 1 || i == 2 || i == 3 || i == 5 || i == 6) << i;
    }
    EXPECT_DOUBLE_EQ(table->GetExpCond().wavelengths_[0], 1.5405929);
    table->Destroy();
  }
}

TEST(SFDialog, IndexLimitsAndPresets) {
  const float cubic[3] = {5.43f, 5.43f, 5.43f};
  int hmax[3];
  DlgStrucFac::IndexLimits(cubic, 1.0f, hmax);
  EXPECT_EQ(hmax[0], 6);
  EXPECT_EQ(hmax[2], 6);
  EXPECT_DOUBLE_EQ(DlgStrucFac::PresetWavelength(4), 0.70931715);
  EXPECT_DOUBLE_EQ(DlgStrucFac::PresetWavelength(2), 1.5405929);
  EXPECT_EQ(DlgStrucFac::PresetWavelength(0), 0.0);
}

class StructureFactors : public CrystalToolTest {
 protected:
  void SetUp() override {
    CrystalToolTest::SetUp();
    if (HasFatalFailure()) return;
    Open(NORIX_SOURCE_DIR "/data/examples/NaCl.cif", "NaCl.cif");
    if (HasFatalFailure()) return;
    Command(NorixFrame::ID_STRUCTURE_FACTORS);
    dialog = dynamic_cast<DlgStrucFac *>(Doc()->dialogs_[DlgStrucFac::kKind]);
    ASSERT_NE(dialog, nullptr);
  }
  // Clicks the header of table column `c`.
  void ClickHeader(unsigned c) {
    wxDataViewCtrl *ctrl = dialog->GetTable()->GetCtrl();
    wxDataViewEvent event(wxEVT_DATAVIEW_COLUMN_HEADER_CLICK, ctrl, ctrl->GetColumn(c));
    ctrl->ProcessWindowEvent(event);
  }
  std::string Text(unsigned row, unsigned column) {
    wxVariant v;
    nxDataViewSFEditor *t = dialog->GetTable();
    t->GetModel()->GetValueByRow(v, row, column);
    return std::string(v.GetString().utf8_str());
  }
  // Chooses item i of a choice as the user does.
  static void Choose(wxChoice *c, int i) {
    c->SetSelection(i);
    wxCommandEvent event(wxEVT_CHOICE, c->GetId());
    event.SetInt(i);
    event.SetEventObject(c);
    c->ProcessWindowEvent(event);
  }
  DlgStrucFac *dialog = nullptr;
};

TEST_F(StructureFactors, OpensWithItsDefaultsAndFollowsTheChoices) {
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ(dialog->GetTitle(), "Structure Factors - NaCl.cif");
  EXPECT_EQ(dialog->GetWavelengthField()->GetValue(), "1.54059");
  EXPECT_EQ(dialog->GetDMinField()->GetValue(), "0.7");
  EXPECT_EQ(dialog->GetPreset()->GetStringSelection(), wxString::FromUTF8("Cu K\xCE\xB1" "1"));
  EXPECT_EQ(dialog->GetSource()->GetSelection(), 0);
  EXPECT_TRUE(dialog->GetWavelengthField()->IsEnabled());
  // Sites and no grid: only the structural model.
  EXPECT_FALSE(dialog->GetCalculateFrom()->IsEnabled());
  EXPECT_EQ(dialog->GetCalculateFrom()->GetSelection(), 0);
  EXPECT_TRUE(dialog->GetNoDispersion()->IsEnabled());
  EXPECT_TRUE(dialog->GetList().empty());

  // A second request raises the open dialog.
  Command(NorixFrame::ID_STRUCTURE_FACTORS);
  EXPECT_EQ(Doc()->dialogs_[DlgStrucFac::kKind], dialog);

  Choose(dialog->GetPreset(), 4);
  EXPECT_DOUBLE_EQ(dialog->GetWavelength(), 0.70931715);
  EXPECT_EQ(dialog->GetWavelengthField()->GetValue(), "0.709317");
  EXPECT_FALSE(dialog->GetWavelengthField()->IsEnabled());
  EXPECT_DOUBLE_EQ(dialog->GetTable()->GetExpCond().wavelengths_[0], 0.70931715);
  Choose(dialog->GetPreset(), 0);
  EXPECT_TRUE(dialog->GetWavelengthField()->IsEnabled());
  EXPECT_DOUBLE_EQ(dialog->GetWavelength(), 0.70931715);

  Choose(dialog->GetSource(), 1);
  EXPECT_FALSE(dialog->GetPreset()->IsEnabled());
  EXPECT_FALSE(dialog->GetNoDispersion()->IsEnabled());
  Choose(dialog->GetSource(), 0);
  EXPECT_TRUE(dialog->GetPreset()->IsEnabled());
  EXPECT_TRUE(dialog->GetNoDispersion()->IsEnabled());
}

// Every phase chosen gets the "Calculate from" state its content allows,
// not only the first: a phase with a grid and no sites computes from the
// grid.
TEST_F(StructureFactors, CalculateFromFollowsTheChosenPhase) {
  Crystal *gridOnly = Current()->phases_[0]->Clone(0);
  gridOnly->sites_.clear();
  VolData *grid = new VolData;
  for (int k = 0; k < 3; k++) grid->n_[k] = 4;
  grid->data_.assign(grid->ExpectedSize(), 1.0f);
  gridOnly->volData_ = grid;
  Current()->phases_.add(gridOnly);
  dialog->GetPhaseChooser()->SetLayerList(Current()->phases_, 1);
  wxCommandEvent changed(LayerChangedEvent, DlgStrucFac::ID_PHASE);
  changed.SetEventObject(dialog->GetPhaseChooser());
  dialog->GetPhaseChooser()->ProcessWindowEvent(changed);
  EXPECT_FALSE(dialog->GetCalculateFrom()->IsEnabled());
  EXPECT_EQ(dialog->GetCalculateFrom()->GetSelection(), 1);
  EXPECT_FALSE(dialog->GetNoDispersion()->IsEnabled());
  dialog->GetPhaseChooser()->SetLayer(0);
  dialog->GetPhaseChooser()->ProcessWindowEvent(changed);
  EXPECT_EQ(dialog->GetCalculateFrom()->GetSelection(), 0);
  EXPECT_TRUE(dialog->GetNoDispersion()->IsEnabled());
}

// With sites and a grid the user chooses what to compute from: the
// dispersion box is open only for X-rays from the model.
TEST_F(StructureFactors, DispersionBoxFollowsCalculateFromAndSource) {
  VolData *grid = new VolData;
  for (int k = 0; k < 3; k++) grid->n_[k] = 4;
  grid->data_.assign(grid->ExpectedSize(), 1.0f);
  Current()->phases_[0]->volData_ = grid;
  wxCommandEvent changed(LayerChangedEvent, DlgStrucFac::ID_PHASE);
  changed.SetEventObject(dialog->GetPhaseChooser());
  dialog->GetPhaseChooser()->ProcessWindowEvent(changed);
  ASSERT_TRUE(dialog->GetCalculateFrom()->IsEnabled());

  const struct {
    wxChoice *control;
    int item;
    bool open;
  } steps[] = {
      {dialog->GetCalculateFrom(), 1, false}, {dialog->GetSource(), 1, false},
      {dialog->GetSource(), 0, false},        {dialog->GetCalculateFrom(), 0, true},
      {dialog->GetSource(), 1, false},        {dialog->GetSource(), 0, true},
  };
  for (const auto &step : steps) {
    Choose(step.control, step.item);
    EXPECT_EQ(dialog->GetNoDispersion()->IsEnabled(), step.open)
        << "from " << dialog->GetCalculateFrom()->GetSelection() << ", source "
        << dialog->GetSource()->GetSelection();
  }
}

// The field shows six digits; leaving it untouched must not round the
// wavelength to them.
TEST_F(StructureFactors, LeavingTheWavelengthFieldKeepsTheFullValue) {
  wxFocusEvent leave(wxEVT_KILL_FOCUS, DlgStrucFac::ID_WAVELENGTH);
  leave.SetEventObject(dialog->GetWavelengthField());
  dialog->GetWavelengthField()->ProcessWindowEvent(leave);
  EXPECT_DOUBLE_EQ(dialog->GetWavelength(), 1.5405929);
  // A typed value is taken.
  dialog->GetWavelengthField()->ChangeValue("1.2");
  dialog->GetWavelengthField()->ProcessWindowEvent(leave);
  EXPECT_DOUBLE_EQ(dialog->GetWavelength(), 1.2);
  EXPECT_DOUBLE_EQ(dialog->GetTable()->GetExpCond().wavelengths_[0], 1.2);
}

TEST_F(StructureFactors, TableHoldsTheLibrarysNumbersAndSortsByEveryColumn) {
  dialog->GetDMinField()->ChangeValue("1");
  dialog->GetDMinField()->ParseNumber();
  dialog->Calculate();
  ObjVector<StructureFactor> &list = dialog->GetList();
  ASSERT_GT(list.size(), 5u);

  // The same reflections computed straight through the library.
  Crystal &phase = *Current()->phases_[0];
  int hmax[3];
  DlgStrucFac::IndexLimits(phase.cell_.cellParam_, 1.0f, hmax);
  ObjVector<StructureFactor> ref;
  ReflectionPowder proto;
  StructureFactor::CreateReflectionList(ref, proto, phase.GetSymOp(), phase.GetMatrixO2C(), hmax,
                                        1.0, 0.0, false, 3);
  ObjVector<Element> &types = Current()->atomTypes_;
  ArrVector<float> dispersion(3);
  Element::GetXrayDispersionCoefficient(types, dispersion, 0.15405929f, 0);
  phase.CalcStructureFactors(ref, types, dispersion, 0);
  ASSERT_EQ(ref.size(), list.size());
  double largest = 0.0;
  for (unsigned long i = 0; i < list.size(); i++) {
    SCOPED_TRACE(i);
    for (int k = 0; k < 3; k++) EXPECT_EQ(list[i]->equiv_.row(0)[k], ref[i]->equiv_.row(0)[k]);
    EXPECT_NEAR(list[i]->F_[0], ref[i]->F_[0], 1e-9);
    EXPECT_NEAR(list[i]->F_[1], ref[i]->F_[1], 1e-9);
    wxVariant v;
    SFCellText(ref[i], nullptr, v, static_cast<unsigned>(i), 7);
    EXPECT_EQ(Text(static_cast<unsigned>(i), 7), std::string(v.GetString().utf8_str()));
    const double I = std::stod(Text(static_cast<unsigned>(i), 9));
    largest = std::max(largest, I);
    // 2-theta from Bragg's law at Cu K-alpha1.
    const double d = 1.0 / list[i]->g_;
    EXPECT_NEAR(std::stod(Text(static_cast<unsigned>(i), 8)),
                2.0 * std::asin(1.5405929 / (2.0 * d)) * kRadToDeg, 1e-3);
  }
  EXPECT_EQ(largest, 100.0);
  // The strongest reflection of rock salt is (2 0 0).
  SFSortColumn(&list, 9, true);
  EXPECT_EQ(Text(0, 9), "100.0000");
  EXPECT_EQ(Text(0, 1) + Text(0, 2) + Text(0, 3), "200");

  // Each sortable header orders the shown column (the first click).
  const unsigned n = static_cast<unsigned>(list.size());
  for (unsigned c = 1; c <= 9; c++) {
    SCOPED_TRACE(c);
    ClickHeader(c);
    for (unsigned r = 1; r < n; r++) {
      const double a = std::stod(Text(r - 1, c)), b = std::stod(Text(r, c));
      if (c == 4 || c == 7)
        EXPECT_GE(a, b) << r;  // d and |F|: the largest first
      else
        EXPECT_LE(a, b) << r;
    }
  }
  // Changing the wavelength moves no 2-theta until Calculate.
  ClickHeader(4);
  const std::string before = Text(0, 8);
  dialog->GetPreset()->SetSelection(4);
  wxCommandEvent event(wxEVT_CHOICE, DlgStrucFac::ID_PRESET);
  dialog->GetPreset()->ProcessWindowEvent(event);
  EXPECT_EQ(Text(0, 8), before);
  dialog->Calculate();
  EXPECT_NE(Text(0, 8), before);
  SaveScreenshot(dialog, "structure_factors_rock_salt");
}

TEST_F(StructureFactors, NoSpacingOrTooSmallOneKeepsTheList) {
  dialog->Calculate();
  const unsigned long n = dialog->GetList().size();
  ASSERT_GT(n, 0u);
  for (const char *text : {"0", "-1", "0.0001"}) {
    SCOPED_TRACE(text);
    RecordedMessages messages;
    dialog->GetDMinField()->ChangeValue(text);
    dialog->GetDMinField()->ParseNumber();
    dialog->Calculate();
    ASSERT_EQ(RecordedMessages::errors.size(), 1u);
    EXPECT_EQ(dialog->GetList().size(), n);
  }
  RecordedMessages messages;
  dialog->GetDMinField()->ChangeValue("0");
  dialog->GetDMinField()->ParseNumber();
  dialog->Calculate();
  EXPECT_EQ(RecordedMessages::errors[0], "The minimum d-spacing should be larger than 0.\n");
}

class SeeName : public wxExpectModalBase<wxFileDialog, SeeName> {
 public:
  explicit SeeName(std::string *proposed) : proposed_(proposed) {}

 protected:
  int OnInvoked(wxFileDialog *dialog) const override {
    *proposed_ = std::string(dialog->GetFilename().utf8_str());
    return wxID_CANCEL;
  }

 private:
  std::string *proposed_;
};

TEST_F(StructureFactors, ExportWritesTheTableScaledLikeTheColumn) {
  std::string proposed;
  wxTEST_DIALOG(dialog->Export(), SeeName(&proposed));
  EXPECT_EQ(proposed, "NaCl");

  const std::string path = (dir / "sf.txt").string();
  dialog->ExportTo(wxString::FromUTF8(path));  // an empty list writes nothing
  EXPECT_FALSE(std::filesystem::exists(path));
  dialog->Calculate();
  dialog->ExportTo(wxString::FromUTF8(path));
  std::ifstream in(path);
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  bool hundred = false;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    rows++;
    if (line.find("100.00000") != std::string::npos) hundred = true;
  }
  EXPECT_EQ(rows, static_cast<int>(dialog->GetList().size()));
  EXPECT_TRUE(hundred) << "the strongest reflection has I = 100";
}

// At the dialog's defaults (Cu K-alpha1, d(min) 0.7 A) rock salt has
// reflections of d below half the wavelength, which no 2-theta reaches.
// Their rows show "-" for 2-theta and I, never "nan", and the Fourier
// Synthesis import reads every row of the exported table with its F.
TEST_F(StructureFactors, ExportAtTheDefaultsIsReadBackByTheFourierImport) {
  dialog->Calculate();
  const ObjVector<StructureFactor> &list = dialog->GetList();
  unsigned long noAngle = 0;
  for (unsigned long i = 0; i < list.size(); i++)
    if (!std::isfinite(static_cast<const Reflection *>(list[i])->twoTheta_)) noAngle++;
  ASSERT_GT(noAngle, 0u) << "d(min) 0.7 A is below half of 1.5406 A";
  const std::string path = (dir / "NaCl.txt").string();
  {
    RecordedMessages messages;
    dialog->ExportTo(wxString::FromUTF8(path));
  }
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  for (const char *word : {"nan", "inf", "NAN", "INF"})
    EXPECT_EQ(text.find(word), std::string::npos) << word;

  Command(NorixFrame::ID_FOURIER);
  DlgFourier *fourier = dynamic_cast<DlgFourier *>(Doc()->dialogs_[DlgFourier::kKind]);
  ASSERT_NE(fourier, nullptr);
  {
    RecordedMessages messages;
    wxTEST_DIALOG(fourier->Import(wxString::FromUTF8(path)),
                  wxExpectModal<wxFileDialog>(wxString()).Optional());
    EXPECT_TRUE(RecordedMessages::errors.empty());
  }
  const ObjVector<StructureFactor> &read = fourier->GetList();
  ASSERT_EQ(read.size(), list.size());
  for (unsigned long i = 0; i < list.size(); i++) {
    ASSERT_EQ(read[i]->equiv_.row(0)[0], list[i]->equiv_.row(0)[0]);
    ASSERT_NEAR(read[i]->F_[0], list[i]->F_[0], 1e-6);
    ASSERT_NEAR(read[i]->F_[1], list[i]->F_[1], 1e-6);
  }
}

// The dialog and the batch command build their tables with the same library
// function: for the same phase, wavelength, d-spacing and dispersion choice
// they write the same file.
TEST_F(StructureFactors, DialogAndBatchCommandWriteTheSameTable) {
  const struct {
    int preset;
    bool noDispersion;
    const char *lambda;
    const char *anomalous;
  } cases[] = {
      {4, false, "lambda=0.70931715", "anomalous=1"},
      {2, false, "lambda=1.5405929", "anomalous=1"},
      {1, true, "lambda=2.289726", "anomalous=0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lambda);
    Choose(dialog->GetPreset(), c.preset);
    dialog->GetNoDispersion()->SetValue(c.noDispersion);
    dialog->GetDMinField()->ChangeValue("1.25");
    dialog->GetDMinField()->ParseNumber();
    dialog->Calculate();
    ASSERT_FALSE(dialog->GetList().empty());
    const std::string fromDialog = (dir / "dialog.txt").string();
    dialog->ExportTo(wxString::FromUTF8(fromDialog));

    const std::string fromBatch = (dir / "batch.txt").string();
    std::string out = "out=" + fromBatch;
    char name[] = "-calcf", resolution[] = "resolution=1.25";
    std::string lambda = c.lambda, anomalous = c.anomalous;
    char *argv[] = {name, &lambda[0], resolution, &anomalous[0], &out[0]};
    Scene *scene = Current();
    ASSERT_EQ(NORIX_cmd_CalcF(argv, 5, scene), 0);

    auto slurp = [](const std::string &path) {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string a = slurp(fromDialog), b = slurp(fromBatch);
    EXPECT_GT(a.size(), 100u);
    EXPECT_EQ(a, b);
  }
}

// A d(min) whose index box is too large for the cell is refused alike by the
// dialog (the list kept) and by the batch command (nothing written).
TEST_F(StructureFactors, DialogAndBatchCommandRefuseTheSameIndexBox) {
  dialog->GetDMinField()->ChangeValue("1");
  dialog->GetDMinField()->ParseNumber();
  dialog->Calculate();
  const unsigned long kept = dialog->GetList().size();
  ASSERT_GT(kept, 0u);
  // Rock salt's edge 5.64 A: 2 ceil(a / d) + 1 indices a side; 0.006 A asks
  // for 1881^3 > 1e9 of them, 0.0188 A for 601^3, below 1e9.
  const float *abc = Current()->phases_[0]->cell_.cellParam_;
  int hmax[3];
  EXPECT_EQ(StructureFactorIndexBox(abc, 0.006, hmax), SF_TABLE_TOO_MANY_INDICES);
  EXPECT_EQ(StructureFactorIndexBox(abc, 0.0188, hmax), SF_TABLE_OK);
  EXPECT_EQ(hmax[0], static_cast<int>(std::ceil(abc[0] / 0.0188)));
  dialog->GetDMinField()->ChangeValue("0.006");
  dialog->GetDMinField()->ParseNumber();
  dialog->Calculate();
  EXPECT_EQ(dialog->GetList().size(), kept);

  const std::string path = (dir / "refused.txt").string();
  std::string out = "out=" + path;
  // A wavelength short enough that every one of those reflections could
  // diffract: the batch table stops at half the wavelength.
  char name[] = "-calcf", resolution[] = "resolution=0.006", lambda[] = "lambda=0.001";
  char *argv[] = {name, resolution, lambda, &out[0]};
  Scene *scene = Current();
  EXPECT_EQ(NORIX_cmd_CalcF(argv, 4, scene), -1);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
