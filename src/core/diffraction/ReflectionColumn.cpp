// Plain column text: "h k l Fo Fc A B x" a line, the phase of the
// calculated structure factor given by A + iB, the last column unused.
#include <cmath>
#include <cstdio>

#include "core/diffraction/ReflectionFile.h"

void readColumnReflections(FILE *file, ObjVector<StructureFactor> &list, int choice) {
  char line[150];
  while (ReadContentLine(file, line)) {
    double v[8];
    if (std::sscanf(line, "%lf%lf%lf%lf%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                    &v[6], &v[7]) != 8)
      continue;
    bool usable = true;
    long idx[3];
    for (int i = 0; i < 3; i++) {
      if (!(std::fabs(v[i]) <= kMaxFileIndex)) usable = false;
      else idx[i] = (long)std::floor(v[i] + 0.5);
    }
    if (!usable) continue;
    // A phase pair (0, 0) has no direction; it counts as phase 0.
    double ua = 1.0, ub = 0.0;
    const double r = std::sqrt(v[5] * v[5] + v[6] * v[6]);
    if (r > 0.0 && std::isfinite(r)) {
      ua = v[5] / r;
      ub = v[6] / r;
    }
    const double Fo = v[3], Fc = v[4];
    const double m = choice == SF_CHOICE_DIFFERENCE ? Fo - Fc
                     : choice == SF_CHOICE_OBSERVED ? Fo
                                                    : Fc;
    AppendFileReflection(list, idx[0], idx[1], idx[2], m * ua, m * ub);
  }
}
