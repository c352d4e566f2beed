// Whether a file gave a site's isotropic displacement value.
#pragma once

// A bit of the site flags (ScatteringObj::flags_, beside the bits named
// there): the file gave no isotropic value ("?", ".", no column), or gave 0,
// which the build replaces by 1.0. isoDisp_ then holds a stand-in for
// drawing and scattering, and writers that can say "unknown" say so. The
// readers that know set it; the build sets it where it fills in 1.0 and
// clears it where the anisotropic values give the equivalent value; an
// edit of the value clears it.
constexpr unsigned short kSiteIsoNotGiven = 0x2000;
