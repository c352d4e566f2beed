// The report on a picked object (the last pick, or one a click selected): it
// hands it to the report of its kind (atom, bond, polyhedron) or prints the
// crystal-shape face itself.
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

void Scene::Output_obj_info(int mode) {
  if (pickCount_ <= 0) return;
  const int k = pickCount_ - 1;
  Output_object_info(pickKind_[k], pickIndex_[k], pickPhase_[k], mode);
}

void Scene::Output_object_info(int kind, long long index, long long pickPhase, int mode) {
  int phase = (int)pickPhase;
  switch (kind) {
    case PICK_ATOM:
      Output_Atom_info(phase, (int)index, mode);
      break;
    case PICK_BOND:
      Output_Bond_info(phase, (int)index, mode);
      break;
    case PICK_POLYHEDRON: {
      // The index counts in the scene's depth-sorted list of all phases'
      // polyhedra; the entry itself names its phase and its place in that
      // phase's list. A stale pick (a polyhedron that a rebuild removed)
      // gives no text.
      if (index < 0 || index >= (long long)polyhedra_.size()) break;
      const Polyhedron &poly = *polyhedra_[index];
      if (poly.phase_ < 0 || poly.phase_ >= (int)phases_.size() || poly.index_ < 0 ||
          poly.index_ >= (int)phases_[poly.phase_]->polyhedra_.size())
        break;
      Output_Poly_info(poly.phase_, poly.index_, mode);
      break;
    }
    case PICK_FACE: {
      // A stale pick (a face or form that a rebuild removed) gives no text.
      if (index < 0 || index >= (long long)faces_.size()) break;
      Face &f = *faces_[index];
      int np = (int)phases_.size();
      int form = np > 0 ? (f.id_ - f.id_ % np) / np : 0;
      if (phase < 0 || phase >= np || form < 0 || form >= (int)phases_[phase]->forms_.size())
        break;
      Form &fm = *phases_[phase]->forms_[form];
      IO::Printf("Crystal: %d,  Form: {%3g %3g %3g},  Face: (%3g %3g %3g) \n", phase + 1,
                 fm.hkl_[0], fm.hkl_[1], fm.hkl_[2], f.hkl_[0], f.hkl_[1], f.hkl_[2]);
      IO::Printf("             d = %g Å, area = %g Å^2\n", f.dist_, f.CalcArea());
      break;
    }
    default:
      break;
  }
  IO::Flush();
}
