// The table editor of a phase's symmetry operations (W, w): the 3 x 4
// fields of the working operation (rotation W, translation w) and its
// time-reversal part t above the table of general equivalent positions,
// one row per operation ("x'", "y'", "z'"; for a magnetic phase also "t"
// and the transformed moment "mx'", "my'", "mz'").
//
// The fields are bound to the working operation. Selecting a row copies it
// into the working operation; a committed field replaces the selected
// row's operation by a copy of the working one (only when they differ by
// more than 2^-23). "New" appends a copy of the working operation; "Delete"
// never removes the first row (the identity); "Clear" leaves the identity
// alone. The table's cells cannot be typed into and its rows are never
// reordered. Read-only (view mode) editors hide the buttons, make the
// fields read-only and leave the list alone also on the Delete key.
#pragma once

#include "base/MatrixD.h"
#include "base/Vector.h"
#include "core/math/Matrix4D.h"
#include "gui/tables/nxDataViewEditList.h"

class Crystal;
class nxTextCtrl;
class wxStaticText;

// The table's cell texts: column 0 the row number, 1-3 the rows of the
// operation in x, y, z with the translation, 4 t as "%+g", 5-7 the rows in
// mx, my, mz times the operation's determinant (t det W).
void SymOpCellText(Object *op, void *owner, wxVariant &value, unsigned row, unsigned column);
extern const nxListCallbacks kSymOpTableCallbacks;

class nxDataViewSymEditor : public nxDataViewEditList {
 public:
  enum { COL_NUMBER, COL_X, COL_Y, COL_Z, COL_T, COL_MX, COL_MY, COL_MZ, COL_COUNT };

  nxDataViewSymEditor(wxWindow *parent, wxWindowID id, const nxListCallbacks *callbacks,
                      Matrix4D *working, ObjVector<MatrixD> *ops, Crystal *phase, bool editable);

  void EnableDetails(bool enable) override;
  void RefreshDetails(int mode) override;
  void AddItem(wxCommandEvent &event) override;
  void DeleteSelected(wxCommandEvent &event) override;
  void ClearAll(wxCommandEvent &event) override;
  void DeleteKey() override;

  // Shows or hides the time-reversal field and the magnetic columns.
  void ShowMagnetic(bool show);
  // Stores the working operation into the selected row when they differ.
  void CommitWorking();

  nxTextCtrl *GetField(int i, int j) const { return fields_[i][j]; }
  nxTextCtrl *GetTimeReversalField() const { return timeReversal_; }
  Matrix4D &Working() const { return *static_cast<Matrix4D *>(prototype_); }
  ObjVector<MatrixD> *Operations() const { return static_cast<ObjVector<MatrixD> *>(objects_); }
  bool IsEditable() const { return editable_; }

 private:
  void OnValueChanged(wxCommandEvent &event);

  nxTextCtrl *fields_[3][4] = {};
  nxTextCtrl *timeReversal_ = nullptr;
  wxStaticText *timeReversalLabel_ = nullptr;
  bool editable_;
};
