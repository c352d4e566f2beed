#include "core/formats/GsasText.h"

#include <cmath>
#include <cstdio>

#include "core/model/Crystal.h"
#include "core/util/AtomicWrite.h"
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
  int p = 0;
  float u = su;
  if (s < 1.9e-5) { p = 6; u = su * 1e6f; }
  else if (s < 1.9e-4) { p = 5; u = su * 1e5f; }
  else if (s < 0.0019) { p = 4; u = su * 1e4f; }
  else if (s < 0.019) { p = 3; u = su * 1e3f; }
  else if (s < 0.19) { p = 2; u = su * 100.0f; }
  else if (s < 1.9) { p = 1; u = su * 10.0f; }
  // The scaled uncertainty is a whole number of last digits up to float
  // noise (0.0012 scaled by 1e4 is 12.000001 in single precision): such
  // noise must not raise the digit by one.
  // An uncertainty beyond a billion is written as a billion.
  const double scaled = std::fmin(static_cast<double>(u), 1e9);
  const int e = static_cast<int>(std::ceil(scaled - 1e-5 * (scaled > 1.0 ? scaled : 1.0)));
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
