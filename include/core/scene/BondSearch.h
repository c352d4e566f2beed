// The bond search: turns a phase's bond specifications into bonds, shows the
// atoms outside the drawing range that bonds reach, and makes the
// coordination polyhedra.
#pragma once

#include <functional>
#include <vector>

#include "base/MatrixF.h"
#include "base/Vector.h"
#include "core/model/Bond.h"
#include "core/model/BondRule.h"
#include "core/model/Polyhedron.h"
#include "core/model/XAtom.h"
#include "core/model/XSite.h"
#include "core/scene/AtomGeneration.h"
#include "core/scene/AtomIndex.h"
#include "core/scene/LatticeIndex.h"

// grid: na, nb, nc, ma, mb, mc; binBounds: the drawing range in bins (updated);
// range: the integer translation range generated so far (updated); w: bin
// width in angstrom.
void SearchBonds2(unsigned long phaseIndex, ObjVector<XSite> &sites, ObjVector<XAtom> &atoms,
                  ObjVector<XAtom> &outside, ObjVector<XAtom> &cellAtoms,
                  ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                  ObjVector<Polyhedron> &polyhedra, AtomBins &bins, MatrixDF &c2xyz, int *grid,
                  int *binBounds, int *range, float w);

// The same search over the atoms of an AtomIndex (bins as above, held
// flat). generate(range, newRange) adds the atoms of the cells of newRange
// not in range to the outside list and the index, and sets range to
// newRange.
// Used by the tests only: the scene searches over a LatticeIndex (below).
void SearchBonds2(unsigned long phaseIndex, ObjVector<XSite> &sites, ObjVector<XAtom> &atoms,
                  ObjVector<XAtom> &outside, ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                  ObjVector<Polyhedron> &polyhedra, AtomIndex &index,
                  const std::function<void(int *, int *)> &generate, int *grid, int *binBounds,
                  int *range, float w);

// The memory a search may take (bytes 0: no bound). What it makes beyond
// the atoms of the drawing range, counted as `perAtom` for each outside
// atom made and `perBond` for each bond, must stay within `bytes`; a search
// that needs more stops, leaves the phase as a build without a search does
// and says so, with `fixed` (the atoms of the range) added to what it
// needed and `available` the memory free when it began.
struct SearchMemory {
  double bytes = 0.0;
  double fixed = 0.0;
  double available = 0.0;
  double perAtom = 0.0;
  double perBond = 0.0;
};

// The error line of a search that memory cannot hold: about `need` bytes,
// `available` free.
void SayNoRoomForSearch(double need, double available);

// The same search over a LatticeIndex, whose outside atoms become objects
// (in `outside`) as the scans find them.
void SearchBonds2(unsigned long phaseIndex, ObjVector<XSite> &sites, ObjVector<XAtom> &atoms,
                  ObjVector<XAtom> &outside, ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                  ObjVector<Polyhedron> &polyhedra, LatticeIndex &index,
                  const std::function<void(int *, int *)> &generate, int *grid, int *binBounds,
                  int *range, float w, const SearchMemory &memory = SearchMemory());

// -1: no specification matched or a is not in the atom list; 0: matched
// without a bond; otherwise the result of AddBond.
int TestAtomPair(ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds, XSite &siteA, XSite &siteB,
                 XAtom &a, XAtom &b, unsigned long indexA, unsigned long indexB,
                 unsigned long limit, int &counter);

// Match kinds of a bond specification against a pair of sites.
// In order: A1 on the first atom; reversed: A1 on the second; same name:
// A1 = A2 (or A1 to any atom of the same name); any pair: molecules.
enum BondMatch : char {
  kMatchInOrder = 1,
  kMatchReversed = 2,
  kMatchSameName = 3,
  kMatchAnyPair = 4,
};

int AddBond(ObjVector<Bond> &bonds, long indexA, long indexB, XSite &siteA, XSite &siteB,
            XAtom &a, XAtom &b, char match, short specFlags, int specIndex, double length);

// Removes the provisional specifications and renumbers the bonds' spec_.
void RemoveUnusedBondSpecs(ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds);

// Refines proposed specifications against the structure (see BondSearch.cpp).
// Used by the tests only: the search checks proposed rules itself.
void CheckBondSpec(ObjVector<XSite> &sites, ObjVector<XAtom> &atoms, ObjVector<XAtom> &outside,
                   ObjVector<XAtom> &cellAtoms, ObjVector<BondSpec> &specs, AtomBins &bins,
                   MatrixDF &c2xyz, int *grid, int *binBounds, int *range, int *rangeCopy,
                   float w, const std::vector<float> &radius);
