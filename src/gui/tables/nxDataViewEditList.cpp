#include "gui/tables/nxDataViewEditList.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "core/util/FlagScope.h"
#include "gui/common/ToolkitSize.h"

nxDataViewEditList::nxDataViewEditList(wxWindow *parent, wxWindowID, const nxListCallbacks *,
                                       CloneableObj *prototype, VectorBase *objects, void *owner,
                                       long flags)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      objects_(objects),
      prototype_(prototype),
      owner_(owner),
      flags_(flags) {}

nxDataViewEditList::~nxDataViewEditList() {
  // The table goes after the editor; what it reports while it goes (a
  // selection it drops, a cell edit it ends) must not reach the editor.
  if (ctrl_) {
    ctrl_->Unbind(wxEVT_DATAVIEW_SELECTION_CHANGED, &nxDataViewEditList::OnSelectionChanged, this);
    ctrl_->Unbind(wxEVT_DATAVIEW_ITEM_EDITING_DONE, &nxDataViewEditList::OnEdited, this);
    ctrl_->Unbind(wxEVT_DATAVIEW_ITEM_VALUE_CHANGED, &nxDataViewEditList::OnEdited, this);
    ctrl_->Unbind(wxEVT_CHAR, &nxDataViewEditList::OnChar, this);
    ctrl_->Unbind(wxEVT_DATAVIEW_COLUMN_HEADER_CLICK, &nxDataViewEditList::OnHeaderClick, this);
  }
  objects_ = nullptr;
  if (model_) {
    model_->objects_ = nullptr;
    model_->Reset(0);
  }
  model_.reset(nullptr);
}

void nxDataViewEditList::CreateListControls(wxWindowID id, wxSizer *outer) {
  listSizer_ = new wxBoxSizer(wxHORIZONTAL);
  wxBoxSizer *buttons = new wxBoxSizer(wxVERTICAL);

  ctrl_ = new wxDataViewCtrl(this, id, wxDefaultPosition, wxDefaultSize,
                             wxDV_SINGLE | wxDV_VERT_RULES | wxDV_ROW_LINES, wxDefaultValidator,
                             "dataviewCtrl");
  KeepScrollBarsShown(ctrl_);
  listSizer_->Add(ctrl_, 1, wxEXPAND | wxALL, 5);

  ctrl_->Bind(wxEVT_CHAR, &nxDataViewEditList::OnChar, this);
  ctrl_->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &nxDataViewEditList::OnSelectionChanged, this);
  ctrl_->Bind(wxEVT_DATAVIEW_ITEM_EDITING_DONE, &nxDataViewEditList::OnEdited, this);
  ctrl_->Bind(wxEVT_DATAVIEW_ITEM_VALUE_CHANGED, &nxDataViewEditList::OnEdited, this);
  ctrl_->Bind(wxEVT_DATAVIEW_COLUMN_HEADER_CLICK, &nxDataViewEditList::OnHeaderClick, this);

  // The handlers call the virtual operations, so an editor may override
  // what the buttons do.
  newButton_ = new wxButton(this, wxID_ANY, _("New"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button");
  deleteButton_ = new wxButton(this, wxID_ANY, _("Delete"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "button");
  clearButton_ = new wxButton(this, wxID_ANY, _("Clear"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
  newButton_->Bind(wxEVT_BUTTON, &nxDataViewEditList::OnNew, this);
  deleteButton_->Bind(wxEVT_BUTTON, &nxDataViewEditList::OnDelete, this);
  clearButton_->Bind(wxEVT_BUTTON, &nxDataViewEditList::OnClear, this);
  for (wxButton *b : {newButton_, deleteButton_, clearButton_})
    buttons->Add(b, 0, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 3);

  listSizer_->Add(buttons, 0, wxEXPAND | wxRIGHT, 2);
  outer->Add(listSizer_, 1, wxEXPAND, 0);
}

nxVirtualListModel *nxDataViewEditList::CreateModel(const nxListCallbacks *callbacks,
                                                    unsigned columnCount) {
  model_ = new nxVirtualListModel(ctrl_, callbacks, objects_, owner_);
  model_->columnCount_ = columnCount;
  if (ctrl_) ctrl_->AssociateModel(model_.get());
  return model_.get();
}

int nxDataViewEditList::GetSelectedRow() const {
  if (!ctrl_ || !model_) return -1;
  const wxDataViewItem item = ctrl_->GetSelection();
  return item.IsOk() ? static_cast<int>(model_->GetRow(item)) : -1;
}

void nxDataViewEditList::SetData(VectorBase *objects, void *owner) {
  objects_ = objects;
  owner_ = owner;
  if (model_) {
    model_->objects_ = objects;
    model_->userData_ = owner;
    FlagScope quiet(changingRows_);
    if (objects) model_->Reset(static_cast<unsigned>(objects->size()));
  }
  RefreshDetails(REFRESH_SELECTION);
}

void nxDataViewEditList::AddItem(wxCommandEvent &) {
  FlagScope quiet(changingRows_);
  // Without a list there is nowhere to put a copy (it would be lost).
  if (model_ && model_->objects_ && prototype_)
    model_->AppendObject(prototype_->Clone(static_cast<unsigned>(-1)));
  RefreshDetails(REFRESH_ROWS);
}

void nxDataViewEditList::DeleteSelected(wxCommandEvent &) {
  FlagScope quiet(changingRows_);
  if (model_ && ctrl_) model_->RemoveObject(ctrl_->GetSelection());
  RefreshDetails(REFRESH_ROWS);
}

void nxDataViewEditList::ClearAll(wxCommandEvent &) {
  FlagScope quiet(changingRows_);
  if (model_ && model_->objects_) {
    model_->objects_->clear();
    model_->Reset(0);
  }
  RefreshDetails(REFRESH_ROWS);
}

void nxDataViewEditList::OnSelectionChanged(wxDataViewEvent &event) {
  if (!changingRows_) RefreshDetails(REFRESH_SELECTION);
  event.Skip();
}

void nxDataViewEditList::OnEdited(wxDataViewEvent &event) {
  RefreshDetails(REFRESH_CELL_EDIT);
  event.Skip();
}

void nxDataViewEditList::OnChar(wxKeyEvent &event) {
  if (event.GetKeyCode() == WXK_DELETE) DeleteKey();
  event.Skip();
}

void nxDataViewEditList::DeleteKey() {
  {
    FlagScope quiet(changingRows_);
    if (model_ && ctrl_) model_->RemoveObject(ctrl_->GetSelection());
  }
  RefreshDetails(REFRESH_ROWS);
}

void nxDataViewEditList::OnHeaderClick(wxDataViewEvent &event) {
  if (!model_ || !model_->sortByColumn_) return;  // not skipped: nothing sorts
  int column = event.GetColumn();
  wxDataViewColumn *clicked = event.GetDataViewColumn();
  if (clicked && ctrl_) column = ctrl_->GetColumnPosition(clicked);
  if (!clicked && ctrl_ && column >= 0 && static_cast<unsigned>(column) < ctrl_->GetColumnCount())
    clicked = ctrl_->GetColumn(static_cast<unsigned>(column));

  // Ascending only when this column is already the sort key in ascending
  // order. The click reaches us when the header button is pressed; the
  // control takes it as a sort request only when the button is released,
  // so its sort key and order are still those of the previous click.
  // Columns not made sortable never become the sort key.
  const bool ascending = clicked && clicked->IsSortKey() && clicked->IsSortOrderAscending();
  if (model_->objects_) model_->sortByColumn_(model_->objects_, column, ascending);
  // The rows keep their places in the control; their contents moved. A
  // native control draws rows from what it was last told about the model,
  // so it is told that the order changed (repainting the control alone
  // leaves it showing the old order).
  model_->Resort();
  RefreshDetails(REFRESH_SELECTION);
  event.Skip();
}
