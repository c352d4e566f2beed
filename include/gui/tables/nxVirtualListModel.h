// A data-view list model whose rows are the objects of a core object list
// (VectorBase). What a cell shows, how an edit is stored, how the list is
// sorted and how a cell looks come from four functions of the window that
// owns the table, collected in an nxListCallbacks record.
//
// The model never owns the list: the dialog that shows it does. The toolkit
// counts references on the model (the table editor holds one, the control
// another once the model is associated with it).
#pragma once

#include <wx/dataview.h>

#include "base/Vector.h"

// The owner's four table functions; any of them may be null. The model
// copies the pointers, so the record may live on the caller's stack.
struct nxListCallbacks {
  // Writes the value of cell (row, column) of `rowObject` into `value`.
  void (*getValue)(Object *rowObject, void *userData, wxVariant &value, unsigned row,
                   unsigned column);
  // Stores an edited cell value; it gets the whole list, so it may replace
  // the row's object (by a copy, when undo entries share it). True when the
  // value was taken.
  bool (*setValue)(VectorBase *objects, void *userData, const wxVariant &value, unsigned row,
                   unsigned column);
  // Reorders the list in place after a click on a column header.
  void (*sortByColumn)(VectorBase *objects, int column, bool ascending);
  // Colour, bold or italic of one cell; true when it set any.
  bool (*getAttr)(void *userData, unsigned row, const wxDataViewItem &item, unsigned column,
                  wxDataViewItemAttr &attr);
};

class nxVirtualListModel : public wxDataViewVirtualListModel {
 public:
  // Copies the callbacks and the pointers; with a list, the row count
  // becomes its size. The creator sets columnCount_ afterwards.
  nxVirtualListModel(wxDataViewCtrl *ctrl, const nxListCallbacks *callbacks, VectorBase *objects,
                     void *userData);

  unsigned int GetColumnCount() const override { return columnCount_; }
  // Every column is text to the toolkit; colour and check cells carry their
  // values as longs and bools in the variants all the same.
  wxString GetColumnType(unsigned int) const override { return "string"; }
  bool GetAttrByRow(unsigned row, unsigned col, wxDataViewItemAttr &attr) const override;
  // Rows keep the order of the list: the control never reorders them.
  int Compare(const wxDataViewItem &, const wxDataViewItem &, unsigned int, bool) const override {
    return 1;
  }
  void GetValueByRow(wxVariant &variant, unsigned row, unsigned col) const override;
  bool SetValueByRow(const wxVariant &variant, unsigned row, unsigned col) override;

  // The number of objects in the list, 0 without a list.
  unsigned RowCount() const;

  // Appends `object` to the list (which takes a reference), tells the
  // control, then selects the new last row and scrolls to it. Nothing
  // without a list.
  void AppendObject(Object *object);
  // Removes the object of `item`'s row (the list lets go of it), tells the
  // control and selects the row that took its place, or the new last row
  // when it was the last. Nothing for a null item or without a list.
  void RemoveObject(const wxDataViewItem &item);

  void (*getValue_)(Object *, void *, wxVariant &, unsigned, unsigned);
  bool (*setValue_)(VectorBase *, void *, const wxVariant &, unsigned, unsigned);
  void (*sortByColumn_)(VectorBase *, int, bool);
  bool (*getAttr_)(void *, unsigned, const wxDataViewItem &, unsigned, wxDataViewItemAttr &);
  wxDataViewCtrl *ctrl_;      // the control showing the model (not owned)
  unsigned columnCount_ = 0;  // what the model answers as its column count
  void *userData_;            // handed to getValue, setValue and getAttr
  VectorBase *objects_;       // the rows (not owned; may be null)
};
