// The 27-point finite-difference Laplacian of a periodic grid.
#pragma once

class UnitCell;

// Fills the 27 coefficients c[d1+1][d2+1][d3+1], d in {-1, 0, 1}^3, of a
// finite-difference Laplacian on the cell's periodic grid of n[0] x n[1] x
// n[2] intervals, in units of u^-2 (u: the length unit, angstrom): for each
// offset d != 0 with Cartesian length t (in u), c(d) = 1/t^2 and c(0) takes
// -1/t^2; all are then scaled by 6 / (offsets used). On a hexagonal net
// (a = b, gamma = 120 degrees) the six offsets along the long diagonal of
// the ab mesh, (+-1, -+1, *), are left out: they are twice as long as the
// other in-plane neighbours.
void make_laplacian_grid(UnitCell &cell, int *n, double c[3][3][3], double u);
