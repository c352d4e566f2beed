// The sum of one site's contribution over the equivalents of one
// reflection, shared by the site's own operations and the phase's loop.
#pragma once

#include <cmath>

#include "base/Vec3.h"
#include "core/diffraction/StructureFactor.h"
#include "core/model/Element.h"
#include "core/model/XSite.h"

class Crystal;

namespace sfsum {

// s^2 = (sin theta / lambda)^2 = |g|^2 / 4.
inline double S2(const StructureFactor &sf) { return sf.g_ * sf.g_ * 0.25; }

// The five-Gaussian form factor of the element at s^2.
inline double FormFactor(const Element &e, double s2) {
  return e.ab_[0] * std::exp(-e.ab_[1] * s2) + e.ab_[2] * std::exp(-e.ab_[3] * s2) +
         e.ab_[4] * std::exp(-e.ab_[5] * s2) + e.ab_[6] * std::exp(-e.ab_[7] * s2) +
         e.ab_[8] * std::exp(-e.ab_[9] * s2) + e.c_;
}

// Adds (P + iQ) sum_k T_k e^(2 pi i h_k.x) (cos phi_k + i sin phi_k) to
// sf.F_, P and Q already holding occupancy, m/N and the stabiliser count.
// The phase h_k.x is summed in single precision, and so is the anisotropic
// exponent from the integer index products; tIso serves when the site has
// no anisotropic parameters in use.
inline void AddSite(StructureFactor &sf, const XSite &site, double P, double Q, double tIso) {
  const unsigned long rows = sf.equiv_.rows();
  if (rows == 0 || sf.phase_.rows() < rows) return;
  const float x = site.xyz_[0], y = site.xyz_[1], z = site.xyz_[2];
  const bool aniso = (site.flags_ & ScatteringObj::ANISO_IN_USE) != 0;
  const float *b = site.aniso_;
  double re = 0.0, im = 0.0;
  for (unsigned long r = 0; r < rows; r++) {
    const int *h = sf.equiv_.row(r);
    const double *u = sf.phase_.row(r);
    float t = (float)h[0] * x;
    t += (float)h[1] * y;
    t += (float)h[2] * z;
    // Whole turns do not change the phase; dropping them keeps the
    // argument of sin and cos small (the subtraction is exact in float).
    t -= std::nearbyint(t);
    double s, c;
    sincos(kTwoPi * (double)t, &s, &c);
    const double zr = c * u[0] - s * u[1];
    const double zi = s * u[0] + c * u[1];
    double T = tIso;
    if (aniso) {
      // The index products rounded to float, as the integer products
      // converted would be (without their overflow for large indices).
      const float h0 = (float)h[0], h1 = (float)h[1], h2 = (float)h[2];
      float e = (h0 * h0) * b[0];
      e += (h1 * h1) * b[1];
      e += (h2 * h2) * b[2];
      e += (2.0f * h0 * h1) * b[3];
      e += (2.0f * h0 * h2) * b[4];
      e += (2.0f * h1 * h2) * b[5];
      T = std::exp(-(double)e);
    }
    re += T * (P * zr - Q * zi);
    im += T * (P * zi + Q * zr);
  }
  sf.F_[0] += re;
  sf.F_[1] += im;
}

// f' and f'' of table row `row` (zeros outside the table).
inline void Dispersion(const ArrVector<float> &table, long row, double &fp, double &fpp) {
  fp = fpp = 0.0;
  if (row < 0 || table.width_ < 2) return;
  if ((unsigned long)row >= table.rows()) return;
  const float *r = table.row((unsigned long)row);
  fp = r[0];
  fpp = r[1];
}

// m/N for a site: its share of the N operators.
inline double MultiplicityShare(const XSite &site, int nOps) {
  return nOps > 0 ? (double)site.multiplicity_ / (double)nOps : 0.0;
}

// The phase's displacement values in the units of the sums (B and beta)
// and back; coef receives the U-to-beta factors. Between the two calls the
// anisotropic-in-use bit of each site says whether it is anisotropic.
void ToScatteringUnits(Crystal &phase, double *coef);
// Says once, through the output hooks, which sites enter without a known
// displacement parameter and the stand-in value they take; between
// ToScatteringUnits and FromScatteringUnits.
void SayUnknownDisplacement(const Crystal &phase);
void FromScatteringUnits(Crystal &phase, const double *coef);
// F of records list[0 .. nRec-1] from the sites (already in scattering
// units): odd source neutrons, even source X-rays with the dispersion rows of
// each record's wavelength block. A parallel loop over the records.
void SumStructureFactors(Crystal &phase, StructureFactor *const *list, long nRec,
                         const ObjVector<Element> &elements, const ArrVector<float> &dispersion,
                         int source);

}  // namespace sfsum
