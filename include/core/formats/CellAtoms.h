// What the writers of one cell of a built scene (POSCAR, DL_POLY CONFIG)
// share: the lattice vectors as lines, and the atoms of every phase seen
// in the frame of the phase written.
#pragma once

#include <cstdio>

#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/XAtom.h"
#include "core/scene/Scene.h"

namespace structtext {

// The three lattice vectors a, b, c of `phase` (the columns of its
// fractional-to-Cartesian matrix), one line "%20.10f %20.10f %20.10f" each,
// with the digits the cell holds (StoredValue).
void WriteLatticeVectors(FILE *out, const Crystal &phase);

// Calls visit(atom, site, f) for every generated atom of every phase of the
// scene, in phase order and in the order of each phase's atom list, that
// refers to a site of its phase: `site` is the one `shared` picks for its
// position, f the atom's fractional coordinates in `frame`.
template <class Visit>
void ForEachAtomIn(const Scene &scene, const Crystal &frame, SharedPositions &shared, Visit visit) {
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    const Crystal &phase = *scene.phases_[p];
    for (unsigned long a = 0; a < phase.atoms_.size(); a++) {
      const XAtom &atom = *phase.atoms_[a];
      if (atom.site_ < 0 || (unsigned long)atom.site_ >= phase.sites_.size()) continue;
      const XSite &site = shared.Pick(phase, atom.site_);
      double f[3];
      AtomFractional(frame, atom, f);
      visit(atom, site, f);
    }
  }
}

}  // namespace structtext
