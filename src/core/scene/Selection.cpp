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


int Scene::reset_all_selected_objects() {
  int count = 0;
  for (unsigned long p = 0; p < phases_.size(); p++) {
    Crystal &phase = *phases_[p];
    for (unsigned long s = 0; s < phase.sites_.size(); s++) {
      if (phase.sites_[s] && (phase.sites_[s]->flags_ & (XSite::SELECTED | XSite::POLY_SELECTED))) {
        XSite *copy = RenewChild(phase.sites_, s);
        copy->flags_ &= (unsigned short)~(XSite::SELECTED | XSite::POLY_SELECTED);
        count++;
      }
    }
    for (unsigned long a = 0; a < phase.atoms_.size(); a++) {
      if (phase.atoms_[a] && (phase.atoms_[a]->flags_ & XAtom::SELECTED)) {
        RenewAtom(phase.atoms_, a)->flags_ &= (unsigned short)~XAtom::SELECTED;
        count++;
      }
    }
    for (unsigned long k = 0; k < phase.bondSpecs_.size(); k++) {
      if (phase.bondSpecs_[k] && (phase.bondSpecs_[k]->flags_ & 0x2)) {
        RenewChild(phase.bondSpecs_, k)->flags_ &= (unsigned short)~0x2;
        count++;
      }
    }
    for (unsigned long b = 0; b < phase.bonds_.size(); b++) {
      if (phase.bonds_[b] && (phase.bonds_[b]->flags_ & 0x2)) {
        RenewChild(phase.bonds_, b)->flags_ &= (unsigned char)~0x2;
        count++;
      }
    }
  }
  for (unsigned long k = 0; k < polyhedra_.size(); k++) {
    if (polyhedra_[k] && (polyhedra_[k]->flags_ & 0x2)) {
      RenewScenePolyhedron(*this, k)->flags_ &= (unsigned char)~0x2;
      count++;
    }
  }
  // Faces too are copied before they change, so an undo entry keeps the
  // selection it recorded.
  for (unsigned long k = 0; k < faces_.size(); k++) {
    if (faces_[k] && (faces_[k]->flags_ & HKLPlane::SELECTED)) {
      RenewSceneFace(*this, k)->flags_ &= ~HKLPlane::SELECTED;
      count++;
    }
  }
  pickCount_ = 0;
  return count;
}
