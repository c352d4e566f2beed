// Writer of CIF files: the first phase of a scene with its cell and
// uncertainties, space group, operators, sites, displacement parameters
// and, for a magnetic phase, the time-reversal signs and the moments.
#pragma once

#include <string>
#include <vector>

#include "base/Vector.h"

class Scene;
class XSite;

// Creates (truncates) the file and writes the scene's first phase. Returns 0
// after closing the file, -1 when it cannot be written or the scene has no
// phase. Each site is tagged with the displacement parameters it has (Uani
// with a row of the anisotropic loop, else Uiso or Biso as the phase keeps
// them); an isotropic value the file did not give is written as "?".
// Occupancies, isotropic and anisotropic values and lattice parameters
// that are as a file gave them are written in that form: with their
// uncertainty by the rule of the coordinates, else with the decimals they
// were read with. Labels that several sites carry are made unique (UniqueCifLabels),
// with a message naming each renamed site, so that the displacement and
// moment rows find their own site when the file is read. A magnetic group
// of the tables is named by its BNS number and symbol under the magnetic
// items, with its parent group.
[[nodiscard]] int exportCIFfile(const std::string &path, Scene &scene);

// The text of a lattice parameter with its uncertainty su in units of the
// last decimal, one digit or two when the leading one is 1 ("5.4309(12)",
// "14.7963(10)", "5.431(3)"; see getPrecision); without uncertainty the
// `decimals` it was read with (while they give the value back), else five
// decimals or as many as the value takes, and angles within 2^-23 of 90 or
// 120 whose digits are not known as "90" and "120".
std::string FormatCifCellValue(double value, double su, bool angle, int decimals = -1);
// A fractional coordinate with its uncertainty by the same rule, 14
// characters while the uncertainty needs fewer than three digits
// ("  0.12345(13) "); without uncertainty six decimals or the digits the
// value was read with.
// Used by the tests only: the coordinate field exportCIFfile writes, on its own.
std::string FormatCifCoordinate(double value, double su);

// The labels the sites are written with: a label that earlier sites carry
// gets the count of those sites appended (three sites O1 give O1, O11, O12),
// moving on to the next number while the name is another site's. The
// indices of the renamed sites are appended to `renamed` when given.
// Used by the tests only: the labels exportCIFfile writes, on their own.
std::vector<std::string> UniqueCifLabels(const ObjVector<XSite> &sites,
                                         std::vector<unsigned long> *renamed = nullptr);
