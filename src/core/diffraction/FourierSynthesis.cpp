// Densities from structure factors and structure factors from densities on
// the phase's grid (layout and conventions in FourierGrid.h).
#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "core/diffraction/PhaseDensity.h"
#include "core/diffraction/StructureFactor.h"
#include "core/model/Crystal.h"
#include "core/util/IO.h"
#include "FourierGrid.h"

using namespace fouriergrid;

namespace {

// Fourier coefficients of a whole grid: the values times the voxel volume,
// transformed forward into buf. False when the buffer could not be had or
// FFTW cannot plan the transform.
bool TransformGrid(const VolData &vol, double cellVolume, FftBuffer &buf) {
  if (!buf.ok()) return false;
  ReadGrid(vol, buf, cellVolume / ((double)vol.n_[0] * vol.n_[1] * vol.n_[2]));
  return buf.Forward();
}

}  // namespace

void FourierSynthesis(Crystal &phase, double f000, ObjVector<StructureFactor> &list, int mode) {
  VolData &vol = GridOf(phase);
  if (!UsableGrid(vol)) return;
  const int nx = vol.n_[0], ny = vol.n_[1], nz = vol.n_[2];
  FftBuffer buf(nx, ny, nz);
  if (!buf.ok()) return;
  fftw_complex *c = buf.complex();
  c[0][0] = f000;

  const int kind = mode / 2;
  double order = 0.0;
  const double D = AskOrder(kind, f000, order);

  // Structure factors computed with anomalous scattering give F(h) and
  // F(-h) each: the map is the real part of the sum over both. Any other
  // list (read from a file, or without f'') takes F(-h) = conj F(h).
  bool anomalous = false;
  for (unsigned long r = 0; r < list.size() && !anomalous; r++)
    anomalous = (list[r]->flags_ & StructureFactor::ANOMALOUS) != 0;
  if (anomalous) {
    BothSides sides(buf);
    if (!sides.ok()) return;
    for (unsigned long r = 0; r < list.size(); r++) sides.Store(*list[r], kind, order, D);
    sides.Merge();
  } else {
    for (unsigned long r = 0; r < list.size(); r++)
      StoreCoefficients(buf, *list[r], kind, order, D);
  }

  if (!buf.Inverse()) return;
  const double invV = 1.0 / phase.cell_.c2o_.Determinant();
  WriteGrid(vol, buf, invV);
}

void CalcPattersonDensity(Crystal &phase) {
  VolData &vol = GridOf(phase);
  if (!UsableGrid(vol) || vol.data_.size() < vol.ExpectedSize()) return;
  const int nx = vol.n_[0], ny = vol.n_[1], nz = vol.n_[2];
  const double V = phase.cell_.c2o_.Determinant();
  FftBuffer buf(nx, ny, nz);
  if (!TransformGrid(vol, V, buf)) return;
  fftw_complex *c = buf.complex();
  const size_t count = (size_t)nz * ny * buf.half_;
  for (size_t i = 0; i < count; i++) {
    c[i][0] = c[i][0] * c[i][0] + c[i][1] * c[i][1];
    c[i][1] = 0.0;
  }
  if (!buf.Inverse()) return;
  WriteGrid(vol, buf, 1.0 / V);
}

void Crystal::CalcStructureFactorsVol(ObjVector<StructureFactor> &list,
                                      const ObjVector<Element> &, const ArrVector<float> &, int) {
  VolData &vol = GridOf(*this);
  if (!UsableGrid(vol) || vol.data_.size() < vol.ExpectedSize()) return;
  const int nx = vol.n_[0], ny = vol.n_[1], nz = vol.n_[2];
  const double V = cell_.c2o_.Determinant();
  FftBuffer buf(nx, ny, nz);
  if (!TransformGrid(vol, V, buf)) return;
  const fftw_complex *c = buf.complex();
  for (unsigned long r = 0; r < list.size(); r++) {
    StructureFactor &sf = *list[r];
    if (sf.equiv_.rows() == 0 || sf.equiv_.width_ != 3) continue;
    const int *h = sf.equiv_.row(0);
    if (std::abs(h[0]) > nx / 2 || std::abs(h[1]) > ny / 2 || std::abs(h[2]) > nz / 2) continue;
    const int sign = h[0] < 0 ? -1 : 1;
    const double *v = c[buf.ComplexIndex(std::abs(h[0]), h[1] * sign, h[2] * sign)];
    sf.F_[0] = v[0];
    sf.F_[1] = h[0] < 0 ? v[1] : -v[1];
    // A real density obeys Friedel's law.
    sf.flags_ &= ~StructureFactor::ANOMALOUS;
  }
}
