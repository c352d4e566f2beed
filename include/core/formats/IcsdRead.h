// Text files of the inorganic crystal-structure database (".ics"), in both
// of their layouts: records named by short keywords (CELL, SGR, PARM, ITF,
// TF) and the labelled entries that run from "*data for" to "*end".
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene's first phase: cell with uncertainties,
// space-group symbol, sites (label, oxidation state, Wyckoff letter,
// position, occupancy with uncertainties, displacement parameters) and the
// displacement flags. The layout is chosen by the first line; groups with
// two origin choices are put into origin choice 2. A record's keyword or
// label ("CELL", "Unit Cell") is whole words at the start of its line, with
// any run of blanks or tabs between and after them; lines are read whole,
// and numbers take every form of the one number rule
// (core/util/NumberWords.h).
//
// Returns 0 when the space group was recognised, -1 otherwise, when the
// file gives no site, or when a value is no number or a line lacks one
// (the problem names the line); -3/-4 when the file cannot be read / does not exist.
[[nodiscard]] int readICSDfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readICSDstream(FILE *file, Scene &scene);

// The two layout readers, given the open file (read from its start) and the
// flag that setting markers of the symbol may raise (origin choice 2 of an
// orthorhombic group). They return the number of sites read.
[[nodiscard]] int readICSDkeywordLayout(Scene &scene, FILE *file, int &originFlag);
[[nodiscard]] int readICSDlabelledLayout(Scene &scene, FILE *file, int &originFlag);
