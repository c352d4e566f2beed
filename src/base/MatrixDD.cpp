#include "base/MatrixD.h"

void MatrixDD::KroneckerProduct(MatrixD &A, MatrixD &B) {
  int ar = A.dim_[0], ac = A.dim_[1], br = B.dim_[0], bc = B.dim_[1];
  // Filled aside and swapped in: A or B may be this matrix.
  MatrixDD K(br * ar, bc * ac);
  for (int i = 0; i < bc; i++)
    for (int k = 0; k < br; k++) {
      double s = B(k, i);
      for (int jj = 0; jj < ac; jj++)
        for (int ii = 0; ii < ar; ii++) K(k * ar + ii, i * ac + jj) = s * A(ii, jj);
    }
  SwapStorage(K);
}
