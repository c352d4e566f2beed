// Generation, expansion and pruning of reflection lists.
//
// An operator (R, t) maps the index vector h onto R^T h and links the two
// reflections by the phase h.t: with y = R^T (h, 0) over the (n+1) x (n+1)
// operator, y_1..y_n are the image's indices and y_{n+1} = h.t. Images are
// merged when every index agrees within 2^-23; the sums of cos and sin of
// 2 pi h.t over the operators that give one image are its phase sums. The
// identity's row (the first) sums to zero exactly when the reflection is
// systematically absent, and otherwise to the stabiliser count, by which
// every row is then normalised.
#include <cmath>
#include <vector>

#include "base/Vec3.h"
#include "core/diffraction/ReflectionWalk.h"
#include "core/diffraction/StructureFactor.h"

namespace {

constexpr double kEps = 1.1920928955078125e-07;  // 2^-23

inline int nint(double v) { return (int)std::floor(v + 0.5); }

// The leading (n+1) x (n+1) blocks of the operators, column-major, one after
// another; operators too small to hold that block are left out.
std::vector<double> PackOperators(const ObjVector<MatrixD> &ops, int n) {
  std::vector<double> out;
  const int m = n + 1;
  for (unsigned long k = 0; k < ops.size(); k++) {
    const MatrixD &R = *ops[k];
    if (R.Dim(0) < m || R.Dim(1) < m) continue;
    for (int j = 0; j < m; j++)
      for (int i = 0; i < m; i++) out.push_back(R(i, j));
  }
  // Without operators the reflection is its own and only equivalent.
  if (out.empty()) {
    out.assign((size_t)m * m, 0.0);
    for (int i = 0; i < m; i++) out[i + (size_t)i * m] = 1.0;
  }
  return out;
}

// y (n+1 values) = R^T x over the (n+1)-square block R; x holds n indices and
// an implied 0 for the homogeneous coordinate.
inline void TransposedProduct(const double *R, int n, const double *x, double *y) {
  const int m = n + 1;
  for (int j = 0; j < m; j++) {
    double s = 0.0;
    const double *col = R + (size_t)j * m;
    for (int i = 0; i < n; i++) s += col[i] * x[i];
    y[j] = s;
  }
}

// |g| = |M^T h| with M the n x n Cartesian-to-fractional matrix.
inline double ReciprocalLength(const double *M, int n, const double *x) {
  double sum = 0.0;
  for (int j = 0; j < n; j++) {
    double s = 0.0;
    for (int i = 0; i < n; i++) s += M[i + (size_t)j * n] * x[i];
    sum += s * s;
  }
  return std::sqrt(sum);
}

std::vector<double> PackMetric(const MatrixD &o2c, int n) {
  std::vector<double> M((size_t)n * n, 0.0);
  for (int j = 0; j < n && j < o2c.Dim(1); j++)
    for (int i = 0; i < n && i < o2c.Dim(0); i++) M[i + (size_t)j * n] = o2c(i, j);
  return M;
}

// Stores the rows in the record: indices to the nearest integer, the phase
// sums divided by `norm`.
void StoreRows(StructureFactor &sf, EquivalentRows &rows, double norm) {
  const int n = rows.n;
  sf.equiv_.width_ = (unsigned long)n;
  sf.phase_.width_ = 2;
  sf.equiv_.data_.reserve(rows.count() * n);
  sf.phase_.data_.reserve(rows.count() * 2);
  std::vector<int> idx(n);
  for (unsigned long r = 0; r < rows.count(); r++) {
    const double *row = rows.row(r);
    for (int i = 0; i < n; i++) idx[i] = nint(row[i]);
    sf.equiv_.add(idx.data());
    double c[2] = {row[n] / norm, row[n + 1] / norm};
    sf.phase_.add(c);
  }
}

}  // namespace

void EquivalentRows::Add(const double *y) {
  const double c = std::cos(kTwoPi * y[n]);
  const double s = std::sin(kTwoPi * y[n]);
  const unsigned long count = rows.size() / (n + 2);
  for (unsigned long r = 0; r < count; r++) {
    double *row = rows.data() + r * (n + 2);
    bool same = true;
    for (int i = 0; i < n && same; i++) same = std::fabs(row[i] - y[i]) < kEps;
    if (same) {
      row[n] += c;
      row[n + 1] += s;
      return;
    }
  }
  rows.insert(rows.end(), y, y + n);
  rows.push_back(c);
  rows.push_back(s);
}

ReflectionWalk::ReflectionWalk(StructureFactor &prototype, const ObjVector<MatrixD> &ops,
                               const MatrixD &o2c, const int *hmax, double dMin, double gMin,
                               bool nonNegativeFirst, int n)
    : prototype_(prototype),
      n_(n),
      dMin_(dMin),
      gMin_(gMin),
      done_(false),
      refused_(false) {
  if (n <= 0) {
    done_ = true;
    return;
  }
  hmax_.assign(hmax, hmax + n);
  stride_.resize(n);
  uint64_t points = 1;
  for (int i = 0; i < n; i++) {
    if (hmax_[i] < 0) hmax_[i] = -1;  // an empty range: nothing to walk
    stride_[i] = points;
    const uint64_t width = hmax_[i] < 0 ? 0 : 2 * (uint64_t)hmax_[i] + 1;
    if (width == 0 || points > kMaxBoxPoints / width) {
      done_ = true;
      refused_ = width != 0;
      return;
    }
    points *= width;
  }
  ops_ = PackOperators(ops, n);
  metric_ = PackMetric(o2c, n);
  lowestFirst_ = nonNegativeFirst ? 0 : -hmax_[0];
  cur_ = hmax_;
  if (cur_[0] < lowestFirst_) done_ = true;
  visited_.assign((size_t)((points + 63) / 64), 0);
}

bool ReflectionWalk::Next(std::vector<StructureFactor *> &out, unsigned long maxRecords) {
  const int n = n_;
  const int m = n + 1;
  const unsigned long nOps = ops_.size() / ((size_t)m * m);
  std::vector<double> x(n), y(m);
  EquivalentRows rows{n, {}};
  unsigned long made = 0;

  while (!done_ && made < maxRecords) {
    uint64_t lin = 0;
    for (int i = 0; i < n; i++) lin += (uint64_t)(cur_[i] + hmax_[i]) * stride_[i];
    const bool seen = (visited_[lin >> 6] >> (lin & 63)) & 1;

    if (!seen) {
      for (int i = 0; i < n; i++) x[i] = cur_[i];
      const double g = ReciprocalLength(metric_.data(), n, x.data());
      if (!(g < kEps || 1.0 / g < dMin_ || g < gMin_)) {
        rows.rows.clear();
        for (unsigned long k = 0; k < nOps; k++) {
          TransposedProduct(ops_.data() + k * (size_t)m * m, n, x.data(), y.data());
          bool inside = true;
          uint64_t image = 0;
          for (int i = 0; i < n && inside; i++) {
            const int v = nint(y[i]);
            inside = std::abs(v) <= hmax_[i];
            image += (uint64_t)(v + hmax_[i]) * stride_[i];
          }
          if (!inside) continue;
          visited_[image >> 6] |= uint64_t(1) << (image & 63);
          rows.Add(y.data());
        }
        if (rows.count() > 0) {
          const double C = rows.row(0)[n], S = rows.row(0)[n + 1];
          if (!(std::fabs(C) < kEps && std::fabs(S) < kEps)) {
            StructureFactor *sf = static_cast<StructureFactor *>(prototype_.Clone(~0u));
            sf->g_ = g;
            const double norm = std::sqrt(C * C + S * S);
            sf->nStab_ = nint(norm);
            sf->equiv_.clear();
            sf->phase_.clear();
            StoreRows(*sf, rows, norm);
            out.push_back(sf);
            made++;
          }
        }
      }
    }

    // The odometer: the last index runs fastest, counting down.
    int i = n - 1;
    while (true) {
      if (--cur_[i] >= -hmax_[i]) break;
      if (i == 0) break;
      cur_[i] = hmax_[i];
      i--;
    }
    if (cur_[0] < lowestFirst_) done_ = true;
  }
  return !done_;
}

void StructureFactor::CreateReflectionList(ObjVector<StructureFactor> &list,
                                           StructureFactor &prototype,
                                           const ObjVector<MatrixD> &ops, const MatrixD &o2c,
                                           const int *hmax, double dMin, double gMin,
                                           bool nonNegativeFirst, int n) {
  list.clear();
  ReflectionWalk walk(prototype, ops, o2c, hmax, dMin, gMin, nonNegativeFirst, n);
  std::vector<StructureFactor *> records;
  while (walk.Next(records, ~0ul)) {
  }
  list.v.reserve(records.size());
  for (StructureFactor *sf : records) list.add(sf);
  if (list.size() > 1) {
    std::vector<void *> tmp(list.size());
    MergeSort(reinterpret_cast<void **>(list.v.data()), tmp.data(), 0, (long)list.size() - 1,
              SortByReciprocalLength, 1);
  }
}

int StructureFactor::ExpandReflectionList(ObjVector<StructureFactor> &list,
                                          ObjVector<StructureFactor> &extinct,
                                          const ObjVector<MatrixD> &ops, const MatrixD &o2c,
                                          int n, int friedel) {
  if (n <= 0) return 0;
  const int m = n + 1;
  const std::vector<double> packed = PackOperators(ops, n);
  const std::vector<double> metric = PackMetric(o2c, n);
  const unsigned long nOps = packed.size() / ((size_t)m * m);
  std::vector<double> x(n), y(m);
  EquivalentRows rows{n, {}};
  int absent = 0;

  for (unsigned long r = 0; r < list.size(); r++) {
    StructureFactor &sf = *list[r];
    // A record without indices has nothing to expand.
    if (sf.equiv_.width_ != (unsigned long)n || sf.equiv_.rows() == 0) continue;
    std::vector<int> h(sf.equiv_.row(0), sf.equiv_.row(0) + n);
    for (int i = 0; i < n; i++) x[i] = h[i];

    rows.rows.assign(x.begin(), x.end());
    rows.rows.push_back(0.0);
    rows.rows.push_back(0.0);
    sf.equiv_.clear();
    sf.phase_.clear();
    sf.phase_.width_ = 2;
    sf.g_ = ReciprocalLength(metric.data(), n, x.data());
    for (unsigned long k = 0; k < nOps; k++) {
      TransposedProduct(packed.data() + k * (size_t)m * m, n, x.data(), y.data());
      rows.Add(y.data());
    }

    const double C = rows.row(0)[n], S = rows.row(0)[n + 1];
    if (std::fabs(C) < kEps && std::fabs(S) < kEps) {
      absent++;
      sf.F_[0] = sf.F_[1] = 0.0;
      StoreRows(sf, rows, 1.0);
      extinct.add(&sf);
    } else {
      const double norm = std::sqrt(C * C + S * S);
      sf.nStab_ = nint(norm);
      StoreRows(sf, rows, norm);
    }

    if (friedel) {
      bool found = false;
      for (unsigned long e = 0; e < sf.equiv_.rows() && !found; e++) {
        const int *row = sf.equiv_.row(e);
        bool same = true;
        for (int i = 0; i < n && same; i++) same = row[i] == -h[i];
        found = same;
      }
      if (found)
        sf.flags_ &= ~FRIEDEL;
      else
        sf.flags_ |= FRIEDEL;
    }
  }
  return absent;
}

int StructureFactor::RemoveDuplicate(ObjVector<StructureFactor> &list, VectorBase &reference,
                                     const ObjVector<MatrixD> &, const MatrixD &, int n) {
  ObjVector<StructureFactor> sorted;
  sorted.append(reference);
  if (sorted.size() > 1) {
    std::vector<void *> tmp(sorted.size());
    MergeSort(reinterpret_cast<void **>(sorted.v.data()), tmp.data(), 0,
              (long)sorted.size() - 1, SortByReciprocalLength, 1);
  }

  int removed = 0;
  unsigned long cursor = 0;
  unsigned long r = 0;
  while (r < list.size()) {
    const StructureFactor &sf = *list[r];
    const double g = sf.g_;
    bool match = false;
    for (unsigned long k = cursor; k < sorted.size() && !match; k++) {
      const StructureFactor &ref = *sorted[k];
      if (ref.g_ + 0.0001 < g) {
        cursor = k;
        continue;
      }
      if (ref.g_ - 0.0001 > g) break;
      if (ref.equiv_.width_ != (unsigned long)n || ref.equiv_.rows() == 0) continue;
      if (sf.equiv_.width_ != (unsigned long)n) continue;
      const int *h = ref.equiv_.row(0);
      for (unsigned long e = 0; e < sf.equiv_.rows() && !match; e++) {
        const int *row = sf.equiv_.row(e);
        bool same = true;
        for (int i = 0; i < n && same; i++) same = row[i] == h[i];
        match = same;
      }
    }
    if (match) {
      list.remove(r);
      removed++;
    } else {
      r++;
    }
  }
  sorted.clear();
  return removed;
}
