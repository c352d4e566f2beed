// Dense single-precision matrices: the float twins of MatrixD and MatrixDD
// (same column-major views and ownership rules), for data that is stored in
// float such as drawing coordinates and displacement parameters.
#pragma once

#include "base/Assert.h"
#include "base/Object.h"

class MatrixD;

class MatrixF : public CloneableObj {
 public:
  MatrixF(float *p, int rows, int cols, int ld);
  MatrixF(const MatrixF &a);
  MatrixF &operator=(const MatrixF &) = delete;
  ~MatrixF() override {}

  // A new MatrixDF holding a compact copy; the flags are ignored.
  MatrixF *Clone(unsigned flags) override;

  float &operator()(int i, int j) {
    NX_ASSERT_AT(i<dim_[0] && i>=0 && j<dim_[1] && j>=0, "include/base/MatrixF");
    return p_[i + j * ld_];
  }
  float operator()(int i, int j) const {
    NX_ASSERT_AT(i<dim_[0] && i>=0 && j<dim_[1] && j>=0, "include/base/MatrixF");
    return p_[i + j * ld_];
  }
  int Dim(int k) const { return dim_[k]; }

  // Identity; and the overlap of an r x c source ('N', 'T' or 'I'), as for
  // MatrixD.
  void Initialize();
  void Initialize(const float *src, int r, int c, int ld, char mode, float scale = 1.0f);

  // C = alpha * op(A) * op(B) + beta * C (sgemm); this matrix is C.
  MatrixF &GeMM(const MatrixF &A, const MatrixF &B, char ta = 'N', char tb = 'N',
                float alpha = 1.0f, float beta = 0.0f);
  // Over plain arrays, A with leading dimension K and B with N.
  MatrixF &GeMM(const float *A, const float *B, int M, int N, int K, char ta, char tb,
                float alpha = 1.0f, float beta = 0.0f);
  // y = alpha * A' * x + beta * y on the leading m x n block A' (n columns
  // from the first int, m rows from the second).
  void GEMV(const float *x, float *y, int n, int m, double alpha = 1.0, double beta = 0.0) const;
  // Affine application of an n-column homogeneous matrix to n-1 coordinates.
  void GEMV1(const float *x, float *y, float alpha = 1.0f, float beta = 0.0f) const;

  // LU of a scratch copy (sgetrf); 0 for a singular matrix.
  double Determinant() const;
  // In-place inverse (sgetrf, sgetri) of a square matrix; see MatrixD.
  MatrixF &Inverse(int *info = nullptr);
  // In place; see MatrixD::Transpose.
  MatrixF &Transpose();
  // False when the shapes differ; true when every element differs by less
  // than the float 2^-23.
  bool IsEqualTo(const MatrixF &b) const;

  float *p_;
  int dim_[2];
  int ld_;

 protected:
  MatrixF() : p_(nullptr), ld_(0) { dim_[0] = dim_[1] = 0; }
};

// The owning, compact float matrix.
class MatrixDF : public MatrixF {
 public:
  MatrixDF() {}
  MatrixDF(int r, int c);
  MatrixDF(const float *src, int r, int c, int ld, char mode);
  MatrixDF(const MatrixF &a, char mode);
  MatrixDF(const MatrixDF &a);
  // Float copy of a double matrix, compact.
  explicit MatrixDF(const MatrixD &a);
  MatrixDF &operator=(const MatrixF &a);
  MatrixDF &operator=(const MatrixDF &a);
  ~MatrixDF() override;

  using MatrixF::Initialize;
  // Reallocates (compact) only when the shape differs, then converts every
  // element of a.
  void Initialize(const MatrixD &a);

 private:
  void Allocate(int r, int c);
};
