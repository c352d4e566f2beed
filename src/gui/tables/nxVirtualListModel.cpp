/*
 * Feeds a wxDataViewCtrl from a list of objects that lives elsewhere: the row count and cells are
 * read through objects_ and the optional callbacks when the control asks. A change of the list's
 * length therefore has to be reported to the control; AppendObject and RemoveObject change the
 * list first, report second and move the selection last.
 */
#include "gui/tables/nxVirtualListModel.h"

nxVirtualListModel::nxVirtualListModel(wxDataViewCtrl *ctrl, const nxListCallbacks *callbacks,
                                       VectorBase *objects, void *userData)
    : getValue_(callbacks ? callbacks->getValue : nullptr),
      setValue_(callbacks ? callbacks->setValue : nullptr),
      sortByColumn_(callbacks ? callbacks->sortByColumn : nullptr),
      getAttr_(callbacks ? callbacks->getAttr : nullptr),
      ctrl_(ctrl),
      userData_(userData),
      objects_(objects) {
  // The list may hold rows already, and the control has to learn their number.
  if (objects_) Reset(static_cast<unsigned>(objects_->size()));
}

unsigned nxVirtualListModel::RowCount() const {
  return objects_ ? static_cast<unsigned>(objects_->size()) : 0;
}

bool nxVirtualListModel::GetAttrByRow(unsigned row, unsigned col, wxDataViewItemAttr &attr) const {
  if (!objects_ || !getAttr_) return false;
  return getAttr_(userData_, row, GetItem(row), col, attr);
}

void nxVirtualListModel::GetValueByRow(wxVariant &variant, unsigned row, unsigned col) const {
  // The control may still ask for a row that the list has just lost, before
  // it hears of the change.
  if (!objects_ || !getValue_ || row >= objects_->size()) return;
  getValue_((*objects_)[row], userData_, variant, row, col);
}

bool nxVirtualListModel::SetValueByRow(const wxVariant &variant, unsigned row, unsigned col) {
  if (!objects_ || !setValue_ || row >= objects_->size()) return false;
  // The setter receives the whole list and the row, not the object, so it is able to exchange the
  // entry.
  return setValue_(objects_, userData_, variant, row, col);
}

void nxVirtualListModel::AppendObject(Object *object) {
  if (!objects_) return;
  objects_->add(object);
  RowAppended();
  if (!ctrl_) return;
  const wxDataViewItem last = GetItem(static_cast<unsigned>(objects_->size() - 1));
  ctrl_->Select(last);
  ctrl_->EnsureVisible(last);
}

void nxVirtualListModel::RemoveObject(const wxDataViewItem &item) {
  if (!item.IsOk() || !objects_) return;
  unsigned r = GetRow(item);
  if (r >= objects_->size()) return;
  objects_->remove(r);
  RowDeleted(r);
  const unsigned n = static_cast<unsigned>(objects_->size());
  // The selection goes to the row that moved up, or to the new last one: removing row 4 of 5
  // leaves n = 4 and selects row 3. An emptied list selects nothing.
  if (r >= n && r > 0) r = n - 1;
  if (r < n && ctrl_) {
    const wxDataViewItem next = GetItem(r);
    ctrl_->Select(next);
    ctrl_->EnsureVisible(next);
  }
}
