// The volumetric data of one phase: a main grid and an optional second grid
// (the texture grid whose values colour the isosurfaces of the main one).
#pragma once

#include <vector>

#include "base/Object.h"
#include "base/Vector.h"
#include "core/util/Units.h"

class Isosurf;
class MatrixD;

// A grid of na x nb x nc intervals holds (na+1)(nb+1)(nc+1) values, point
// (x, y, z) at index x + (na+1)*(y + (nb+1)*z), x running fastest; the points
// at x = na, y = nb or z = nc repeat those at 0 (periodic boundary), and point
// (x, y, z) sits at fractional coordinates (x/na, y/nb, z/nc). An empty main
// grid means the phase has no volumetric data; n_ only counts while it holds
// values.
class VolData : public Object {
 public:
  VolData() : n_{0, 0, 0} {}
  ~VolData() override {}

  bool HasData() const { return !data_.empty(); }
  bool HasTexture() const { return !texture_.empty(); }
  // Number of values a grid with the current divisions must hold, or 0 when
  // a division is not positive.
  unsigned long ExpectedSize() const;
  // Hooks of grid kinds that hold more than a plain grid; a plain grid adds
  // no surface of its own and has no image slices.
  virtual void AddIsosurface(Isosurf &, float, float, float *, MatrixD &) {}
  virtual void GetSliceZ(float *, int) {}
  // Replaces the first k values of each of the first `count` rows of points
  // by R p + t in single precision, where m is an affine transform of order
  // k + 1 (rotation in its first k rows and columns, translation in column
  // k). Values beyond the first k of a row are left alone.
  // Used by the tests only: the grid-to-drawing map of the volume interface; the builders map their
  // points themselves.
  virtual void IJK2XYZ(ArrVector<float> &points, int count, MatrixD &m);

  // Takes over the other object's divisions, both grids and the unit of
  // its values: the copy a phase makes before it changes a shared grid.
  void AssignGrids(const VolData &from) {
    for (int k = 0; k < 3; k++) n_[k] = from.n_[k];
    data_ = from.data_;
    texture_ = from.texture_;
    valueUnit_ = from.valueUnit_;
  }

  // Index of grid point (x, y, z) in either grid.
  unsigned long Index(int x, int y, int z) const { return IndexIn(n_, x, y, z); }

  // The layout of the class comment for a grid of n[0] x n[1] x n[2]
  // intervals that no VolData holds (yet): the index of point (x, y, z),
  // IndexIn; the steps between neighbouring points along a, b
  // and c, StridesIn; and the point of an index, PointIn.
  template <class Int>
  static unsigned long IndexIn(const Int *n, unsigned long x, unsigned long y, unsigned long z) {
    return x + ((unsigned long)n[0] + 1) * (y + ((unsigned long)n[1] + 1) * z);
  }
  template <class Int>
  static void StridesIn(const Int *n, long stride[3]) {
    stride[0] = 1;
    stride[1] = static_cast<long>(n[0]) + 1;
    stride[2] = (static_cast<long>(n[0]) + 1) * (static_cast<long>(n[1]) + 1);
  }
  template <class Int>
  static void PointIn(const Int *n, long long index, long long p[3]) {
    const long long row = (long long)n[0] + 1, layer = row * ((long long)n[1] + 1);
    p[0] = index % row;
    p[1] = (index / row) % ((long long)n[1] + 1);
    p[2] = index / layer;
  }

  int n_[3];                    // grid intervals along a, b, c
  std::vector<float> data_;     // the main grid
  std::vector<float> texture_;  // the texture grid; empty when none was read

  // The volume the main grid's values are given per. Densities of the
  // formats that work in atomic units (cube, VASP charge densities after
  // their division by the cell volume, WIEN2k, DVXa) are per cubic bohr; the
  // program's own maps and every other format count per cubic angstrom.
  // Amounts integrated over the grid (electrons for a charge density) need
  // it, since the cell and voxel volumes are in cubic angstrom.
  enum ValueUnit { kPerCubicAngstrom = 0, kPerCubicBohr = 1 };
  int valueUnit_ = kPerCubicAngstrom;
  // The factor that turns a sum of value x volume in cubic angstrom into the
  // amount in the values' own unit: 1, or 1 / (one cubic bohr in cubic
  // angstrom) for values per cubic bohr.
  double AmountFactor() const { return valueUnit_ == kPerCubicBohr ? 1.0 / units::kBohr3 : 1.0; }
};
