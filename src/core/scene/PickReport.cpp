// The report on the object picked last: it hands the pick to the report of
// its kind (atom, bond, polyhedron) or prints the crystal-shape face itself.
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

void Scene::Output_obj_info(int mode) {
  if (pickCount_ <= 0) return;
  int k = pickCount_ - 1;
  int phase = (int)pickPhase_[k];
  long long index = pickIndex_[k];
  switch (pickKind_[k]) {
    case PICK_ATOM:
      Output_Atom_info(phase, (int)index, mode);
      break;
    case PICK_BOND:
      Output_Bond_info(phase, (int)index, mode);
      break;
    case PICK_POLYHEDRON:
      // A stale pick (a polyhedron that a rebuild removed) gives no text.
      if (phase >= 0 && phase < (int)phases_.size() && index >= 0 &&
          index < (long long)phases_[phase]->polyhedra_.size())
        Output_Poly_info(phase, (int)index, mode);
      break;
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
