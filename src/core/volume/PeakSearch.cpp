#include "core/volume/PeakSearch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/MatrixD.h"
#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/util/IO.h"

namespace {

bool ValidGrid(const int *n) {
  return n[0] > 0 && n[1] > 0 && n[2] > 0 &&
         (double)n[0] * n[1] * n[2] < 4.0e9;  // indices of distinct points fit a long
}

long Wrap(long i, long nn) {
  long r = i % nn;
  return r < 0 ? r + nn : r;
}

// The 3 x 3 fractional-to-Cartesian matrix, read once: one evaluation is a
// handful of multiplications, where a library call per grid point would cost
// more than the arithmetic.
struct Cell3 {
  double m[3][3];
  explicit Cell3(const MatrixD &M) {
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) m[i][j] = M(i, j);
  }
  // Length of M t, or its square when squared is set.
  double Length(const double t[3], bool squared) const {
    double r2 = 0.0;
    for (int i = 0; i < 3; i++) {
      const double ri = m[i][0] * t[0] + m[i][1] * t[1] + m[i][2] * t[2];
      r2 += ri * ri;
    }
    return squared ? r2 : std::sqrt(r2);
  }
};

double VoxelVolume(const MatrixD &M, const int *n) {
  // The cell volume from an LU factorisation (dgetrf), as the determinant of
  // the fractional-to-Cartesian matrix.
  MatrixDD m3(3, 3);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m3(i, j) = M(i, j);
  return m3.Determinant() / ((double)n[0] * n[1] * n[2]);
}

bool LargerMagnitudeFirst(void *a, void *b) {
  return std::fabs(static_cast<double *>(b)[kPeakValue]) <=
         std::fabs(static_cast<double *>(a)[kPeakValue]);
}

}  // namespace

double GridAmountFactor(const Crystal &phase) {
  const VolData *vol = phase.volData_.get();
  return vol != nullptr ? vol->AmountFactor() : 1.0;
}

void Integrate_Data(Crystal &phase, int *n, float *data, double *result) {
  result[0] = result[1] = 0.0;
  if (!ValidGrid(n) || data == nullptr) return;
  const double v = VoxelVolume(phase.GetMatrixC2O(), n);
  const long sx = n[0] + 1, sy = n[1] + 1;
  double pos = 0.0, neg = 0.0;
  for (long k = 0; k < n[2]; k++)
    for (long j = 0; j < n[1]; j++) {
      const float *row = data + sx * (j + sy * k);
      for (long i = 0; i < n[0]; i++) {
        if (row[i] >= 0.0f)
          pos += row[i];
        else
          neg += row[i];
      }
    }
  result[0] = v * pos;
  result[1] = v * neg;
}

void Search_Peak_from_3Ddata(Crystal &phase, int *n, float *data, int maxPeaks,
                             bool withMinima) {
  if (!ValidGrid(n) || data == nullptr) return;
  const long n0 = n[0], n1 = n[1], n2 = n[2];
  const long sx = n0 + 1, sy = n1 + 1;
  auto at = [&](long i, long j, long k) { return data[i + sx * (j + sy * k)]; };

  // Each pair of neighbouring points is compared once, from the point that
  // sees the other at one of the 13 offsets before its own position; the
  // larger of the two gains a count. A point with all 26 counts is higher
  // than every neighbour (ties count for the visiting point when positive).
  std::vector<uint16_t> count((size_t)(n0 * n1 * n2), 0);
  for (long k = 0; k < n2; k++)
    for (long j = 0; j < n1; j++)
      for (long i = 0; i < n0; i++) {
        const long p = i + n0 * (j + n1 * k);
        const float pv = at(i, j, k);
        for (int dz = -1; dz <= 0; dz++)
          for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
              if (dz == 0 && (dy > 0 || (dy == 0 && dx >= 0))) continue;
              const long qi = Wrap(i + dx, n0), qj = Wrap(j + dy, n1), qk = Wrap(k + dz, n2);
              const float qv = at(qi, qj, qk);
              if (qv < pv)
                count[p]++;
              else if (qv > pv)
                count[qi + n0 * (qj + n1 * qk)]++;
              else if (pv > 0.0f)
                count[p]++;
            }
      }

  std::vector<double *> found;
  for (long k = 0; k < n2; k++)
    for (long j = 0; j < n1; j++)
      for (long i = 0; i < n0; i++) {
        const long p = i + n0 * (j + n1 * k);
        const float v = at(i, j, k);
        if ((count[p] == 26 && v > 0.0f) || (withMinima && count[p] == 0 && v < 0.0f)) {
          double *rec = new double[kPeakRecordSize];
          rec[0] = (double)i / n0;
          rec[1] = (double)j / n1;
          rec[2] = (double)k / n2;
          rec[kPeakValue] = v;
          rec[kPeakIntegrated] = 0.0;
          rec[kPeakVolume] = 0.0;
          rec[kPeakWeight] = 1.0;
          rec[kPeakOffset] = 0.0;
          found.push_back(rec);
        }
      }
  count.clear();
  count.shrink_to_fit();
  if (found.empty()) return;

  std::vector<double *> tmp(found.size());
  MergeSort(reinterpret_cast<void **>(found.data()), reinterpret_cast<void **>(tmp.data()), 0,
            (long)found.size() - 1, LargerMagnitudeFirst, 1);
  aryVector<double *> peaks;
  for (double *rec : found) peaks.add(rec);

  const int total = (int)found.size();
  IO::Printf("Number of peaks in the volumetric data = %d\n", total);
  const int npeaks = (maxPeaks > 0 && maxPeaks < total) ? maxPeaks : total;
  VoronoiIntegration(phase.GetMatrixC2O(), n, data, peaks, npeaks, 2, 0);

  // The cells are integrated in value x cubic angstrom; the table gives the
  // amounts in the grid's own unit, electrons for a charge density.
  const double amount = GridAmountFactor(phase);
  const bool bohr = phase.volData_.get() && phase.volData_->valueUnit_ == VolData::kPerCubicBohr;
  IO::Printf("    %9s %9s %9s %14s %14s %14s\n", "x", "y", "z", "Peak value", "Integrated",
             "Volume");
  IO::Printf("    %9s %9s %9s %14s %14s %14s\n", "", "", "", bohr ? "(per bohr^3)" : "(per A^3)",
             "(electrons)", "(A^3)");
  for (int p = 0; p < npeaks; p++) {
    const double *r = peaks[p];
    IO::Printf("%3d %9.5f %9.5f %9.5f %14.5E %14.5E %14.5E\n", p + 1, r[0], r[1], r[2],
               r[kPeakValue], r[kPeakIntegrated] * amount, r[kPeakVolume]);
  }
  IO::Printf("%s\n\n", std::string(74, '=').c_str());
}

namespace {

// Every point of the grid whose weighted distance to peak p is the
// smallest so far is taken over by p. The box around the peak grows face
// by face for as long as a face still takes points over, so after the
// first peak has claimed the whole grid each later peak visits only the
// neighbourhood of its own cell.
void ClaimPointsOfPeak(const Cell3 &cell, long n0, long n1, long n2, const double *rec, int p,
                       bool squared, std::vector<double> &best, std::vector<int> &owner) {
  const double w = rec[kPeakWeight], o = rec[kPeakOffset];
  const long i0 = (long)std::floor(n0 * rec[0] + 0.5);
  const long j0 = (long)std::floor(n1 * rec[1] + 0.5);
  const long k0 = (long)std::floor(n2 * rec[2] + 0.5);
  long rx = 0, ry = 0, rz = 0;
  long mx = 0, my = 0, mz = 0;
  auto evaluate = [&](long dx, long dy, long dz) {
    const long ii = i0 + dx, jj = j0 + dy, kk = k0 + dz;
    const long idx = Wrap(ii, n0) + n0 * (Wrap(jj, n1) + n1 * Wrap(kk, n2));
    const double t[3] = {rec[0] - (double)ii / n0, rec[1] - (double)jj / n1,
                         rec[2] - (double)kk / n2};
    const double e = cell.Length(t, squared) * w - o;
    if (e < best[idx]) {
      best[idx] = e;
      owner[idx] = p;
      return true;
    }
    return false;
  };
  bool grewA = true, grewB = true, grewC = true;
  for (;;) {
    long impA = 0, impB = 0, impC = 0;
    mx = my = mz = 0;
    if (grewC) {
      for (long dz = -rz; dz <= rz; dz += (rz > 0 ? 2 * rz : 1))
        for (long dy = -ry; dy <= ry; dy++)
          for (long dx = -rx; dx <= rx; dx++)
            if (evaluate(dx, dy, dz)) {
              impC++;
              mx = std::max(mx, std::labs(dx));
              my = std::max(my, std::labs(dy));
            }
    }
    if (grewB) {
      for (long dz = -rz; dz <= rz; dz++)
        for (long dy = -ry; dy <= ry; dy += (ry > 0 ? 2 * ry : 1))
          for (long dx = -rx; dx <= rx; dx++)
            if (evaluate(dx, dy, dz)) {
              impB++;
              mx = std::max(mx, std::labs(dx));
              mz = std::max(mz, std::labs(dz));
            }
    }
    const bool ranA = grewA;
    if (grewA) {
      for (long dz = -rz; dz <= rz; dz++)
        for (long dy = -ry; dy <= ry; dy++)
          for (long dx = -rx; dx <= rx; dx += (rx > 0 ? 2 * rx : 1))
            if (evaluate(dx, dy, dz)) {
              impA++;
              my = std::max(my, std::labs(dy));
              mz = std::max(mz, std::labs(dz));
            }
    }
    grewA = ((ranA && impA > 0) || mx == rx) && rx < n0 / 2;
    grewB = (impB > 0 || my == ry) && ry < n1 / 2;
    grewC = (impC > 0 || mz == rz) && rz < n2 / 2;
    if (!grewA && !grewB && !grewC) break;
    if (grewA) rx++;
    if (grewB) ry++;
    if (grewC) rz++;
  }
}

// The peak that owns each distinct point: the one at the smallest weighted
// distance, the first of equals.
std::vector<int> AssignPointsToPeaks(const Cell3 &cell, long n0, long n1, long n2,
                                     aryVector<double *> &peaks, int npeaks, bool squared) {
  const long npoints = n0 * n1 * n2;
  std::vector<double> best((size_t)npoints, (double)FLT_MAX);
  std::vector<int> owner((size_t)npoints, 0);
  for (int p = 0; p < npeaks; p++)
    ClaimPointsOfPeak(cell, n0, n1, n2, peaks[p], p, squared, best, owner);
  return owner;
}

// Voxel (i, j, k), whose neighbourhood has the owners `owners`, is split
// into s^3 sub-points, each shared among the nearest of those owners;
// subBest and subOwners are scratch of s^3 entries.
void ShareBoundaryVoxel(const Cell3 &cell, long n0, long n1, long n2, long i, long j, long k,
                        long s, double f, double v, bool squared, const std::vector<int> &owners,
                        aryVector<double *> &peaks, std::vector<double> &subBest,
                        std::vector<std::vector<int>> &subOwners) {
  const double s3 = (double)s * s * s;
  const double eps = 1.1920928955078125e-07;
  std::fill(subBest.begin(), subBest.end(), (double)FLT_MAX);
  for (auto &so : subOwners) so.clear();
  const double base = (double)(s - 1) / (2.0 * s);
  for (int p : owners) {
    const double *rec = peaks[p];
    const double w = rec[kPeakWeight], o = rec[kPeakOffset];
    long sub = 0;
    for (long u3 = 0; u3 < s; u3++)
      for (long u2 = 0; u2 < s; u2++)
        for (long u1 = 0; u1 < s; u1++, sub++) {
          const double g[3] = {(i - base + (double)u1 / s) / n0,
                               (j - base + (double)u2 / s) / n1,
                               (k - base + (double)u3 / s) / n2};
          double t[3];
          for (int a = 0; a < 3; a++) {
            double x = rec[a] - g[a] + 0.5;
            x -= std::floor(x);
            if (std::fabs(x) < eps || std::fabs(x - 1.0) < eps) x = 0.0;
            t[a] = x - 0.5;  // nearest periodic image, in [-0.5, 0.5)
          }
          const double e = cell.Length(t, squared) * w - o;
          double &b = subBest[sub];
          if (std::fabs(e - b) >= 1e-06) {
            if (e < b) {
              b = e;
              subOwners[sub].assign(1, p);
            }
          } else {
            subOwners[sub].push_back(p);
          }
        }
  }
  for (const auto &so : subOwners) {
    if (so.empty()) continue;
    const double share = 1.0 / (s3 * so.size());
    for (int p : so) {
      peaks[p][kPeakIntegrated] += f * v * share;
      peaks[p][kPeakVolume] += v * share;
    }
  }
}

// The integration with subdivided boundary voxels: a voxel whose
// neighbourhood has one owner goes to it whole, the others are shared
// (ShareBoundaryVoxel). Returns the number of boundary voxels.
long IntegrateSubdivided(const Cell3 &cell, long n0, long n1, long n2, const float *data,
                         const std::vector<int> &owner, aryVector<double *> &peaks, long s,
                         double v, bool squared) {
  const long sx = n0 + 1, sy = n1 + 1;
  auto value = [&](long i, long j, long k) { return (double)data[i + sx * (j + sy * k)]; };
  long boundary = 0;
  std::vector<int> owners;
  std::vector<double> subBest((size_t)(s * s * s));
  std::vector<std::vector<int>> subOwners((size_t)(s * s * s));
  for (long k = 0; k < n2; k++)
    for (long j = 0; j < n1; j++)
      for (long i = 0; i < n0; i++) {
        owners.clear();
        for (int dz = -1; dz <= 1; dz++)
          for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
              owners.push_back(
                  owner[Wrap(i + dx, n0) + n0 * (Wrap(j + dy, n1) + n1 * Wrap(k + dz, n2))]);
        std::sort(owners.begin(), owners.end());
        owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
        const double f = value(i, j, k);
        if (owners.size() == 1) {
          double *rec = peaks[owners[0]];
          rec[kPeakIntegrated] += f * v;
          rec[kPeakVolume] += v;
          continue;
        }
        boundary++;
        ShareBoundaryVoxel(cell, n0, n1, n2, i, j, k, s, f, v, squared, owners, peaks, subBest,
                           subOwners);
      }
  return boundary;
}

}  // namespace

void VoronoiIntegration(MatrixD &cellMatrix, int *n, float *data, aryVector<double *> &peaks,
                        int npeaks, int subdivision, int metric) {
  if (!ValidGrid(n) || data == nullptr) return;
  npeaks = std::min<long>(npeaks, (long)peaks.size());
  if (npeaks <= 0) return;
  const long n0 = n[0], n1 = n[1], n2 = n[2];
  const long sx = n0 + 1, sy = n1 + 1;
  const long npoints = n0 * n1 * n2;
  const bool squared = metric == 3;
  const Cell3 cell(cellMatrix);
  const double v = VoxelVolume(cellMatrix, n);
  const std::vector<int> owner = AssignPointsToPeaks(cell, n0, n1, n2, peaks, npeaks, squared);

  // Without subdivision each voxel goes whole to its owner.
  auto value = [&](long i, long j, long k) { return (double)data[i + sx * (j + sy * k)]; };
  if (subdivision < 2) {
    for (long k = 0; k < n2; k++)
      for (long j = 0; j < n1; j++)
        for (long i = 0; i < n0; i++) {
          double *rec = peaks[owner[i + n0 * (j + n1 * k)]];
          rec[kPeakIntegrated] += value(i, j, k) * v;
          rec[kPeakVolume] += v;
        }
    return;
  }
  const long boundary =
      IntegrateSubdivided(cell, n0, n1, n2, data, owner, peaks, subdivision, v, squared);
  IO::Printf("Number of voxels at Voronoi boundaries = %ld/%ld\n", boundary, npoints);
}
