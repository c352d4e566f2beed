/*
 * Fills a 3x3x3 stencil in which each neighbour is weighted by the inverse square of its distance
 * in units of u. The cell's c2o_ must already match its parameters, since it is read here without
 * a refresh.
 */
#include "core/volume/Laplacian.h"

#include <cmath>

#include "core/model/UnitCell.h"

void make_laplacian_grid(UnitCell &cell, int *n, double c[3][3][3], double u) {
  constexpr double kEps = 1.1920928955078125e-07;  // 2^-23
  for (int a = 0; a < 3; a++)
    for (int b = 0; b < 3; b++)
      for (int d = 0; d < 3; d++) c[a][b][d] = 0.0;
  const float *p = cell.cellParam_;
  const bool hexagonal = std::fabs(p[0] - p[1]) < kEps && std::fabs(p[5] - 120.0f) < kEps;
  int used = 0;
  for (int d1 = -1; d1 <= 1; d1++)
    for (int d2 = -1; d2 <= 1; d2++)
      for (int d3 = -1; d3 <= 1; d3++) {
        if (d1 == 0 && d2 == 0 && d3 == 0) continue;
        // At 120 degrees a-b is the long diagonal; dropping its six neighbours leaves 20, so the
        // scale is 6/20, not 6/26.
        if (hexagonal && d1 * d2 == -1) continue;
        const double f[3] = {(double)d1 / n[0], (double)d2 / n[1], (double)d3 / n[2]};
        double len2 = 0.0;
        for (int i = 0; i < 3; i++) {
          double x = 0.0;
          for (int j = 0; j < 3; j++) x += cell.c2o_(i, j) * f[j];
          len2 += x * x;
        }
        const double t = std::sqrt(len2) / u;
        c[d1 + 1][d2 + 1][d3 + 1] += 1.0 / (t * t);
        // The centre balances the neighbours, so constant data give zero up to rounding.
        c[1][1][1] -= 1.0 / (t * t);
        used++;
      }
  const double scale = used ? 6.0 / used : 0.0;
  for (int a = 0; a < 3; a++)
    for (int b = 0; b < 3; b++)
      for (int d = 0; d < 3; d++) c[a][b][d] *= scale;
}
