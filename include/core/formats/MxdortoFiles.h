// Result files of the MXDORTO molecular-dynamics program: "06" (the cell
// with standard deviations and the MD-averaged atomic coordinates) and "07"
// (the cell with cosines and the atoms grouped by species). Both give
// fractional coordinates.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads an "06" file into the scene's first phase: the cell and its
// uncertainties from the three lines after "Cell dimensions (Angstrom,
// degree)", and the sites of the last block of averaged coordinates (each
// block header removes the sites read before it). A group of up to four
// atoms is a line of names with their average x, its deviation and an
// experimental x, then the lines of y and z; each atom becomes a site whose
// coordinates are the averages and whose uncertainties are the deviations.
// A number field holds one whole decimal number ("1.2.3", "1.0x", "0x1p2"
// and "nan" are damaged numbers); a word of text there leaves its value
// unread. Returns 0; -1 (the problem named with its line) for a damaged
// number or a group whose rows of y and z are cut short; -3/-4 when the
// file cannot be read / does not exist.
[[nodiscard]] int readMDAVEfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readMDAVEstream(FILE *file, Scene &scene);

// Reads a "07" file into the scene's first phase: title, species symbols
// and counts, the cell (angles from their cosines) and the atoms of each
// species in order, labelled symbol + number within the species. Reading
// stops at the end of the file. A ten-column field holds one number with
// blanks about it, a count one whole decimal integer. Returns 0; -1 (the
// problem named with its line) for a field or count that only begins with
// a number; -3/-4 when the file cannot be read / does not exist.
[[nodiscard]] int readHTENSORfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readHTENSORstream(FILE *file, Scene &scene);
