// The symmetry of one site: the operators of a cell that leave it in place,
// the exact special position they fix, and the distinct copies of that
// position in the cell.
//
// Every operation that asks whether a site lies on a special position (the
// twelfths snap, site multiplicities, Wyckoff letters, the expansion to P 1)
// goes through FindSiteSymmetry, so that they cannot disagree. Needs only
// MatrixD and the operator convention of UnitCell.h: 4 x 4 matrices in
// fractional coordinates, translation in column 3.
#pragma once

#include <vector>

#include "base/MatrixD.h"
#include "base/Vector.h"

// A site lies on a special position when some point of that position is
// closer than this in every fractional coordinate: a little above the 1e-4
// resolution of coordinates given with four decimals.
constexpr double kSpecialPositionTol = 1.01e-4;

struct SiteSymmetry {
  // The site moved onto the special position (the mean of its images under
  // the site-symmetry operators); the site itself on a general position.
  double exact[3];
  // The operators that fix `exact`, as indices into the operator list (the
  // identity among them).
  std::vector<int> siteOps;
  // One operator index per distinct copy of `exact` in the cell, the first
  // operator of the list that makes that copy.
  std::vector<int> copies;

  // The number of distinct copies: the number of operators divided by the
  // number of site-symmetry operators for a list that forms a group. At
  // least 1 (an empty operator list counts as the identity).
  int multiplicity() const { return copies.empty() ? 1 : static_cast<int>(copies.size()); }
};

// The site symmetry of the point x (fractional) under `ops`. Operators that
// are not 4 x 4 (or 3 x 4) are left out. The special position is the one
// with the most site-symmetry operators among those closer to x than
// kSpecialPositionTol in every coordinate; copies of it that differ by less
// than 1e-5 in every coordinate (across cell faces too) are one. Asking
// again for `exact` gives the same answer: where the exact position lies
// within the tolerance of one of still higher symmetry, that one is taken.
// The expansion to P 1, the multiplicity and the Wyckoff letter therefore
// agree whether or not the site was moved onto its position first.
SiteSymmetry FindSiteSymmetry(const ObjVector<MatrixD> &ops, const double *x);

// The mean of q's images under the operators of `ops` named in `which`, each
// image moved by the lattice translation that brings it next to q. For the
// site-symmetry operators of a point near q, q moved onto their fixed set.
void MeanOfImages(const ObjVector<MatrixD> &ops, const std::vector<int> &which, const double *q,
                  double *out);
