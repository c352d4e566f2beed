// XCrySDen structure files (".xsf"): the primitive or conventional lattice,
// the atoms with optional forces, or the atoms of a molecule. The data
// grids of the file are loaded first; the structure joins the phase of the
// grid when their cells agree and gets a phase of its own otherwise.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene. Non-zero forces become vectors on their
// sites. Returns 0; -1 when an atom count is larger than the file or the
// limit of a phase, or when the file gives neither grid, cell nor atom;
// -3/-4 when it cannot be read / does not exist.
[[nodiscard]] int readXSFfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it); `name`, the file's path, is what the grid's phase
// records of its import.
[[nodiscard]] int readXSFstream(FILE *file, const std::string &name, Scene &scene);
