// The shape of the side panel's trees: each row is a counted node that
// names the core object it stands for by a small key, and the model holds
// an invisible root whose children are the top-level rows. The derived
// models fill the nodes and answer everything about columns and values;
// this base answers only the toolkit's questions about parents and
// children.
//
// A row's toolkit item is the address of its node. Nodes live while a
// parent's child list holds them; parent pointers are not counted, so the
// tree has no reference cycles.
#pragma once

#include <vector>

#include <wx/dataview.h>

#include "base/Object.h"
#include "base/Vector.h"

class DataViewObjects : public Object {
 public:
  DataViewObjects() = default;
  DataViewObjects(const DataViewObjects &) = delete;
  DataViewObjects &operator=(const DataViewObjects &) = delete;
  // The child list lets go of every child (a subtree held nowhere else
  // goes with it).
  ~DataViewObjects() override = default;

  // Appends a new child with the key (kind, phase, index) and returns it.
  DataViewObjects *AddChild(int kind, int phase, int index);

  // The key as the trees use it: kind of row, phase index, object index.
  int Kind() const { return key.size() > 0 ? key[0] : 0; }
  int Phase() const { return key.size() > 1 ? key[1] : 0; }
  int Index() const { return key.size() > 2 ? key[2] : 0; }

  std::vector<int> key;                  // identifies the core object of the row
  DataViewObjects *parent = nullptr;     // not counted; the model's root for a top row
  ObjVector<DataViewObjects> children;   // one reference on each
};

class nxDataViewTreeModel : public wxDataViewModel {
 public:
  nxDataViewTreeModel() = default;
  ~nxDataViewTreeModel() override = default;

  // The null item for a top row (and for the null item itself).
  wxDataViewItem GetParent(const wxDataViewItem &item) const override;
  // The node's children in list order (the root's for the null item).
  unsigned int GetChildren(const wxDataViewItem &item,
                           wxDataViewItemArray &children) const override;

  static DataViewObjects *NodeOf(const wxDataViewItem &item) {
    return static_cast<DataViewObjects *>(item.GetID());
  }
  static wxDataViewItem ItemOf(DataViewObjects *node) { return wxDataViewItem(node); }
  // The node of an item, the root for the null item.
  DataViewObjects *NodeOrRoot(const wxDataViewItem &item) const;

  // Stands for the toolkit's invisible root item; never shown.
  DataViewObjects root;
};
