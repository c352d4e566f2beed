// The body of structtext::ForEachAtomIn (CellAtoms.h).
#pragma once

#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/XAtom.h"
#include "core/scene/Scene.h"

namespace structtext {

// Loops over phases, then atoms, and passes the visitor each atom whose site index is valid.
template <class Visit>
void ForEachAtomIn(const Scene &scene, const Crystal &frame, SharedPositions &shared, Visit visit) {
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    const Crystal &phase = *scene.phases_[p];
    for (unsigned long a = 0; a < phase.atoms_.size(); a++) {
      const XAtom &atom = *phase.atoms_[a];
      // Keeps Pick within the phase's sites: with 4 sites, 0 to 3 pass, -1 and 4 are skipped.
      if (atom.site_ < 0 || (unsigned long)atom.site_ >= phase.sites_.size()) continue;
      const XSite &site = shared.Pick(phase, atom.site_);
      double f[3];
      // Uses the caller's frame, not the atom's own phase, so all phases share one set of axes.
      AtomFractional(frame, atom, f);
      visit(atom, site, f);
    }
  }
}

}  // namespace structtext
