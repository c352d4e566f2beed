// The coordinate lists of lattice-energy programs (".in", and ".gin" with
// the core word): the cell, then the sites in fractional coordinates.
#pragma once

#include <cstdio>

class Crystal;

// Writes the phase into the open stream: its cell line (a, b, c, alpha,
// beta, gamma), one line per site (symbol, "core " when withCore is set,
// fractional x, y and z, six decimals each) and "end". True when the
// stream took it all.
bool WriteCoordinateList(FILE *f, const Crystal &phase, bool withCore);
