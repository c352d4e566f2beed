// The unit the X-ray dispersion tables are read in.
#pragma once

// A wavelength in angstrom as the nanometres the dispersion tables are
// interpolated at, in single precision. 0 stays 0 (no dispersion).
inline float DispersionWavelengthNm(double angstrom) { return static_cast<float>(0.1 * angstrom); }
