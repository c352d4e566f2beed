// Coordination polyhedra of one phase, made at the end of the bond search.
//
// Every fully coordinated atom that may be a centre gets a Polyhedron whose
// faces are the faces of the convex hull of its ligands (the atoms of its
// bonded_ list). Coplanar ligands are merged into one face; a planar
// coordination (the centre in the plane of its ligands) gives one flat face
// with the ligands only. Positions are the atoms' Cartesian coordinates in
// the drawing frame (angstrom).
#pragma once

#include "base/Vector.h"
#include "core/model/BondRule.h"
#include "core/model/Polyhedron.h"
#include "core/model/XAtom.h"
#include "core/model/XSite.h"

// Replaces the content of `polyhedra` with the polyhedra around the atoms of
// one phase, in decreasing centre index. An atom is a centre when neither
// its site (BOND_RESULT_2: a bond from a rule without polyhedra) nor the
// atom itself (SECOND_END) carries the mark, its site's maxCoordination_ is at
// least 3 (such sites get FORMS_POLY) and its bonded_ list holds exactly
// maxCoordination_ atoms. A site whose maxCoordination_ is above
// kMostPolyhedronLigands forms no polyhedra (and gets no FORMS_POLY): one
// message through IO::PrintError names how many of its atoms were left out.
// The atoms are not changed: the vertex numbers of
// a polyhedron live in its builder's own tables. `specs` is not read. From
// kPolyhedraThreadedCentres centres on, the faces are found on several
// threads (see MakePolyhedraOnThreads).
void MakePolyhedra(unsigned long phaseIndex, ObjVector<XSite> &sites, ObjVector<XAtom> &atoms,
                   ObjVector<BondSpec> &specs, ObjVector<Polyhedron> &polyhedra);

// The most ligands a polyhedron is made of. The faces are found over all
// triples of ligands, a cost that grows with the cube of their number or
// faster: a centre with a few dozen is built in about a millisecond, one
// with hundreds (which only a cell far too small for its atoms, or bond
// rules reaching far beyond the first neighbours, can give) in a tenth of a
// second to seconds, and a build has many such centres. No real
// coordination comes near this.
constexpr unsigned long kMostPolyhedronLigands = 48;

// Centres from which MakePolyhedra shares the work among threads; a smaller
// build stays on the calling thread (starting threads would cost more than
// they save).
constexpr unsigned long kPolyhedraThreadedCentres = 2048;

// MakePolyhedra with the faces found on `threads` threads, the calling one
// among them (0: as many as MakePolyhedra chooses). Whatever the number, the
// list, every face and the site flags are those of one thread. The threads
// have ended when it returns.
void MakePolyhedraOnThreads(unsigned long phaseIndex, ObjVector<XSite> &sites,
                            ObjVector<XAtom> &atoms, ObjVector<BondSpec> &specs,
                            ObjVector<Polyhedron> &polyhedra, int threads);

// Reduces and orders the vertex list of one face of a polyhedron with
// `faceCount` faces. `table` is the F x F edge table of MakePolyhedra (entry
// (a, b) at a * F + b): for vertex numbers a < b, entry (a, b) holds the
// 1-based number of the first face through both vertices and entry (b, a)
// that of the second. A vertex number is the first entry of the atom's
// arrowIds_, as the caller sets it. With more than one face, vertices that share no edge with
// another face (points inside a merged face) are dropped; the rest are put
// counter-clockwise as seen from the side the face normal points to.
// Used by the tests only: the vertex order of one face, on its own.
void SortVertices2(Polyface &face, ObjVector<XAtom> &atoms, const int *table, int F,
                   int faceCount);

// Bounds on the two smallest singular values of the 4 x 4 matrix A of rows
// (x, y, z, -1) of the points i, j, k, m, which decide whether m lies in the
// plane of i, j, k. From the 3 x 4 matrix B of the first three rows: with x0
// the unit null vector of B (the plane through i, j, k with its offset) and
// c = (row m) . x0, the smallest eigenvalue of A^T A = B^T B + r r^T lies
// between c^2 / (1 + |r|^2 / (l1 - c^2)) and c^2, l1 being the smallest
// non-zero eigenvalue of B^T B; the second smallest lies at or above l1.
// They settle almost every test of real ligands (coplanar by symmetry to
// rounding, or clearly off the plane); what falls near a threshold is left
// to the decomposition. For collinear i, j, k nothing is settled.
struct SingularBounds {
  double s4Low = 0.0, s4High = 1e300;  // smallest singular value
  double s3Low = 0.0;                  // second smallest, from below
};
// Used by the tests only: the bounds for one quadruple of points, on their own.
SingularBounds BoundSingularValues(const float *i, const float *j, const float *k,
                                   const float *m);
