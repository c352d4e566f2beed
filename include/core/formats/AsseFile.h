// ASSE input files: a keyword file of an electronic-structure program with
// a lattice block (lattice type, a, b, c in bohr, angles) and an atoms
// block (name, coordinate kind, position).
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene's first phase. Keywords (lattice, atoms,
// type, alat, angle, end) are whole words anywhere in their line, in any
// case, with any run of blanks or tabs around them. The lattice type sets the
// centring letter of the cell's symbol; atoms given as "xyz" are Cartesian
// lengths in bohr along the axes and are divided by a, b, c, the others are
// fractional. Symbols come from the first two characters of each name and
// labels are numbered anew. a, b, c are converted from bohr. Returns 0; -1
// when atoms were read but the cell has an edge that is not a positive
// length (the sites are removed), or when an atom line, or an alat or angle
// line, holds a word that is no number where one belongs or lacks its
// values (the problem names the line); -3/-4 when the file cannot be read / does
// not exist.
[[nodiscard]] int readASSEfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readASSEstream(FILE *file, Scene &scene);
