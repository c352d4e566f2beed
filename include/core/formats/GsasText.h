// Two text helpers of the library's interface for outside callers: a
// phase's grid as GSAS-style text, and a value with its standard
// uncertainty in parenthesis notation.
#pragma once

#include <string>

class Crystal;

// Title, cell, interval counts, then the grid without its repeated last
// planes, x outermost and z innermost, six values a line and a line break
// after every (x, y) column. Returns 0 when the file was written completely,
// EOF otherwise (also when it cannot be opened or the phase has no grid).
// Used by the tests only: the GSAS grid writer, which no export command offers yet.
[[nodiscard]] int exportGSASfile(const std::string &path, Crystal &phase);

// Writes `value` with its uncertainty `su` into `buffer` as 1.2345(6): the
// uncertainty in units of the last decimal written, with one or two digits,
// so that the field keeps width + 4 characters. An uncertainty below 1e-7
// (or one that rounds to no digit) gives the plain value with six decimals
// and four blanks. The buffer holds at least width + 8 characters. Returns
// the number of characters written.
// Used by the tests only: the value field of the GSAS text, on its own.
int putValueAndSu(char *buffer, int width, float value, float su);
