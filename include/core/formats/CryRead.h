// CRY files (".cry"): numbered records of a crystal structure (title, cell
// with uncertainties, space-group symbol, atoms with their displacement
// parameters).
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the records of the file into the scene's first phase: 300 title,
// 800 and 810 cell and uncertainties, 900 space-group symbol, 1200 an atom
// (label = element symbol and atom number), 1210 its isotropic parameter and
// occupancy, 1300/1310 anisotropic B and 1500/1510 anisotropic U values of
// the sites in order. Negative uncertainties are stored as 0.
//
// Returns 0 when the space-group symbol is known; -1 when it is not, at the
// site limit, or -3 when the file cannot be opened.
[[nodiscard]] int readCRYfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readCRYstream(FILE *file, Scene &scene);
