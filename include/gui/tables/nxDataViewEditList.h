// The base of the table editors: a panel with a data-view table over a core
// object list and the buttons "New", "Delete" and "Clear" beside it. The
// concrete editor adds the detail controls that show and edit one row (or
// the prototype that "New" copies), supplies the table's columns and
// callbacks, and keeps the details in step through EnableDetails and
// RefreshDetails.
//
// A concrete editor builds itself in this order: its detail controls,
// CreateListControls (the table and the buttons), CreateModel (the list
// model over the objects, with its column count), its columns, then
// EnableDetails(false) and its sizer.
//
// The list, the prototype and the owner belong to the dialog that made the
// editor; the editor only reads and edits them and never deletes them.
#pragma once

#include <wx/dataview.h>
#include <wx/panel.h>

#include "base/Object.h"
#include "base/Vector.h"
#include "gui/tables/nxVirtualListModel.h"

class wxBoxSizer;
class wxButton;
class wxSizer;

class nxDataViewEditList : public wxPanel {
 public:
  // What changed when the details are brought up to date.
  enum {
    REFRESH_SELECTION = 1,  // the selection or the whole data changed, or the list was sorted
    REFRESH_CELL_EDIT = 2,  // a cell was edited in the table
    REFRESH_ROWS = 3,       // rows were added, deleted or cleared
  };

  // The panel itself takes the default window id; `id` is the table's and
  // is passed again to CreateListControls. `flags` is the concrete
  // editor's own option word (which columns and controls it shows).
  nxDataViewEditList(wxWindow *parent, wxWindowID id, const nxListCallbacks *callbacks,
                     CloneableObj *prototype, VectorBase *objects, void *owner, long flags = 0);
  // Stops listening to the table first (so a selection it drops or a cell
  // edit it ends while it goes calls nothing of a half-destroyed editor),
  // drops the list, empties the model and lets go of it. The list and its
  // objects stay.
  ~nxDataViewEditList() override;

  // Enables or disables the concrete editor's detail controls.
  virtual void EnableDetails(bool enable) = 0;
  // Brings the detail controls up to date; `mode` is one of REFRESH_*.
  virtual void RefreshDetails(int mode) = 0;
  // Switches to another list and owner. A null list leaves the row count
  // as it was, and the model's callbacks then do nothing.
  virtual void SetData(VectorBase *objects, void *owner);
  // "New": appends a deep copy of the prototype and selects it.
  virtual void AddItem(wxCommandEvent &event);
  // "Delete" (and the Delete key): removes the selected row.
  virtual void DeleteSelected(wxCommandEvent &event);
  // "Clear": the list lets go of every object and becomes empty. Objects
  // held elsewhere stay alive.
  virtual void ClearAll(wxCommandEvent &event);
  // The Delete key in the table: removes the selected row. An editor whose
  // list may not lose rows that way overrides it.
  virtual void DeleteKey();

  // Makes the table (single selection, vertical rules, alternating row
  // colours, named "dataviewCtrl") and the button column, wires their
  // events and adds both, side by side, to `outer`.
  void CreateListControls(wxWindowID id, wxSizer *outer);
  // Creates the list model over the editor's list and owner with the
  // callbacks given, answering `columnCount` columns, and associates it
  // with the table. Call after CreateListControls.
  nxVirtualListModel *CreateModel(const nxListCallbacks *callbacks, unsigned columnCount);

  wxDataViewCtrl *GetCtrl() const { return ctrl_; }
  nxVirtualListModel *GetModel() const { return model_.get(); }
  VectorBase *GetObjects() const { return objects_; }
  void *GetOwner() const { return owner_; }
  CloneableObj *GetPrototype() const { return prototype_; }
  long GetFlags() const { return flags_; }
  wxButton *GetNewButton() const { return newButton_; }
  wxButton *GetDeleteButton() const { return deleteButton_; }
  wxButton *GetClearButton() const { return clearButton_; }
  // The row of the table's selection, or -1.
  int GetSelectedRow() const;

 protected:
  VectorBase *objects_;        // the list being edited (not owned)
  CloneableObj *prototype_;    // what "New" copies; the details edit it (not owned)
  void *owner_;                // the model's user data (not owned)
  wxDataViewCtrl *ctrl_ = nullptr;
  wxObjectDataPtr<nxVirtualListModel> model_;
  wxBoxSizer *listSizer_ = nullptr;  // the table and the button column
  wxButton *newButton_ = nullptr;
  wxButton *deleteButton_ = nullptr;
  wxButton *clearButton_ = nullptr;
  long flags_;

 private:
  void OnSelectionChanged(wxDataViewEvent &event);
  void OnEdited(wxDataViewEvent &event);
  void OnChar(wxKeyEvent &event);
  void OnHeaderClick(wxDataViewEvent &event);
  void OnNew(wxCommandEvent &event) { AddItem(event); }
  void OnDelete(wxCommandEvent &event) { DeleteSelected(event); }
  void OnClear(wxCommandEvent &event) { ClearAll(event); }

  // Set while the editor itself changes the rows or the selection: the
  // native control reports those as selection changes too, but only the
  // user's own selections refresh the details.
  bool changingRows_ = false;
};
