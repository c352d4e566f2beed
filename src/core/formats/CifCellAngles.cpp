// Cell angles that a CIF block leaves out, taken from the lattice of its
// space group, and the sites of a block made fractional through the
// transformation it gives once its cell is whole.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/formats/CifBlock.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/XSite.h"
#include "core/model/SpaceGroup.h"
#include "core/util/IO.h"

namespace {

// The direction (in lattice coordinates) of the axis of a three- or
// six-fold rotation among the operators, with the number of different such
// directions: one for trigonal and hexagonal groups, four for cubic ones,
// none for the others.
int ThreeFoldAxes(const ObjVector<MatrixD> &ops, long axis[3]) {
  int count = 0;
  long found[4][3] = {};
  for (unsigned long i = 0; i < ops.size(); i++) {
    const MatrixD &m = *ops[i];
    if (m.Dim(0) < 3 || m.Dim(1) < 3) continue;
    // A rotation in lattice coordinates has small integer entries; larger
    // or non-finite ones name no rotation (and would overflow below).
    long r[3][3];
    bool small = true;
    for (int a = 0; a < 3; a++)
      for (int b = 0; b < 3; b++) {
        small = small && std::fabs(m(a, b)) <= 1000.0;
        r[a][b] = small ? std::lround(m(a, b)) : 0;
      }
    if (!small) continue;
    const long det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                     r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                     r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    if (det != 1 && det != -1) continue;
    // The proper part: its trace is 0 for a three-fold rotation and 2 for a
    // six-fold one (1 + 2 cos of the angle).
    for (int a = 0; a < 3; a++)
      for (int b = 0; b < 3; b++) r[a][b] *= det;
    const long trace = r[0][0] + r[1][1] + r[2][2];
    if (trace != 0 && trace != 2) continue;
    // The axis is left fixed: the cross product of two independent rows of
    // R - 1.
    for (int a = 0; a < 3; a++) r[a][a] -= 1;
    long v[3] = {0, 0, 0};
    for (int p = 0; p < 3 && !(v[0] || v[1] || v[2]); p++) {
      const long *x = r[p], *y = r[(p + 1) % 3];
      v[0] = x[1] * y[2] - x[2] * y[1];
      v[1] = x[2] * y[0] - x[0] * y[2];
      v[2] = x[0] * y[1] - x[1] * y[0];
    }
    if (!(v[0] || v[1] || v[2])) continue;
    // Reduced to the smallest integers with the first non-zero positive.
    long g = 0;
    for (long c : v) {
      long a = std::labs(c), b = g;
      while (b) {
        const long t = a % b;
        a = b;
        b = t;
      }
      g = a;
    }
    const long sign = (v[0] < 0 || (v[0] == 0 && (v[1] < 0 || (v[1] == 0 && v[2] < 0)))) ? -1 : 1;
    for (long &c : v) c = c / g * sign;
    // Only the first four directions are kept; the count goes on past them
    // (an operator list that is no group may name more).
    bool known = false;
    for (int k = 0; k < count && k < 4; k++)
      known |= found[k][0] == v[0] && found[k][1] == v[1] && found[k][2] == v[2];
    if (known) continue;
    if (count < 4) {
      for (int c = 0; c < 3; c++) found[count][c] = v[c];
    }
    count++;
  }
  if (count >= 1)
    for (int c = 0; c < 3; c++) axis[c] = found[0][c];
  return count;
}

const char *const kAngleNames[3] = {"alpha", "beta", "gamma"};

}  // namespace

void CompleteCifCellAngles(Crystal &phase, const CifPhaseState &state) {
  const bool *given = state.angleGiven;
  if (given[0] && given[1] && given[2]) return;
  UnitCell &cell = phase.cell_;
  const ObjVector<MatrixD> *ops = &cell.ops_;
  if (ops->empty()) {
    const _SpaceGroup *table = UnitCell::tableSetting(cell.spgNumber_, cell.setting_);
    if (table) ops = &table->ops_;
  }
  long axis[3] = {0, 0, 0};
  const int axes = ThreeFoldAxes(*ops, axis);
  std::string lattice = "the lattice of ";
  lattice += cell.spgName_;
  if (axes == 1 && (axis[0] != 0) + (axis[1] != 0) + (axis[2] != 0) == 1) {
    // Trigonal or hexagonal axes: the angle between the two axes normal to
    // the six- or three-fold one is 120 degrees, the others 90.
    const int unique = axis[0] ? 0 : axis[1] ? 1 : 2;
    for (int k = 0; k < 3; k++)
      if (!given[k]) cell.cellParam_[3 + k] = k == unique ? 120.0f : 90.0f;
    lattice += " (hexagonal axes)";
  } else if (axes == 1 && axis[0] && axis[1] && axis[2]) {
    // Rhombohedral axes: the three angles are equal; only a given one can
    // say how large they are.
    int from = given[0] ? 0 : given[1] ? 1 : given[2] ? 2 : -1;
    for (int k = 0; k < 3; k++)
      if (!given[k]) cell.cellParam_[3 + k] = from >= 0 ? cell.cellParam_[3 + from] : 90.0f;
    lattice += from >= 0 ? " (rhombohedral axes, three equal angles)"
                         : " (rhombohedral axes; no angle given, so 90 is taken)";
  } else {
    for (int k = 0; k < 3; k++)
      if (!given[k]) cell.cellParam_[3 + k] = 90.0f;
    const int system = cell.getBravaisLatticeID();
    if (system <= 2) lattice += " (its angles are not fixed; 90 is taken)";
  }
  std::string taken;
  for (int k = 0; k < 3; k++) {
    if (given[k]) continue;
    char text[48];
    std::snprintf(text, sizeof text, "%s%s = %g", taken.empty() ? "" : ", ", kAngleNames[k],
                  cell.cellParam_[3 + k]);
    taken += text;
  }
  IO::Printf("%s: cell angles not given in the file, taken from %s: %s\n", phase.title_.c_str(),
             lattice.c_str(), taken.c_str());
}

// Every site's coordinates x become R x + t through the transformation the
// file gave (R its 3 x 3 part, t its translation), which is then spent;
// the uncertainties of Cartesian coordinates go along (those of
// coordinates in another frame stay as given).
void TransformCifSites(Crystal &phase, CifPhaseState &state) {
  if (!state.coordTransform.IsIdentityMatrix()) {
    const Matrix4D &t = state.coordTransform;
    for (unsigned long i = 0; i < phase.sites_.size(); i++) {
      float *x = phase.sites_[i]->xyz_;
      double y[3];
      for (int r = 0; r < 3; r++)
        y[r] = t(r, 0) * x[0] + t(r, 1) * x[1] + t(r, 2) * x[2] + t(r, 3);
      for (int r = 0; r < 3; r++) x[r] = static_cast<float>(y[r]);
      if (state.cartesian) {
        float *su = phase.sites_[i]->xyzEsd_;
        for (int r = 0; r < 3; r++)
          y[r] = std::sqrt(t(r, 0) * t(r, 0) * su[0] * su[0] + t(r, 1) * t(r, 1) * su[1] * su[1] +
                           t(r, 2) * t(r, 2) * su[2] * su[2]);
        for (int r = 0; r < 3; r++) su[r] = static_cast<float>(y[r]);
      }
    }
    state.coordTransform.Initialize();
  }
  // Coordinates with a transformation of their own are now fractional.
  if (state.transformGiven) state.cartesian = false;
}

void CifCartesianFrame(Crystal &phase, CifPhaseState &state) {
  if (!state.cartesian || !state.transformGiven) return;
  UnitCell &cell = phase.cell_;
  cell.UpdateMatrices();
  double printed[3][4], exact[3][4];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) {
      exact[i][j] = j < 3 ? cell.o2c_(i, j) : 0.0;
      // A block that gives only the vector keeps the cell's matrix: the
      // Cartesian coordinates are no fractions to be shifted.
      if (j < 3 && !state.transformMatrixGiven) state.coordTransform(i, j) = exact[i][j];
      printed[i][j] = state.coordTransform(i, j);
    }
  if (structtext::PrintedMatrixIsCells(printed, state.transformRounding, exact)) {
    // The cell's own matrix, printed to fewer digits than the cell holds:
    // the exact one takes the sites to fractions (CifCartesianToFractional).
    state.coordTransform.Initialize();
    state.transformGiven = false;
    return;
  }
  int worstRow = 0, worstColumn = 0;
  double worst = -1.0;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) {
      const double d = std::fabs(printed[i][j] - exact[i][j]) - state.transformRounding[i][j];
      if (d > worst) worst = d, worstRow = i, worstColumn = j;
    }
  const double shown = printed[worstRow][worstColumn], own = exact[worstRow][worstColumn];
  IO::Printf("Data block %s: its fractionalisation matrix (_atom_sites.fract_transf_matrix) is not that of its cell, beyond "
             "the digits it prints (%s[%d]%s %.8g where the cell gives %.8g): the Cartesian coordinates were turned "
             "into fractions with the matrix of the file, a frame of its own.\n",
             state.block.c_str(), worstColumn < 3 ? "matrix" : "vector", worstRow + 1,
             worstColumn < 3 ? ("[" + std::to_string(worstColumn + 1) + "]").c_str() : "", shown, own);
  TransformCifSites(phase, state);
}
