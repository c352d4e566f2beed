// Geometry of measured atoms: distances, bond angles and torsion angles of
// Cartesian positions, and the position of a generated atom recomputed from
// its site's current fractional coordinates.
#pragma once

#include "base/VectorD.h"

class Crystal;

// |p0 - p1| for n = 2; the angle at p1 in degrees for n = 3; for n = 4 the
// torsion angle about p1-p2 in degrees, 0 (cis) to 180 (trans), unsigned.
// Any other n gives 0. A zero-length arm gives 0 degrees.
double CalcGeometry(Vector3D *positions, int n);

// out = c2xyz_ (W x + t + trans_) with x the current fractional coordinates
// of `site`, (W, t) the operator op_ of atom `atom`; `work` is scratch.
void RecalcPosXYZ(Vector3D &out, Vector3D *work, Crystal &phase, int atom, int site);

// One atom line of a report: site number, label, element symbol, the
// fractional coordinates of the atom's stored position, its lattice
// translation and the text of its operator, then `end`. Measurement reports
// (distances, angles, torsions) write the operator with the moment names
// mx, my, mz and one space before the translation; the polyhedron report
// writes it with x, y, z and two spaces.
enum class AtomLineKind { Measurement, Polyhedron };
void PrintAtomLine(Crystal &phase, int atom, AtomLineKind kind, const char *end);
