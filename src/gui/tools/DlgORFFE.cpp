/*
 * Shows the distances and angles of an .ffe file for one phase and links the table rows to the
 * drawn atoms. Reading a file fills distances_, angles_ and operators_, and FillLists mirrors the
 * records so that row r is record r, also after a sort. Selecting a row prints its record and
 * selects the matching atoms and bonds; picks in the scene go the other way and select a row. Both
 * directions compare site, operator and relative translation through Matches and SameOffset, so a
 * record fits every drawn copy shifted as a whole by lattice translations.
 */
#include "gui/tools/DlgORFFE.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "core/document/Document.h"
#include "core/model/Bond.h"
#include "core/model/Crystal.h"
#include "core/math/Matrix4D.h"
#include "core/model/UnitCell.h"
#include "core/render/DisplayLists.h"
#include "core/scene/Selection.h"
#include "core/util/IO.h"
#include "core/util/KeptDigits.h"
#include "gui/common/Events.h"
#include "gui/common/SettingsFont.h"
#include "gui/common/ToolkitSize.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxListCtrl.h"

namespace {

// The sort predicates see the shown phase through this while a sort runs.
const Crystal *sortPhase = nullptr;

// A site outside the phase gives an empty label, so strcmp has a valid string to read and such
// records sort to the front.
const char *SortLabel(const AtomsList *r, int k) {
  const long s = static_cast<long>(r->atoms_[k].site);
  if (!sortPhase || s < 0 || static_cast<unsigned long>(s) >= sortPhase->sites_.size()) return "";
  return sortPhase->sites_[s]->label_;
}

// The predicates answer true for equal keys as well: they mean "may stay before", which lets a
// merge keep equal records in their present order.
bool BySerial(void *a, void *b) {
  return static_cast<AtomsList *>(a)->serial_ <= static_cast<AtomsList *>(b)->serial_;
}
bool ByValue(void *a, void *b) {
  return static_cast<AtomsList *>(a)->value_ <= static_cast<AtomsList *>(b)->value_;
}
// K is the atom's place in the record, 0 to 2. It is a template argument because the predicate's
// signature has room for the two records alone.
template <int K>
bool ByLabel(void *a, void *b) {
  // Byte by byte as unsigned characters, as strcmp does.
  return std::strcmp(SortLabel(static_cast<AtomsList *>(a), K),
                     SortLabel(static_cast<AtomsList *>(b), K)) <= 0;
}

// The code's translation is an index into the table, and the entry holds the three lattice shifts;
// the index must be within the table.
const signed char *Shift(const AtomCode &c) { return kFfeTranslations[c.translation]; }

// True when the atom is the code's site moved by the code's operator.
bool Matches(const XAtom &atom, const AtomCode &c) {
  // Translation is left out here on purpose; SameOffset compares it between two atoms.
  return atom.site_ == c.site && atom.op_ == c.symop;
}

// True when atom b lies where code cb stands relative to atom a at code ca:
// T(b) - T(a) = t(cb) - t(ca), componentwise.
bool SameOffset(const XAtom &a, const AtomCode &ca, const XAtom &b, const AtomCode &cb) {
  // Only differences count. Codes shifted by (0,0,0) and (1,0,0) fit drawn atoms at translations
  // (2,0,0) and (3,0,0), since both pairs differ by (1,0,0).
  for (int k = 0; k < 3; k++)
    if (b.trans_[k] - a.trans_[k] != Shift(cb)[k] - Shift(ca)[k]) return false;
  return true;
}

// The flag goes on the copy that RenewAtom puts into the list, so a reference taken to the atom
// before this call no longer names the list's atom.
void SelectAtom(Crystal &phase, unsigned long i) {
  RenewAtom(phase.atoms_, i)->flags_ |= XAtom::SELECTED;
}

// The bond is cloned, flagged and put in place of the old one, rather than flagged where it is, so
// another holder of the old bond does not see the selection. Do not use a reference to the old
// bond afterwards.
void SelectBond(Crystal &phase, unsigned long b) {
  Bond *copy = static_cast<Bond *>(phase.bonds_[b]->Clone(0));
  copy->flags_ |= Bond::SELECTED;
  phase.bonds_.replace(b, copy);
}

// A bond has no direction here: either order of the two atom indices fits.
bool Joins(const Bond &bond, long a, long b) {
  return (bond.atom1_ == a && bond.atom2_ == b) || (bond.atom1_ == b && bond.atom2_ == a);
}

}  // namespace

// Writes a value with its uncertainty in units of the last decimal. With an uncertainty of 0.0010,
// taken as 10 at four decimals, 1.5432 becomes " 1.5432(10)": the width is d + 3 = 7, which leaves
// room for two digits before the point.
std::string FormatFfeValue(float value, float su) {
  // The file's uncertainty is a short decimal ("0.0010"), which the rule
  // counts as 10 although the float lies a little above it.
  int u = 0;
  const int d = getPrecision(su, u, 4);
  std::string text;
  IO::Sprintf(text, "%*.*f(%i)", d + 3, d, value, u);
  return text;
}

wxBEGIN_EVENT_TABLE(DlgORFFE, nxDialog)
  EVT_COMMAND(DlgORFFE::ID_PHASE, LayerChangedEvent, DlgORFFE::OnPhaseChanged)
  EVT_LIST_ITEM_SELECTED(DlgORFFE::ID_DISTANCES, DlgORFFE::OnDistanceSelected)
  EVT_LIST_ITEM_SELECTED(DlgORFFE::ID_ANGLES, DlgORFFE::OnAngleSelected)
  EVT_LIST_COL_CLICK(DlgORFFE::ID_DISTANCES, DlgORFFE::OnDistanceColumnClick)
  EVT_LIST_COL_CLICK(DlgORFFE::ID_ANGLES, DlgORFFE::OnAngleColumnClick)
  EVT_BUTTON(DlgORFFE::ID_READ, DlgORFFE::OnReadFile)
  EVT_BUTTON(wxID_CANCEL, DlgORFFE::OnClose)
wxEND_EVENT_TABLE()

DlgORFFE::DlgORFFE(nxGLCanvas *view, wxWindowID id, const wxString &title, const wxPoint &pos,
                   const wxSize &size, long style, const wxString &name)
    : nxToolDialog(view, kKind, id, title, pos, size, style, name) {
  if (document->IsOK()) scene_.set(document->GetCurrent());
  phaseIndex_ = 0;
  // The layout unit, taken from the character height so that widths follow the font: a height of
  // 16 gives 0.77 * 16 + 0.5 = 12.82, rounded down to 12.
  const int D = static_cast<int>(std::floor(0.77f * GetCharHeight() + 0.5f));

  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer *top = new wxBoxSizer(wxHORIZONTAL);
  ObjVector<Crystal> none;
  phaseCombo_ =
      new nxLayerCombo(this, ID_PHASE, scene_.get() ? scene_->phases_ : none, wxCB_READONLY);
  top->Add(phaseCombo_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 10);
  top->Add(new wxButton(this, ID_READ, _("Read *.ffe")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
  box->Add(top, 0, wxEXPAND);

  output_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                           wxSize(38 * D, 6 * D + 5),
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH);
  // The font must be set before the sample line below is measured, or the width would belong to
  // another font.
  UseSettingsFont(output_);
  // An atom line fits without wrapping.
  const int line = output_->GetTextExtent(
      "   1      Cl1 Cl -0.50000  0.50000  0.50000 (-1,-1,-1)+ -x+1/2, y+1/2, -z+1/2").GetWidth();
  // The wider of the two widths wins; the extra 4 * D leaves some space beyond the sample text.
  output_->SetMinSize(wxSize(std::max(38 * D, line + 4 * D), 6 * D + 5));
  box->Add(output_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

  notebook_ = new wxNotebook(this, ID_NOTEBOOK);
  notebook_->SetMinSize(wxSize(38 * D, 100));
  distanceTable_ = new nxListCtrl(notebook_, ID_DISTANCES, wxDefaultPosition, wxDefaultSize,
                                  wxLC_REPORT | wxLC_SINGLE_SEL);
  distanceTable_->AppendColumn(_("SN"), wxLIST_FORMAT_LEFT, 3 * D);
  distanceTable_->AppendColumn(_("Atom 1"), wxLIST_FORMAT_LEFT, 5 * D);
  distanceTable_->AppendColumn(_("Atom 2"), wxLIST_FORMAT_LEFT, 5 * D);
  distanceTable_->AppendColumn(_("Distance"), wxLIST_FORMAT_LEFT, 5 * D);
  notebook_->AddPage(distanceTable_, _("Interatomic Distance"));
  angleTable_ = new nxListCtrl(notebook_, ID_ANGLES, wxDefaultPosition, wxDefaultSize,
                               wxLC_REPORT | wxLC_SINGLE_SEL);
  angleTable_->AppendColumn(_("SN"), wxLIST_FORMAT_LEFT, 3 * D);
  for (const char *h : {"Atom 1", "Atom 2", "Atom 3", "Angle"})
    angleTable_->AppendColumn(wxGetTranslation(h), wxLIST_FORMAT_LEFT, 5 * D);
  notebook_->AddPage(angleTable_, _("Bond Angle"));
  KeepToolkitMinSize(notebook_);
  box->Add(notebook_, 1, wxEXPAND | wxALL, 5);
  box->Add(new wxButton(this, wxID_CANCEL, _("&Close")), 0, wxALIGN_CENTER | wxALL, 10);

  // Must come after both tables exist, because reading refills them. A remembered file that cannot
  // be read is forgotten here, whereas changing the phase later keeps the path.
  if (Crystal *phase = ShownPhase()) {
    if (!phase->orffePath_.empty() && !ReadFfeFile(phase->orffePath_, phase))
      phase->orffePath_.clear();
  }

  SetSizer(box);
  box->Fit(this);
  // Fit decides the width; the requested height is a lower bound and does not shrink a taller
  // dialog.
  if (GetSize().GetHeight() < size.GetHeight()) SetSize(GetSize().GetWidth(), size.GetHeight());
}

DlgORFFE::~DlgORFFE() = default;

// Looks the phase up by index on every call instead of keeping a pointer, so a phase list that has
// become shorter gives null. Callers must test for that.
Crystal *DlgORFFE::ShownPhase() const {
  Scene *scene = scene_.get();
  if (!scene || phaseIndex_ < 0 || static_cast<unsigned long long>(phaseIndex_) >= scene->phases_.size())
    return nullptr;
  return scene->phases_[static_cast<unsigned long>(phaseIndex_)];
}

// Replaces the tables whatever the outcome, so a failed read does not leave the previous phase's
// records on show. Returns true only for the reader's result 1.
bool DlgORFFE::ReadFfeFile(const std::string &path, Crystal *phase) {
  FfeContents contents;
  // Stays at this value when there is no phase or no path; the call then merely clears the tables
  // and returns false.
  int result = -3;
  if (phase && !path.empty())
    result = ::ReadFfeFile(path, phase->sites_.size(), phase->GetSymOp().size(), contents);
  distances_ = contents.distances;
  angles_ = contents.angles;
  operators_ = contents.operators;
  // One matrix is put in for an empty list, so that operator index 0 can be looked up in AtomLine.
  if (operators_.empty()) {
    Matrix4D *identity = new Matrix4D;
    operators_.add(identity);
  }
  FillLists();
  return result == 1;
}

// The check on the site index matters because the records come from a file and the phase's site
// list can differ from the one it was read against.
const char *DlgORFFE::Label(const AtomCode &atom) const {
  const Crystal *phase = ShownPhase();
  if (!phase || atom.site < 0 || static_cast<unsigned long>(atom.site) >= phase->sites_.size())
    return "?";
  return phase->sites_[static_cast<unsigned long>(atom.site)]->label_;
}

// Inserts record i as row i. The selection handlers use the row number directly as an index into
// the records, so both must keep the same order. The SN column shows the record's own serial_,
// which moves with it in a sort.
void DlgORFFE::FillLists() {
  distanceTable_->DeleteAllItems();
  angleTable_->DeleteAllItems();
  for (unsigned long i = 0; i < distances_.size(); i++) {
    const AtomsList &r = *distances_[i];
    const long row = distanceTable_->InsertItem(static_cast<long>(i), wxString::Format("%d", r.serial_));
    distanceTable_->SetItem(row, 1, wxString::FromUTF8(Label(r.atoms_[0])));
    distanceTable_->SetItem(row, 2, wxString::FromUTF8(Label(r.atoms_[1])));
    distanceTable_->SetItem(row, 3, wxString::Format("%7.4f", r.value_));
  }
  for (unsigned long i = 0; i < angles_.size(); i++) {
    const AtomsList &r = *angles_[i];
    const long row = angleTable_->InsertItem(static_cast<long>(i), wxString::Format("%d", r.serial_));
    for (int k = 0; k < 3; k++)
      angleTable_->SetItem(row, 1 + k, wxString::FromUTF8(Label(r.atoms_[k])));
    angleTable_->SetItem(row, 4, wxString::Format("%8.4f", r.value_));
  }
  // Column widths depend on the texts, so this waits until the rows are in.
  FitListColumnsToTexts(distanceTable_);
  FitListColumnsToTexts(angleTable_);
}

// Sorts the records rather than the rows, then refills both tables. Columns 0 to 2 mean the same
// in either table; column 3 is the value of a distance but the third label of an angle, whose
// value is in column 4. Any other column, such as -1, leaves the order alone.
void DlgORFFE::SortBy(int table, int column) {
  ObjVector<AtomsList> &list = table == 0 ? distances_ : angles_;
  if (list.empty()) return;
  bool (*before)(void *, void *) = nullptr;
  if (column == 0) before = BySerial;
  else if (column == 1) before = ByLabel<0>;
  else if (column == 2) before = ByLabel<1>;
  else if (table == 0 && column == 3) before = ByValue;
  else if (table == 1 && column == 3) before = ByLabel<2>;
  else if (table == 1 && column == 4) before = ByValue;
  if (!before) return;
  std::vector<void *> scratch(list.size());
  // Set just around the sort, as the predicates receive nothing but two records; clearing it
  // afterwards keeps no pointer to a phase that may go away.
  sortPhase = ShownPhase();
  MergeSort(reinterpret_cast<void **>(list.v.data()), scratch.data(), 0,
            static_cast<long>(list.size()) - 1, before, 1);
  sortPhase = nullptr;
  FillLists();
}

// Gives one output line for an atom of a record, or an empty string when the phase, the site or
// the operator is not available, so callers can append the result without a test.
std::string DlgORFFE::AtomLine(const AtomCode &atom) const {
  const Crystal *phase = ShownPhase();
  std::string line;
  if (!phase || atom.site < 0 || static_cast<unsigned long>(atom.site) >= phase->sites_.size() ||
      atom.symop < 0 || static_cast<unsigned long>(atom.symop) >= operators_.size())
    return line;
  const XSite &site = *phase->sites_[static_cast<unsigned long>(atom.site)];
  const MatrixD &M = *operators_[static_cast<unsigned long>(atom.symop)];
  const signed char *t = Shift(atom);
  double x[3];
  for (int i = 0; i < 3; i++) {
    // The position is rotation times site coordinates, plus the operator's own translation, plus
    // the lattice shift. For -x+1/2 with x = 0.25 and a shift of -1 this is 0.5 - 1 - 0.25 =
    // -0.75.
    x[i] = M(i, 3) + t[i];
    for (int j = 0; j < 3; j++) x[i] += M(i, j) * site.xyz_[j];
  }
  std::string op;
  UnitCell::convertMatrix2String_xyz(M, op);
  IO::Sprintf(line, "%4i %7s%3s %8.5f %8.5f %8.5f (%2i,%2i,%2i)+ %s\n",
              static_cast<int>(atom.site + 1), site.label_, site.symbol_, x[0], x[1], x[2],
              t[0], t[1], t[2], op.c_str());
  return line;
}

// Tells whether the scene's picks already are this record, in the same order and with exactly n
// picks. The row handlers then leave the selection as it is, so a row chosen because of the user's
// picks does not replace them. scene_ must be set, which both callers check.
bool DlgORFFE::PicksMatch(const AtomsList &record, int n) const {
  const Scene &scene = *scene_;
  const Crystal *phase = ShownPhase();
  if (!phase || scene.pickCount_ != n) return false;
  const XAtom *atoms[3] = {nullptr, nullptr, nullptr};
  for (int m = 0; m < n; m++) {
    const long long a = scene.pickIndex_[m];
    if (scene.pickKind_[m] != Scene::PICK_ATOM || scene.pickPhase_[m] != phaseIndex_ || a < 0 ||
        static_cast<unsigned long long>(a) >= phase->atoms_.size())
      return false;
    atoms[m] = phase->atoms_[static_cast<unsigned long>(a)];
    if (!Matches(*atoms[m], record.atoms_[m])) return false;
  }
  // Comparing with atom 0 is enough: if the offsets of atoms 1 and 2 from it are right, so is the
  // offset between them.
  for (int m = 1; m < n; m++)
    if (!SameOffset(*atoms[0], record.atoms_[0], *atoms[m], record.atoms_[m])) return false;
  return true;
}

// Drops the old selection, then selects every drawn copy of the record, starting from each atom
// that fits its first code. For an angle, each fitting second atom also gets its own entry, while
// the search for a third atom stops at the first.
void DlgORFFE::SelectDrawn(const AtomsList &record, int n) {
  Scene &scene = *scene_;
  scene.reset_all_selected_objects();
  Crystal *phase = ShownPhase();
  if (!phase) return;
  const AtomCode *c = record.atoms_;
  const unsigned long count = phase->atoms_.size();
  // The copies are found first and selected afterwards: selecting replaces
  // an atom by a fresh copy, which must not happen under the search.
  std::vector<std::array<unsigned long, 3>> found;
  for (unsigned long i = 0; i < count; i++) {
    const XAtom &ai = *phase->atoms_[i];
    if (!Matches(ai, c[0])) continue;
    for (unsigned long j = 0; j < count; j++) {
      const XAtom &aj = *phase->atoms_[j];
      if (!Matches(aj, c[1]) || !SameOffset(ai, c[0], aj, c[1])) continue;
      if (n == 2) {
        // A distance has no third atom; repeating j keeps the entry filled, and the loops that run
        // to n do not reach it.
        found.push_back({i, j, j});
        break;  // the first partner only
      }
      for (unsigned long k = 0; k < count; k++) {
        const XAtom &ak = *phase->atoms_[k];
        if (!Matches(ak, c[2]) || !SameOffset(ai, c[0], ak, c[2])) continue;
        found.push_back({i, j, k});
        break;  // the first third atom only
      }
    }
  }
  for (const auto &t : found) {
    // The pick slots are rewritten for each copy, so in the end they name the last one found.
    for (int m = 0; m < n; m++) {
      // One atom can belong to several copies, for example as a shared vertex; the test spares it
      // a second replacement.
      if (!(phase->atoms_[t[m]]->flags_ & XAtom::SELECTED)) SelectAtom(*phase, t[m]);
      scene.pickKind_[m] = Scene::PICK_ATOM;
      scene.pickIndex_[m] = static_cast<long long>(t[m]);
      scene.pickPhase_[m] = phaseIndex_;
    }
    const long i = static_cast<long>(t[0]), j = static_cast<long>(t[1]);
    const long k = static_cast<long>(t[2]);
    for (unsigned long b = 0; b < phase->bonds_.size(); b++) {
      const Bond &bond = *phase->bonds_[b];
      // A distance selects the first bond of its pair; an angle every bond
      // from its vertex to either end.
      const bool joins = n == 2 ? Joins(bond, i, j) : Joins(bond, j, i) || Joins(bond, j, k);
      if (!joins) continue;
      if (!(bond.flags_ & Bond::SELECTED)) SelectBond(*phase, b);
      if (n == 2) break;
    }
  }
}

// Does nothing when the view has moved to another document or the document to another scene, since
// the display lists would then be built for something not on show. The context must be current
// before the lists are set.
void DlgORFFE::Redraw() {
  if (!scene_.get() || !document || view_->GetDocument() != document ||
      document->GetCurrent() != scene_.get())
    return;
  if (!view_->MakeContextCurrent()) return;
  SetDisplayList(*scene_, *view_);
  view_->Refresh(false);
}

// The text is written before the picks are compared, so it appears whether the row was clicked or
// selected from picks in the scene.
void DlgORFFE::DistanceSelected(long r) {
  if (r < 0 || static_cast<unsigned long>(r) >= distances_.size() || !scene_.get()) return;
  const AtomsList &record = *distances_[static_cast<unsigned long>(r)];
  std::string text;
  IO::Sprintf(text, "l(%s-%s) = %s Angstrom\n", Label(record.atoms_[0]), Label(record.atoms_[1]),
              FormatFfeValue(record.value_, record.su_).c_str());
  for (int k = 0; k < 2; k++) text += AtomLine(record.atoms_[k]);
  output_->SetValue(wxString::FromUTF8(text));
  // The picked atoms already are this record; going on would reset the selection and extend it to
  // all the other copies.
  if (PicksMatch(record, 2)) return;
  SelectDrawn(record, 2);
  Redraw();
}

// Works as for a distance, with three atoms; the second is the vertex, as the bond search in
// SelectDrawn assumes.
void DlgORFFE::AngleSelected(long r) {
  if (r < 0 || static_cast<unsigned long>(r) >= angles_.size() || !scene_.get()) return;
  const AtomsList &record = *angles_[static_cast<unsigned long>(r)];
  std::string text;
  IO::Sprintf(text, "phi(%s-%s-%s) =%s deg.\n", Label(record.atoms_[0]), Label(record.atoms_[1]),
              Label(record.atoms_[2]), FormatFfeValue(record.value_, record.su_).c_str());
  for (int k = 0; k < 3; k++) text += AtomLine(record.atoms_[k]);
  output_->SetValue(wxString::FromUTF8(text));
  if (PicksMatch(record, 3)) return;
  SelectDrawn(record, 3);
  Redraw();
}

void DlgORFFE::OnDistanceSelected(wxListEvent &event) { DistanceSelected(event.GetIndex()); }

void DlgORFFE::OnAngleSelected(wxListEvent &event) { AngleSelected(event.GetIndex()); }

void DlgORFFE::OnDistanceColumnClick(wxListEvent &event) { SortBy(0, event.GetColumn()); }

void DlgORFFE::OnAngleColumnClick(wxListEvent &event) { SortBy(1, event.GetColumn()); }

void DlgORFFE::OnPhaseChanged(wxCommandEvent &) {
  // With nothing selected in the combo its own index_ is used, and a negative result there becomes
  // phase 0.
  int index = phaseCombo_->GetSelection();
  if (index < 0) index = phaseCombo_->index_;
  phaseIndex_ = std::max(index, 0);
  Crystal *phase = ShownPhase();
  // A file that no longer fits leaves the tables empty; the phase keeps it.
  ReadFfeFile(phase ? phase->orffePath_ : std::string(), phase);
}

// The path is stored first and cleared again if reading fails, so the phase then has no file and
// the tables are empty. Only a successful read marks the scene as modified.
void DlgORFFE::ReadChosenFile(const std::string &path) {
  Crystal *phase = ShownPhase();
  if (!phase) return;
  phase->orffePath_ = path;
  if (ReadFfeFile(path, phase)) scene_->modified_ = 1;
  else phase->orffePath_.clear();
}

void DlgORFFE::OnReadFile(wxCommandEvent &) {
  wxString folder;
  if (scene_.get() && !scene_->filePath_.empty())
    folder = wxFileName(wxString::FromUTF8(scene_->filePath_)).GetPath();
  wxFileDialog dialog(this, _("Open"), folder, wxEmptyString, _("ORFFE output file (*.ffe)|*.ffe"),
                      wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  ReadChosenFile(std::string(dialog.GetPath().utf8_str()));
}

void DlgORFFE::Close() {
  if (scene_.get()) {
    // The selection made from the tables is removed and the view redrawn while the dialog still
    // exists; destroying it has to come last.
    scene_->reset_all_selected_objects();
    Redraw();
  }
  SaveLayoutAndDestroy(kKind, wxID_OK);
}

void DlgORFFE::OnClose(wxCommandEvent &) { Close(); }

// Finds the row for the first two picks, both of which must lie in the shown phase. Order counts:
// picking the atoms in reverse does not match a record that lists them the other way round.
// Further picks are ignored.
void DlgORFFE::SelectPickedDistance(Scene &scene) {
  if (scene.pickCount_ < 2 || scene.pickPhase_[0] != scene.pickPhase_[1] ||
      scene.pickPhase_[0] != phaseIndex_)
    return;
  if (phaseIndex_ >= static_cast<long long>(scene.phases_.size())) return;
  const Crystal &phase = *scene.phases_[static_cast<unsigned long>(phaseIndex_)];
  const long long p0 = scene.pickIndex_[0], p1 = scene.pickIndex_[1];
  const unsigned long long n = phase.atoms_.size();
  if (p0 < 0 || p1 < 0 || static_cast<unsigned long long>(p0) >= n ||
      static_cast<unsigned long long>(p1) >= n)
    return;
  const XAtom &a0 = *phase.atoms_[static_cast<unsigned long>(p0)];
  const XAtom &a1 = *phase.atoms_[static_cast<unsigned long>(p1)];
  const long selected = distanceTable_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  // Done before the search, so that picks without a record leave no stale row selected.
  if (selected >= 0) distanceTable_->SetItemState(selected, 0, wxLIST_STATE_SELECTED);
  for (unsigned long r = 0; r < distances_.size(); r++) {
    const AtomCode *c = distances_[r]->atoms_;
    if (!Matches(a0, c[0]) || !Matches(a1, c[1]) || !SameOffset(a0, c[0], a1, c[1])) continue;
    const long row = static_cast<long>(r);
    // Selecting the row by code can raise the same event as a click and so lead to
    // DistanceSelected, where PicksMatch recognises a pair of exactly two picks and keeps it.
    distanceTable_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    distanceTable_->EnsureVisible(row);
    // The page is turned and the dialog raised only on a match, so other picks do not disturb the
    // user.
    notebook_->SetSelection(0);
    Raise();
    return;
  }
}

// The counterpart for the first three picks, compared in order with the first atom as reference
// for both offsets. The second pick has to be the vertex.
void DlgORFFE::SelectPickedAngle(Scene &scene) {
  if (scene.pickCount_ < 3 || scene.pickPhase_[0] != phaseIndex_ ||
      scene.pickPhase_[1] != phaseIndex_)
    return;
  if (phaseIndex_ >= static_cast<long long>(scene.phases_.size())) return;
  const Crystal &phase = *scene.phases_[static_cast<unsigned long>(phaseIndex_)];
  const unsigned long long n = phase.atoms_.size();
  const XAtom *a[3];
  for (int m = 0; m < 3; m++) {
    const long long p = scene.pickIndex_[m];
    // The third atom is not required to lie in the shown phase; one that
    // does not names no atom of it.
    if (p < 0 || static_cast<unsigned long long>(p) >= n ||
        (m == 2 && scene.pickPhase_[2] != phaseIndex_))
      return;
    a[m] = phase.atoms_[static_cast<unsigned long>(p)];
  }
  const long selected = angleTable_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (selected >= 0) angleTable_->SetItemState(selected, 0, wxLIST_STATE_SELECTED);
  // The first fitting record ends the search, so with equal records the row nearest the top in the
  // present sort order is chosen.
  for (unsigned long r = 0; r < angles_.size(); r++) {
    const AtomCode *c = angles_[r]->atoms_;
    if (!Matches(*a[0], c[0]) || !Matches(*a[1], c[1]) || !Matches(*a[2], c[2]) ||
        !SameOffset(*a[0], c[0], *a[1], c[1]) || !SameOffset(*a[0], c[0], *a[2], c[2]))
      continue;
    const long row = static_cast<long>(r);
    angleTable_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                              wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    notebook_->SetSelection(1);
    // The row comes to the top of the list.
    wxRect rect;
    // Without a usable rectangle a row height of 13 is assumed.
    const int line = angleTable_->GetItemRect(row, rect) && rect.height > 0 ? rect.height : 13;
    // The distance is relative to the present top row: with rows 17 high and row 5 on top, row 20
    // needs 17 * 15 = 255, and row 2 gives -51, which scrolls back up.
    angleTable_->ScrollList(0, line * (row - angleTable_->GetTopItem()));
    Raise();
    return;
  }
}
