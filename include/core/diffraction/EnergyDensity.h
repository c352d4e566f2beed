// Energy densities derived from an electron density by the gradient
// expansion, written as text grids.
#pragma once

#include <string>

class Crystal;

// From the electron density on the phase's grid, writes each selected
// output i (0 to 4) to names[i]: 0 the Laplacian L of the density; 1 the
// kinetic-energy density G = 2.871234 |rho|^(5/3) + k1 |grad rho|^2 / rho +
// k2 L; 2 the potential-energy density V = L/4 - 2G with its sign reversed;
// 3 the total energy density G + V; 4 ln|rho|. mode 0: k1 = 1/72,
// k2 = 1/12; mode 1: k1 = 1/72, k2 = 1/24; other modes: the Thomas-Fermi term
// alone. u is the length unit in angstrom; outputs 1 to 3 are multiplied by
// (0.5291772086 / u)^5. Each file: the title, the lattice parameters, the
// point counts, then for each x and y (x outer) a row of the nz + 1 values
// along z, six to a line. Where rho is 0 the gradient term is left out and
// ln|rho| is written as ln of the smallest normal float.
// Returns 0, or -1 when a selected file could not be written whole: that
// file is not created, and an existing file of its name keeps its content.
int _calc_electronic_energy(Crystal &phase, std::string *names, bool *selected, double u,
                            int mode);
