#include "core/formats/GsasText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/model/Crystal.h"
#include "core/util/AtomicWrite.h"
#include "core/util/KeptDigits.h"
#include "core/volume/TextGrid.h"

namespace {

// snprintf's count cut to what the buffer received (a huge value or
// uncertainty is cut off rather than written past the buffer).
int Written(int n, size_t room) {
  if (n < 0) return 0;
  return static_cast<size_t>(n) < room ? n : static_cast<int>(room - 1);
}

}  // namespace

int putValueAndSu(char *buffer, int width, float value, float su) {
  const size_t room = static_cast<size_t>(width > 0 ? width : 0) + 8;
  const double s = su;
  if (!(s >= 1e-7)) return Written(std::snprintf(buffer, room, "%*.6f    ", width, value), room);
  // The rule of 19 to six decimals; an uncertainty beyond a billion is
  // written as a billion.
  int e = 0;
  const int p = getPrecision(s, e, 6);
  e = std::min(e, 1000000000);
  if (e == 0) return Written(std::snprintf(buffer, room, "%*.6f    ", width, value), room);
  const int pad = 7 - p - e / 10;
  return Written(std::snprintf(buffer, room, "%*.*f(%i)%*s", width + p - 6, p, value, e,
                               pad > 0 ? pad : 0, ""),
                 room);
}

int exportGSASfile(const std::string &path, Crystal &phase) {
  // The GSAS text grid is the periodic text grid: the repeated last plane of
  // each axis is left out.
  // An existing file is replaced only when all of the grid was written.
  AtomicWrite out(path);
  if (!out.file()) return EOF;
  const bool written = WriteGridText(out.file(), phase, false);
  return written && out.Commit() ? 0 : EOF;
}
