#include "core/diffraction/ObsDataPowder.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>

#include "core/diffraction/ReflectionPowder.h"
#include "core/util/AtomicWrite.h"
#include "core/util/IO.h"

const char *const ObsDataPowder::exportExt = "(*.int)|*.int|(*.xy)|*.xy";

void ObsDataPowder::ResetData(double x0, double x1, double step) {
  const size_t n = obs_.size();
  size_t count = 0;
  if (n > 0) {
    // The points of the observed pattern stay.
    count = n;
    diff_.resize(n, 0.0);
  } else {
    const double q = std::ceil((x1 - x0) / step);
    if (std::isfinite(x0) && q > 0.0 && q <= (double)kMaxPoints) count = (size_t)q;
    x_.resize(count);
    double x = x0;
    for (size_t i = 0; i < count; i++, x += step) x_[i] = x;
    // Without observed intensities there is no difference curve; a longer
    // one left from an earlier pattern would no longer match the points.
    diff_.clear();
  }
  // An observed pattern whose point count disagrees with its intensities
  // (it cannot come from a reader) is cut to the shorter of the two.
  if (x_.size() < count) count = x_.size();
  calc_.assign(count, 0.0);
  corr_.assign(count, 1.0);
  bkg_.resize(count, 0.0);
  std::fill(diff_.begin(), diff_.end(), 0.0);
}

unsigned ObsDataPowder::FindIndex(double x) const {
  size_t lo = 0, hi = x_.size();
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (x > x_[mid]) lo = mid;
    else hi = mid;
  }
  return (unsigned)lo;
}

void ObsDataPowder::Calculate(ObjVector<Reflection> &list, double) {
  const long n = (long)calc_.size();
  for (unsigned long i = 0; i < list.size(); i++) {
    const ReflectionPowder *r = dynamic_cast<const ReflectionPowder *>(list[i]);
    if (!r || r->profile_.empty() || r->firstPoint_ < 0 || r->firstPoint_ >= n) continue;
    const long len = std::min((long)r->profile_.size(), n - r->firstPoint_);
    const double a = r->F2_ * (double)r->equiv_.rows();
    cblas_daxpy((int)len, a, r->profile_.data(), 1, calc_.data() + r->firstPoint_, 1);
  }
}

void ObsDataPowder::ScaleYc(double s) {
  const double target = obs_.empty() ? s : iScale_;
  double m = 0.0;
  for (double v : calc_)
    if (v > m) m = v;
  // A pattern with no positive value (no peak inside the range) cannot be
  // scaled; it is left as it is.
  if (m > 0.0 && std::isfinite(m)) {
    const double q = target / m;
    for (double &v : calc_) v = q * v;
  }
  iScale_ = target;
  const size_t nb = std::min(calc_.size(), bkg_.size());
  for (size_t i = 0; i < nb; i++) calc_[i] += bkg_[i];
  if (!diff_.empty()) {
    const size_t nd = std::min(diff_.size(), std::min(obs_.size(), calc_.size()));
    for (size_t i = 0; i < nd; i++) diff_[i] = obs_[i] - calc_[i];
  }
}

int ObsDataPowder::ExportData(int kind, const std::string &path) {
  if (kind == 0) return ExportDataINT(path);
  if (kind == 1) return ExportDataXY(path);
  return -1;
}

int ObsDataPowder::ExportDataINT(const std::string &path) { return Export(path, true); }
int ObsDataPowder::ExportDataXY(const std::string &path) { return Export(path, false); }

namespace {

// The file asked for and the system's reason; -1.
int NotSaved(const std::string &path, const AtomicWrite &out) {
  IO::PrintError("The file could not be saved.\n%s\n\n%s.\n", path.c_str(), out.Reason().c_str());
  return -1;
}

}  // namespace

int ObsDataPowder::Export(const std::string &path, bool header) {
  // An existing file is replaced only when all of the new one was written.
  AtomicWrite out(path);
  FILE *f = out.file();
  if (!f) return NotSaved(path, out);
  const size_t n = x_.size();
  if (header) std::fprintf(f, "GENERAL$\n%d\n", (int)n);
  const bool observed = !obs_.empty();
  for (size_t i = 0; i < n; i++) {
    const double b = i < bkg_.size() ? bkg_[i] : 0.0;
    if (observed) {
      const double y = i < obs_.size() ? obs_[i] : 0.0;
      std::fprintf(f, header ? "%10.6f %12.5f\n" : "%9.5f %12.5f\n", x_[i], y);
    } else {
      const double y = i < calc_.size() ? calc_[i] : 0.0;
      std::fprintf(f, header ? "%10.6f %12.5f %12.5f\n" : "%9.5f %12.5f %12.5f\n", x_[i], y, b);
    }
  }
  return out.Commit() ? 0 : NotSaved(path, out);
}
