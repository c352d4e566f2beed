// The scattering of one site: its X-ray and neutron contributions to one
// structure factor, summed over the reflection's equivalents.
#include "SiteSum.h"

// The real amplitude P takes f0 + f' and the imaginary one Q takes f''. AddSite replaces the
// isotropic exponential passed here when the site has anisotropic parameters in use.
void XSite::CalcPatrialStructureFactorE(StructureFactor &sf, const ObjVector<Element> &elements,
                                        const ArrVector<float> &dispersion, int nOps,
                                        int rowOffset) {
  if (atomType_ < 0 || (unsigned long)atomType_ >= elements.size()) return;
  const Element &e = *elements[atomType_];
  const double s2 = sfsum::S2(sf);
  const double f0 = sfsum::FormFactor(e, s2);
  double fp, fpp;
  // rowOffset selects a wavelength block and atomType_ the row in it; a row outside the table
  // leaves f0 alone.
  sfsum::Dispersion(dispersion, (long)rowOffset + atomType_, fp, fpp);
  // Multiplicity 4 under 8 operators gives 0.5; without operators the site adds nothing.
  const double share = sfsum::MultiplicityShare(*this, nOps);
  const double P = occupancy_ * share * (f0 + fp) * sf.nStab_;
  const double Q = share * occupancy_ * fpp * sf.nStab_;
  sfsum::AddSite(sf, *this, P, Q, std::exp(-(double)isoDisp_ * s2));
}

void XSite::CalcPatrialStructureFactorN(StructureFactor &sf, const ObjVector<Element> &elements,
                                        int nOps) {
  if (atomType_ < 0 || (unsigned long)atomType_ >= elements.size()) return;
  const Element &e = *elements[atomType_];
  const double s2 = sfsum::S2(sf);
  // bc_ does not vary with s2, which here serves the displacement factor only.
  const double P = occupancy_ * sf.nStab_ * e.bc_ * sfsum::MultiplicityShare(*this, nOps);
  sfsum::AddSite(sf, *this, P, 0.0, std::exp(-(double)isoDisp_ * s2));
}
