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
// the weight, the charge passed and the charge received in `work` (three
// floats each). With mode >= 0 the charge passed to the neighbour whose atom
// index is `mode`, or 0 when it is no neighbour. `charge` receives the
// cation's computed charge (0 when none is computed).
float calc_ECoN(Crystal &phase, XAtom &centre, Vector3F &frac, float *work, float &charge,
                int mode);
