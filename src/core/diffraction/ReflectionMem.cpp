// The ".mem" and ".fos" reflection layouts: F(000) on a fixed content line,
// then a count and that many reflection lines with F as real and imaginary
// parts.
#include <cstdio>
#include <string>

#include "core/diffraction/ReflectionFile.h"
#include "core/util/LineNumbers.h"

namespace {

// The numbers a reflection line begins with: h, k and l, then up to four
// values; how many read before the first word that is missing or no
// number. -1 when that word is a damaged number (`bad` gets it): an index
// that is a number but no integer ("1.5") counts as one.
int RecordNumbers(const char *line, long *hkl, double *v, std::string &bad) {
  const char *rest;
  const size_t indices = ReadLineIntegers(line, hkl, 3, &bad, &rest);
  if (indices < 3) {
    if (IsDamagedNumber(bad.data(), bad.size()) || IsNumberWord(bad.data(), bad.size())) return -1;
    return static_cast<int>(indices);
  }
  const size_t values = ReadLineNumbers(rest, v, 4, &bad);
  if (IsDamagedNumber(bad.data(), bad.size())) return -1;
  return static_cast<int>(3 + values);
}

// Reads F(000) from content line f000Line, the count from the next one and
// as many reflection lines after it. `minFields` numbers of
// "h k l re im x y" make a record; `sumAlways`: F(000) is the sum of the
// first two numbers (a missing one counts as 0); otherwise the sum only
// when three numbers read, else the first.
int ReadCounted(FILE *file, ObjVector<StructureFactor> &list, double &f000, int f000Line,
                int minFields, bool sumAlways) {
  char line[150];
  long count = 0, left = 0, at = 0;
  ObjVector<StructureFactor> read;
  double f000Read = 0.0;
  bool haveF000 = false;
  std::string bad;
  for (int n = 0; ReadContentLine(file, line, &at); n++) {
    if (n == f000Line) {
      double v[3] = {0.0, 0.0, 0.0};
      const size_t got = ReadLineNumbers(line, v, 3, &bad);
      if (IsDamagedNumber(bad.data(), bad.size())) return DamagedReflectionNumber(at, bad.data(), bad.size());
      f000Read = sumAlways || got == 3 ? v[0] + v[1] : v[0];
      haveF000 = true;
    } else if (n == f000Line + 1) {
      // A count of text (or none) reads no records.
      if (ReadLineIntegers(line, &count, 1, &bad) == 1) {
        if (count > 0) left = count;
      } else if (IsDamagedNumber(bad.data(), bad.size()) || IsNumberWord(bad.data(), bad.size())) {
        return DamagedReflectionNumber(at, bad.data(), bad.size());
      }
    } else if (n > f000Line + 1 && left > 0) {
      left--;
      long hkl[3];
      double v[4];
      const int got = RecordNumbers(line, hkl, v, bad);
      if (got < 0) return DamagedReflectionNumber(at, bad.data(), bad.size());
      if (got >= minFields) AppendFileReflection(read, hkl[0], hkl[1], hkl[2], v[0], v[1]);
    }
  }
  if (haveF000) f000 = f000Read;
  list.append(read);
  return 0;
}

}  // namespace

int readMEMreflections(FILE *file, ObjVector<StructureFactor> &list, double &f000) {
  return ReadCounted(file, list, f000, 4, 6, false);
}

int readFOSreflections(FILE *file, ObjVector<StructureFactor> &list, double &f000) {
  return ReadCounted(file, list, f000, 5, 5, true);
}
