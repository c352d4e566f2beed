// The turn a rotate button or key must give the view, written out: the
// right-handed rotation by `angle` radians about the x (0), y (1) or z (2)
// axis of the screen, applied after the view's own rotation (new = R · old),
// with R as the textbook gives it, not computed by the program's matrices.
#pragma once

#include <cmath>

#include "core/math/Matrix4D.h"

inline Matrix4D AxisTurned(const Matrix4D &view, int axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double turns[3][3][3] = {
      {{1, 0, 0}, {0, c, -s}, {0, s, c}},
      {{c, 0, s}, {0, 1, 0}, {-s, 0, c}},
      {{c, -s, 0}, {s, c, 0}, {0, 0, 1}},
  };
  const double(&r)[3][3] = turns[axis];
  Matrix4D out = view;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) {
      double sum = 0;
      for (int k = 0; k < 3; k++) sum += r[i][k] * view(k, j);
      out(i, j) = sum;
    }
  return out;
}
