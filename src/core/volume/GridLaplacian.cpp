/*
 * Builds a 27-point stencil from the cell's geometry and uses part of it for one smoothing pass
 * over a periodic grid. The grid holds n + 1 points per axis, x fastest, with the last plane of
 * each axis standing for the first. The smoothing keeps the stencil's six face weights, mixes each
 * point with those neighbours and replaces the caller's values; nothing is kept between calls.
 */
#include "core/volume/GridLaplacian.h"

#include <cmath>
#include <cstdio>

#include "core/model/UnitCell.h"

void make_laplacian_grid(UnitCell &cell, int *n, double coef[3][3][3], double h) {
  for (int u = 0; u < 3; u++)
    for (int v = 0; v < 3; v++)
      for (int w = 0; w < 3; w++) coef[u][v][w] = 0.0;
  // The counts divide the offsets below, so an unusable grid gets an all-zero stencil.
  if (n[0] <= 0 || n[1] <= 0 || n[2] <= 0) return;

  // The comparison is made in single precision, as the cell parameters are
  // stored: a cell typed in as a = b, gamma = 120 is hexagonal.
  const float eps = 1.1920929e-07f;
  const float a = cell.cellParam_[0], b = cell.cellParam_[1], gamma = cell.cellParam_[5];
  const bool hexagonal = std::fabs(a - b) < eps && std::fabs(gamma - 120.0f) < eps;

  double m[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[i][j] = cell.c2o_(i, j);

  int used = 0;
  for (int u = 0; u < 3; u++)
    for (int v = 0; v < 3; v++)
      for (int w = 0; w < 3; w++) {
        if (u == 1 && v == 1 && w == 1) continue;
        // With a = b, gamma = 120 and equal counts, the step -a + b is sqrt(3) times as long as a
        // + b, so this pair of diagonals is left out.
        if (hexagonal && ((u == 0 && v == 2) || (u == 2 && v == 0))) continue;
        const double f[3] = {(u - 1) / (double)n[0], (v - 1) / (double)n[1],
                             (w - 1) / (double)n[2]};
        double r2 = 0.0;
        for (int i = 0; i < 3; i++) {
          const double ri = m[i][0] * f[0] + m[i][1] * f[1] + m[i][2] * f[2];
          r2 += ri * ri;
        }
        // weight = 1 / (|r| / h)^2
        const double weight = h * h / r2;
        coef[u][v][w] += weight;
        // The centre takes the negative of every weight, so the stencil sums to zero and gives
        // nothing on a constant field.
        coef[1][1][1] -= weight;
        used++;
      }
  // 26 neighbours are used, or 20 for a hexagonal cell, where the skipped pair costs three w
  // layers each.
  const double scale = 6.0 / used;
  for (int u = 0; u < 3; u++)
    for (int v = 0; v < 3; v++)
      for (int w = 0; w < 3; w++) coef[u][v][w] *= scale;
}

void VolData_Smoothing(UnitCell &cell, std::vector<float> &values, int *n) {
  if (n[0] <= 0 || n[1] <= 0 || n[2] <= 0) return;
  const long sx = n[0] + 1, sy = n[1] + 1, sz = n[2] + 1;
  if ((long)values.size() < sx * sy * sz) return;

  double coef[3][3][3];
  // The 1.0 is arbitrary here: h and the common scale cancel when the face weights are normalised.
  make_laplacian_grid(cell, n, coef, 1.0);
  // Only the six face neighbours take part, normalised to a sum of 1.
  const double face = std::fabs(coef[0][1][1]) + std::fabs(coef[2][1][1]) +
                      std::fabs(coef[1][0][1]) + std::fabs(coef[1][2][1]) +
                      std::fabs(coef[1][1][0]) + std::fabs(coef[1][1][2]);
  for (int u = 0; u < 3; u++)
    for (int v = 0; v < 3; v++)
      for (int w = 0; w < 3; w++) {
        const int off = (u != 1) + (v != 1) + (w != 1);
        coef[u][v][w] = (off == 1 && face > 0.0) ? std::fabs(coef[u][v][w]) / face : 0.0;
      }
  // A diagnostic listing of the stencil for whoever runs this from a
  // terminal; the library's own output page does not show it.
  for (int u = 0; u < 3; u++)
    for (int v = 0; v < 3; v++)
      std::fprintf(stdout, "%9.6f %9.6f %9.6f\n", coef[u][v][0], coef[u][v][1], coef[u][v][2]);

  // Only the offsets with a non-zero coefficient can contribute.
  struct Tap {
    int dx, dy, dz;
    double c;
  };
  Tap taps[27];
  int ntaps = 0;
  for (int u = 0; u < 3; u++)
    for (int v = 0; v < 3; v++)
      for (int w = 0; w < 3; w++)
        if (coef[u][v][w] != 0.0) taps[ntaps++] = {u - 1, v - 1, w - 1, coef[u][v][w]};

  // The remainder of a negative number is negative in C++: -1 with nn = 8 gives -1, then 7.
  auto wrap = [](long i, long nn) { return ((i % nn) + nn) % nn; };
  std::vector<float> out(values.size());
  const float *f = values.data();
  for (long z = 0; z < sz; z++)
    for (long y = 0; y < sy; y++)
      for (long x = 0; x < sx; x++) {
        const long at = x + sx * (y + sy * z);
        const float f0 = f[at];
        float sum = 0.0f;
        double wsum = 0.0;
        for (int t = 0; t < ntaps; t++) {
          const long xp = wrap(x + taps[t].dx, n[0]), yp = wrap(y + taps[t].dy, n[1]),
                     zp = wrap(z + taps[t].dz, n[2]);
          const long xm = wrap(x - taps[t].dx, n[0]), ym = wrap(y - taps[t].dy, n[1]),
                     zm = wrap(z - taps[t].dz, n[2]);
          const float fp = f[xp + sx * (yp + sy * zp)];
          const float fm = f[xm + sx * (ym + sy * zm)];
          // The weight grows with how far f0 lies from the mean of the opposite pair, so a linear
          // run along an axis adds nothing.
          const double w = taps[t].c * std::fabs((fp + fm) / 2.0 - f0);
          sum += (float)(fp * w);
          wsum += w;
        }
        // With f0 = 0, x neighbours 2 and 4 and the rest 0, the weighted mean is 3 and the result
        // 1.5. Zero total weight keeps f0.
        out[at] = wsum > 0.0 ? (float)((f0 + sum / wsum) / 2.0) : f0;
      }
  // Results go to a separate buffer because later points still read the old values.
  values.swap(out);
}
