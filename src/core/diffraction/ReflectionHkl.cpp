// The ".hkl" reflection layout: F(000) on content line 2, then reflection
// lines "h k l Ao Bo Ac Bc" with observed and calculated structure factors
// as real and imaginary parts.
#include <cstdio>

#include "core/diffraction/ReflectionFile.h"

void readHKLreflections(FILE *file, ObjVector<StructureFactor> &list, double &f000, int choice) {
  char line[150];
  for (int n = 0; ReadContentLine(file, line); n++) {
    if (n == 2) {
      double a = 0.0, b = 0.0;
      std::sscanf(line, "%lf%lf", &a, &b);
      f000 = choice == SF_CHOICE_DIFFERENCE ? 0.0 : a + b;
    } else if (n > 2) {
      long h, k, l;
      double Ao, Bo, Ac, Bc;
      if (std::sscanf(line, "%ld%ld%ld%lf%lf%lf%lf", &h, &k, &l, &Ao, &Bo, &Ac, &Bc) != 7)
        continue;
      if (choice == SF_CHOICE_DIFFERENCE)
        AppendFileReflection(list, h, k, l, Ao - Ac, Bo - Bc);
      else if (choice == SF_CHOICE_OBSERVED)
        AppendFileReflection(list, h, k, l, Ao, Bo);
      else
        AppendFileReflection(list, h, k, l, Ac, Bc);
    }
  }
}
