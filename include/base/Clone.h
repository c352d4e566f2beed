// Deep copy of one child list, as the Clone operations of the model do it for
// each list whose flag bit is set.
#pragma once

#include <typeinfo>

#include "base/Vector.h"

// Replaces every entry of `list` (shared with the source object after a plain
// copy) by a fresh copy: by T's copy constructor when the entry is exactly a
// T, otherwise by the entry's own Clone(flags), so derived entries keep their
// class. The shared references are dropped at the end.
template <class T>
void CloneChildList(ObjVector<T> &list, unsigned flags) {
  ObjVector<T> shared;
  shared.v.swap(list.v);
  list.v.reserve(shared.size());
  for (unsigned long i = 0; i < shared.size(); i++) {
    T *child = shared[i];
    T *copy = typeid(*child) == typeid(T) ? new T(*child)
                                          : static_cast<T *>(child->Clone(flags));
    list.add(copy);
  }
  shared.clear();
}

// Replaces entry i of `list` by a fresh copy (made as CloneChildList makes
// one, with all flags) and returns the copy. The other holders of the old
// entry, an undo entry among them, keep it unchanged; a change meant for this
// list alone is then made on the copy.
template <class T>
T *RenewChild(ObjVector<T> &list, unsigned long i) {
  T *old = list[i];
  T *copy = typeid(*old) == typeid(T) ? new T(*old) : static_cast<T *>(old->Clone(~0u));
  list.replace(i, copy);
  return copy;
}
