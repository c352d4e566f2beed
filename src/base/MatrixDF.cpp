/*
 * Copies a double matrix into a float matrix of the same shape, converting element by element.
 */
#include "base/MatrixD.h"
#include "base/MatrixF.h"

MatrixDF::MatrixDF(const MatrixD &a) {
  Allocate(a.dim_[0], a.dim_[1]);
  Initialize(a);
}

void MatrixDF::Initialize(const MatrixD &a) {
  Resize(a.dim_[0], a.dim_[1]);
  for (int j = 0; j < dim_[1]; j++)
    for (int i = 0; i < dim_[0]; i++) (*this)(i, j) = static_cast<float>(a(i, j));
}
