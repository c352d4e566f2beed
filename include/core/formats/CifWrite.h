// Writer of CIF files: the first phase of a scene with its cell and
// uncertainties, space group, operators, sites, displacement parameters
// and, for a magnetic phase, the time-reversal signs and the moments.
#pragma once

#include <string>

class Scene;

// Creates (truncates) the file and writes the scene's first phase. Returns 0
// after closing the file, -1 when it cannot be written or the scene has no
// phase.
int exportCIFfile(const std::string &path, Scene &scene);

// The text of a lattice parameter with its uncertainty su in units of the
// last decimal ("5.4309(12)", "5.431(3)"); without uncertainty "%8.5f", and
// angles within 2^-23 of 90 or 120 as "90" and "120".
std::string FormatCifCellValue(double value, double su, bool angle);
// A fractional coordinate with its uncertainty, 14 characters while the
// uncertainty needs fewer than three digits ("  0.12345(13) ").
std::string FormatCifCoordinate(double value, double su);
