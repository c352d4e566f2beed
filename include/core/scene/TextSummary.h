// The text report of one phase after a build, and the choice of decimals for
// a value with an uncertainty. The scene's report of all shown phases and the
// side panel's summary are members of Scene.
#pragma once

class Crystal;

// Prints the report of the phase through IO::Printf: title, grid size,
// symmetry, lattice parameters, volume, sites, crystal-shape faces and the
// sizes of the boundary sections.
void print_out_result(Crystal &phase);

// The number of decimals for printing a value whose standard uncertainty is
// su (at most maxDecimals), and in `digits` the uncertainty in units of the
// last decimal (0 when it does not show at that precision). The steps lie at
// 1.9 times a power of ten, so the uncertainty prints as 2 to 19.
int getPrecision(double su, int &digits, int maxDecimals);
