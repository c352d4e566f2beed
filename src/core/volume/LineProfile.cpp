/*
 * Samples volumetric data at evenly spaced points on a straight line between two fractional
 * positions and writes them as text, one distance and value per row. The data are checked first,
 * then the matrices are updated, and the output goes through an AtomicWrite that is committed at
 * the end. The result is 1 on success and 0 after a printed message.
 */
#include "core/volume/LineProfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/model/Crystal.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/util/AtomicWrite.h"
#include "core/util/IO.h"
#include "core/volume/Slice2D.h"

namespace {

void Cartesian(const UnitCell &cell, const double *f, double *c) {
  for (int i = 0; i < 3; i++)
    c[i] = cell.c2o_(i, 0) * f[0] + cell.c2o_(i, 1) * f[1] + cell.c2o_(i, 2) * f[2];
}

}  // namespace

int exportLineProfile(const std::string &path, Crystal &phase, int count, float *ends) {
  const VolData *vol = phase.volData_.get();
  // The sampler gets just a bare pointer and n_, so the array size must agree with the grid
  // beforehand.
  if (!vol || !vol->HasData() || vol->data_.size() != vol->ExpectedSize()) {
    IO::PrintError("Failed to write %s\n\nThe phase has no volumetric data.\n", path.c_str());
    return 0;
  }
  phase.cell_.UpdateMatrices();
  const double p1[3] = {ends[0], ends[1], ends[2]};
  double c1[3];
  Cartesian(phase.cell_, p1, c1);
  // An existing file is replaced only when all of the profile was written;
  // a folder of that name is never replaced.
  struct stat st;
  const bool folder = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  AtomicWrite out(path);
  FILE *f = folder ? nullptr : out.file();
  if (!f) {
    IO::PrintError("Failed to write %s\n\n%s.\n", path.c_str(),
                   folder ? std::strerror(EISDIR) : out.Reason().c_str());
    return 0;
  }
  std::fprintf(f, "%s\n", phase.title_.c_str());
  std::fprintf(f, "Point 1: %8.5f %8.5f %8.5f\n", ends[0], ends[1], ends[2]);
  std::fprintf(f, "Point 2: %8.5f %8.5f %8.5f\n", ends[3], ends[4], ends[5]);
  // A count of zero or less still produces the header, with no rows after it.
  std::fprintf(f, "%d\n", count);
  for (int i = 0; i < count; i++) {
    // A single sample lies at the first point.
    const double t = count > 1 ? (double)i / (double)(count - 1) : 0.0;
    double p[3], c[3];
    float pf[3];
    for (int k = 0; k < 3; k++) {
      // With count 5, i = 1 gives t = 0.25 and i = 4 gives 1, so both end points are sampled.
      p[k] = ends[k] + ((double)ends[3 + k] - ends[k]) * t;
      pf[k] = (float)p[k];
    }
    const float value = Calc_Physical_Value_at(pf, vol->data_.data(), vol->n_);
    Cartesian(phase.cell_, p, c);
    // Measured between Cartesian points, because fractional differences are not lengths in a
    // skewed cell.
    const double d = std::sqrt((c[0] - c1[0]) * (c[0] - c1[0]) + (c[1] - c1[1]) * (c[1] - c1[1]) +
                               (c[2] - c1[2]) * (c[2] - c1[2]));
    std::fprintf(f, "%14.6E %14.6E\n", d, (double)value);
  }
  if (!out.Commit()) {
    IO::PrintError("Failed to write %s\n\n%s.\n", path.c_str(), out.Reason().c_str());
    return 0;
  }
  return 1;
}
