// Pieces shared by the readers of the small molecule and exchange formats
// (Chem3D, XYZ, XTL, SCAT, ASSE, MXDORTO): the counting label scheme,
// symbols from names, a case-blind substring search and the box given to a
// molecule without extent. The continuing scheme
// (each symbol carries on from the nearest earlier site whose symbol it
// contains) is structtext::NumberLabels.
#pragma once

#include <string>
#include <vector>

#include "base/Vector.h"

class Crystal;
class XSite;

// The first place in text where pattern occurs when both are compared
// character by character in lower case, as a pointer into text; null when
// there is none (or either text is null). An empty pattern is found at the
// start.
// Used by the tests only: a text helper, which no reader calls.
const char *strstrNoCase(const char *text, const char *pattern);

// The fields of a line separated by any run of the characters of `seps`.
std::vector<std::string> SplitFields(const std::string &line, const char *seps);

// True when the text holds a letter or a digit.
bool HasLetterOrDigit(const std::string &text);

// Labels every site of the list by counting: site k gets its symbol
// followed by 1 + the number of earlier sites with exactly the same symbol
// (C, C, H, C give C1, C2, H1, C3). Linear in the number of sites.
void CountLabels(ObjVector<XSite> &sites);

// The symbol made from the first two characters of a name as the molecule
// and result files write it: the first character as it stands (upper case
// with upperFirst), the second in lower case, or dropped when it is a digit
// ("CL" gives "Cl", "C1" gives "C"). out holds at least three bytes.
void SymbolFromName(const char *name, char *out, bool upperFirst);

// A molecule (a phase without a lattice) whose atoms all sit at one point,
// a lone atom among them, has no extent to draw it in: it is placed at the
// centre of a cubic P 1 cell of kLoneAtomBoxEdge angstrom instead, its
// coordinates becoming fractional. Any other phase is left as it is.
// Returns true when the phase was boxed.
bool BoxPointMolecule(Crystal &phase);
