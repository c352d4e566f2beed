// The ".hkl" reflection layout: F(000) on content line 2, then reflection
// lines "h k l Ao Bo Ac Bc" with observed and calculated structure factors
// as real and imaginary parts.
#include <cstdio>
#include <string>

#include "core/diffraction/ReflectionFile.h"
#include "core/util/LineNumbers.h"

int readHKLreflections(FILE *file, ObjVector<StructureFactor> &list, double &f000, int choice) {
  char line[150];
  long at = 0;
  ObjVector<StructureFactor> read;
  double f000Read = 0.0;
  bool haveF000 = false;
  std::string bad;
  for (int n = 0; ReadContentLine(file, line, &at); n++) {
    if (n == 2) {
      // Up to two numbers; text there (or none) counts as 0.
      double v[2] = {0.0, 0.0};
      ReadLineNumbers(line, v, 2, &bad);
      if (IsDamagedNumber(bad.data(), bad.size())) return DamagedReflectionNumber(at, bad.data(), bad.size());
      f000Read = choice == SF_CHOICE_DIFFERENCE ? 0.0 : v[0] + v[1];
      haveF000 = true;
    } else if (n > 2) {
      // A line of fewer than seven numbers, or of text, gives no record.
      long hkl[3];
      double v[4];
      const char *rest;
      const bool ok = ReadLineIntegers(line, hkl, 3, &bad, &rest) == 3 && ReadLineNumbers(rest, v, 4, &bad) == 4;
      if (!ok) {
        if (IsDamagedNumber(bad.data(), bad.size()) || IsNumberWord(bad.data(), bad.size()))
          return DamagedReflectionNumber(at, bad.data(), bad.size());
        continue;
      }
      const double Ao = v[0], Bo = v[1], Ac = v[2], Bc = v[3];
      if (choice == SF_CHOICE_DIFFERENCE)
        AppendFileReflection(read, hkl[0], hkl[1], hkl[2], Ao - Ac, Bo - Bc);
      else if (choice == SF_CHOICE_OBSERVED)
        AppendFileReflection(read, hkl[0], hkl[1], hkl[2], Ao, Bo);
      else
        AppendFileReflection(read, hkl[0], hkl[1], hkl[2], Ac, Bc);
    }
  }
  if (haveF000) f000 = f000Read;
  list.append(read);
  return 0;
}
