// The steps of the atom generation that its source files share: what the
// bond rules ask of the search, the grid over one cell and the search grid
// around the drawing range (SearchGridSizing.cpp), and the atoms of one cell
// made from the sites by the operators (CellAtoms.cpp). AtomGeneration.cpp
// puts them together.
#pragma once

#include <cstddef>
#include <vector>

#include "base/MatrixD.h"
#include "base/MatrixF.h"
#include "base/Vector.h"
#include "core/model/BondRule.h"
#include "core/model/XSite.h"
#include "core/scene/BondSearch.h"
#include "core/scene/LatticeIndex.h"

class Crystal;

namespace atomgen {

// What the bond rules ask of the search: how far beyond the drawing range
// it looks (0 nowhere, 1 about one bond length, 2 whole cells) and the
// longest rule.
struct SearchReach {
  int extent = 0;
  float longest = 0.0f;  // the longest rule as the user gave it
  float L = 0.0f;        // that, widened by a tenth
};

// The grid over one cell, with about one cell atom per bin: n bins along
// each axis, d the spacing of the lattice planes (100), (010), (001), w the
// narrowest bin.
struct CellGrid {
  double d[3];
  int n[3] = {1, 1, 1};
  float w = 1.0f;
};

// The search grid: the outer range (whole cells around the drawing range),
// the margin k in bins, the grid sizes na, nb, nc, ma, mb, mc, and whether
// there is a grid to search at all.
struct SearchGrid {
  float outer[6];
  int k = 0;
  int grid[6];
  bool have = false;
  long ma() const { return grid[3]; }
  long mb() const { return grid[4]; }
  // Back to no search: the outer range is the drawing range itself.
  void Drop(const float *range) {
    have = false;
    k = 0;
    grid[3] = grid[4] = grid[5] = 1;
    for (int i = 0; i < 6; i++) outer[i] = range[i];
  }
};

// The cell atoms: what their copies start from, and their positions
// (fractional while the cell is made, then Cartesian; three floats each).
struct CellAtoms {
  std::vector<LatticeIndex::CellAtom> rec;
  std::vector<float> p;
  size_t size() const { return rec.size(); }
};

// The sizes of the grids and the reach of the search (SearchGridSizing.cpp).
SearchReach ReachOfRules(const ObjVector<BondSpec> &specs);
CellGrid SizeCellGrid(const MatrixD &xyz2c, double atomsInCell);
SearchGrid ChooseSearchGrid(const SearchReach &reach, const CellGrid &cells, const float *range);
long ExtendedBin(double x, double y, double z, const int *n, const float *outer, long k, long ma,
                 long mb);
double FitSearchIntoMemory(const Crystal &phase, const ObjVector<BondSpec> &specs,
                           const SearchReach &reach, const CellGrid &cells, const float *range,
                           const CellAtoms &cellAtoms, std::vector<long> &cellBins,
                           SearchGrid &search, SearchMemory &memory);

// The atoms of one cell (CellAtoms.cpp).
void FloatOperators(ObjVector<MatrixD> &symops, std::vector<MatrixDF> &ops,
                    std::vector<long long> &det);
void MakeCellAtoms(ObjVector<XSite> &sites, const std::vector<MatrixDF> &ops,
                   const std::vector<long long> &det, const CellGrid &cells,
                   const SearchGrid &search, CellAtoms &cellAtoms, std::vector<long> &cellBins);
void MarkDeterminantSigns(CellAtoms &cellAtoms);

}  // namespace atomgen
