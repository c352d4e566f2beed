// Reader of the input files of the Rietveld-analysis program KELMOR (.ins,
// the extension SHELX files share): the first phase's name, space group (by
// number and setting), lattice parameters and sites.
//
// Records read (line-oriented; "#" as first non-blank character marks a
// comment line): a line with "PHNAME" (the name in single quotes after "="),
// one with "VNS" ('A-number-setting'), one with "CELQ" or "CELLQ" followed by
// a, b, c, alpha, beta, gamma (possibly over several lines), then up to the
// line that ends the phase's block (a later cell line or a "}") the sites:
// label/element, occupancy, x, y, z and either B or beta11, beta22, beta33,
// beta12, beta13, beta23. Values are numbers in every form of the one
// number rule (core/util/NumberWords.h): "1" is a full occupancy. A word of two or more digits alone is the
// refinement flags, which end the values of their line, as does a comment
// ("!", "#"); any other word where a value stands is refused. Lines are
// read whole.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Record positions of the first phase, 0-based line numbers, in
// checkINSphase1's `positions`.
enum {
  KELMOR_PHASE_NAME = 0,
  KELMOR_SPACE_GROUP = 1,
  KELMOR_CELL = 2,
  KELMOR_END = 3,
  KELMOR_FIRST_SITE = 4,
};

// Reads the first phase into the scene's first phase (one is added when the
// list is empty). For a DORFA grid (the scene's formatCode_ 40) `path` is
// the grid: it is read first, and the structure comes from the input file
// of the same base name with the extension ".ins" (a grid without such a
// file, or whose file has no sites, reads alone). Returns 0; -1 after a
// boxed message on IO::Printf for a file without sites, an unreadable cell,
// a site with fewer than 5, 6 to 9 or more than 10 values or with a word
// that is no number among them (the problem also names the line), a space-group
// record that is not 'A-...' or names no setting of the tables; -3 when the
// file cannot be opened and -4 when it does not exist. `phase` is not used.
[[nodiscard]] int readINS_KELMOR(const std::string &path, int phase, Scene &scene);
// The same over an open stream of the input file's text, read from where it
// stands on (the caller keeps and closes it): the file entry opens the input
// file and parses here (for a DORFA grid after reading the grid). `path` is
// the path that was read, which names the ORFFE results beside it (the
// scene's filePath_ when it has one): phase.orffePath_ is it with its
// extension replaced by ".ffe".
[[nodiscard]] int readINS_KELMORstream(FILE *file, Scene &scene, const std::string &path);

// Finds the records of the first phase: the lines of the phase name, space
// group and cell, the line that ends the phase's block and the first site
// line (each the count of all lines when there is none), and the number of
// site lines ("/" lines between the cell line and the end line). Returns 0;
// a file that cannot be opened leaves positions and count as they were.
// Used by the tests only: the first pass of the KELMOR reader, on its own.
int checkINSphase1(const std::string &path, int positions[5], int &siteLines);

// Reads a SHELX file (readINS_SHELX) when a line's first word is "TITL" or
// "ZERR", otherwise a KELMOR input file (readINS_KELMOR).
// Used by the tests only: the readers are reached through the reader slots.
[[nodiscard]] int readINSfile(const std::string &path, int phase, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it; it must be able to seek back there, as files and
// memory streams can): `path` names the ORFFE results of a KELMOR file and
// gives a SHELX file its name (readINS_SHELXstream).
[[nodiscard]] int readINSstream(FILE *file, Scene &scene, const std::string &path);
