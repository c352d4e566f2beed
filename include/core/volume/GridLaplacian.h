// Finite-difference Laplacian on a periodic grid of a unit cell, and one pass
// of an edge-aware smoothing that uses its face coefficients.
//
// A grid of n[0] x n[1] x n[2] intervals stores (n[0]+1)(n[1]+1)(n[2]+1)
// float values, a index fastest, with the periodic boundary repeated.
#pragma once

#include <vector>

class UnitCell;

// Fills coef[u][v][w], the weight of the neighbour at offset (u-1, v-1, w-1)
// grid steps, so that the weighted sum over the 27 points approximates h^2
// times the Laplacian at the centre (h in angstrom). Each neighbour weighs the
// inverse square of its distance in units of h, the centre the negative sum,
// and everything is scaled by 6 / (neighbours used). On a hexagonal mesh
// (a = b, gamma = 120 degrees) the two long diagonals of the ab mesh are left
// out, so 20 neighbours are used instead of 26.
void make_laplacian_grid(UnitCell &cell, int *n, double coef[3][3][3], double h);

// One smoothing pass over every stored point: the point moves halfway
// towards the average of its six face neighbours, each weighted by the
// inverse square of its grid step and by the curvature of the grid across the
// point in that direction. A point with no curvature in any direction (a
// linear or constant neighbourhood) keeps its value. The normalised stencil
// is printed on standard output. values must hold the whole stored grid.
// Used by the tests only: the smoothing of the grid interface, which no command offers yet.
void VolData_Smoothing(UnitCell &cell, std::vector<float> &values, int *n);
