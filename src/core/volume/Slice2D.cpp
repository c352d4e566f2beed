/*
 * Cuts a lattice plane out of a crystal's 3D grid and lays it out in a flat 2D frame, with contour
 * lines. Set_Base_Matrix checks the input and builds the frame, which must be in the slice's
 * properties before either builder runs. Gen_Periodic_Slice samples a parallelogram with
 * Calc_Physical_Value_at, while Create_slice2d cuts the plane through a bounding box. Both leave
 * vertices, an outline, a centring offset and a scale in the slice, then call setup_contour_levels
 * before Calc_Contour_Line. The remaining functions mostly convert between plane constants,
 * distances and positions.
 */
#include "core/volume/Slice2D.h"

#include <cmath>
#include <vector>

#include "core/math/LatticeVectors.h"
#include "core/math/Matrix3D.h"
#include "core/model/Crystal.h"
#include "core/model/Slice.h"
#include "core/model/VolData.h"
#include "core/util/IO.h"
#include "core/volume/MarchingCubes.h"
#include "core/volume/Sections.h"
#include "core/volume/SliceVectors.h"

namespace {

void Mat3Vec(const MatrixD &m, const double *v, double *out) {
  for (int r = 0; r < 3; r++) out[r] = m(r, 0) * v[0] + m(r, 1) * v[1] + m(r, 2) * v[2];
}
double Norm(const double *v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
// A zero vector is left as it is, so no division by zero occurs but the result then has length 0,
// not 1.
void Unit(double *v) {
  const double len = Norm(v);
  if (len > 0.0)
    for (int k = 0; k < 3; k++) v[k] /= len;
}
void Cross(const double *a, const double *b, double *out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Base matrix entry (row r, column c) of the column-major 4 x 4 array.
inline double B(const Matrix4D &m, int r, int c) { return m.m[4 * c + r]; }

}  // namespace

// Returns 1 with the matrix filled, or 0 after a message with baseMatrix untouched. The meaning of
// bv depends on mode: two vectors of three components when spanned or projected, otherwise three
// minimum and maximum pairs.
int Set_Base_Matrix(double *hkl, float *bv, double *baseMatrix, Crystal &phase,
                    unsigned char mode) {
  if (Norm(hkl) == 0.0) {
    IO::PrintError("At least one of h, k, or l should be non 0 value.\n\n");
    return 0;
  }
  const bool spanned = (mode & (SliceProp::SPANNED | SliceProp::PROJECTION)) != 0;
  const double V1[3] = {bv[0], bv[1], bv[2]}, V2[3] = {bv[3], bv[4], bv[5]};
  if (spanned) {
    switch (CheckSpanningVectors(hkl, V1, V2)) {
      case SpanFault::kNone: break;
      case SpanFault::kV1NotInPlane:
        IO::PrintError("Dot product of V1 and [hkl] should be 0.\n\n");
        return 0;
      case SpanFault::kV2NotInPlane:
        IO::PrintError("Dot product of V2 and [hkl] should be 0.\n\n");
        return 0;
      case SpanFault::kParallel:
        IO::PrintError("V1 and V2 should not be parallel.\n\n");
        return 0;
    }
  } else {
    // An empty range is refused as well as a reversed one: a pair 0.5, 0.5 fails just like 1, 0.
    for (int m = 0; m < 3; m++)
      if (bv[2 * m] >= bv[2 * m + 1]) {
        IO::PrintError("The volume of bounding box should be positive.\n\n");
        return 0;
      }
  }
  const MatrixD &C = phase.cell_.c2o_, &F = phase.cell_.o2c_;
  double n[3], x[3], y[3];
  if (mode & SliceProp::PROJECTION) {
    // A projection looks along the lattice direction [hkl], so the indices go through the cell
    // matrix as a direct vector. The other two modes use the plane's normal, which differs from
    // that direction in a general cell.
    Mat3Vec(C, hkl, n);
    Unit(n);
    Mat3Vec(C, V1, x);
    Unit(x);
    Cross(n, x, y);
    Unit(y);
    // V1 lies in the plane (hkl) but need not be at right angles to the direction [hkl].
    // Rebuilding x from y and n makes the three axes orthonormal, which Gen_Periodic_Slice needs
    // to invert the frame by transposing it.
    Cross(y, n, x);
  } else if (mode & SliceProp::SPANNED) {
    ReciprocalVector(F, hkl, n);
    Unit(n);
    Mat3Vec(C, V1, x);
    Unit(x);
    // V1 has passed the in-plane check, so x is already at right angles to the normal and y comes
    // out with unit length without another Unit call.
    Cross(n, x, y);
  } else {
    ReciprocalVector(F, hkl, n);
    Unit(n);
    const double h = hkl[0], k = hkl[1], l = hkl[2];
    // Planes across a single axis get a fixed y, since the general rule below would give a zero
    // vector for (0 0 l).
    if (std::fabs(k) < 1e-6 && std::fabs(l) < 1e-6) {
      y[0] = 0, y[1] = 1, y[2] = 0;
    } else if (std::fabs(h) < 1e-6 && std::fabs(l) < 1e-6) {
      y[0] = 1, y[1] = 0, y[2] = 0;
    } else if (std::fabs(h) < 1e-6 && std::fabs(k) < 1e-6) {
      y[0] = 0, y[1] = 1, y[2] = 0;
    } else {
      // The vector (k, -h, 0) has a zero dot product with the indices: (1 1 0) gives (1, -1, 0),
      // scaled to about (0.707, -0.707, 0).
      y[0] = k, y[1] = -h, y[2] = 0;
      Unit(y);
    }
    Cross(y, n, x);
  }
  for (int i = 0; i < 16; i++) baseMatrix[i] = 0.0;
  // The axes become the rows of a column-major array, so multiplying a Cartesian point by the
  // matrix gives its coordinates along x, y and n. The shift entries stay 0.
  for (int c = 0; c < 3; c++) {
    baseMatrix[4 * c + 0] = x[c];
    baseMatrix[4 * c + 1] = y[c];
    baseMatrix[4 * c + 2] = n[c];
  }
  baseMatrix[15] = 1.0;
  return 1;
}

// Interpolates linearly along all three axes between the eight grid points around the position,
// wrapping round the cell. The counts in n are intervals and serve as divisors, so none may be 0.
float Calc_Physical_Value_at(const float *fractional, const float *data, const int *n) {
  int i0[3], i1[3];
  double f[3];
  for (int m = 0; m < 3; m++) {
    const float u = static_cast<float>(n[m] * fractional[m]);
    // Far outside any grid (or not a number): nothing to read.
    if (!(std::fabs(u) < 1e9f)) return 0.0f;
    float ip;
    float fr = std::modf(u, &ip);
    long I = static_cast<long>(ip);
    // modf cuts towards zero, so negative positions are moved to the interval below. With n = 10
    // and a coordinate of -0.025, u is -0.25, which becomes index -1 and fraction 0.75.
    if (fr < 0.0f) {
      fr += 1.0f;
      I -= 1;
    }
    i0[m] = PeriodicIndex(static_cast<int>(I % (2L * n[m])), n[m]);
    // Index n is the repeat of index 0, so its upper neighbour is 1 and not n + 1, which would run
    // past the stored points.
    i1[m] = i0[m] < n[m] ? i0[m] + 1 : 1;
    f[m] = fr;
  }
  long stride[3];
  VolData::StridesIn(n, stride);
  const long sy = stride[1], sz = stride[2];
  // Each flag picks the lower (0) or upper (1) neighbour on its axis; the matching fraction is the
  // weight of the upper one.
  auto v = [&](int a, int b, int c) -> double {
    return data[(a ? i1[0] : i0[0]) + sy * (b ? i1[1] : i0[1]) + sz * (c ? i1[2] : i0[2])];
  };
  const double t = f[0], g = f[1], h = f[2];
  const double value =
      ((v(0, 0, 0) * (1 - h) + v(0, 0, 1) * h) * (1 - g) + (v(0, 1, 0) * (1 - h) + v(0, 1, 1) * h) * g) *
          (1 - t) +
      ((v(1, 0, 0) * (1 - h) + v(1, 0, 1) * h) * (1 - g) + (v(1, 1, 0) * (1 - h) + v(1, 1, 1) * h) * g) *
          t;
  return static_cast<float>(value);
}

// D and D2 are the plane constants of the near and far planes, that is, values of hx + ky + lz.
// Old geometry is cleared first, so an early return leaves an empty section.
void Gen_Periodic_Slice(Crystal &phase, Slice &slice, double D, double D2) {
  slice.triangles_.clear();
  slice.outline_.clear();
  slice.sectionVertices_.clear();
  slice.sectionValues_.clear();
  SliceProp *prop = slice.props_.get();
  const VolData *vd = phase.volData_.get();
  if (!prop || !vd || !vd->HasData() || vd->data_.size() != vd->ExpectedSize()) return;
  const int *n = vd->n_;
  const double *h = slice.hkl_;
  const double V1[3] = {prop->boxOrVectors_[0], prop->boxOrVectors_[1], prop->boxOrVectors_[2]};
  const double V2[3] = {prop->boxOrVectors_[3], prop->boxOrVectors_[4], prop->boxOrVectors_[5]};
  // Counts the grid intervals a vector crosses, summed over the axes. With 40 x 40 x 60 intervals,
  // (1, -1, 0) gives 40 + 40 + 0 = 80 steps.
  auto steps = [&](const double *v) {
    return std::floor(std::fabs(v[0] * n[0]) + std::fabs(v[1] * n[1]) + std::fabs(v[2] * n[2]) + 0.5);
  };
  const double Nd = steps(h), N1d = steps(V1), N2d = steps(V2);
  // A vector shorter than half a grid step gives no sampling at all; very
  // long ones are sampled at the most steps a slice takes.
  if (!(N1d >= 1.0) || !(N2d >= 1.0) || !(Nd >= 1.0)) return;
  const int N = static_cast<int>(std::fmin(Nd, kMaxSliceSteps));
  const int N1 = static_cast<int>(std::fmin(N1d, kMaxSliceSteps));
  const int N2 = static_cast<int>(std::fmin(N2d, kMaxSliceSteps));
  const MatrixD &C = phase.cell_.c2o_, &F = phase.cell_.o2c_;
  const Matrix4D &base = prop->base_matrix_;
  // R takes fractional coordinates to the slice frame and Ri takes them back. Ri uses the
  // transpose of the base matrix as its inverse, which holds only while its axes are orthonormal.
  double R[3][3], Ri[3][3];
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      R[r][c] = 0.0;
      Ri[r][c] = 0.0;
      for (int k = 0; k < 3; k++) {
        R[r][c] += B(base, r, k) * C(k, c);
        Ri[r][c] += F(r, k) * B(base, c, k);
      }
    }
  auto apply = [](const double (*m)[3], const double *v, double *out) {
    for (int r = 0; r < 3; r++) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
  };
  double V1p[3], V2p[3], Pp[3], Hp[3];
  apply(R, V1, V1p);
  apply(R, V2, V2p);
  apply(R, prop->centre_, Pp);
  apply(R, h, Hp);
  // The height of [hkl] above the plane is a divisor from here on.
  if (Hp[2] == 0.0) return;
  // The point D * h / (h . h) lies on the plane with constant D, so s turns a plane constant into
  // a height along the normal.
  const double s = Hp[2] / static_cast<float>(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  const double d1 = D * s;
  const bool projection = (prop->mode_ & SliceProp::PROJECTION) != 0;
  // Layers are h / (2N) apart, and moving by h changes the plane constant by h . h. For (1 1 0)
  // with N = 40 and D2 - D = 0.5, this gives 0.5 * 80 / 2 = 20 layers beyond the first.
  const double Lreal = (D2 * s - d1) * 2.0 * N / Hp[2];
  int L = 0;
  if (projection && Lreal > 0.0) L = static_cast<int>(std::fmin(std::floor(Lreal + 0.5), kMaxSliceSteps));
  const double x0 = Pp[0] - (V1p[0] + V2p[0] + Hp[0] * d1 / Hp[2]) / 2.0;
  const double y0 = Pp[1] - (V1p[1] + V2p[1] + Hp[1] * d1 / Hp[2]) / 2.0;
  const double z0 = Pp[2] - (V1p[2] + V2p[2]) / 2.0 + d1;
  // The corner from which V1 and V2 span the section; O is the same corner in fractional
  // coordinates, where the grid is sampled.
  const double o[3] = {x0, y0, z0};
  double O[3];
  apply(Ri, o, O);
  const float *data = vd->data_.data();
  slice.sectionVertices_.data_.reserve(3 * static_cast<size_t>(N1 + 1) * (N2 + 1));
  // Both ends are included, so there are (N1 + 1) * (N2 + 1) vertices and vertex (i, j) has index
  // (N2 + 1) * i + j. The projection sum and the contour cells below rely on this order.
  for (int i = 0; i <= N1; i++)
    for (int j = 0; j <= N2; j++) {
      const double a = static_cast<double>(i) / N1, b = static_cast<double>(j) / N2;
      float x[3];
      for (int k = 0; k < 3; k++) x[k] = static_cast<float>(O[k] + a * V1[k] + b * V2[k]);
      // The frame's x axis follows V1, so V1 has no y part and only V2 adds to y.
      const float p[3] = {static_cast<float>(x0 + a * V1p[0] + b * V2p[0]),
                          static_cast<float>(y0 + b * V2p[1]), static_cast<float>(z0)};
      slice.sectionVertices_.add(p);
      slice.sectionValues_.push_back(Calc_Physical_Value_at(x, data, n));
    }
  double weight = 1.0;
  if (projection) {
    // Layer 0 is already in the values, so the sum starts at 1 and adds to the same vertices in
    // the same order.
    for (int t = 1; t <= L; t++) {
      size_t v = 0;
      for (int i = 0; i <= N1; i++)
        for (int j = 0; j <= N2; j++, v++) {
          const double a = static_cast<double>(i) / N1, b = static_cast<double>(j) / N2;
          float x[3];
          for (int k = 0; k < 3; k++)
            x[k] = static_cast<float>(O[k] + a * V1[k] + b * V2[k] + t * h[k] / (2.0 * N));
          slice.sectionValues_[v] += Calc_Physical_Value_at(x, data, n);
        }
    }
    // Planes at the same place (or the far plane behind the near one) give
    // no thickness to sum over.
    weight = Lreal + 1.0 > 0.0 ? (prop->distance2_ - slice.dist_) / (Lreal + 1.0) : 0.0;
  }
  // The range is taken after weighting, because the contour levels are compared with the weighted
  // values.
  float vmin = 3.4028235e38f, vmax = -3.4028235e38f;
  for (float &v : slice.sectionValues_) {
    v = static_cast<float>(v * weight);
    if (v < vmin) vmin = v;
    if (v > vmax) vmax = v;
  }
  const float corners[4][3] = {
      {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(z0 + 1.0)},
      {static_cast<float>(x0 + V1p[0]), static_cast<float>(y0), static_cast<float>(z0 + 1.0)},
      {static_cast<float>(x0 + V1p[0] + V2p[0]), static_cast<float>(y0 + V2p[1]),
       static_cast<float>(z0 + 1.0)},
      {static_cast<float>(x0 + V2p[0]), static_cast<float>(y0 + V2p[1]), static_cast<float>(z0 + 1.0)}};
  for (const auto &c : corners) slice.outline_.add(c);
  prop->layers_ = 2 * N;
  prop->stepsV1_ = N1;
  prop->stepsV2_ = N2;
  // Adding this offset moves the middle of the parallelogram to the origin. SlicePlaneHeight later
  // recovers z0 by negating the third component.
  prop->centreOffset_[0] = static_cast<float>(-x0 - (V1p[0] + V2p[0]) / 2.0);
  prop->centreOffset_[1] = static_cast<float>(-y0 - V2p[1] / 2.0);
  prop->centreOffset_[2] = static_cast<float>(-z0);
  float rmax = 0.0f;
  for (unsigned long v = 0; v < slice.sectionVertices_.rows(); v++) {
    const float *p = slice.sectionVertices_.row(v);
    const float dx = p[0] + prop->centreOffset_[0], dy = p[1] + prop->centreOffset_[1];
    rmax = std::fmax(rmax, std::sqrt(dx * dx + dy * dy));
  }
  // Scales the centred section into a circle of radius 1; a section without extent gets 0.
  prop->inverseRadius_ = rmax > 0.0f ? 1.0f / rmax : 0.0f;
  setup_contour_levels(slice, prop->decades_, prop->levelsPerDecade_, prop->contourFlags_, vmin,
                       vmax, prop->contourMin_, prop->contourMax_, prop->contourStep_, prop->base_,
                       prop->factor_);
  for (int i = 0; i < N1; i++)
    for (int j = 0; j < N2; j++) {
      // The corners go round the cell in order, as Calc_Contour_Line joins neighbours. With N2 =
      // 3, the first cell is 0, 4, 5, 1.
      const int quad[4] = {(N2 + 1) * i + j, (N2 + 1) * (i + 1) + j, (N2 + 1) * (i + 1) + j + 1,
                           (N2 + 1) * i + j + 1};
      Calc_Contour_Line(slice, quad, 4);
    }
}

void PlaneConstantsFromDistances(const Crystal &phase, Slice &slice) {
  // The length of the reciprocal vector converts distance to plane constant: with length 0.5, a
  // distance of 3 gives 1.5. The call also fills the slice's normal.
  const double len = ReciprocalVector(phase.cell_.o2c_, slice.hkl_, slice.normal_);
  slice.w_ = slice.dist_ * len;
  if (SliceProp *p = slice.props_.get()) p->D2_ = p->distance2_ * len;
}

// The slice must have its properties set, as the pointer is followed without a test.
double SlicePlaneHeight(const Slice &slice) {
  const SliceProp &p = *slice.props_;
  return (p.mode_ & SliceProp::SPANNED) ? -p.centreOffset_[2] : slice.dist_;
}

// Undoes the two steps that lay a section out, first the base matrix and then the cell matrix, so
// the result can be used to look up grid values.
void SliceFrameToFractional(const Crystal &phase, const SliceProp &prop, const double *p,
                            float *frac) {
  // The frame of a periodic slice is a rotation, but that of a slice in a
  // bounding box need not be: its y, (k, -h, 0) in Cartesian terms, is at
  // right angles to the normal only in some cells. So the point goes back
  // through the inverse of the frame, or its transpose should it be
  // singular.
  Matrix3D inverse(prop.base_matrix_, 'N');
  int info = 0;
  inverse.Inverse(&info);
  if (info != 0) inverse = Matrix3D(prop.base_matrix_, 'T');
  double c[3];
  for (int r = 0; r < 3; r++)
    c[r] = inverse(r, 0) * p[0] + inverse(r, 1) * p[1] + inverse(r, 2) * p[2];
  const MatrixD &F = phase.cell_.o2c_;
  for (int r = 0; r < 3; r++)
    frac[r] = static_cast<float>(F(r, 0) * c[0] + F(r, 1) * c[1] + F(r, 2) * c[2]);
}

void ShiftSlice2D(Crystal &phase, Slice &slice, double step) {
  const double *h = slice.hkl_;
  const double len = Norm(h);
  const VolData *vd = phase.volData_.get();
  if (!(len > 0.0) || !vd) return;
  const int *n = vd->n_;
  const double u[3] = {h[0] / len, h[1] / len, h[2] / len};
  const double A = std::fabs(h[0] * n[0]) + std::fabs(h[1] * n[1]) + std::fabs(h[2] * n[2]);
  const double Bs = std::fabs(u[0] * n[0]) + std::fabs(u[1] * n[1]) + std::fabs(u[2] * n[2]);
  if (!(Bs > 0.0)) return;
  // With Bs = A / len, this equals step * len * len / A. For (0 0 2) and 50 intervals along the
  // third axis, A = 100 and Bs = 50, so one step changes the constant by 0.04, which is one grid
  // interval.
  const double delta = step * A / (Bs * Bs);
  slice.w_ += delta;
  SliceProp *prop = slice.props_.get();
  // Both planes move by the same amount, so the thickness between them is kept. The distances are
  // then derived from the new constants.
  if (prop) prop->D2_ += delta;
  double normal[3];
  const double nl = ReciprocalVector(phase.cell_.o2c_, h, normal);
  if (!(nl > 0.0)) return;
  slice.dist_ = slice.w_ / nl;
  if (prop) prop->distance2_ = prop->D2_ / nl;
}

// Gives 0 when either argument is 0, unlike std::gcd, which returns the other one. For 12 and 18
// the pairs run (18, 12), (12, 6), (6, 0), giving 6.
int gcd(int a, int b) {
  if (a == 0 || b == 0) return 0;
  // Euclid's remainders give what repeated subtraction gives, without its
  // running time for far-apart arguments; signs are dropped.
  long x = std::labs(static_cast<long>(a)), y = std::labs(static_cast<long>(b));
  while (y != 0) {
    const long r = x % y;
    x = y;
    y = r;
  }
  return static_cast<int>(x);
}

int lcm(double a, double b) {
  const int A = static_cast<int>(std::floor(10.0 * a + 0.5));
  const int B = static_cast<int>(std::floor(10.0 * b + 0.5));
  if (A == 0) return B;
  if (B == 0) return A;
  return static_cast<int>(std::floor(static_cast<double>(B) * (A / gcd(A, B)) / 100.0 + 0.5));
}

// Each entry of contourLines_ starts with a list holding just the level; Calc_Contour_Line reads
// it there and appends segments of six floats behind it.
void setup_contour_levels(Slice &slice, const int *decades, int perDecade, unsigned char flags,
                          float dataMinimum, float dataMaximum, float contourMin, float contourMax,
                          float step, float base, float factor) {
  slice.contourLines_.clear();
  slice.contourCount_ = 0;
  if (!(flags & SliceProp::CONTOURS)) return;
  const int S = (dataMinimum < 0.0f && dataMaximum > 0.0f) ? 0 : dataMinimum > 0.0f ? 1 : 2;
  const bool logarithmic = (flags & SliceProp::LOG_LEVELS) != 0;
  double C;
  if (logarithmic) {
    C = static_cast<double>(perDecade) * (static_cast<double>(decades[1]) - decades[0]);
    // Data on both sides of zero get each level twice, once per sign. Base 10, factor 1, decades 0
    // to 2 and two levels per decade give eight levels: 1, -1, 3.16, -3.16 and so on.
    if (S == 0) C *= 2.0;
  } else {
    // A step that is not positive has no levels to count.
    if (!(step > 0.0f)) return;
    C = std::floor(static_cast<float>((contourMax - contourMin) / step));
  }
  // Also catches NaN, and a perDecade of 0, before logLevel would divide by it.
  if (!(C > 0.0)) return;
  const int count = static_cast<int>(std::fmin(C, kMaxContourLevels));
  slice.contourLines_.resize(count);
  auto logLevel = [&](int k) {
    return static_cast<float>(factor * std::pow(static_cast<double>(base),
                                                decades[0] + static_cast<double>(k) / perDecade));
  };
  for (int j = 0; j < count; j++) {
    float value;
    if (!logarithmic)
      value = contourMin + static_cast<float>(j) * step;
    else if (S == 0)
      value = (j % 2 == 0 ? 1.0f : -1.0f) * logLevel(j / 2);
    else
      value = (S == 1 ? 1.0f : -1.0f) * logLevel(j);
    slice.contourLines_[j].push_back(std::vector<float>{value});
  }
  slice.contourCount_ = count;
}

// Adds the pieces of each contour level that cross one polygon, given as vertex indices in order
// round its edge. An index out of range drops the whole polygon.
void Calc_Contour_Line(Slice &slice, const int *polygon, int count) {
  if (slice.contourLines_.empty() || count <= 2) return;
  const unsigned long rows = slice.sectionVertices_.rows();
  for (int k = 0; k < count; k++)
    if (polygon[k] < 0 || static_cast<unsigned long>(polygon[k]) >= rows) return;
  for (auto &list : slice.contourLines_) {
    const float lambda = list[0][0];
    std::vector<float> segment;
    for (int e = 0; e < count; e++) {
      const int a = polygon[(e + count - 1) % count], b = polygon[e];
      const float va = slice.sectionValues_[a], vb = slice.sectionValues_[b];
      // A corner exactly on the level counts as above it, so it is not counted twice. An edge that
      // passes has two different values, so the division below cannot be by zero.
      if ((va < lambda) == (vb < lambda)) continue;
      const float f = (lambda - va) / (vb - va);
      const float *Pa = slice.sectionVertices_.row(a), *Pb = slice.sectionVertices_.row(b);
      for (int k = 0; k < 3; k++) segment.push_back(Pa[k] + (Pb[k] - Pa[k]) * f);
      // Two crossings make one segment. A quad with corners 0, 2, 0, 2 and level 1 is crossed on
      // all four edges and yields two segments.
      if (segment.size() == 6) {
        list.push_back(segment);
        segment.clear();
      }
    }
  }
}

void Create_slice2d(Crystal &phase, Slice &slice, unsigned char contourFlags, float dataMinimum,
                    float dataMaximum, float, float) {
  const VolData *vd = phase.volData_.get();
  SliceProp *prop = slice.props_.get();
  if (!prop || !vd || !vd->HasData() || vd->data_.size() != vd->ExpectedSize()) return;
  const int *n = vd->n_;
  Matrix4D T;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) T(r, c) = phase.cell_.c2o_(r, c);
  float *box = prop->boxOrVectors_;
  int lo[3], hi[3];
  GridRange(box, n, lo, hi);
  const double *h = slice.hkl_;
  const double eps = 1.0 / 8388608.0;  // 2^-23
  for (int m = 0; m < 3; m++) {
    const int o1 = (m + 1) % 3, o2 = (m + 2) % 3;
    // Only a plane across a single axis meets this test: for (0 0 1) the lower bound of the third
    // axis drops by one grid step.
    if (std::fabs(h[o1]) < eps && std::fabs(h[o2]) < eps && std::fabs(h[m]) >= eps) lo[m] -= 1;
  }
  slice.w_ = slice.dist_ * ReciprocalVector(phase.cell_.o2c_, h, slice.normal_);
  // The outline goes through the frame the section's vertices take: the
  // cell's Cartesian axes, then the base matrix. The phase's drawing matrix
  // is not that frame: it turns and shifts the phase as the 3D view places
  // it (a cube or XSF grid on the file's own axes and origin).
  CreateLatticePlane(slice, box, T, 0);
  ObjVector<Slice> none;
  std::vector<double> mn[3], mx[3];
  calc_boundary_line_ranges(none, mn[0], mx[0], mn[1], mx[1], mn[2], mx[2], n, lo[0], hi[0], lo[1],
                            hi[1], lo[2], hi[2]);
  const SectionThreshold all = {0.0f, 0.0f};
  create_section_polygons(slice, vd->data_.data(), n, lo, hi, none, mn, mx, T, all, all, 1);
  const Matrix4D &base = prop->base_matrix_;
  // The vertices are turned in place, so the triangles' indices stay valid. This must happen once,
  // before the contours are traced from them.
  for (unsigned long v = 0; v < slice.sectionVertices_.rows(); v++) base.Transform(slice.sectionVertices_.row(v));
  // The negated middle can be sent through the matrices directly because a linear map keeps the
  // sign; a shift in the base matrix would break this.
  const float centre[3] = {-(box[0] + box[1]) / 2.0f, -(box[2] + box[3]) / 2.0f,
                           -(box[4] + box[5]) / 2.0f};
  float c[3];
  T.Transform(centre, c);
  base.Transform(c);
  prop->centreOffset_[0] = c[0];
  prop->centreOffset_[1] = c[1];
  prop->centreOffset_[2] = 1.0f;
  prop->inverseRadius_ = 0.0f;
  float rmax = 0.0f;
  for (unsigned long v = 0; v < slice.outline_.rows(); v++) {
    float *p = slice.outline_.row(v);
    base.Transform(p);
    p[2] = 1.0f;
    const float dx = p[0] + c[0], dy = p[1] + c[1];
    rmax = std::fmax(rmax, std::sqrt(dx * dx + dy * dy));
  }
  if (rmax > 0.0f) prop->inverseRadius_ = 1.0f / rmax;
  setup_contour_levels(slice, prop->decades_, prop->levelsPerDecade_, contourFlags, dataMinimum,
                       dataMaximum, prop->contourMin_, prop->contourMax_, prop->contourStep_,
                       prop->base_, prop->factor_);
  // Written as t + 2 < size because size() - 2 would wrap round for an empty list.
  for (size_t t = 0; t + 2 < slice.triangles_.size(); t += 3)
    Calc_Contour_Line(slice, &slice.triangles_[t], 3);
}
