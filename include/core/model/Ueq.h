// The equivalent isotropic displacement parameter of a site.
#pragma once

class MatrixD;

// Ueq of the six anisotropic values u6 (order 11, 22, 33, 12, 13, 23) in the
// cell whose fractional-to-Cartesian matrix is c2o (columns a, b, c) and
// whose Cartesian-to-fractional matrix is o2c: one third of the trace of the
// Cartesian tensor,
//   Ueq = 1/3 sum_ij U_ij a*_i a*_j (a_i . a_j),
// a*_i being the length of row i of o2c. anisoKind 1 means u6 holds beta
// values, turned into U with the six coefficients coef6 (beta_ij =
// coef_ij U_ij); with isoIsB 1 the result is B = 8 pi^2 Ueq.
// This is the unit cell's get_Ueq_from_Uij with the cell's two matrices.
float get_Ueq_from_Uij(const MatrixD &c2o, const MatrixD &o2c, const float *u6,
                       const double *coef6, int anisoKind, int isoIsB);
