// Exchange files of the outside standardisation program STRUCTURE TIDY: the
// input (".stin") written from a phase in the standard setting of its space
// group, and the program's result (".sto") read back.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Writes phase `phase` (from 0) of the scene, brought into the tabulated cell
// of its space group (origin choice 2 where the group has two), as a
// STRUCTURE TIDY input: the symbol (the older one without the e glide for
// 39, 41, 64, 67 and 68; preceded by "*" with a non-zero option), "1", the
// cell, one line per site (label, fractional x, y, z) and two "end" lines.
// Returns 1, or 0 when there is no such phase or the file cannot be created.
[[nodiscard]] int exportSTINfile(const std::string &path, Scene &scene, int option, int phase);

// Reads a STRUCTURE TIDY result. Phase number 0 fills the first phase with
// the standardised structure (sites with elements from their labels, cell,
// space group). Phase number n >= 1 rewrites phase n (from 1), which must
// hold as many sites as the result, into the standardised cell and setting:
// the phase is first brought into the cell that was sent, then carried by
// the axes change and origin shift the result reports. Returns 0; -1 when
// the result has no complete "Results:" block, when the site counts differ
// or there is no phase n (nothing changed then), or when the space-group
// symbol is not known (the phase has already been changed then); -3/-4 when
// the file cannot be read / does not exist.
[[nodiscard]] int readTIDYfile(const std::string &path, int phase, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readTIDYstream(FILE *file, int phase, Scene &scene);
