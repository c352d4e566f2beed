/*
 * Shows the phases of the current scene with their layers as a tree of check boxes and switches
 * the matching bits of displayMask_. BuildRows creates the rows, which store indexes, and GetValue
 * and SetValue look the phase up again through PhaseOf. A tick changes the bit, rebuilds what is
 * drawn and records a history step. Selecting a row tells objectsModel_, if there is one, which
 * kind of object and which phase to list, and document changes are passed on to it too.
 */
#include "gui/tables/nxLayerTreeModel.h"

#include <wx/intl.h>

#include "core/document/Document.h"
#include "core/render/DisplayLists.h"
#include "core/scene/CrystalShape.h"
#include "gui/view/MainFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/tables/nxObjTreeModel.h"

namespace {

// What a row of each kind shows and switches: its bit of the phase's
// display-flag word and its title (phase rows show the phase's own title).
struct LayerKind {
  int kind;
  unsigned bit;
  const char *title;
};
// Kinds 3 to 6 and 9 are also the types that the objects model lists, so the numbers must agree in
// both models. A null title marks the phase row.
const LayerKind kLayerKinds[] = {
    {2, Crystal::SHOW_PHASE, nullptr},       {3, Crystal::SHOW_ATOMS, "Atoms"},
    {4, Crystal::SHOW_BONDS, "Bonds"},       {5, Crystal::SHOW_POLY, "Polyhedra"},
    {6, Crystal::SHOW_PLANES, "Slices"},     {9, Crystal::SHOW_SHAPE, "Shape"},
};

const LayerKind *FindKind(int kind) {
  for (const LayerKind &k : kLayerKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

}  // namespace

nxLayerTreeModel::nxLayerTreeModel(wxDataViewCtrl *ctrl, FrameParts *parts)
    : parts_(parts), ctrl_(ctrl) {
  root.key = {0, 0, 0};
  ctrl_->AssociateModel(this);
  wxDataViewColumn *shown = ctrl_->AppendToggleColumn("V", 0, wxDATAVIEW_CELL_ACTIVATABLE, 60,
                                                      wxALIGN_CENTRE, wxDATAVIEW_COL_RESIZABLE);
  ctrl_->SetExpanderColumn(shown);
  ctrl_->AppendTextColumn(_("Title"), 1, wxDATAVIEW_CELL_INERT, wxCOL_WIDTH_DEFAULT, wxALIGN_LEFT);
  // The control holds the model, so the binding cannot outlive it.
  ctrl_->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED,
              [this](wxDataViewEvent &event) { OnSelectionChanged(event); });
}

Scene *nxLayerTreeModel::CurrentScene() const {
  return document_ && document_->IsOK() ? document_->GetCurrent() : nullptr;
}

// Returns null when the row's phase index no longer fits the scene, so callers have to test the
// result before using it.
Crystal *nxLayerTreeModel::PhaseOf(const DataViewObjects *node) const {
  Scene *scene = CurrentScene();
  if (!scene || !node || root.children.empty()) return nullptr;
  const int p = node->Phase();
  if (p < 0 || static_cast<unsigned long>(p) >= scene->phases_.size()) return nullptr;
  return scene->phases_[p];
}

// While rebuilding_ is set, OnSelectionChanged ignores events, so a selection lost during the
// change does not make the objects model rebuild from a half-built tree.
void nxLayerTreeModel::BuildRows() {
  rebuilding_ = true;
  // The old rows stay alive until the control has let go of them.
  ObjVector<DataViewObjects> old(root.children);
  root.children.clear();
  if (Scene *scene = CurrentScene()) {
    for (unsigned long i = 0; i < scene->phases_.size(); i++) {
      const Crystal &phase = *scene->phases_[i];
      const int p = static_cast<int>(i);
      // Only layers with content get a row, and its index field holds the count: a phase with 12
      // sites and no bonds gets an "Atoms" row with index 12 and no "Bonds" row.
      DataViewObjects *row = root.AddChild(2, p, 0);
      const unsigned long counts[] = {phase.sites_.size(), phase.bondSpecs_.size(),
                                      phase.polyhedra_.size(), phase.planes_.size(),
                                      phase.forms_.size()};
      const int kinds[] = {3, 4, 5, 6, 9};
      for (int k = 0; k < 5; k++)
        if (counts[k] > 0) row->AddChild(kinds[k], p, static_cast<int>(counts[k]));
    }
  }
  // One notice for the whole tree: the control reads the new rows at once
  // instead of row by row.
  Cleared();
  for (unsigned long i = 0; i < root.children.size(); i++)
    if (!root.children[i]->children.empty()) ctrl_->Expand(ItemOf(root.children[i]));
  rebuilding_ = false;
}

// The objects model keeps its type but goes back to phase 0, because the old phase number means
// nothing in another document. Reload instead keeps the phase where it still exists.
void nxLayerTreeModel::SetDocument(Document *doc) {
  document_ = doc;
  BuildRows();
  if (objectsModel_) {
    objectsModel_->document_ = doc;
    objectsModel_->BuildItems(objectsModel_->type_, 0);
  }
}

void nxLayerTreeModel::Reload() {
  BuildRows();
  if (objectsModel_) objectsModel_->Rebuild();
}

wxDataViewItem nxLayerTreeModel::PhaseItem(int i) const {
  if (i < 0 || static_cast<unsigned long>(i) >= root.children.size()) return wxDataViewItem();
  return ItemOf(root.children[i]);
}

wxString nxLayerTreeModel::GetColumnType(unsigned int col) const {
  return col == 0 ? "bool" : "string";
}

void nxLayerTreeModel::GetValue(wxVariant &value, const wxDataViewItem &item,
                                unsigned int col) const {
  const DataViewObjects *node = item.IsOk() ? NodeOf(item) : nullptr;
  const Crystal *phase = PhaseOf(node);
  const LayerKind *kind = node ? FindKind(node->Kind()) : nullptr;
  if (!phase || !kind) {
    // The check-box column must get a bool whatever happens.
    if (col == 0) value = false;
    else value = wxString();
    return;
  }
  if (col == 0) value = (phase->displayMask_ & kind->bit) != 0;
  else if (kind->title) value = wxGetTranslation(kind->title);
  else value = wxString::FromUTF8(phase->title_.c_str());
}

// Returns false without changing anything when the column, the row or the value does not fit, so
// the steps below run only for an accepted tick.
bool nxLayerTreeModel::SetValue(const wxVariant &value, const wxDataViewItem &item,
                                unsigned int col) {
  if (col != 0 || !item.IsOk()) return false;
  Scene *scene = CurrentScene();
  const DataViewObjects *node = NodeOf(item);
  Crystal *phase = PhaseOf(node);
  const LayerKind *kind = FindKind(node->Kind());
  bool on = false;
  if (!scene || !phase || !kind || !value.Convert(&on)) return false;

  nxGLCanvas *canvas = parts_ ? parts_->canvas : nullptr;
  // OpenGL calls act on the current context, so it is set before any list is rebuilt.
  if (canvas) canvas->MakeContextCurrent();
  // Only the bit of this layer changes: with a mask of 7, switching bit 2 off leaves 5 and
  // switching it on again gives 7.
  if (on) phase->displayMask_ |= kind->bit;
  else phase->displayMask_ &= ~kind->bit;
  if (kind->kind == 2) {
    if (parts_ && parts_->frame) parts_->frame->UpdateSummary();
    // Another set of phases: everything is placed and built again.
    scene->Build(canvas, 1);
  } else {
    if (kind->kind == 9) {
      // Both bounding boxes start empty (minimum above maximum).
      float bounds[12];
      // Even entries are minimums and odd ones maximums, so the first point measured replaces
      // both.
      for (int k = 0; k < 12; k++) bounds[k] = k % 2 == 0 ? 1e16f : -1e16f;
      CalcShape(*scene, bounds);
    }
    if (canvas) SetDisplayList(*scene, *canvas);
  }
  if (canvas) canvas->Refresh(false);
  document_->PushHistory(2);
  return true;
}

// A phase row counts as a container even when it has no layers.
bool nxLayerTreeModel::IsContainer(const wxDataViewItem &item) const {
  return !item.IsOk() || NodeOf(item)->Kind() == 2;
}

// Skip lets other handlers see the event as well.
void nxLayerTreeModel::OnSelectionChanged(wxDataViewEvent &event) {
  event.Skip();
  if (rebuilding_ || !objectsModel_) return;
  const wxDataViewItem item = ctrl_->GetSelection();
  if (!item.IsOk()) return;
  const DataViewObjects *node = NodeOf(item);
  // A phase row passes kind 2, which BuildItems turns into the atoms tree.
  objectsModel_->BuildItems(node->Kind(), node->Phase());
}
