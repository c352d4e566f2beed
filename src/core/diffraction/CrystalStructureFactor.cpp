// The structure-factor slots of a phase. The structure-factor calculation
// fills them; until it does, they leave the list as it is.
#include "core/diffraction/StructureFactor.h"
#include "core/model/Crystal.h"

void Crystal::CalcStructureFactors(ObjVector<StructureFactor> &, const ObjVector<Element> &,
                                   const ArrVector<float> &, int) {}

void Crystal::CalcStructureFactorsVol(ObjVector<StructureFactor> &,
                                      const ObjVector<Element> &, const ArrVector<float> &,
                                      int) {}
