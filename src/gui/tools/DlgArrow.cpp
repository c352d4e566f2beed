/*
 * Manages the arrow vectors of a scene's phases and their links to crystal sites and single atoms.
 * Edits go to working_, which is the current scene itself during preview and a private copy
 * otherwise; ShownPhase picks from it the phase that the lists display. A link is kept in the
 * vector, in the site or atom and in the list row, so an edit has to keep the three in step.
 * Vectors are cloned before they change, since undo entries may share them. Ok brings the work
 * into the current scene and records it; Cancel leaves that scene with the vectors of history_.
 */
#include "gui/tools/DlgArrow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/gbsizer.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/document/Document.h"
#include "core/model/AtomArrow.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/render/DisplayLists.h"
#include "core/scene/Selection.h"
#include "core/util/IO.h"
#include "gui/tools/DlgAddArrow.h"
#include "gui/common/Events.h"
#include "gui/common/ToolkitSize.h"
#include "gui/common/WindowLayout.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxTextCtrl.h"
#include "gui/tables/nxVirtualListModel.h"

namespace {

wxString VectorNumbers(const AtomList &row) {
  wxString text;
  for (size_t i = 0; i < row.vectors_.size(); i++) {
    if (i) text += ", ";
    text += wxString::Format("%ld", row.vectors_[i]);
  }
  return text;
}

wxString Coordinates(const double *x) {
  // A rounding left-over of the transform shows as 0, not "-0.00000".
  double v[3];
  // With five decimals, anything below half a unit of the last one, 5e-6, prints as zero anyway,
  // so only the sign is lost.
  for (int k = 0; k < 3; k++) v[k] = std::fabs(x[k]) < 5e-6 ? 0.0 : x[k];
  return wxString::Format("%8.5f %8.5f %8.5f", v[0], v[1], v[2]);
}

DlgArrow *Owner(void *userData) { return static_cast<DlgArrow *>(userData); }

void SiteValue(Object *rowObject, void *userData, wxVariant &value, unsigned, unsigned column) {
  const Crystal *phase = Owner(userData)->ShownPhase();
  value = phase ? ArrowSiteCell(*static_cast<AtomList *>(rowObject), *phase, column)
                : wxString(" ");
}

void AtomValue(Object *rowObject, void *userData, wxVariant &value, unsigned, unsigned column) {
  const Crystal *phase = Owner(userData)->ShownPhase();
  value = phase ? ArrowAtomCell(*static_cast<AtomList *>(rowObject), *phase, column)
                : wxString(" ");
}

void VectorValue(Object *rowObject, void *userData, wxVariant &value, unsigned row,
                 unsigned column) {
  const Crystal *phase = Owner(userData)->ShownPhase();
  value = phase ? ArrowVectorCell(*static_cast<AtomArrow *>(rowObject), *phase, row, column)
                : wxString(" ");
}

// The callbacks cast the row object unchecked, so each set has to stay with its list: the first
// two need AtomList rows, the third AtomArrow objects. The null entries leave the lists without
// editing, sorting and attributes of their own.
const nxListCallbacks kSiteCallbacks = {SiteValue, nullptr, nullptr, nullptr};
const nxListCallbacks kAtomCallbacks = {AtomValue, nullptr, nullptr, nullptr};
const nxListCallbacks kVectorCallbacks = {VectorValue, nullptr, nullptr, nullptr};

// The atom's key among a vector's atom rows: site and operator numbers from
// 1, then the cell translation.
void AtomKey(const XAtom &atom, int *key) {
  // Site index 2, operator index 0 and translation (0, 0, 1) give the key 3, 1, 0, 0, 1. The
  // atom's place in atoms_ is not part of it, so the key still fits when that list is in another
  // order.
  key[0] = atom.site_ + 1;
  key[1] = atom.op_ + 1;
  for (int k = 0; k < 3; k++) key[2 + k] = atom.trans_[k];
}

bool SameKey(const int *a, const int *b) { return std::equal(a, a + 5, b); }

// Carries the vector lists and the vector scale of `from` into `to`, phase
// by phase where the two scenes hold different phase objects.
void CarryVectors(Scene &from, Scene &to) {
  // The scene with fewer phases sets the count; phases without a partner are left alone.
  const unsigned long n = std::min(from.phases_.size(), to.phases_.size());
  for (unsigned long i = 0; i < n; i++) {
    Crystal *a = from.phases_[i];
    Crystal *b = to.phases_[i];
    // A phase object held by both scenes already has the list, so nothing is copied for it.
    if (a != b) b->arrows_ = a->arrows_;
  }
  to.style_.vectorScale_ = from.style_.vectorScale_;
}

wxDataViewCtrl *MakeList(wxWindow *parent, int id, long style, int F, const char *const *headers,
                         const int *widths) {
  wxDataViewCtrl *list =
      new wxDataViewCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style | wxDV_ROW_LINES);
  int total = 0;
  for (unsigned c = 0; c < 4; c++) {
    // A header is never cut: the column is at least as wide as its title.
    const wxString header = wxString::FromUTF8(headers[c]);
    const int width = std::max(widths[c] * F, list->GetTextExtent(header).GetWidth() + 2 * F);
    list->AppendTextColumn(header, c, wxDATAVIEW_CELL_INERT, width, wxALIGN_LEFT,
                           wxDATAVIEW_COL_RESIZABLE);
    total += width;
  }
  // Room for every column and a scroll bar.
  list->SetMinSize(wxSize(std::max(28 * F, total + 2 * F), 12 * F));
  KeepToolkitMinSize(list);
  return list;
}

nxVirtualListModel *Attach(wxDataViewCtrl *list, const nxListCallbacks *callbacks,
                           VectorBase *rows, void *owner) {
  nxVirtualListModel *model = new nxVirtualListModel(list, callbacks, rows, owner);
  model->columnCount_ = 4;
  list->AssociateModel(model);
  model->DecRef();  // the control holds it now
  return model;
}

}  // namespace

wxString ArrowSiteCell(const AtomList &row, const Crystal &phase, unsigned column) {
  // Row numbers start at 1 and indexes at 0. A number without a site leaves label and coordinates
  // empty, while the number itself and the vector numbers are still shown.
  const long s = row.number_ - 1;
  const XSite *site =
      s >= 0 && static_cast<unsigned long>(s) < phase.sites_.size() ? phase.sites_[s] : nullptr;
  switch (column) {
    case 0: return wxString::Format("%d", static_cast<int>(row.number_));
    case 1: return site ? wxString::FromUTF8(site->label_) : wxString();
    case 2: {
      if (!site) return wxString();
      const double x[3] = {site->xyz_[0], site->xyz_[1], site->xyz_[2]};
      return Coordinates(x);
    }
    case 3: return VectorNumbers(row);
    default: return " ";
  }
}

wxString ArrowAtomCell(const AtomList &row, const Crystal &phase, unsigned column) {
  const long a = row.number_ - 1;
  const XAtom *atom =
      a >= 0 && static_cast<unsigned long>(a) < phase.atoms_.size() ? phase.atoms_[a] : nullptr;
  switch (column) {
    case 0: return wxString::Format("%d", static_cast<int>(row.number_));
    case 1:
      // Unlike the row's number, site_ is an index from 0. It is tested against the site list
      // before it is used.
      if (!atom || atom->site_ < 0 || static_cast<unsigned long>(atom->site_) >= phase.sites_.size())
        return wxString();
      return wxString::FromUTF8(phase.sites_[atom->site_]->label_);
    case 2: {
      if (!atom) return wxString();
      // The drawing frame back to the cell: the 3 x 3 block, then the shift.
      const MatrixD &M = const_cast<Crystal &>(phase).GetMatrixXYZ2C();
      double x[3];
      for (int i = 0; i < 3; i++) {
        x[i] = M(i, 3);
        for (int j = 0; j < 3; j++) x[i] += M(i, j) * atom->xyz_[j];
      }
      return Coordinates(x);
    }
    case 3: return VectorNumbers(row);
    default: return " ";
  }
}

wxString ArrowVectorCell(const AtomArrow &vector, const Crystal &phase, unsigned row,
                         unsigned column) {
  switch (column) {
    case 0: return wxString::Format("%d", static_cast<int>(row + 1));
    case 1:
      return wxString::Format("[%8.5f %8.5f %8.5f]", vector.comp_[0], vector.comp_[1],
                              vector.comp_[2]);
    case 2: {
      // The modulus is derived from the components whenever it is shown; the
      // vector (which undo entries may share) is not written.
      const MatrixD &c2o = const_cast<Crystal &>(phase).GetMatrixC2O();
      double sum = 0.0;
      for (int i = 0; i < 3; i++) {
        double x = 0.0;
        // The squares of the transformed components add up to the squared length: a diagonal
        // matrix with 3, 4 and 5 turns [1 1 0] into sqrt(9 + 16) = 5.00.
        for (int j = 0; j < 3; j++) x += c2o(i, j) * vector.comp_[j];
        sum += x * x;
      }
      return wxString::Format("%.2f", std::sqrt(sum));
    }
    case 3: return wxString::Format("%.2f", vector.radius_);
    default: return " ";
  }
}

wxBEGIN_EVENT_TABLE(DlgArrow, nxDialog)
  EVT_COMMAND(DlgArrow::ID_PHASE, LayerChangedEvent, DlgArrow::OnPhaseChanged)
  EVT_COMMAND(wxID_ANY, ValueChangedEvent, DlgArrow::OnScaleChanged)
  EVT_DATAVIEW_SELECTION_CHANGED(wxID_ANY, DlgArrow::OnListSelection)
  EVT_CHOICE(DlgArrow::ID_FILTER_KIND, DlgArrow::OnFilterKind)
  EVT_CHOICE(DlgArrow::ID_FILTER_VALUE, DlgArrow::OnFilterValue)
  EVT_BUTTON(DlgArrow::ID_NEW, DlgArrow::OnNew)
  EVT_BUTTON(DlgArrow::ID_EDIT, DlgArrow::OnEdit)
  EVT_BUTTON(DlgArrow::ID_DELETE, DlgArrow::OnDelete)
  EVT_BUTTON(DlgArrow::ID_SET, DlgArrow::OnSet)
  EVT_BUTTON(DlgArrow::ID_REMOVE, DlgArrow::OnRemove)
  EVT_BUTTON(wxID_CANCEL, DlgArrow::OnCancel)
  EVT_CHECKBOX(DlgArrow::ID_PREVIEW, DlgArrow::OnPreview)
  EVT_BUTTON(wxID_OK, DlgArrow::OnOK)
wxEND_EVENT_TABLE()

DlgArrow::DlgArrow(nxGLCanvas *view, wxWindowID id, const wxString &title, const wxPoint &pos,
                   const wxSize &size, long filterKind, long filterValue, long style,
                   const wxString &name)
    : nxToolDialog(view, kKind, id, title, pos, size, style, name) {
  Scene *current = document->GetCurrent();
  current_.set(current);
  Scene *latest = document->GetLatestHistory();
  // history_ is the state that Cancel returns to. Without a history entry, a clone taken now,
  // before the first edit, serves instead.
  history_.set(latest ? latest : current->Clone(0x1002));
  // Editing starts on the current scene itself, which agrees with the Preview box being ticked
  // further down.
  working_.set(current);
  scale_ = current->style_.vectorScale_;
  phaseIndex_ = 0;
  // The unit for widths and heights below, rounded to whole pixels: a character height of 20 gives
  // floor(15.4 + 0.5) = 15.
  const int F = static_cast<int>(std::floor(0.77f * GetCharHeight() + 0.5f));

  wxGridBagSizer *grid = new wxGridBagSizer(3, 0);
  phaseCombo_ = new nxLayerCombo(this, ID_PHASE, current->phases_, wxCB_READONLY);
  grid->Add(phaseCombo_, wxGBPosition(0, 0), wxGBSpan(1, 3), wxEXPAND | wxALL, 10);

  // The sites and the single atoms a vector can go to.
  targetBook_ = new wxNotebook(this, wxID_ANY);
  static const char *const kTargetHeaders[4] = {"No.", "Label", "x        y        z", "Vector"};
  static const int kTargetWidths[4] = {3, 4, 15, 4};
  siteList_ = MakeList(targetBook_, ID_SITES, wxDV_MULTIPLE, F, kTargetHeaders, kTargetWidths);
  targetBook_->AddPage(siteList_, _("Crystallographic Sites"));
  wxPanel *atomPage = new wxPanel(targetBook_);
  wxBoxSizer *atomBox = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer *filterRow = new wxBoxSizer(wxHORIZONTAL);
  const wxString kinds[4] = {_("None (Show all)"), _("By state"), _("By element"), _("By site")};
  filterKind_ = new wxChoice(atomPage, ID_FILTER_KIND, wxDefaultPosition, wxDefaultSize, 4, kinds);
  filterValue_ = new wxChoice(atomPage, ID_FILTER_VALUE, wxDefaultPosition, wxSize(8 * F, -1));
  filterRow->Add(new wxStaticText(atomPage, wxID_ANY, _("Filter: ")), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  filterRow->Add(filterKind_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  filterRow->Add(filterValue_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  atomBox->Add(filterRow, 0, wxALL, 5);
  atomList_ = MakeList(atomPage, ID_ATOMS, wxDV_MULTIPLE, F, kTargetHeaders, kTargetWidths);
  atomBox->Add(atomList_, 1, wxEXPAND);
  atomPage->SetSizerAndFit(atomBox);
  targetBook_->AddPage(atomPage, _("Individual Atom"));
  grid->Add(targetBook_, wxGBPosition(1, 0), wxDefaultSpan, wxEXPAND | wxLEFT, 10);

  wxBoxSizer *attach = new wxBoxSizer(wxVERTICAL);
  set_ = new wxButton(this, ID_SET, _("<< Set"));
  remove_ = new wxButton(this, ID_REMOVE, _(">> Remove"));
  // Both buttons take the width that the Remove label needs, or 6 F if that is more, so they line
  // up.
  for (wxButton *b : {set_, remove_})
    b->SetMinSize(wxSize(std::max(6 * F, remove_->GetBestSize().GetWidth()), -1));
  attach->Add(set_, 0, wxTOP | wxBOTTOM, 20);
  attach->Add(remove_, 0, wxTOP | wxBOTTOM, 20);
  grid->Add(attach, wxGBPosition(1, 1), wxDefaultSpan, wxALIGN_CENTER | wxLEFT | wxRIGHT, 5);

  vectorBook_ = new wxNotebook(this, wxID_ANY);
  wxPanel *vectorPage = new wxPanel(vectorBook_);
  wxBoxSizer *vectorBox = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer *buttons = new wxBoxSizer(wxHORIZONTAL);
  new_ = new wxButton(vectorPage, ID_NEW, _("New"), wxDefaultPosition, wxSize(6 * F, -1));
  edit_ = new wxButton(vectorPage, ID_EDIT, _("Edit"), wxDefaultPosition, wxSize(6 * F, -1));
  delete_ = new wxButton(vectorPage, ID_DELETE, _("Delete"), wxDefaultPosition, wxSize(6 * F, -1));
  buttons->AddStretchSpacer();
  buttons->Add(new_);
  buttons->AddStretchSpacer();
  buttons->Add(edit_);
  buttons->AddStretchSpacer();
  buttons->Add(delete_);
  buttons->AddStretchSpacer();
  vectorBox->Add(buttons, 0, wxEXPAND | wxALL, 5);
  static const char *const kVectorHeaders[4] = {"No.", "[u v w]", "Modulus",
                                                "r (\xC3\x85)"};
  static const int kVectorWidths[4] = {3, 15, 5, 5};
  vectorList_ = MakeList(vectorPage, ID_VECTORS, wxDV_SINGLE, F, kVectorHeaders, kVectorWidths);
  vectorBox->Add(vectorList_, 1, wxEXPAND);
  vectorPage->SetSizerAndFit(vectorBox);
  vectorBook_->AddPage(vectorPage, _("Vectors"));
  grid->Add(vectorBook_, wxGBPosition(1, 2), wxDefaultSpan, wxEXPAND | wxRIGHT, 10);

  preview_ = new wxCheckBox(this, ID_PREVIEW, _("Preview"));
  grid->Add(preview_, wxGBPosition(2, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxLEFT, 20);
  wxBoxSizer *scaleRow = new wxBoxSizer(wxHORIZONTAL);
  // The field is tied to scale_, and OnScaleChanged passes the number on to the working scene.
  scaleField_ = new nxTextCtrl(this, wxID_ANY, &scale_, -1, wxDefaultPosition, wxSize(5 * F, -1),
                               wxTE_PROCESS_ENTER);
  scaleField_->SetToolTip(wxString::FromUTF8(
      "Vector height (\xC3\x85) = \"modulus of vector\" X \"scale factor\""));
  scaleRow->Add(new wxStaticText(this, wxID_ANY, _("Scale factor for modulus: ")), 0,
                wxALIGN_CENTER_VERTICAL);
  scaleRow->Add(scaleField_, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(scaleRow, wxGBPosition(2, 2), wxDefaultSpan, wxALIGN_RIGHT | wxRIGHT, 10);
  grid->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxGBPosition(3, 0), wxGBSpan(1, 3),
            wxALIGN_CENTER | wxALL, 20);
  KeepToolkitMinSize(targetBook_);
  KeepToolkitMinSize(vectorBook_);
  grid->AddGrowableRow(1);
  grid->AddGrowableCol(0);
  grid->AddGrowableCol(2);

  // These two models read the dialog's own row lists, which BuildAtomLists fills at the end of the
  // constructor.
  siteModel_ = Attach(siteList_, &kSiteCallbacks, &siteRows_, this);
  atomModel_ = Attach(atomList_, &kAtomCallbacks, &atomRows_, this);
  Crystal *phase = ShownPhase();
  // The vector table reads the phase's own list, so it has to be pointed elsewhere whenever
  // another phase or scene is shown.
  vectorModel_ = Attach(vectorList_, &kVectorCallbacks, phase ? &phase->arrows_ : nullptr, this);

  // Has to come before BuildAtomLists, which reads both filter boxes.
  SetFilter(filterKind, filterValue);
  preview_->SetValue(true);
  for (wxButton *b : {edit_, delete_, set_, remove_}) b->Disable();

  SetSizer(grid);
  grid->Fit(this);
  // A greater height asked for by the caller is honoured; the width stays the one the layout
  // needs.
  if (size.GetHeight() > GetSize().GetHeight()) SetSize(GetSize().GetWidth(), size.GetHeight());

  BuildAtomLists();
  // Set last: from here on, choosing rows in the atom list also selects the atoms in the scene.
  syncSelection_ = true;
}

DlgArrow::~DlgArrow() {
  // The controls outlive the row lists by a moment: they must not ask.
  for (nxVirtualListModel *m : {siteModel_, atomModel_, vectorModel_})
    if (m) m->objects_ = nullptr;
}

wxButton *DlgArrow::GetButton(int id) const {
  switch (id) {
    case ID_NEW: return new_;
    case ID_EDIT: return edit_;
    case ID_DELETE: return delete_;
    case ID_SET: return set_;
    case ID_REMOVE: return remove_;
    default: return nullptr;
  }
}

wxString DlgArrow::CellText(int list, unsigned row, unsigned column) const {
  // Any id other than the site or atom list stands for the vector list.
  nxVirtualListModel *model =
      list == ID_SITES ? siteModel_ : list == ID_ATOMS ? atomModel_ : vectorModel_;
  if (!model || row >= model->RowCount()) return wxString();
  wxVariant v;
  model->GetValueByRow(v, row, column);
  return v.GetString();
}

// Gives null without a working scene or when the index is past its phases, so callers test the
// result. It has to be fetched anew after UpdatePreview, which may put another scene in working_.
Crystal *DlgArrow::ShownPhase() const {
  Scene *scene = working_.get();
  if (!scene || phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= scene->phases_.size())
    return nullptr;
  return scene->phases_[phaseIndex_];
}

void DlgArrow::SetFilter(long kind, long value) {
  filterValue_->Clear();
  // A kind outside 0 to 3 counts as 0, no filter, and leaves the value box empty and disabled.
  filterKind_->SetSelection(kind >= 0 && kind < 4 ? static_cast<int>(kind) : 0);
  if (kind <= 0 || kind > 3) {
    filterValue_->Disable();
    return;
  }
  filterValue_->Enable();
  if (kind == FILTER_STATE) {
    // The order is fixed by BuildAtomLists, which takes position 0 as selected and 1 as visible.
    filterValue_->Append(_("Selected"));
    filterValue_->Append(_("Visible"));
  } else if (kind == FILTER_ELEMENT) {
    // BuildAtomLists uses the position in the value box as an index into atomTypes_, or compares
    // it with a site index. The entries must therefore follow the list order with none left out.
    ObjVector<Element> &types = working_->atomTypes_;
    for (unsigned long i = 0; i < types.size(); i++)
      filterValue_->Append(wxString::FromUTF8(types[i]->symbol_));
  } else if (Crystal *phase = ShownPhase()) {
    for (unsigned long s = 0; s < phase->sites_.size(); s++)
      filterValue_->Append(wxString::FromUTF8(phase->sites_[s]->label_));
  }
  // A value the box does not have is ignored. If no element is chosen, GetSelection gives -1 and
  // the element filter lists no atom.
  if (value >= 0 && value < static_cast<long>(filterValue_->GetCount()))
    filterValue_->SetSelection(static_cast<int>(value));
}

// Rebuilds the rows of both target lists. The links are read from the vectors: for each atom or
// site all vectors of the phase are searched, and the numbers of those that name it go into the
// row. It has to run again when the phase, the filter or the numbering of the vectors changes.
void DlgArrow::BuildAtomLists() {
  atomRows_.clear();
  siteRows_.clear();
  Crystal *phase = ShownPhase();
  if (phase) {
    const int kind = filterKind_->GetSelection();
    const long value = filterValue_->GetSelection();
    const ObjVector<Element> &types = working_->atomTypes_;
    const unsigned long nSites = phase->sites_.size();
    for (unsigned long j = 0; j < phase->atoms_.size(); j++) {
      const XAtom &atom = *phase->atoms_[j];
      bool listed = true;
      // With neither state chosen, the atom stays listed.
      if (kind == FILTER_STATE) {
        if (value == 0) listed = (atom.flags_ & XAtom::SELECTED) != 0;
        else if (value == 1) listed = (atom.flags_ & XAtom::SHOWN) != 0;
      } else if (kind == FILTER_ELEMENT) {
        // An atom leads to its site and the site to a symbol, so elements are matched by text.
        // Both indexes are checked before the comparison reads through them.
        listed = value >= 0 && static_cast<unsigned long>(value) < types.size() &&
                 atom.site_ >= 0 && static_cast<unsigned long>(atom.site_) < nSites &&
                 std::strcmp(phase->sites_[atom.site_]->symbol_, types[value]->symbol_) == 0;
      } else if (kind == FILTER_SITE) {
        listed = atom.site_ == value;
      }
      if (!listed) continue;
      // The row keeps the atom's own number, not its place in the filtered list: an atom at index
      // 6 that is listed first still has number 7. Set and Remove find the atom again as number_ -
      // 1.
      AtomList *row = new AtomList(static_cast<long>(j + 1));
      int key[5];
      AtomKey(atom, key);
      for (unsigned long k = 0; k < phase->arrows_.size(); k++) {
        const ArrVector<int> &rows = phase->arrows_[k]->atomRows_;
        for (unsigned long r = 0; r < rows.rows(); r++)
          if (SameKey(rows.row(r), key)) row->vectors_.push_back(static_cast<long>(k + 1));
      }
      atomRows_.add(row);
    }
    // The filter does not apply to sites, so row i of this list is site number i + 1.
    for (unsigned long s = 1; s <= nSites; s++) {
      AtomList *row = new AtomList(static_cast<long>(s));
      for (unsigned long k = 0; k < phase->arrows_.size(); k++)
        for (int id : phase->arrows_[k]->siteIds_)
          if (id == static_cast<int>(s)) row->vectors_.push_back(static_cast<long>(k + 1));
      siteRows_.add(row);
    }
  }
  atomModel_->objects_ = &atomRows_;
  // Reset comes after the rows are complete, so the control asks for cells of finished rows.
  atomModel_->Reset(static_cast<unsigned>(atomRows_.size()));
  siteModel_->objects_ = &siteRows_;
  siteModel_->Reset(static_cast<unsigned>(siteRows_.size()));
}

void DlgArrow::ShowVectors() {
  Crystal *phase = ShownPhase();
  // The pointer is changed before the reset, so RowCount already counts the new list; without a
  // phase it gives 0.
  vectorModel_->objects_ = phase ? &phase->arrows_ : nullptr;
  vectorModel_->Reset(vectorModel_->RowCount());
}

// Changes which scene is edited. Switching on moves the private vectors into the current scene and
// goes on there. Switching off moves the work to a copy and gives the current scene its history
// vectors back. If the wanted state is already in force, the table and view are just brought up to
// date.
void DlgArrow::UpdatePreview(bool preview) {
  Scene *current = current_.get();
  if (!current || !working_.get()) return;
  if (preview) {
    if (working_.get() != current) {
      CarryVectors(*working_, *current);
      // The table lets go of the private list before the copy goes.
      vectorModel_->objects_ = nullptr;
      working_.set(current);
    }
  } else if (working_.get() == current) {
    // The clone must be taken before CarryVectors overwrites the current scene, or the edits would
    // be lost.
    working_.set(current->Clone(0x1002));
    CarryVectors(*history_, *current);
  }
  ShowVectors();
  RedrawCurrent();
}

// Draws the document's current scene, not working_; without preview the two differ and the edits
// stay out of sight.
void DlgArrow::RedrawCurrent() {
  Scene *scene = document && document->IsOK() ? document->GetCurrent() : nullptr;
  if (!scene) return;
  // Reported before the tests below, so the scene learns of the change even when this view cannot
  // draw it.
  scene->NotifyChange(Scene::ARROWS_CHANGED);
  // The view's drawing context holds the lists of the scene it shows.
  if (view_->GetDocument() != document || !view_->MakeContextCurrent()) return;
  SetDisplayList(*scene, *view_);
  view_->Refresh(false);
}

// The smaller redraw after an edit, which renews only what CreateAtomList builds. It does nothing
// unless the edited scene is also the one on view, so work on the private copy does not show.
void DlgArrow::RefreshAtoms() {
  if (!preview_->GetValue() || !working_.get() || !document) return;
  if (view_->GetDocument() != document || document->GetCurrent() != working_.get()) return;
  if (!view_->MakeContextCurrent()) return;
  CreateAtomList(*working_, *view_);
  view_->Refresh(false);
}

// Gives the chosen rows in ascending order. Rows past the end of the model are dropped here, and
// Set and Remove rely on that when they index the row lists.
std::vector<unsigned> DlgArrow::SelectedRows(wxDataViewCtrl *list) const {
  std::vector<unsigned> rows;
  wxDataViewItemArray items;
  list->GetSelections(items);
  nxVirtualListModel *model = static_cast<nxVirtualListModel *>(list->GetModel());
  for (const wxDataViewItem &item : items) {
    const unsigned r = model->GetRow(item);
    if (r < model->RowCount()) rows.push_back(r);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Counts from 0 and gives -1 when nothing is chosen; the number shown for the vector is one
// higher.
int DlgArrow::SelectedVector() const {
  const wxDataViewItem item = vectorList_->GetSelection();
  if (!item.IsOk()) return -1;
  const unsigned r = vectorModel_->GetRow(item);
  return r < vectorModel_->RowCount() ? static_cast<int>(r) : -1;
}

// Puts a clone in the place of vector r, so an undo entry that shares the old object does not see
// the coming change. The position stays, and with it the vector's number. The caller has to edit
// the returned copy, not a pointer taken earlier.
AtomArrow *DlgArrow::RenewVector(Crystal &phase, unsigned long r) {
  AtomArrow *copy = phase.arrows_[r]->Clone(static_cast<unsigned>(-1));
  phase.arrows_.replace(r, copy);
  return copy;
}

void DlgArrow::UpdateSetButton() {
  // Page 0 is the site list. Only rows on the visible page count, as Set works on that page alone.
  const bool rows =
      !SelectedRows(targetBook_->GetSelection() == 0 ? siteList_ : atomList_).empty();
  set_->Enable(SelectedVector() >= 0 && rows);
}

void DlgArrow::OnPhaseChanged(wxCommandEvent &) {
  int index = phaseCombo_->GetSelection();
  // If the box reports no selection, its index_ is used, and a value still negative becomes 0.
  if (index < 0) index = phaseCombo_->index_;
  phaseIndex_ = std::max(index, 0);
  // A site chosen in the filter belongs to the old phase, so the filter goes back to none before
  // the rows are rebuilt.
  SetFilter(FILTER_NONE, 0);
  BuildAtomLists();
  ShowVectors();
}

void DlgArrow::OnScaleChanged(wxCommandEvent &) {
  if (!working_.get()) return;
  working_->style_.vectorScale_ = scale_;
  RefreshAtoms();
}

void DlgArrow::OnListSelection(wxDataViewEvent &event) {
  // Tells whether at least one chosen row has a vector, since otherwise there is nothing to
  // remove.
  auto carries = [](const ObjVector<AtomList> &rowList, const std::vector<unsigned> &rows) {
    for (unsigned r : rows)
      if (r < rowList.size() && !rowList[r]->vectors_.empty()) return true;
    return false;
  };
  switch (event.GetId()) {
    case ID_SITES: {
      const std::vector<unsigned> rows = SelectedRows(siteList_);
      remove_->Enable(carries(siteRows_, rows));
      set_->Enable(!rows.empty() && SelectedVector() >= 0);
      break;
    }
    case ID_ATOMS: {
      const std::vector<unsigned> rows = SelectedRows(atomList_);
      Crystal *phase = ShownPhase();
      // SelectionChanged switches syncSelection_ off while it marks rows. Without this test an
      // event raised by its calls could rewrite the flags it is still reading.
      if (syncSelection_ && phase) {
        working_->reset_all_selected_objects();
        for (unsigned r : rows) {
          const long a = atomRows_[r]->number_ - 1;
          if (a < 0 || static_cast<unsigned long>(a) >= phase->atoms_.size()) continue;
          RenewAtom(phase->atoms_, static_cast<unsigned long>(a))->flags_ |= XAtom::SELECTED;
        }
      }
      remove_->Enable(carries(atomRows_, rows));
      set_->Enable(!rows.empty() && SelectedVector() >= 0);
      RefreshAtoms();
      break;
    }
    case ID_VECTORS: {
      const bool chosen = SelectedVector() >= 0;
      edit_->Enable(chosen);
      delete_->Enable(chosen);
      UpdateSetButton();
      break;
    }
    default: event.Skip(); break;
  }
}

void DlgArrow::OnFilterKind(wxCommandEvent &) {
  SetFilter(filterKind_->GetSelection(), 0);
  BuildAtomLists();
}

void DlgArrow::OnFilterValue(wxCommandEvent &) { BuildAtomLists(); }

// Runs the editor on `vector` and tells whether it ended with OK. The vector stays the caller's,
// which has to store or delete it according to the result.
bool DlgArrow::RunEditor(AtomArrow *vector, const wxString &title) {
  if (!document) return false;
  const int *layout = document->dialogLayouts_[DlgAddArrow::kLayoutKind];
  // The place where the previous editor stood, as left in the document by its destructor, then
  // fitted to the display.
  wxPoint pos(layout[0], layout[1]);
  FitPositionToDisplay(pos, this);
  DlgAddArrow *editor = new DlgAddArrow(this, ShownPhase(), document, vector, pos, wxID_ANY,
                                        title, wxDefaultSize, GetWindowStyle(), "Add new arrow");
  const int code = editor->ShowModal();
  // Gone at once, also when it closed itself: its destructor stores its
  // position in the document, which may not outlive the next idle time.
  wxPendingDelete.DeleteObject(editor);
  // The line above took the editor off the pending list; otherwise wxWidgets would delete it a
  // second time when idle.
  delete editor;
  return code == wxID_OK;
}

// The model works on the phase's own list, so AppendObject hands the vector over to the phase; a
// cancelled one was never added and is deleted here. New vectors go to the end, so existing
// numbers stay valid and the target rows need no rebuild.
void DlgArrow::New() {
  Crystal *phase = ShownPhase();
  if (!phase) return;
  AtomArrow *vector = new AtomArrow;
  if (RunEditor(vector, _("Create a New Vector"))) vectorModel_->AppendObject(vector);
  else delete vector;
}

void DlgArrow::Edit() {
  Crystal *phase = ShownPhase();
  const int r = SelectedVector();
  if (!phase || r < 0) return;
  // The editor's radius field writes to the vector at once, so it gets a clone: after Cancel the
  // listed vector has to be unchanged.
  AtomArrow *copy = phase->arrows_[r]->Clone(static_cast<unsigned>(-1));
  if (!RunEditor(copy, _("Edit a Vector"))) {
    delete copy;
    return;
  }
  // Replacing in place keeps the vector's number, so the links in sites, atoms and rows still fit.
  phase->arrows_.replace(static_cast<unsigned long>(r), copy);
  vectorModel_->RowChanged(static_cast<unsigned>(r));
  RefreshAtoms();
}

void DlgArrow::Delete() {
  Crystal *phase = ShownPhase();
  const int r = SelectedVector();
  if (!phase || r < 0) return;
  vectorModel_->RemoveObject(vectorList_->GetSelection());
  // RemoveObject has already moved the selection to a neighbour if a vector is left, so editing
  // and deleting can go on from there.
  if (!phase->arrows_.empty()) {
    edit_->Enable();
    delete_->Enable();
  }
  // The vectors after the deleted one move up by one number.
  phase->ResetArrowIDforSite();
  phase->ResetArrowIDforAtom();
  // The rows hold vector numbers too: when vector 2 of 3 goes, a row that showed 3 has to show 2.
  BuildAtomLists();
  RefreshAtoms();
}

void DlgArrow::Set() {
  Crystal *phase = ShownPhase();
  if (!phase) return;
  const int page = targetBook_->GetSelection();
  const std::vector<unsigned> rows = SelectedRows(page == 0 ? siteList_ : atomList_);
  const int r = SelectedVector();
  if (r < 0) return;
  // Sites, atoms and rows count vectors from 1.
  const int k = r + 1;
  // Renewed once, before the loops, so all new links of this call go into the same copy.
  AtomArrow *copy = RenewVector(*phase, static_cast<unsigned long>(r));
  if (page == 0) {
    for (unsigned i : rows) {
      AtomList &row = *siteRows_[i];
      const int s = static_cast<int>(row.number_);
      // A site that already has the vector is passed over, or the number would be listed twice.
      if (std::find(copy->siteIds_.begin(), copy->siteIds_.end(), s) != copy->siteIds_.end())
        continue;
      copy->siteIds_.push_back(s);
      // The link goes to the vector, the site and the row. BuildAtomLists later reads it from the
      // vector alone, so leaving that one out would make the number vanish at the next rebuild.
      if (s >= 1 && static_cast<unsigned long>(s) <= phase->sites_.size())
        phase->sites_[s - 1]->arrowIds_.push_back(k);
      row.vectors_.push_back(k);
      siteModel_->RowChanged(i);
    }
  } else {
    for (unsigned i : rows) {
      AtomList &row = *atomRows_[i];
      const long a = row.number_ - 1;
      if (a < 0 || static_cast<unsigned long>(a) >= phase->atoms_.size()) continue;
      XAtom &atom = *phase->atoms_[a];
      int key[5];
      AtomKey(atom, key);
      bool present = false;
      // The vector stores keys, not atom indexes, so a link that exists already is found by
      // comparing all five numbers.
      for (unsigned long t = 0; t < copy->atomRows_.rows() && !present; t++)
        present = SameKey(copy->atomRows_.row(t), key);
      if (present) continue;
      copy->atomRows_.add(key);
      atom.arrowIds_.push_back(k);
      row.vectors_.push_back(k);
      atomModel_->RowChanged(i);
    }
  }
  // The selection did not change, so no list event would enable the button.
  remove_->Enable();
  RefreshAtoms();
}

// Detaches all vectors from the chosen rows of the visible page, whichever vector is selected in
// the other table. The numbers in a row tell which vectors to visit; each of them is renewed and
// loses this one site or atom, and its other links stay.
void DlgArrow::Remove() {
  Crystal *phase = ShownPhase();
  if (!phase) return;
  const int page = targetBook_->GetSelection();
  // Renewing exchanges entries one for one, so this count holds through both loops.
  const unsigned long nVectors = phase->arrows_.size();
  if (page == 0) {
    for (unsigned i : SelectedRows(siteList_)) {
      AtomList &row = *siteRows_[i];
      const int s = static_cast<int>(row.number_);
      for (long k : row.vectors_) {
        if (k < 1 || static_cast<unsigned long>(k) > nVectors) continue;
        AtomArrow *copy = RenewVector(*phase, static_cast<unsigned long>(k - 1));
        // std::remove only moves the ids to keep to the front, and erase cuts off the rest: 1, 4,
        // 2 without 4 becomes 1, 2.
        copy->siteIds_.erase(std::remove(copy->siteIds_.begin(), copy->siteIds_.end(), s),
                             copy->siteIds_.end());
      }
      if (s >= 1 && static_cast<unsigned long>(s) <= phase->sites_.size())
        phase->sites_[s - 1]->arrowIds_.clear();
      // Cleared only now, because the loop above walks this same list.
      row.vectors_.clear();
      siteModel_->RowChanged(i);
    }
  } else {
    for (unsigned i : SelectedRows(atomList_)) {
      AtomList &row = *atomRows_[i];
      const long a = row.number_ - 1;
      if (a < 0 || static_cast<unsigned long>(a) >= phase->atoms_.size()) continue;
      XAtom &atom = *phase->atoms_[a];
      int key[5];
      AtomKey(atom, key);
      for (long k : row.vectors_) {
        if (k < 1 || static_cast<unsigned long>(k) > nVectors) continue;
        AtomArrow *copy = RenewVector(*phase, static_cast<unsigned long>(k - 1));
        // The keys that stay are gathered in a new array of five columns, which then takes the
        // place of the old one.
        ArrVector<int> kept(5);
        for (unsigned long t = 0; t < copy->atomRows_.rows(); t++)
          if (!SameKey(copy->atomRows_.row(t), key)) kept.add(copy->atomRows_.row(t));
        copy->atomRows_ = kept;
      }
      atom.arrowIds_.clear();
      row.vectors_.clear();
      atomModel_->RowChanged(i);
    }
  }
  RefreshAtoms();
}

void DlgArrow::OnPreview(wxCommandEvent &event) { UpdatePreview(event.IsChecked()); }

void DlgArrow::Ok() {
  // Without preview the work is still on the private copy; this moves it into the current scene.
  if (!IsPreviewing()) UpdatePreview(true);
  // An undo or redo in the main window made another scene current while the
  // dialog was open: the work goes there, or it would be lost unrecorded.
  Scene *now = document && document->IsOK() ? document->GetCurrent() : nullptr;
  if (now && working_.get() && now != working_.get()) {
    // Has to come before working_ is set anew, as the edits are still read from the old scene.
    CarryVectors(*working_, *now);
    working_.set(now);
    RedrawCurrent();
  }
  if (Scene *scene = working_.get()) {
    // All phases are checked, not just the shown one, since the phase box lets the user edit
    // several in one session.
    for (unsigned long i = 0; i < scene->phases_.size(); i++)
      scene->phases_[i]->Check_Wyckoff_Constraint_Vector();
    IO::Flush();
  }
  // Pushed after the check, so the history entry records the vectors as the check left them.
  if (document) document->PushHistory(Scene::ARROWS_CHANGED);
  SaveLayoutAndDestroy(kKind, wxID_OK);
}

void DlgArrow::Cancel() {
  // During preview this gives the current scene the vectors of history_ again. Without preview
  // that already happened when the box was cleared.
  if (IsPreviewing()) UpdatePreview(false);
  else RedrawCurrent();  // the work on the copy also wrote the shared vector links
  SaveLayoutAndDestroy(kKind, wxID_CANCEL);
}

// Marks the rows whose atoms are flagged as selected in `scene`. Atoms are found through the
// number kept in each row, so this also works on a filtered list; a selected atom without a row is
// simply not shown.
void DlgArrow::SelectionChanged(Scene &scene) {
  if (phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= scene.phases_.size()) return;
  const Crystal &phase = *scene.phases_[phaseIndex_];
  syncSelection_ = false;
  atomList_->UnselectAll();
  for (unsigned long r = 0; r < atomRows_.size(); r++) {
    const long a = atomRows_[r]->number_ - 1;
    if (a < 0 || static_cast<unsigned long>(a) >= phase.atoms_.size()) continue;
    if (phase.atoms_[a]->flags_ & XAtom::SELECTED)
      atomList_->Select(atomModel_->GetItem(static_cast<unsigned>(r)));
  }
  // Has to be reached once the flag is off: a return in between would leave later choices in the
  // list without effect on the scene.
  syncSelection_ = true;
}
