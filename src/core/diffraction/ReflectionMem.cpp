// The ".mem" and ".fos" reflection layouts: F(000) on a fixed content line,
// then a count and that many reflection lines with F as real and imaginary
// parts.
#include <cstdio>

#include "core/diffraction/ReflectionFile.h"

namespace {

// Reads F(000) from content line f000Line, the count from the next one and
// as many reflection lines after it. `minFields` fields of
// "%ld%ld%ld%lf%lf%lf%lf" make a record; `sumAlways`: F(000) is the sum of
// the first two numbers (a missing one counts as 0); otherwise the sum only
// when three numbers read, else the first.
void ReadCounted(FILE *file, ObjVector<StructureFactor> &list, double &f000, int f000Line,
                 int minFields, bool sumAlways) {
  char line[150];
  long count = 0, left = 0;
  for (int n = 0; ReadContentLine(file, line); n++) {
    if (n == f000Line) {
      double a = 0.0, b = 0.0, c = 0.0;
      const int read = std::sscanf(line, "%lf%lf%lf", &a, &b, &c);
      f000 = sumAlways || read == 3 ? a + b : a;
    } else if (n == f000Line + 1) {
      if (std::sscanf(line, "%ld", &count) == 1 && count > 0) left = count;
    } else if (n > f000Line + 1 && left > 0) {
      left--;
      long h, k, l;
      double re, im, x, y;
      const int read = std::sscanf(line, "%ld%ld%ld%lf%lf%lf%lf", &h, &k, &l, &re, &im, &x, &y);
      if (read >= minFields) AppendFileReflection(list, h, k, l, re, im);
    }
  }
}

}  // namespace

void readMEMreflections(FILE *file, ObjVector<StructureFactor> &list, double &f000) {
  ReadCounted(file, list, f000, 4, 6, false);
}

void readFOSreflections(FILE *file, ObjVector<StructureFactor> &list, double &f000) {
  ReadCounted(file, list, f000, 5, 5, true);
}
