// The objects tree of the side panel: the objects of one kind in one phase
// of the displayed scene, with their colours, sizes and display flags,
// edited in place. Kinds (the tree's type): 3 atoms (atom-type groups with
// their sites), 4 bond specifications, 5 polyhedra (atom-type groups with
// the polyhedron-centre sites), 6 lattice planes, 9 the crystal shape (a
// "Unicolor" row, the forms and their faces).
//
// Row keys are (kind, phase, object index): 1 an atom-type group (index in
// the scene's atom types), 3 a site, 4 a bond specification, 5 a
// polyhedron-centre site, 6 a lattice plane, 7 the "Unicolor" row, 8 a
// form, 9 a face. Values are read from the document's current scene each
// time, so they follow undo and redo. Every accepted edit goes through the
// core's copy-on-write update operations, redraws the 3D view and is
// recorded as an undo step.
#pragma once

#include "gui/tables/nxDataViewTreeModel.h"

class Crystal;
class Document;
class Scene;
struct FrameParts;

class nxObjTreeModel : public nxDataViewTreeModel {
 public:
  // Associates itself with `ctrl` and builds the (empty) atoms tree.
  nxObjTreeModel(wxDataViewCtrl *ctrl, FrameParts *parts);

  // Shows the objects of kind `kind` of phase `phase`: kind 2 (a phase row
  // of the layer tree) shows its atoms. The columns are made again only
  // when the kind changes; the rows every time.
  void BuildItems(int kind, int phase);
  // Builds the kind and phase shown now again (the phase falls back to 0
  // when the scene has no longer so many).
  void Rebuild();
  int GetPhase() const { return phase_; }
  // The width in pixels that the columns of the widest kind of tree take
  // together, so that the panel holding the tree can show them all.
  int WidestColumns() const;

  unsigned int GetColumnCount() const override;
  wxString GetColumnType(unsigned int col) const override;
  void GetValue(wxVariant &value, const wxDataViewItem &item, unsigned int col) const override;
  bool SetValue(const wxVariant &value, const wxDataViewItem &item, unsigned int col) override;
  bool IsContainer(const wxDataViewItem &item) const override;
  bool HasContainerColumns(const wxDataViewItem &) const override { return true; }
  int Compare(const wxDataViewItem &item1, const wxDataViewItem &item2, unsigned int column,
              bool ascending) const override;

  int type_ = -1;               // the kind of tree shown; -1 before the first build
  Document *document_ = nullptr;  // not owned
  FrameParts *parts_;           // the main window's parts
  wxDataViewCtrl *ctrl_;

 private:
  Scene *CurrentScene() const;
  Crystal *PhaseOf(const DataViewObjects *node) const;
  void MakeColumns();
  void AddRows(Scene &scene, int phase);
  // Applies an edit of the current type to the core; false when the row,
  // the column or the value does not make one.
  bool ApplyEdit(Scene &scene, Crystal &phase, const DataViewObjects &node, unsigned col,
                 const wxVariant &value);

  int phase_ = 0;  // the phase shown
};
