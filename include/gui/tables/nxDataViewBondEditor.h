// The table editor of a phase's bond specifications (which atom pairs the
// bond search joins): the specifications as a table, and above it the
// specification being edited in detail: search mode, boundary mode, the
// two atom names chosen from the phase's element symbols or site labels,
// the length range and whether polyhedra are drawn around the first atom.
//
// The detail controls are bound to the detail specification, which the
// dialog owns: selecting a row loads it, every detail edit is written into
// a fresh copy of the selected row (the list lets go of the old object), so
// specifications shared with the document and its undo history never
// change. "New" appends a copy of the detail specification.
#pragma once

#include "core/model/BondRule.h"
#include "gui/tables/nxDataViewEditList.h"

class Crystal;
class nxTextCtrl;
class wxCheckBox;
class wxChoice;
class wxRadioBox;

class nxDataViewBondEditor : public nxDataViewEditList {
 public:
  // Ids of the detail controls whose changes the detail handler tells
  // apart; the other detail controls have automatic ids.
  enum { ID_SEARCH_MODE = 1, ID_BOUNDARY_MODE = 2, ID_BY_LABEL = 3 };
  // The table's columns.
  enum { COL_NUMBER, COL_A1, COL_A2, COL_MIN, COL_MAX, COL_BOUNDARY, COL_POLY, COL_COUNT };

  // `detail` (owned by the dialog) is what the detail controls edit and
  // "New" copies; `owner` is the phase whose sites name the atoms.
  nxDataViewBondEditor(wxWindow *parent, wxWindowID id, const nxListCallbacks *callbacks,
                       BondSpec *detail, VectorBase *specs, Crystal *owner);

  // Enables or disables the detail controls and "Delete"; the atom choices
  // follow the detail's search mode (mode 1 keeps A2 off, mode 2 both).
  void EnableDetails(bool enable) override;
  // With a selected row, loads it into the detail specification and the
  // controls and enables them by its search mode; without one, disables
  // them.
  void RefreshDetails(int mode) override;
  // Shows the detail specification's two check boxes again, refills the
  // atom choices, enables "New" and "Clear" only when the phase offers atom
  // names, and disables the details until a row is selected.
  void ResetDetails();
  // Refills both atom choices with the owner phase's element symbols (or
  // site labels with "Search by label"), each once, in site order; entry 0
  // selected.
  void FillAtomChoices();
  // Writes the detail controls into the detail specification and, when a
  // row is selected, into a fresh copy of that row.
  void OnDetailChanged(wxCommandEvent &event);

  BondSpec *GetDetail() const { return static_cast<BondSpec *>(prototype_); }
  Crystal *GetPhase() const { return static_cast<Crystal *>(owner_); }
  wxRadioBox *GetSearchModeBox() const { return searchMode_; }
  wxRadioBox *GetBoundaryModeBox() const { return boundaryMode_; }
  wxChoice *GetA1Choice() const { return a1_; }
  wxChoice *GetA2Choice() const { return a2_; }
  nxTextCtrl *GetMaxField() const { return maxField_; }
  nxTextCtrl *GetMinField() const { return minField_; }
  wxCheckBox *GetByLabelBox() const { return byLabel_; }
  wxCheckBox *GetPolyhedraBox() const { return polyhedra_; }

 private:
  // Selects `text` in `choice` when it is listed; otherwise the selection
  // stays.
  static void SelectText(wxChoice *choice, const char *text);

  wxRadioBox *searchMode_ = nullptr;
  wxRadioBox *boundaryMode_ = nullptr;
  wxChoice *a1_ = nullptr;
  wxChoice *a2_ = nullptr;
  nxTextCtrl *maxField_ = nullptr;
  nxTextCtrl *minField_ = nullptr;
  wxCheckBox *byLabel_ = nullptr;
  wxCheckBox *polyhedra_ = nullptr;
  bool detailsEnabled_ = false;
  bool notifyingRow_ = false;  // set while the table is told of an edited row
};

// The table's cell functions (the owner handed to them is the phase): the
// row number, A1, A2, the minimum and maximum length, the boundary mode + 1
// and the show-polyhedra flag.
void BondTableGetValue(Object *rowObject, void *phase, wxVariant &value, unsigned row,
                       unsigned column);
// Stores an edited length or polyhedron flag into a copy of the row's
// specification (the copy replaces the row first). A length is read as the
// first number of the text; text that does not begin with a finite number
// is refused and the copy keeps the old values.
bool BondTableSetValue(VectorBase *specs, void *phase, const wxVariant &value, unsigned row,
                       unsigned column);
// The callback record of the table: clicking a header never reorders the
// specifications (their order is the order the bond search applies them).
nxListCallbacks BondTableCallbacks();
