/*
 * Builds a table of calculated reflections down to a given d-spacing. PrepareXrayScattering fills
 * the form factors and dispersion rows that an X-ray calculation then takes.
 * CalcStructureFactorTable bounds the indices, generates the list, sums the structure factors and
 * derives intensities from them, each step using the result of the one before.
 */
#include "core/diffraction/StructureFactorTable.h"

#include <cmath>

#include "core/diffraction/ExpCond.h"
#include "core/diffraction/Reflection.h"
#include "core/diffraction/StructureFactor.h"
#include "core/model/Crystal.h"
#include "core/model/DispersionWavelength.h"
#include "core/model/Element.h"

// Needs a positive dMin and quotients that fit an int. An edge of 5.0 with dMin 1.2 gives 4.17, so
// the limit is 5.
void StructureFactorIndexLimits(const float *abc, double dMin, int *hmax) {
  for (int i = 0; i < 3; i++) hmax[i] = static_cast<int>(std::ceil(abc[i] / dMin));
}

void PrepareXrayScattering(ObjVector<Element> &types, ArrVector<float> &dispersion,
                           double lambdaAngstrom, bool anomalous) {
  Element::GetFormFactor(types);
  const float lambdaNm = anomalous ? DispersionWavelengthNm(lambdaAngstrom) : 0.0f;
  Element::GetXrayDispersionCoefficient(types, dispersion, lambdaNm, 0);
}

int StructureFactorIndexBox(const float *abc, double dMin, int *hmax) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(dMin > 0.0) || !std::isfinite(dMin)) return SF_TABLE_BAD_DMIN;
  double box = 1.0;
  for (int i = 0; i < 3; i++) {
    // Each limit is checked before the next is taken, so a huge edge over a
    // tiny d-spacing never reaches the integer conversion.
    const double h = std::ceil(abc[i] / dMin);
    // Indices run from -h to h: limits 5, 5 and 10 make 11 * 11 * 21 = 2541 triples.
    box *= 2.0 * h + 1.0;
    if (!(box <= kMaxStructureFactorIndexBox)) return SF_TABLE_TOO_MANY_INDICES;
    hmax[i] = static_cast<int>(h);
  }
  return SF_TABLE_OK;
}

int CalcStructureFactorTable(Crystal &phase, ObjVector<Element> &types,
                             const ArrVector<float> &dispersion, int source, bool fromVolume,
                             double dMin, StructureFactor &prototype,
                             ObjVector<StructureFactor> &list, ExpCond &conditions,
                             double *intensityScale) {
  int hmax[3];
  // Checked before the list is cleared, so a refused dMin leaves the caller's list as it was.
  const int checked = StructureFactorIndexBox(phase.cell_.cellParam_, dMin, hmax);
  if (checked != SF_TABLE_OK) return checked;
  list.clear();
  StructureFactor::CreateReflectionList(list, prototype, phase.GetSymOp(), phase.GetMatrixO2C(),
                                        hmax, dMin, 0.0, false, 3);
  if (fromVolume)
    phase.CalcStructureFactorsVol(list, types, dispersion, source);
  else
    phase.CalcStructureFactors(list, types, dispersion, source);
  ObjVector<Reflection> reflections;
  // The cast is unchecked: prototype must be a Reflection or derive from it.
  for (unsigned long i = 0; i < list.size(); i++)
    reflections.add(static_cast<Reflection *>(list[i]));
  // A largest intensity of 250 gives a scale of 0.4, which brings it to 100.
  const double largest = conditions.CalcIc(reflections, 1.0);
  // A list whose intensities are all zero shows zeros rather than 100/0.
  if (intensityScale) *intensityScale = largest > 0.0 ? 100.0 / largest : 1.0;
  return SF_TABLE_OK;
}
