// The Geometrical Parameters dialog on rock salt with ORFFE output written
// for it: the tables, reading and refusing files, the path each phase keeps,
// sorting by columns, the text of a selected row with its uncertainty, the
// drawn copies of a distance or angle selected in the 3D view, and the rows
// that the view's distance and angle tools select.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>
#include <fstream>
#include <string>

#include <wx/filedlg.h>
#include <wx/notebook.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "CrystalToolTest.h"
#include "ViewPicture.h"
#include "GuiTest.h"
#include "core/document/Document.h"
#include "core/formats/FfeFile.h"
#include "core/model/Bond.h"
#include "core/model/Crystal.h"
#include "core/model/UnitCell.h"
#include "core/scene/Scene.h"
#include "gui/tools/DlgORFFE.h"
#include "gui/common/Events.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxListCtrl.h"

namespace {

// The index of a translation in the file's table.
int TranslationIndex(int a, int b, int c) {
  for (int i = 0; i < 125; i++)
    if (kFfeTranslations[i][0] == a && kFfeTranslations[i][1] == b && kFfeTranslations[i][2] == c)
      return i;
  ADD_FAILURE() << "no translation " << a << " " << b << " " << c;
  return 0;
}

// The symmetry code of generated atom `atom` seen from an atom at cell
// translation `origin`.
long Code(const XAtom &atom, const int *origin) {
  return 1000L * TranslationIndex(atom.trans_[0] - origin[0], atom.trans_[1] - origin[1],
                                  atom.trans_[2] - origin[2]) +
         atom.op_;
}

TEST(FfeValueText, DecimalsFollowTheUncertainty) {
  const struct {
    float value, su;
    const char *text;
  } cases[] = {
      {2.8201f, 0.0023f, " 2.820(3)"},     // three decimals, rounded up
      {3.98828f, 0.00005f, " 3.9883(0)"},  // would need five: four, no digits
      {2.8201f, 0.001f, " 2.8201(10)"},
      {90.0f, 0.05f, "90.00(5)"},
  };
  for (const auto &c : cases) EXPECT_EQ(FormatFfeValue(c.value, c.su), c.text) << c.su;
}

class GeometricalParameters : public CrystalToolTest {
 protected:
  void SetUp() override {
    CrystalToolTest::SetUp();
    if (HasFatalFailure()) return;
    Open(NORIX_SOURCE_DIR "/data/examples/NaCl.cif", "NaCl.cif");
  }
  void TearDown() override {
    if (dialog && Doc() && Doc()->dialogs_[DlgORFFE::kKind] == dialog)
      dialog->SaveLayoutAndDestroy(DlgORFFE::kKind, wxID_CANCEL);
    CrystalToolTest::TearDown();
  }
  void OpenDialog() {
    Command(NorixFrame::ID_GEOMETRY);
    dialog = dynamic_cast<DlgORFFE *>(Doc()->dialogs_[DlgORFFE::kKind]);
    ASSERT_NE(dialog, nullptr);
    PumpUntil([this] { return dialog->IsShownOnScreen(); });
  }
  Crystal &Phase() { return *Current()->phases_[0]; }

  // A bonded sodium-chlorine pair of the drawn atoms: (sodium, chlorine).
  std::pair<long, long> BondedPair() {
    const Crystal &phase = Phase();
    for (unsigned long b = 0; b < phase.bonds_.size(); b++) {
      const Bond &bond = *phase.bonds_[b];
      const long a = bond.atom1_, c = bond.atom2_;
      if (phase.atoms_[a]->site_ == 0 && phase.atoms_[c]->site_ == 1) return {a, c};
      if (phase.atoms_[c]->site_ == 0 && phase.atoms_[a]->site_ == 1) return {c, a};
    }
    ADD_FAILURE() << "rock salt without Na-Cl bonds";
    return {0, 0};
  }
  // The other chlorine bonded to sodium `na` besides `cl`.
  long SecondNeighbour(long na, long cl) {
    const Crystal &phase = Phase();
    for (unsigned long b = 0; b < phase.bonds_.size(); b++) {
      const Bond &bond = *phase.bonds_[b];
      long other = bond.atom1_ == na ? bond.atom2_ : bond.atom2_ == na ? bond.atom1_ : -1;
      if (other >= 0 && other != cl && phase.atoms_[other]->site_ == 1) return other;
    }
    ADD_FAILURE() << "a lone chlorine";
    return cl;
  }

  // An ORFFE output file for a phase with `sites` sites and the operators of
  // rock salt's cell, with the distance and angle lines given.
  std::string WriteFile(const std::string &name, int sites, const std::string &records) {
    std::string text = " ATOMIC PARAMETERS FOR PHASE  1\n  NO. NAME  X  Y  Z\n\n";
    for (int s = 1; s <= sites; s++) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "%4d  AT%d   0.00000   0   0.00000   0   0.00000   0   1.00000   0   0.01000   0"
                    "   0.50000   0\n",
                    s, s);
      text += line;
    }
    text += " CELL PARAMETERS\n   5.6402   5.6402   5.6402  90.0  90.0  90.0\n";
    text += " SYMMETRY INFORMATION\n  the operators\n\n";
    ObjVector<MatrixD> &ops = Phase().GetSymOp();
    for (unsigned long i = 1; i < ops.size(); i++) {
      std::string xyz;
      UnitCell::convertMatrix2String_xyz(*ops[i], xyz);
      text += "  " + std::to_string(i) + "   " + xyz + "\n";
    }
    text += " end of symmetry\n" + records;
    const std::string path = (dir / name).string();
    std::ofstream(path) << text;
    return path;
  }
  static std::string Distance(int serial, int a1, long c1, int a2, long c2, const char *value) {
    char line[240];
    std::snprintf(line, sizeof line,
                  "%4d (%3d,%6ld ) (%3d,%6ld ) NA1    ( 0.0000, 0.0000, 0.0000 ); CL1    ( "
                  "0.5000, 0.0000, 0.0000 )\n      %s\n",
                  serial, a1, c1, a2, c2, value);
    return line;
  }
  static std::string Angle(int serial, int s1, long c1, int s2, long c2, int s3, long c3,
                           const char *value) {
    char line[300];
    std::snprintf(line, sizeof line,
                  "%4d (%3d,%6ld ) (%3d,%6ld ) (%3d,%6ld ) CL1    ( 0.5, 0.0, 0.0 ); NA1    "
                  "( 0.0, 0.0, 0.0 ); CL1    ( 0.0, 0.5, 0.0 )\n      %s\n",
                  serial, s1, c1, s2, c2, s3, c3, value);
    return line;
  }

  // The rock-salt file: distance 1 is the bonded pair, 2 and 3 longer ones;
  // angle 2 has the pair's sodium as its vertex.
  std::string WriteRockSalt(const std::string &name) {
    const auto pair = BondedPair();
    const Crystal &phase = Phase();
    const XAtom &na = *phase.atoms_[pair.first];
    const XAtom &cl = *phase.atoms_[pair.second];
    const XAtom &cl2 = *phase.atoms_[SecondNeighbour(pair.first, pair.second)];
    const int zero[3] = {0, 0, 0};
    const long naCode = na.op_;
    const long clCode = Code(cl, na.trans_);
    std::string records = " INTERATOMIC DISTANCE IN ANGSTROMS\n";
    records += Distance(5, 1, naCode, 2, clCode, "2.8201 +OR- 0.0023");
    records += " -------------\n";
    records += Distance(6, 2, 0, 1, 1, "3.9000 +OR- 0.0100");
    records += Distance(4, 1, 0, 1, Code(*phase.atoms_[0], zero), "3.9883 +OR- 0.00005");
    records += " BOND ANGLE IN DEGREES.  CENTRAL ATOM IS VERTEX\n";
    records += Angle(8, 2, 0, 1, 0, 1, 1, "120.000 +OR- 0.050");
    records += Angle(9, 2, Code(cl, na.trans_), 1, naCode, 2, Code(cl2, na.trans_),
                     "90.000 +OR- 0.050");
    return WriteFile(name, 2, records);
  }

  long SelectedRow(nxListCtrl *table) {
    return table->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  }
  void ClickColumn(nxListCtrl *table, int column) {
    wxListEvent event(wxEVT_LIST_COL_CLICK, table->GetId());
    event.m_col = column;
    event.SetEventObject(table);
    table->ProcessWindowEvent(event);
  }
  void SelectRow(nxListCtrl *table, long row) {
    wxListEvent event(wxEVT_LIST_ITEM_SELECTED, table->GetId());
    event.m_itemIndex = row;
    event.SetEventObject(table);
    table->ProcessWindowEvent(event);
  }
  std::vector<long> SelectedAtoms() {
    std::vector<long> out;
    for (unsigned long a = 0; a < Phase().atoms_.size(); a++)
      if (Phase().atoms_[a]->flags_ & XAtom::SELECTED) out.push_back(static_cast<long>(a));
    return out;
  }
  double Length(long a, long b) {
    const float *p = Phase().atoms_[a]->xyz_, *q = Phase().atoms_[b]->xyz_;
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]));
  }

  DlgORFFE *dialog = nullptr;
};

TEST_F(GeometricalParameters, WithoutAFileTheTablesAreEmpty) {
  OpenDialog();
  EXPECT_EQ(dialog->GetTitle(), "Geometrical Parameters - NaCl.cif");
  EXPECT_EQ(dialog->GetName(), "ORFFE");
  EXPECT_EQ(dialog->GetDistanceTable()->GetItemCount(), 0);
  EXPECT_EQ(dialog->GetAngleTable()->GetItemCount(), 0);
  EXPECT_TRUE(dialog->GetOutput()->GetValue().empty());
  EXPECT_EQ(dialog->GetNotebook()->GetPageText(0), "Interatomic Distance");
  EXPECT_EQ(dialog->GetNotebook()->GetPageText(1), "Bond Angle");
  Command(NorixFrame::ID_GEOMETRY);
  EXPECT_EQ(Doc()->dialogs_[DlgORFFE::kKind], dialog) << "raised, not made again";
  SaveScreenshot(dialog, "GeometricalParameters-empty");
}

TEST_F(GeometricalParameters, FilesAreReadOrRefusedAndThePhaseKeepsItsPath) {
  const std::string good = WriteRockSalt("nacl.ffe");
  const std::string other = WriteFile("other.ffe", 3, Distance(1, 1, 0, 2, 0, "1.0 +OR- 0.1"));
  // A path the phase remembers is read when the dialog opens.
  Phase().orffePath_ = good;
  OpenDialog();
  ASSERT_EQ(dialog->GetDistanceTable()->GetItemCount(), 3);
  ASSERT_EQ(dialog->GetAngleTable()->GetItemCount(), 2);
  EXPECT_EQ(dialog->GetDistanceTable()->GetItemText(0, 0), "5");
  EXPECT_EQ(dialog->GetDistanceTable()->GetItemText(0, 1), "Na1");
  EXPECT_EQ(dialog->GetDistanceTable()->GetItemText(0, 2), "Cl1");
  EXPECT_EQ(dialog->GetDistanceTable()->GetItemText(0, 3), " 2.8201");
  EXPECT_EQ(dialog->GetAngleTable()->GetItemText(0, 3), "Na1");
  EXPECT_EQ(dialog->GetAngleTable()->GetItemText(1, 4), " 90.0000");
  EXPECT_EQ(Phase().orffePath_, good);

  // A file for three sites is refused: empty tables, the path forgotten.
  Current()->modified_ = 0;
  dialog->ReadChosenFile(other);
  EXPECT_EQ(dialog->GetDistanceTable()->GetItemCount(), 0);
  EXPECT_EQ(dialog->GetAngleTable()->GetItemCount(), 0);
  EXPECT_TRUE(Phase().orffePath_.empty());
  EXPECT_EQ(Current()->modified_, 0);
  dialog->ReadChosenFile((dir / "missing.ffe").string());
  EXPECT_TRUE(Phase().orffePath_.empty());
  dialog->ReadChosenFile(good);
  EXPECT_EQ(Phase().orffePath_, good);
  EXPECT_EQ(Current()->modified_, 1);
  EXPECT_EQ(dialog->GetDistanceTable()->GetItemCount(), 3);

  // A second phase with a file that does not fit: empty tables, but the
  // phase keeps its path; back on the first phase its file is read again.
  Crystal *second = Phase().Clone(0x10);
  second->orffePath_ = other;
  Current()->phases_.add(second);
  dialog->GetPhaseSelector()->SetLayerList(Current()->phases_, 1);
  wxCommandEvent changed(LayerChangedEvent, DlgORFFE::ID_PHASE);
  changed.SetEventObject(dialog->GetPhaseSelector());
  dialog->GetPhaseSelector()->ProcessWindowEvent(changed);
  EXPECT_EQ(dialog->GetPhaseIndex(), 1);
  EXPECT_EQ(dialog->GetDistanceTable()->GetItemCount(), 0);
  EXPECT_EQ(second->orffePath_, other);
  dialog->GetPhaseSelector()->SetLayer(0);
  dialog->GetPhaseSelector()->ProcessWindowEvent(changed);
  EXPECT_EQ(dialog->GetDistanceTable()->GetItemCount(), 3);
}

// The button asks for a file; a cancelled file dialog changes nothing.
TEST_F(GeometricalParameters, ReadButtonCancelledKeepsThePath) {
  const std::string good = WriteRockSalt("nacl.ffe");
  Phase().orffePath_ = good;
  OpenDialog();
  wxTEST_DIALOG(
      {
        wxCommandEvent click(wxEVT_BUTTON, DlgORFFE::ID_READ);
        dialog->ProcessWindowEvent(click);
      },
      wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
  EXPECT_EQ(Phase().orffePath_, good);
  EXPECT_EQ(dialog->GetDistanceTable()->GetItemCount(), 3);
}

TEST_F(GeometricalParameters, StoredPathThatNoLongerFitsIsForgotten) {
  Phase().orffePath_ = WriteFile("other.ffe", 3, "");
  OpenDialog();
  EXPECT_EQ(dialog->GetDistanceTable()->GetItemCount(), 0);
  EXPECT_TRUE(Phase().orffePath_.empty());
}

TEST_F(GeometricalParameters, ColumnsSortAscending) {
  Phase().orffePath_ = WriteRockSalt("nacl.ffe");
  OpenDialog();
  nxListCtrl *d = dialog->GetDistanceTable();
  auto column = [](nxListCtrl *t, int c) {
    std::string s;
    for (int r = 0; r < t->GetItemCount(); r++) s += t->GetItemText(r, c).utf8_str().data() + std::string("|");
    return s;
  };
  ClickColumn(d, 3);
  EXPECT_EQ(column(d, 3), " 2.8201| 3.9000| 3.9883|");
  ClickColumn(d, 0);
  EXPECT_EQ(column(d, 0), "4|5|6|");
  ClickColumn(d, 1);
  EXPECT_EQ(column(d, 1), "Cl1|Na1|Na1|");
  ClickColumn(d, 2);
  EXPECT_EQ(column(d, 2), "Cl1|Na1|Na1|");
  ClickColumn(d, 7);  // no such column: nothing
  EXPECT_EQ(column(d, 2), "Cl1|Na1|Na1|");
  // The shortest distance after sorting by it is the first row's text.
  ClickColumn(d, 3);
  SelectRow(d, 0);
  EXPECT_TRUE(dialog->GetOutput()->GetValue().StartsWith("l(Na1-Cl1) =  2.820(3) Angstrom\n"));

  nxListCtrl *a = dialog->GetAngleTable();
  ClickColumn(a, 3);
  EXPECT_EQ(column(a, 3), "Cl1|Na1|");
  ClickColumn(a, 0);
  EXPECT_EQ(column(a, 0), "8|9|");
  ClickColumn(a, 4);
  EXPECT_EQ(column(a, 4), " 90.0000|120.0000|");
}

TEST_F(GeometricalParameters, SelectedRowsShowTheirAtomsInTheView) {
  const auto pair = BondedPair();
  Phase().orffePath_ = WriteRockSalt("nacl.ffe");
  OpenDialog();

  SelectRow(dialog->GetDistanceTable(), 0);
  const wxString text = dialog->GetOutput()->GetValue();
  EXPECT_TRUE(text.StartsWith("l(Na1-Cl1) =  2.820(3) Angstrom\n   1     Na1 Na ")) << text;
  EXPECT_NE(text.Find("\n   2     Cl1 Cl "), wxNOT_FOUND) << text;
  // Every drawn sodium-chlorine pair at the same relative cell offset: each
  // selected atom has a selected partner at the bond length, and the bond
  // between them is selected.
  const std::vector<long> selected = SelectedAtoms();
  EXPECT_GE(selected.size(), 2u);
  for (long a : selected) {
    bool partner = false;
    for (long b : selected)
      partner |= Phase().atoms_[a]->site_ != Phase().atoms_[b]->site_ &&
                 std::fabs(Length(a, b) - 2.8201) < 1e-3;
    EXPECT_TRUE(partner) << a;
  }
  EXPECT_TRUE(Phase().atoms_[pair.first]->flags_ & XAtom::SELECTED);
  EXPECT_TRUE(Phase().atoms_[pair.second]->flags_ & XAtom::SELECTED);
  int bonds = 0;
  for (unsigned long b = 0; b < Phase().bonds_.size(); b++) {
    const Bond &bond = *Phase().bonds_[b];
    if (!(bond.flags_ & 0x2)) continue;
    bonds++;
    EXPECT_TRUE(Phase().atoms_[bond.atom1_]->flags_ & XAtom::SELECTED);
    EXPECT_NEAR(Length(bond.atom1_, bond.atom2_), 2.8201, 1e-3);
  }
  EXPECT_GE(bonds, 1);
  SaveViewPicture(canvas, ReadViewPicture(canvas), "GeometricalParameters-distance-in-view");
  SaveScreenshot(dialog, "GeometricalParameters-distance");

  // The angle: the vertex with both neighbours.
  SelectRow(dialog->GetAngleTable(), 1);
  EXPECT_TRUE(dialog->GetOutput()->GetValue().StartsWith("phi(Cl1-Na1-Cl1) =90.00(5) deg.\n"));
  EXPECT_EQ(dialog->GetOutput()->GetNumberOfLines(), 5);
  const std::vector<long> triple = SelectedAtoms();
  EXPECT_GE(triple.size(), 3u);
  EXPECT_TRUE(Phase().atoms_[pair.first]->flags_ & XAtom::SELECTED);

  SelectRow(dialog->GetAngleTable(), 0);
  EXPECT_TRUE(dialog->GetOutput()->GetValue().StartsWith("phi(Cl1-Na1-Na1) =120.00(5) deg.\n"));

  // Close clears the selection.
  SelectRow(dialog->GetDistanceTable(), 0);
  ASSERT_FALSE(SelectedAtoms().empty());
  dialog->Close();
  dialog = nullptr;
  EXPECT_TRUE(SelectedAtoms().empty());
  EXPECT_EQ(Doc()->dialogs_[DlgORFFE::kKind], nullptr);
}

TEST_F(GeometricalParameters, MeasuredAtomsSelectTheirRow) {
  const auto pair = BondedPair();
  const long cl2 = SecondNeighbour(pair.first, pair.second);
  Phase().orffePath_ = WriteRockSalt("nacl.ffe");
  OpenDialog();
  Scene &scene = *Current();
  auto pick = [&scene](int m, long atom) {
    scene.pickKind_[m] = Scene::PICK_ATOM;
    scene.pickIndex_[m] = atom;
    scene.pickPhase_[m] = 0;
  };

  // The distance tool measured the pair: row 0, on the first page.
  dialog->GetNotebook()->SetSelection(1);
  scene.reset_all_selected_objects();
  Phase().atoms_[pair.first]->flags_ |= XAtom::SELECTED;
  Phase().atoms_[pair.second]->flags_ |= XAtom::SELECTED;
  pick(0, pair.first);
  pick(1, pair.second);
  scene.pickCount_ = 2;
  canvas->toolMode_ = 4;
  canvas->MeasurePicked(0);
  EXPECT_EQ(SelectedRow(dialog->GetDistanceTable()), 0);
  EXPECT_EQ(dialog->GetNotebook()->GetSelection(), 0);
  // Choosing that row keeps the selection the tool made.
  SelectRow(dialog->GetDistanceTable(), 0);
  EXPECT_EQ(SelectedAtoms().size(), 2u);
  EXPECT_TRUE(dialog->GetOutput()->GetValue().StartsWith("l(Na1-Cl1)"));

  // The reversed pair is another row (none here): nothing selected.
  pick(0, pair.second);
  pick(1, pair.first);
  dialog->SelectPickedDistance(scene);
  EXPECT_EQ(SelectedRow(dialog->GetDistanceTable()), -1);
  // Atoms of another phase are not this dialog's.
  pick(0, pair.first);
  pick(1, pair.second);
  scene.pickPhase_[1] = 1;
  dialog->SelectPickedDistance(scene);
  EXPECT_EQ(SelectedRow(dialog->GetDistanceTable()), -1);

  // The angle tool measured chlorine, sodium, chlorine: row 1, second page;
  // but not while the third atom lies in another phase, whose atom numbers
  // say nothing about this one.
  pick(0, pair.second);
  pick(1, pair.first);
  pick(2, cl2);
  scene.pickCount_ = 3;
  scene.pickPhase_[2] = 1;
  dialog->SelectPickedAngle(scene);
  EXPECT_EQ(SelectedRow(dialog->GetAngleTable()), -1);
  scene.pickPhase_[2] = 0;
  canvas->toolMode_ = 5;
  canvas->MeasurePicked(0);
  EXPECT_EQ(SelectedRow(dialog->GetAngleTable()), 1);
  EXPECT_EQ(dialog->GetNotebook()->GetSelection(), 1);
  canvas->toolMode_ = 0;
}

}  // namespace
