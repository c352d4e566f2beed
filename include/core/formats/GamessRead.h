// GAMESS input files (".inp"): the atoms of the $DATA group, placed in the
// box of the grid file (".mmp") of the same base name, whose grid is
// loaded first.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the input file at path into the scene's first phase. The element of
// an atom comes from its nuclear charge (from its name when the charge
// names no element); positions in angstrom become fractional coordinates
// of the grid's box (origin and point count times step per axis).
//
// Returns 0; -1 when the grid file holds bad data, cannot be opened (the
// atoms stay) or gives a box of no size; -3/-4 when the input cannot be
// read / does not exist.
[[nodiscard]] int readGAMESSfile(const std::string &path, Scene &scene);
// The same over an open stream of the input, read from where it stands on
// (the caller keeps and closes it); `path` stands for the input file: the
// grid file is the ".mmp" file of its base name.
[[nodiscard]] int readGAMESSstream(FILE *file, const std::string &path, Scene &scene);
