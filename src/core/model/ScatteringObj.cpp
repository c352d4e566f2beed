/*
 * Handles copying, optional refinement data and coordinate transformation for an object with a
 * position. Constraint rows and the six read forms live in arrays allocated on demand, and reading
 * an absent one falls back on a static blank. The coordinates and esd_ are reached through
 * pointers the concrete class must set before TransformCoord is called.
 */
#include "core/model/ScatteringObj.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/MatrixD.h"

AdpConstraint &AdpConstraint::operator=(const AdpConstraint &src) {
  if (this == &src) return *this;
  if (!src.rows_) {
    rows_.reset();
    return *this;
  }
  // Rows() allocates the target array if there is none yet, so the copy has somewhere to go.
  std::memcpy(Rows(), src.rows_.get(), 6 * sizeof(Row));
  return *this;
}

AdpConstraint::Row *AdpConstraint::Rows() {
  // The trailing parentheses zero the new rows.
  if (!rows_) rows_.reset(new Row[6]());
  return rows_.get();
}

const AdpConstraint::Row *AdpConstraint::Read() const {
  // Reading never allocates: objects without rows share this one block of zeros.
  static const Row kZero[6] = {};
  return rows_ ? rows_.get() : kZero;
}

AnisoForms &AnisoForms::operator=(const AnisoForms &src) {
  if (this != &src) Assign(src.forms_.get());
  return *this;
}

const ReadForm &AnisoForms::operator[](int k) const {
  static const ReadForm kUnknown;
  return forms_ ? forms_[k] : kUnknown;
}

// Keeps the six forms only if at least one has a known tag or uncertainty digits; otherwise, or
// for a null pointer, the array is released and reads give the unknown form.
void AnisoForms::Assign(const ReadForm *forms) {
  bool known = false;
  for (int k = 0; forms && k < 6; k++)
    known = known || forms[k].tag != ReadForm::kUnknown || forms[k].suDigits != 0;
  if (!known) {
    forms_.reset();
    return;
  }
  if (!forms_) forms_.reset(new ReadForm[6]);
  std::copy(forms, forms + 6, forms_.get());
}

// The coordinates and their uncertainties live in the concrete class, which
// points the VectorF part and esd_ at its own arrays.
ScatteringObj::ScatteringObj()
    : occupancy_(1.0f),
      isoDisp_(1.0f),
      aniso_{0, 0, 0, 0, 0, 0},
      esd_(nullptr),
      flags_(SHOWN | POLY_SHOWN) {
  symbol_[0] = '\0';
  label_[0] = '\0';
}

// esd_ and the coordinate pointers are not taken from src, since they point into src's own arrays;
// the concrete class has to set them and copy the values.
ScatteringObj::ScatteringObj(const ScatteringObj &src)
    : VectorF(),
      Refinable(src),
      occupancy_(src.occupancy_),
      isoDisp_(src.isoDisp_),
      esd_(nullptr),
      flags_(src.flags_),
      arrowIds_(src.arrowIds_),
      siteOps_(src.siteOps_),
      adpConstraint_(src.adpConstraint_),
      occupancyForm_(src.occupancyForm_),
      isoForm_(src.isoForm_),
      anisoForm_(src.anisoForm_) {
  std::memcpy(aniso_, src.aniso_, sizeof aniso_);
  std::memcpy(symbol_, src.symbol_, sizeof symbol_);
  std::memcpy(label_, src.label_, sizeof label_);
}

// T is the affine operator with the translation in column n, and M is the linear part used for the
// uncertainties.
void ScatteringObj::TransformCoord(MatrixD &T, MatrixD &M, bool wrap) {
  const int n = dim_;
  NX_ASSERT_AT(T.Dim(1) == n + 1 && T.Dim(0) >= n && M.Dim(0) >= n && M.Dim(1) >= n,
               "include/core/model/ScatteringObj");
  std::vector<double> x(p_, p_ + n), y(n);
  T.GEMV1(x.data(), y.data());
  // 2^-23: closer than that to a cell face is on it.
  const double eps = 1.1920928955078125e-07;
  for (int i = 0; i < n; i++) {
    double v = y[i];
    if (wrap) {
      // Wrapping takes -0.25 to 0.75, and a value within eps of either face becomes 0.
      v -= std::floor(v);
      if (std::fabs(v) < eps || std::fabs(v - 1.0) < eps) v = 0.0;
    }
    p_[i] = static_cast<float>(v);
  }
  // The diagonal of M diag(sigma^2) M^T: correlations between coordinates
  // are not carried.
  if (!esd_) return;
  // The variances are saved first, because esd_ is overwritten below while later rows still need
  // the old values. For x' = x - y, sigmas of 0.003 and 0.004 give 0.005.
  std::vector<double> var(n);
  for (int j = 0; j < n; j++) var[j] = static_cast<double>(esd_[j]) * esd_[j];
  for (int i = 0; i < n; i++) {
    double s = 0.0;
    for (int j = 0; j < n; j++) s += M(i, j) * M(i, j) * var[j];
    esd_[i] = static_cast<float>(std::sqrt(s));
  }
}
