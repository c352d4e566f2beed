// Atoms of a phase without a lattice (a molecule or cluster read with
// Cartesian coordinates): every site is one atom, bonds come from the bond
// specifications and, on the first build, from the file's connection table.
#pragma once

#include "base/Vector.h"
#include "core/model/Bond.h"
#include "core/model/BondRule.h"
#include "core/model/Polyhedron.h"
#include "core/model/XAtom.h"
#include "core/model/XSite.h"

class Crystal;
class UnitCell;

// Fills the phase's atom list (one atom per site, in site order, placed by
// the phase's c2xyz_), then its bonds and polyhedra by the bond search, then
// the bonds of the connection table. The cell's lattice becomes 1, 1, 1, 90,
// 90, 90 so that fractional and Cartesian coordinates agree. `boxes` is the
// range box (first six floats) and the shown-phase box (next six), each as
// (min x, max x, min y, max y, min z, max z); both are widened by the sites.
void BuildCluster(unsigned long phaseIndex, Crystal &phase, ObjVector<XSite> &sites,
                  ObjVector<XAtom> &atoms, ArrVector<int> &connections,
                  ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds, UnitCell &cell,
                  ObjVector<Polyhedron> &polyhedra, float *boxes);

// Turns the rows (atom, atom) of `connections` into bonds without a
// specification and widens or adds an element-pair specification for each,
// so that later builds find the same bonds through the search (with a margin
// of 0.001 angstrom on every specification). Rows naming an atom outside the
// list, an atom bonded to itself, or a pair already listed are skipped. The
// table is emptied; without rows nothing changes.
void BondsFromConnectivity(ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                           ObjVector<XSite> &sites, ObjVector<XAtom> &atoms,
                           ArrVector<int> &connections);
