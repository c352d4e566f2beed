// Reader of the result lists (.lst) that KELMOR prints after a Rietveld
// refinement: the refined first phase (sites from the list of refinable
// parameters, space group, lattice parameters with uncertainties, site
// parameters with uncertainties, isotropic B or anisotropic beta values,
// Wyckoff letters), or the standardised cell and coordinates when the list
// holds a section of standardised crystal-structure data.
//
// The list is scanned for fixed headings; the lines that follow a heading
// are read by position, their words split at any run of blanks or tabs, and
// each line whole. Each number is a whole word in any form of the one number
// rule, Fortran "D" exponents included ("1.2D-04"): a word with more after
// its number ("0.125x") is none. Lists laid out otherwise are read as far as
// these headings and positions reach.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the list into the scene's first phase (one is added when the list is
// empty). Mode 0 reads everything and settles the space group from its
// symbol (origin choice 2 for the groups that have two); returns 0, -1 when
// the list holds no phase or the group is not found, or when a value or an
// uncertainty it reads is a damaged number (the problem names the line), -3 when the file
// cannot be opened and -4 when it does not exist. Mode 1 takes from a
// standardised section only the Wyckoff letters and leaves the group alone;
// it returns 0 once a phase was found.
[[nodiscard]] int readLSTfile(const std::string &path, Scene &scene, int mode);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
// `path` is the path that was read, which names the ORFFE results beside a
// list of refined values (the scene's filePath_ when it has one):
// phase.orffePath_ is it with its extension replaced by ".ffe".
[[nodiscard]] int readLSTstream(FILE *file, Scene &scene, int mode, const std::string &path);
