// Generation of a phase's atoms inside its drawing range: symmetry expansion
// of the sites into one cell, repetition by lattice translations, and the
// spatial bins that keep the bond search linear in the number of atoms.
#pragma once

#include <vector>

#include "base/MatrixD.h"
#include "base/MatrixF.h"
#include "base/Vector.h"
#include "base/VectorD.h"
#include "core/model/Bond.h"
#include "core/model/BondRule.h"
#include "core/model/Polyhedron.h"
#include "core/model/Slice.h"
#include "core/model/XAtom.h"
#include "core/model/XSite.h"

class Crystal;

// The extended search grid: one list of signed atom codes per bin, k >= 0 for
// entry k of the phase's atom list and -(k + 1) for entry k of the list of
// atoms generated outside the drawing range.
using AtomBins = std::vector<std::vector<long>>;

// Fills the phase's atom list (and, through the bond search, its bonds and
// polyhedra). `range` is widened during the call and restored before return;
// `boxes` holds the range box (first six floats) and the shown-phase box
// (next six), each as (min x, max x, min y, max y, min z, max z).
// `boundary` is one of the phase's plane lists: the boundary planes are always
// read from its cutPlanes_ and expanded into its cutPlanesExpanded_.
void BuildCrystal2(unsigned long phaseIndex, Crystal &phase, ObjVector<XSite> &sites,
                   ObjVector<XAtom> &atoms, ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                   float *range, ObjVector<Slice> &boundary, ObjVector<MatrixD> &symops,
                   ObjVector<Polyhedron> &polyhedra, float *boxes);

// Widens box to hold the eight corners of the fractional range mapped by the
// homogeneous matrix c2xyz (at most 4 x 4; larger matrices are ignored).
void ExtendBoxByRange(float box[6], const float range[6], const MatrixD &c2xyz);

// Wraps the atom's fractional coordinates into [0, 1) and stores the whole-cell
// translation that does so in trans_.
// Used by the tests only: the wrapping of the cell atoms, on its own.
void Check_FC_Range1(XAtom &atom);

// 1 when the candidate lies within 1.01e-4 of (x, y, z) on every axis,
// differences taken across the cell faces (0.99995 and 0.00002 are the same
// position); the candidate's count_ is then added to `count` and the
// candidate destroyed. 0 and nothing changed otherwise.
int CheckDuplicate(XAtom *candidate, float x, float y, float z, int &count);

// Inclusive fractional range test.
bool InsideRange(Vector3D &p, float *range);

// True when h x + k y + l z - D <= 0 for every plane (true without planes).
bool is_inside_boundary(Vector3D &p, ObjVector<Slice> *planes);

// Adds to `outside` the copies of the cell atoms for every translation of
// newRange (half-open per axis) not in oldRange, files them in the bins, and
// sets oldRange to newRange. grid: na, nb, nc, ma, mb, mc.
void GenOutAtomsAt(ObjVector<XAtom> &outside, ObjVector<XAtom> &cellAtoms, MatrixDF &c2xyz,
                   AtomBins &bins, int *grid, int *oldRange, int *newRange);
