// The reflection table written from a computed reflection list.
#include <cmath>
#include <cstdio>

#include "core/diffraction/ReflectionPowder.h"
#include "core/util/AtomicWrite.h"
#include "core/util/IO.h"

int ReflectionPowder::ExportData(const std::string &path, ObjVector<ReflectionPowder> &list,
                                 double scale, int withIds) {
  // The table replaces an existing file only when all of it was written.
  AtomicWrite out(path);
  FILE *file = out.file();
  if (!file) {
    IO::PrintError("The file could not be saved.\n%s\n\n%s.\n", path.c_str(),
                   out.Reason().c_str());
    return -5;
  }
  if (withIds == 1)
    std::fprintf(file, "%4s %4s %4s      %s %12s %12s %12s         %s %10s %4s %5s %5s\n", "h",
                 "k", "l", "d (Å)", "F(real)", "F(imag)", "|F|", "2θ", "I", "M", "ID(λ)",
                 "Phase");
  else
    std::fprintf(file, "%4s %4s %4s      %s %12s %12s %12s         %s %10s %4s\n", "h", "k",
                 "l", "d (Å)", "F(real)", "F(imag)", "|F|", "2θ", "I", "M");
  for (unsigned long i = 0; i < list.size(); i++) {
    const ReflectionPowder &r = *list[i];
    int h[3] = {0, 0, 0};
    if (r.equiv_.rows() > 0 && r.equiv_.width_ >= 3)
      for (int k = 0; k < 3; k++) h[k] = r.equiv_.row(0)[k];
    const int M = (int)r.equiv_.rows();
    const double I = M * scale * r.F2_ * r.correction_ * r.weight_;
    const double absF = std::sqrt(r.F_[0] * r.F_[0] + r.F_[1] * r.F_[1]);
    if (withIds == 1)
      std::fprintf(file, "%4d %4d %4d %10.6f %12.6f %12.6f %12.6g %10.5f %10.5f %4d %5d %5d\n",
                   h[0], h[1], h[2], 1.0 / r.g_, r.F_[0], r.F_[1], absF, r.twoTheta_, I, M,
                   r.wavelengthIndex_ + 1, r.phaseIndex_ + 1);
    else
      std::fprintf(file, "%4d %4d %4d %10.6f %12.6f %12.6f %12.6g %10.5f %10.5f %4d\n", h[0],
                   h[1], h[2], 1.0 / r.g_, r.F_[0], r.F_[1], absF, r.twoTheta_, I, M);
  }
  if (!out.Commit()) {
    IO::PrintError("The file could not be saved.\n%s\n\n%s.\n", path.c_str(),
                   out.Reason().c_str());
    return -5;
  }
  return 0;
}
