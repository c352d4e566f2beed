// VASP structure files: POSCAR and CONTCAR, the structure head of the
// CHGCAR-type volumetric files (CHGCAR, PARCHG, LOCPOT, ELFCAR, ".vasp")
// and USPEX collections of many POSCAR blocks ("POSCARS").
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene. The scene's format code chooses the kind:
// 37 (a collection) reads every block into phases 0, 1, 2, ...; any other
// code reads the first structure only (a CONTCAR's velocities and a
// CHGCAR's grid are not structures). Codes 20 and 37 first load the grid
// into the first phase (a collection has none).
//
// Species without a names line (VASP 4 files) are named by the words after
// the coordinates of their atom lines, else by a title whose words are the
// elements of the species ("Mn O", "Mn12 O12"), else as an earlier block
// named them, else from the POTCAR lines of "<base>.out" or "OUTCAR" beside
// the file (codes 20 and 36), by the user (code 37, asked once per file),
// or "XX". The three numbers of a scale
// line scale the x, y and z components of the lattice vectors; one number
// scales all, a negative one sets the cell volume.
//
// Returns 0 when a structure was read, -1 when no block gives a lattice (or
// a count exceeds what the file holds), -3/-4 when the file cannot be
// opened / does not exist.
[[nodiscard]] int readVASPfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it). `path` stands for the file: the OUTCAR files that
// may name its species are looked for beside it, its name tells a grid
// file (CHGCAR, LOCPOT, ...) and it is what messages and the grid's phase
// name.
[[nodiscard]] int readVASPstream(FILE *file, const std::string &path, Scene &scene);
