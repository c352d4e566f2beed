// Molecules given as an atom table and a bond table: MDL molfiles (".mol")
// and MOLDA files (".mld").
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads an MDL molfile into the scene's first phase as a molecule (no
// lattice, Cartesian coordinates in angstrom): title from line 1 (else "MDL
// molfile"), atom and bond counts from columns 1-3 and 4-6 of the counts
// line, one site per atom line (x, y, z in words of at most 10 characters,
// then the element symbol) and one connection row per bond line. Sites are
// labelled by element with running numbers.
//
// Both tables must fill their counts: every atom line with three finite
// coordinates and a symbol of letters, and as many bond lines as counted;
// bonds that name an atom outside the atom table are dropped. Returns 0; -1
// when the atom count is out of range, the file has no atom or a table falls
// short of its count (the file was cut or its counts are wrong); -3 when it
// cannot be opened.
[[nodiscard]] int readMDLfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readMDLstream(FILE *file, Scene &scene);

// Reads a MOLDA file into the scene's first phase as a molecule: title (line
// 1), atom count, atom lines (x, y, z and the atomic number, carbon when it
// is missing or 0), bond count and bond lines (two atom numbers), with
// blanks, commas or tabs between the words. The bond table may be left out;
// when it is there, each bond line holds two numbers. Otherwise the same
// labels, checks and results as readMDLfile.
[[nodiscard]] int readMOLDAfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readMOLDAstream(FILE *file, Scene &scene);
