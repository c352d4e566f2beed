// The reflection table written from a computed reflection list.
//
// A reflection of d below half the wavelength has no diffraction angle
// (sin theta would pass 1), so it has neither 2-theta nor a corrected
// intensity. Its row keeps h, k, l, d and F, which the Fourier synthesis
// import reads, and shows "-" in those two columns, as the reflection
// table on screen does: the reflection readers stop a row's numbers at a
// word that is no number, so every row written is read back.
#include <cmath>
#include <cstdio>

#include "core/diffraction/ReflectionPowder.h"
#include "core/util/AtomicWrite.h"
#include "core/util/IO.h"

namespace {

// A column of the table: the number with "%10.5f", or "-" right-aligned in
// the same width when there is no number.
void PutColumn(FILE *file, double v) {
  if (std::isfinite(v))
    std::fprintf(file, " %10.5f", v);
  else
    std::fprintf(file, " %10s", "-");
}

}  // namespace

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
  unsigned long noAngle = 0, noValue = 0;
  for (unsigned long i = 0; i < list.size(); i++) {
    const ReflectionPowder &r = *list[i];
    int h[3] = {0, 0, 0};
    if (r.equiv_.rows() > 0 && r.equiv_.width_ >= 3)
      for (int k = 0; k < 3; k++) h[k] = r.equiv_.row(0)[k];
    const int M = (int)r.equiv_.rows();
    const double d = 1.0 / r.g_;
    const double absF = std::sqrt(r.F_[0] * r.F_[0] + r.F_[1] * r.F_[1]);
    // A reflection without a spacing or a structure factor has nothing a
    // reader could take: it is left out, and counted below.
    if (!std::isfinite(d) || !std::isfinite(absF)) {
      noValue++;
      continue;
    }
    const double I = M * scale * r.F2_ * r.correction_ * r.weight_;
    if (!std::isfinite(r.twoTheta_) || !std::isfinite(I)) noAngle++;
    std::fprintf(file, "%4d %4d %4d %10.6f %12.6f %12.6f %12.6g", h[0], h[1], h[2], d, r.F_[0],
                 r.F_[1], absF);
    PutColumn(file, r.twoTheta_);
    PutColumn(file, I);
    if (withIds == 1)
      std::fprintf(file, " %4d %5d %5d\n", M, r.wavelengthIndex_ + 1, r.phaseIndex_ + 1);
    else
      std::fprintf(file, " %4d\n", M);
  }
  if (!out.Commit()) {
    IO::PrintError("The file could not be saved.\n%s\n\n%s.\n", path.c_str(),
                   out.Reason().c_str());
    return -5;
  }
  if (noAngle > 0)
    IO::Printf("%lu reflection(s) have no diffraction angle or no intensity at the wavelength "
               "(d below half of it): what they lack is written as \"-\".\n",
               noAngle);
  if (noValue > 0)
    IO::Printf("%lu reflection(s) without a finite d or structure factor were left out of the "
               "table.\n",
               noValue);
  return 0;
}
