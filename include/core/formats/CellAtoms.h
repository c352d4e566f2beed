// What the writers of one cell of a built scene (POSCAR, DL_POLY CONFIG)
// share: the lattice vectors as lines, and the atoms of every phase seen
// in the frame of the phase written.
#pragma once

#include <cstdio>

class Crystal;
class Scene;
class XAtom;
class XSite;

namespace structtext {

class SharedPositions;

// The three lattice vectors a, b, c of `phase` (the columns of its
// fractional-to-Cartesian matrix), one line "%20.10f %20.10f %20.10f" each,
// with the digits the cell holds (StoredValue).
void WriteLatticeVectors(FILE *out, const Crystal &phase);

// Calls visit(atom, site, f) for every generated atom of every phase of the
// scene, in phase order and in the order of each phase's atom list, that
// refers to a site of its phase: `site` is the one `shared` picks for its
// position, f the atom's fractional coordinates in `frame`.
template <class Visit>
void ForEachAtomIn(const Scene &scene, const Crystal &frame, SharedPositions &shared, Visit visit);

}  // namespace structtext

#include "core/formats/CellAtomsVisit.h"
