// The structure-factor table of one phase: the reflections down to a
// smallest d-spacing with their structure factors, 2-theta and intensities.
// The structure factors dialog and the batch command build it alike.
#pragma once

#include "base/Object.h"
#include "base/Vector.h"

class Crystal;
class Element;
class ExpCond;
class StructureFactor;

// The largest index box (2 hmax + 1)(2 kmax + 1)(2 lmax + 1) a table is
// built from; a smaller d-spacing is refused before anything is allocated.
constexpr double kMaxStructureFactorIndexBox = 1.0e9;

// The index limits ceil(edge / dMin) of a cell with edges abc[0..2].
void StructureFactorIndexLimits(const float *abc, double dMin, int *hmax);

enum StructureFactorTableResult {
  SF_TABLE_OK = 0,
  SF_TABLE_BAD_DMIN = -1,         // dMin not above 0, or not finite
  SF_TABLE_TOO_MANY_INDICES = -2  // the index box is larger than the limit
};

// Whether a table down to dMin can be built for a cell with edges
// abc[0..2]: SF_TABLE_OK with the index limits in hmax, or why not (hmax
// then undefined).
int StructureFactorIndexBox(const float *abc, double dMin, int *hmax);

// Form factors of `types` and their dispersion terms (three floats a type)
// at `lambdaAngstrom`; with `anomalous` false the terms are all 0.
void PrepareXrayScattering(ObjVector<Element> &types, ArrVector<float> &dispersion,
                           double lambdaAngstrom, bool anomalous);

// Empties `list` and fills it with the reflections of `phase` with
// d >= dMin (each a clone of `prototype`), their structure factors from the
// phase's sites (or, with `fromVolume`, from its first grid) for `source`
// (odd: neutrons) with the dispersion terms given, and their 2-theta and
// intensities under `conditions` at scale 1. *intensityScale receives 100
// over the largest intensity (1 when all are 0). On a result other than
// SF_TABLE_OK the list is left as it was.
int CalcStructureFactorTable(Crystal &phase, ObjVector<Element> &types,
                             const ArrVector<float> &dispersion, int source, bool fromVolume,
                             double dMin, StructureFactor &prototype,
                             ObjVector<StructureFactor> &list, ExpCond &conditions,
                             double *intensityScale);
