// Shape measures of a coordination polyhedron: volume, quadratic elongation,
// bond-angle variance and the effective coordination number.
#pragma once

#include "base/Vector.h"
#include "core/math/VectorF.h"

class Crystal;
class Polyhedron;
class XAtom;

// Volume in cubic angstrom: the faces fanned into tetrahedra with the point
// `centre`; a non-finite tetrahedron is skipped.
float _calc_Poly_Vol(Polyhedron &poly, ObjVector<XAtom> &atoms, const float *centre);

// Quadratic elongation against the regular tetrahedron, octahedron, cube,
// icosahedron or pentagonal dodecahedron of the same volume; -1 for any
// other shape.
float _calc_Poly_elong(float volume, Polyhedron &poly, Crystal &phase);

// Bond-angle variance (degrees squared) for a tetrahedron, octahedron or
// cube; -1 otherwise. `volume` has no effect.
float _calc_Poly_var(float volume, int cn, Polyhedron &poly, ObjVector<XAtom> &atoms,
                     const float *centre);

// Effective coordination number of `centre` (mode -1), storing per ligand
// the weight w, the charge passed d and the charge received Q in `work`
// (three floats each). With mode >= 0 the charge passed to the neighbour
// whose atom index is `mode`, or 0 when it is no neighbour. With mode -1, a
// phase with a lattice and a central site with a non-zero formal charge, the
// charges are distributed: Q of each ligand adds the shares of all its
// cations (found in a rebuild of the phase over frac +- 1, `frac` being the
// centre's fractional coordinates) and `charge` receives the cation's
// computed charge; otherwise `charge` is 0.
float calc_ECoN(Crystal &phase, XAtom &centre, Vector3F &frac, float *work, float &charge,
                int mode);
