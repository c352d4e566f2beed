// Copies of objects about to change, and clearing every selection of a
// scene.
#include "core/scene/Selection.h"

#include "base/Clone.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"

namespace {

template <class T>
bool InList(const ObjVector<T> &list, long long i) {
  return i >= 0 && (unsigned long long)i < list.size() && list[(unsigned long)i] != nullptr;
}

}  // namespace

// Atoms are always copied through their virtual Clone, so a derived atom
// keeps its class.
XAtom *RenewAtom(ObjVector<XAtom> &atoms, unsigned long i) {
  XAtom *copy = atoms[i]->Clone(~0u);
  atoms.replace(i, copy);
  return copy;
}

// Replaces polyhedron i of the scene's list by a copy and puts the copy also
// where the polyhedron sits in its phase's list (found by its phase_ and
// index_, or by a search when those no longer point at it).
Polyhedron *RenewScenePolyhedron(Scene &scene, unsigned long i) {
  Polyhedron *old = scene.polyhedra_[i];
  old->AddRef();  // kept alive until the phase's entry is found
  Polyhedron *copy = RenewChild(scene.polyhedra_, i);
  if (InList(scene.phases_, old->phase_)) {
    ObjVector<Polyhedron> &list = scene.phases_[(unsigned long)old->phase_]->polyhedra_;
    if (InList(list, old->index_) && list[(unsigned long)old->index_] == old) {
      list.replace((unsigned long)old->index_, copy);
    } else {
      for (unsigned long k = 0; k < list.size(); k++) {
        if (list[k] == old) {
          list.replace(k, copy);
          break;
        }
      }
    }
  }
  Object::Release(old);
  return copy;
}

// The same for a face of the scene's face list; a face names its phase
// only through its id, so the phases' lists are searched for it.
Face *RenewSceneFace(Scene &scene, unsigned long i) {
  Face *old = scene.faces_[i];
  old->AddRef();
  Face *copy = RenewChild(scene.faces_, i);
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    ObjVector<Face> &list = scene.phases_[p]->faces_;
    for (unsigned long k = 0; k < list.size(); k++) {
      if (list[k] == old) list.replace(k, copy);
    }
  }
  Object::Release(old);
  return copy;
}


namespace {

// Clears the `selected` bits of each object of `list` and, with `show`, sets
// the `shown` bit of the hidden ones; an object that changes is renewed
// first. Returns how many changed.
template <class T, class Renew>
unsigned ResetEach(ObjVector<T> &list, unsigned shown, unsigned selected, bool show,
                   Renew renew) {
  unsigned count = 0;
  for (unsigned long i = 0; i < list.size(); i++) {
    const T *object = list[i];
    if (!object) continue;
    const bool hidden = show && !(object->flags_ & shown);
    if (!hidden && !(object->flags_ & selected)) continue;
    T *copy = renew(list, i);
    using Flags = decltype(copy->flags_);
    copy->flags_ = static_cast<Flags>((copy->flags_ | (show ? shown : 0u)) & ~selected);
    count++;
  }
  return count;
}

}  // namespace

unsigned ResetSelection(Scene &scene, bool showHidden) {
  unsigned count = 0;
  auto child = [](auto &list, unsigned long i) { return RenewChild(list, i); };
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    Crystal &phase = *scene.phases_[p];
    // A site counts as selected also when only its polyhedron is.
    count += ResetEach(phase.sites_, XSite::SHOWN, XSite::SELECTED | XSite::POLY_SELECTED,
                       showHidden, child);
    count += ResetEach(phase.atoms_, XAtom::SHOWN, XAtom::SELECTED, showHidden, RenewAtom);
    count += ResetEach(phase.bondSpecs_, BondSpec::ALWAYS, BondSpec::SELECTED, showHidden, child);
    count += ResetEach(phase.bonds_, Bond::SHOWN, Bond::SELECTED, showHidden, child);
  }
  count += ResetEach(scene.polyhedra_, Polyhedron::SHOWN, Polyhedron::SELECTED, showHidden,
                     [&scene](ObjVector<Polyhedron> &, unsigned long i) {
                       return RenewScenePolyhedron(scene, i);
                     });
  // Faces are renewed too (in the scene's list and their phase's), so the
  // selection an undo entry recorded survives; they are never hidden here.
  count += ResetEach(scene.faces_, 0u, HKLPlane::SELECTED, false,
                     [&scene](ObjVector<Face> &, unsigned long i) { return RenewSceneFace(scene, i); });
  scene.pickCount_ = 0;
  return count;
}

int Scene::reset_all_selected_objects() { return static_cast<int>(ResetSelection(*this, false)); }
