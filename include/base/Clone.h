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
