// Whether a file gave a site's isotropic displacement value.
#pragma once

#include "base/Vec3.h"
#include "core/model/ScatteringObj.h"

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

// Whether anisotropic value k (0 .. 5, in the order of aniso_) of a site is
// one the file gave as unknown ("?"): held as 0, with the form that says
// so, and still 0 (a value set since is known). Writers write such a value
// as unknown, or the site without its anisotropic values where the format
// cannot say "unknown".
inline bool AnisoValueNotGiven(const ScatteringObj &s, int k) {
  return s.aniso_[k] == 0.0f && s.anisoForm_[k].IsNotGiven();
}

// Whether any of the six is.
inline bool AnyAnisoValueNotGiven(const ScatteringObj &s) {
  for (int k = 0; k < 6; k++)
    if (AnisoValueNotGiven(s, k)) return true;
  return false;
}
