// The scattering slots of a site: its X-ray and neutron contributions to one
// structure factor. The structure-factor calculation fills them; until it
// does, they add nothing.
#include "core/diffraction/StructureFactor.h"
#include "core/model/XSite.h"

void XSite::CalcPatrialStructureFactorE(StructureFactor &, const ObjVector<Element> &,
                                        const ArrVector<float> &, int, int) {}

void XSite::CalcPatrialStructureFactorN(StructureFactor &, const ObjVector<Element> &, int) {}
