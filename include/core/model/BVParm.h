// Bond-valence parameters turned into bond specifications.
#pragma once

#include "base/Vector.h"

class BondSpec;

// Assumed coordination number of each cation in the bond-valence file, one
// entry per distinct first atom, in the order the file lists them.
enum { BV_COORD_COUNT = 92 };
extern const int max_coord[BV_COORD_COUNT];

// Reads "bvparm2013.cif" from the program folder and appends to `specs` one
// specification per (atom 1, atom 2) pair of the file whose longest bond is
// the bond-valence length of one bond at the expected coordination, plus a
// margin of 0.2 angstrom. Returns 1 on success, 0 when the file cannot be
// opened (reported; nothing changes).
int ReadBVParm(ObjVector<BondSpec> &specs);
// The same on a file of that layout at `path`.
int ReadBVParm(ObjVector<BondSpec> &specs, const char *path);
