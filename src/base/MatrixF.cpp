/*
 * Clones a float matrix and multiplies its leading block of m rows and n columns by a vector.
 */
#include "base/MatrixF.h"

#include <vector>

#include "MatrixBlas.h"

using namespace matrix_blas;

MatrixF *MatrixF::Clone(unsigned) { return new MatrixDF(*this, 'N'); }

void MatrixF::GEMV(const float *x, float *y, int n, int m, double alpha, double beta) const {
  // The block must lie inside the matrix.
  NX_ASSERT_AT(n >= 0 && m >= 0 && n <= dim_[1] && m <= dim_[0], "src/base/MatrixF");
  // Declared out here because x may point into it until gemv returns.
  std::vector<float> copy;
  x = Unaliased(x, n, y, m, copy);
  gemv(CblasNoTrans, m, n, static_cast<float>(alpha), p_, LD(ld_), x, static_cast<float>(beta),
       y);
}
