/*
 * Keeps the wavelengths, their relative intensities and the correction terms, and turns structure
 * factors into reflection intensities. The dispersion table has to be filled before the structure
 * factors are computed from it, and CalcIc has to follow them because it reads F_. Create gives
 * powder conditions for any argument.
 */
#include "core/diffraction/ExpCond.h"

#include <cmath>

#include "core/diffraction/ExpCondPowder.h"
#include "core/diffraction/Reflection.h"
#include "core/model/DispersionWavelength.h"
#include "core/model/Element.h"
#include "core/util/IO.h"

ExpCond::ExpCond()
    : wavelengths_{1.5405929, 1.544324}, intensities_{1.0, 0.5}, dispersion_(3) {
  corr_[1] = new ParamLorentz;
}

ExpCond *ExpCond::Create(int) { return new ExpCondPowder; }

void ExpCond::CalcXrayDispersionCoefficient(ObjVector<Element> &elements) {
  const unsigned long E = elements.size(), W = wavelengths_.size();
  dispersion_.data_.assign(W * E * 3, 0.0f);
  for (unsigned long w = 0; w < W; w++) {
    const float lambda = DispersionWavelengthNm(wavelengths_[w]);
    if (lambda == 0.0f) continue;  // the rows stay 0
    IO::Printf("X-ray dispersion coefficients for \xce\xbb = %f nm\n", lambda);
    IO::Printf("%4s   %-13s  %-13s  %-13s  %-13s\n", " ", "f'", "f''", "f_NT",
               "\xce\xbc/\xcf\x81 (cm^2/g)");
    // Rows run by element within each wavelength: with 2 wavelengths and 4 elements, the second
    // wavelength starts at row 4.
    Element::GetXrayDispersionCoefficient(elements, dispersion_, lambda, (int)(w * E));
    IO::Printf("\n");
  }
}

double ExpCond::CalcIc(ObjVector<Reflection> &list, double scale) {
  CalcX(list);
  const int order[3] = {1, 0, 2};
  for (int k : order)
    if (corr_[k].get()) corr_[k]->CalcCorrectionFactors(list);
  double best = 0.0;
  for (unsigned long i = 0; i < list.size(); i++) {
    Reflection &r = *list[i];
    r.F2_ = r.F_[0] * r.F_[0] + r.F_[1] * r.F_[1];
    const double rel = r.wavelengthIndex_ < intensities_.size() ? intensities_[r.wavelengthIndex_] : 0.0;
    r.weight_ = rel * scale;
    const double I = (double)r.equiv_.rows() * r.F2_ * r.correction_ * r.weight_;
    if (std::isfinite(I) && I > best) best = I;
  }
  return best;
}
