#include "core/formats/LatticeRotation.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/MatrixD.h"

// A singular or shearing matrix makes no group of finite order.
bool IsLatticeRotation(const MatrixD &op) {
  long r[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      const double v = op(i, j);
      if (!(std::fabs(v) <= 8.0) || std::fabs(v - std::nearbyint(v)) > 1e-6) return false;
      r[i][j] = std::lround(v);
    }
  const long det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                   r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                   r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
  if (det != 1 && det != -1) return false;
  // The powers of the proper part R det(R) up to the twelfth: the first
  // that is the identity gives its order. The entries of a matrix of no
  // finite order grow; they are stopped well before they overflow.
  long p[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 1; k <= 12; k++) {
    long q[3][3] = {};
    bool identity = true, small = true;
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) {
        for (int l = 0; l < 3; l++) q[i][j] += p[i][l] * r[l][j] * det;
        identity = identity && q[i][j] == (i == j ? 1 : 0);
        small = small && std::labs(q[i][j]) <= 1000000;
      }
    if (identity) return k == 1 || k == 2 || k == 3 || k == 4 || k == 6;
    if (!small) return false;
    std::memcpy(p, q, sizeof p);
  }
  return false;
}
