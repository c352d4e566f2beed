// FEFF input files ("feff.inp"): the TITLE and the ATOMS list.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene's first phase, a molecule: one site per
// atom line (x, y, z in angstrom, potential index, tag), labelled by its
// tag, the element from the tag (Fe1 gives Fe). Comment lines ("*" first)
// and blank lines are passed over; the list ends at the next card or END.
//
// Returns 0; -1 when the file holds no atom; -3/-4 when it cannot be read /
// does not exist.
[[nodiscard]] int readFEFFfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readFEFFstream(FILE *file, Scene &scene);
