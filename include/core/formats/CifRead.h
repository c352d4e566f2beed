// Reader of Crystallographic Information Files, plain and magnetic (.cif,
// .mcif), and the line helpers that other text readers share.
//
// Every data block that gives a cell becomes one phase of the scene: title,
// lattice parameters with uncertainties, space group and setting (from a
// symbol, a number or the listed operators, magnetic operators with their
// time-reversal signs and centrings), sites with occupancies and
// displacement parameters, and magnetic moments as vectors on the sites.
// The reader follows the CIF grammar (values on the line after their tag,
// quoted values with blanks, text fields, loop rows over several lines,
// loops in any order) and also accepts the usual sloppy forms: symbols and
// operators written with blanks and no quotes. A loop whose values make no
// whole rows (a stray word, a row one value short) is refused: every value
// after the fault would stand in another column.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

class Matrix4D;
class Scene;

// Reads the file into the scene, whose first phase exists (one is added when
// the list is empty). Returns 0 when at least one phase was read, -1 when no
// data block gave a usable phase (the phase list is then empty), -3 when the
// file cannot be opened and -4 when it does not exist.
[[nodiscard]] int readCIFfile(const std::string &path, Scene &scene);
// The same on a text in memory; `size` bytes from `data`, which need not end
// with a NUL.
[[nodiscard]] int readCIFbuffer(const char *data, std::size_t size, Scene &scene);

// Reads lines into buffer (size bytes) until one holds more than white space
// and does not begin, after white space, with one of commentChars; returns
// buffer, or null at the end of the file (buffer then holds the last line
// read, possibly empty).
char *getLineSkipBlank(char *buffer, int size, FILE *file, const char *commentChars);
// The same acceptance rule, then normalizeCIFtag on the line.
// Used by the tests only: part of the line-reading interface, which no reader calls.
void getLineSkipBlankCIF(char *buffer, int size, FILE *file, const char *commentChars);
// Normalises a tag at the start of a line (after blanks and tabs) in place:
// lower case, and "." becomes "_" ("_Cell.Length_A 5.43" gives
// "_cell_length_a 5.43"); a comment after "#" and the value are untouched.
void normalizeCIFtag(char *text);
// True when the line holds no letter or digit, or begins with "#".
bool isCommentLine(const char *line);

// One symmetry operator in the "x,y,z" notation, read as the operator lists
// of these files are: three rows separated by commas (blanks inside a row
// are then no separators), or by blanks when there is no comma, in any
// case; numbers and fractions of numbers as constants and coefficients.
// Its translations are reduced into [0, 1). False, with m undefined, for a
// text that is no whole operator of three rows ("-x, y") or whose numbers
// give no finite matrix.
[[nodiscard]] bool ReadOperatorText(std::string_view text, Matrix4D &m);
