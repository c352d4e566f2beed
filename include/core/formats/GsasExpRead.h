// GSAS experiment files (".exp"): the crystal records ("CRS") of one or
// more phases.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the phases of the file: the first PNAM record names the scene's
// first phase, each further one moves on to the next phase (made when the
// scene has none). Cell and uncertainties (ABC, ABCSIG, ANGLES, ANGSIG), the
// space-group symbol (SG SYM) and atoms (AT records: A gives element,
// position, occupancy and label; B the isotropic U or six anisotropic U
// values) fill the current phase; isotropic values are U.
//
// Returns 0; -1 when the file holds neither a cell nor an atom; -3 when it
// cannot be opened. Unknown space-group symbols leave the group unset.
[[nodiscard]] int readEXPfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readEXPstream(FILE *file, Scene &scene);
