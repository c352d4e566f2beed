/*
 * Links tree rows to their parents and answers the control's questions about parents and children.
 * An invalid item stands for the hidden root in both directions, so these methods do not hand out
 * the root node itself.
 */
#include "gui/tables/nxDataViewTreeModel.h"

DataViewObjects *DataViewObjects::AddChild(int kind, int phase, int index) {
  DataViewObjects *child = new DataViewObjects;
  child->key = {kind, phase, index};
  child->parent = this;
  children.add(child);
  return child;
}

// In a const method the member root is const, so the cast is needed to return both cases as one
// type.
DataViewObjects *nxDataViewTreeModel::NodeOrRoot(const wxDataViewItem &item) const {
  return item.IsOk() ? NodeOf(item) : const_cast<DataViewObjects *>(&root);
}

wxDataViewItem nxDataViewTreeModel::GetParent(const wxDataViewItem &item) const {
  if (!item.IsOk()) return wxDataViewItem();
  DataViewObjects *parent = NodeOf(item)->parent;
  if (!parent || parent == &root) return wxDataViewItem();
  return ItemOf(parent);
}

unsigned int nxDataViewTreeModel::GetChildren(const wxDataViewItem &item,
                                              wxDataViewItemArray &children) const {
  const DataViewObjects *node = NodeOrRoot(item);
  const unsigned long n = node->children.size();
  for (unsigned long k = 0; k < n; k++) children.Add(ItemOf(node->children[k]));
  return static_cast<unsigned int>(n);
}
