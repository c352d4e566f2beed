// Whether a file gave a site's isotropic displacement value.
#pragma once

#include "base/Vec3.h"

// A bit of the site flags (ScatteringObj::flags_, beside the bits named
// there): the file gave no isotropic value ("?", ".", no column, or a
// format that carries none), or gave 0, which the build replaces by the
// stand-in (IsoStandIn). isoDisp_ then holds the stand-in for drawing and
// scattering, and writers that can say "unknown" say so. The readers that
// know set it, and the file-open road for the formats whose row says they
// carry no displacement values; the build sets it where it fills in the
// stand-in and clears it where the anisotropic values give the equivalent
// value; an edit of the value clears it, and "?" typed in Edit Data sets it.
constexpr unsigned short kSiteIsoNotGiven = 0x2000;

// The stand-in of a site without a value: B = 1 A^2 in either kind, so U =
// 1/(8 pi^2) A^2 in a phase that keeps U.
inline float IsoStandIn(int isoIsB) { return isoIsB ? 1.0f : static_cast<float>(1.0 / kEightPiSquared); }
