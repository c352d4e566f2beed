// The element of an ATOM or HETATM record of a PDB file.
#pragma once

#include <string>

class XSite;

// Sets the site's element from columns 77 and 78 when they hold it (a
// symbol, also one written a column to the right, or an atomic number),
// else from the atom name of columns 13 to 16 as the format lays names out.
// False, with the problem named for line `lineNumber`, when no element
// follows.
bool SetPdbElement(XSite &site, const std::string &line, long lineNumber);
