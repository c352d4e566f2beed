// Root of the shared model: every phase, site, bond, matrix, scene and
// document carries an intrusive reference count.
#pragma once

// An object starts with no holders. Each holder (a list, a slot) adds one,
// and gives it back through Release(); the release that leaves no holder
// deletes the object. A count is never copied: a copy is a new object.
class Object {
 public:
  Object() : refcount_(0) {}
  Object(const Object &) : refcount_(0) {}
  Object &operator=(const Object &) { return *this; }  // the count stays
  virtual ~Object() {}

  void AddRef() { ++refcount_; }
  int GetRefCount() const { return refcount_; }

  // Gives back one reference. An object that was never held (count 0) is
  // deleted by a single release, as is one whose last holder lets go.
  static void Release(Object *obj) {
    if (obj && --obj->refcount_ <= 0) delete obj;
  }

  // Number of holders. A plain int, not an atomic: the model is changed from
  // one thread, and the library's parallel regions (OpenMP loops in the
  // scene build, the depth sort and the drawing set-up) are written so that
  // no two threads take or give back references to the same object: each
  // parallel item works on objects that only it touches.
  int refcount_;
};

// An object with a virtual deep copy. `flags` names, one bit per child list,
// which lists of the new object are cloned; every other list is shared with
// the source. -1 (all bits) clones them all; leaf classes ignore it.
class CloneableObj : public Object {
 public:
  virtual CloneableObj *Clone(unsigned flags) = 0;
};
