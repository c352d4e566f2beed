// The layer tree of the side panel: one row per phase of the displayed
// scene, each with a check box that shows or hides the phase, and under it
// one row per kind of object the phase holds ("Atoms", "Bonds",
// "Polyhedra", "Slices", "Shape") with a check box for that kind.
// Selecting a row fills the objects tree below with that kind of object of
// that phase.
//
// Row keys are (kind, phase, object count): kind 2 a phase, 3 atoms,
// 4 bonds, 5 polyhedra, 6 lattice planes ("Slices"), 9 the crystal shape.
// A check-box change rebuilds or redraws the view and is recorded as an
// undo step.
#pragma once

#include "gui/tables/nxDataViewTreeModel.h"

class Crystal;
class Document;
class Scene;
class nxObjTreeModel;
struct FrameParts;

class nxLayerTreeModel : public nxDataViewTreeModel {
 public:
  // Associates itself with `ctrl`, makes the columns "V" (check box, the
  // expander column) and "Title", and listens to the selection.
  nxLayerTreeModel(wxDataViewCtrl *ctrl, FrameParts *parts);

  // Rebuilds the rows for `doc` (none without a valid document), then
  // points the objects tree at the document and rebuilds it for phase 0.
  void SetDocument(Document *doc);
  // Rebuilds the rows for the document shown now and lets the objects tree
  // rebuild the kind and phase it shows, after the scene was replaced
  // (undo, redo).
  void Reload();

  // The row of phase i, or the null item.
  wxDataViewItem PhaseItem(int i) const;

  unsigned int GetColumnCount() const override { return 2; }
  wxString GetColumnType(unsigned int col) const override;
  void GetValue(wxVariant &value, const wxDataViewItem &item, unsigned int col) const override;
  bool SetValue(const wxVariant &value, const wxDataViewItem &item, unsigned int col) override;
  bool IsContainer(const wxDataViewItem &item) const override;
  bool HasContainerColumns(const wxDataViewItem &) const override { return true; }

  nxObjTreeModel *objectsModel_ = nullptr;  // the panel's objects tree (not owned)
  Document *document_ = nullptr;           // not owned
  FrameParts *parts_;                      // the main window's parts
  wxDataViewCtrl *ctrl_;

 private:
  // The current scene of a valid document, else null.
  Scene *CurrentScene() const;
  // The phase a row names, or null when the row has gone stale.
  Crystal *PhaseOf(const DataViewObjects *node) const;
  void BuildRows();
  void OnSelectionChanged(wxDataViewEvent &event);

  bool rebuilding_ = false;  // rows are being replaced: selection changes are not the user's
};
