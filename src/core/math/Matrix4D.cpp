#include "core/math/Matrix4D.h"

#include <cblas.h>

#include <cmath>

#include "base/Vec3.h"

const double Matrix4D::E[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Matrix4D::Matrix4D() {
  p_ = m;
  dim_[0] = dim_[1] = 4;
  ld_ = 4;
  Initialize();
}

Matrix4D::Matrix4D(const double *v) : Matrix4D() { Initialize(v); }

Matrix4D::Matrix4D(const Matrix4D &a) : Matrix4D() { Initialize(a.m); }

Matrix4D &Matrix4D::operator=(const Matrix4D &a) {
  Object::operator=(a);
  if (&a != this) Initialize(a.m);
  return *this;
}

Matrix4D *Matrix4D::Clone(unsigned) { return new Matrix4D(*this); }

// The sanitizer builds take every matrix from the heap, so that a matrix
// used after its release is still found.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NORIX_MATRIX4D_POOL 0
#else
#define NORIX_MATRIX4D_POOL 1
#endif

namespace {

// Freed matrices of one thread, chained through their first bytes. Plain
// data (no destructor), so that matrices released after the thread's
// objects are gone (static tables at exit) still find it; the few left
// when a thread ends stay with the process.
struct FreeMatrices {
  void *head;
  unsigned count;
};
thread_local FreeMatrices freeMatrices = {nullptr, 0};
constexpr unsigned kMaxFreeMatrices = 1024;

}  // namespace

void *Matrix4D::operator new(std::size_t size) {
  if (NORIX_MATRIX4D_POOL && size == sizeof(Matrix4D) && freeMatrices.head) {
    void *p = freeMatrices.head;
    freeMatrices.head = *static_cast<void **>(p);
    freeMatrices.count--;
    return p;
  }
  return ::operator new(size);
}

void Matrix4D::operator delete(void *p, std::size_t size) {
  if (!p) return;
  if (NORIX_MATRIX4D_POOL && size == sizeof(Matrix4D) && freeMatrices.count < kMaxFreeMatrices) {
    *static_cast<void **>(p) = freeMatrices.head;
    freeMatrices.head = p;
    freeMatrices.count++;
    return;
  }
  ::operator delete(p);
}

void Matrix4D::Initialize() { Initialize(E); }

void Matrix4D::Initialize(const double *v) {
  for (int k = 0; k < 16; k++) m[k] = v[k];
}

void Matrix4D::Initialize(const double (*a)[3]) {
  Initialize();
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[i + 4 * j] = a[i][j];
}

void Matrix4D::Transform(const float *in, float *out) const {
  double r[3];
  for (int i = 0; i < 3; i++)
    r[i] = m[i] * in[0] + m[i + 12] + m[i + 4] * in[1] + m[i + 8] * in[2];
  for (int i = 0; i < 3; i++) out[i] = static_cast<float>(r[i]);
}

void Matrix4D::Transform(float *v) const { Transform(v, v); }

void Matrix4D::Translate(double tx, double ty, double tz) {
  const double t[3] = {tx, ty, tz};
  double r[16];
  for (int j = 0; j < 4; j++) {
    for (int i = 0; i < 3; i++) r[i + 4 * j] = m[i + 4 * j] + t[i] * m[3 + 4 * j];
    r[3 + 4 * j] = m[3 + 4 * j];
  }
  Initialize(r);
}

void Matrix4D::Scale(double sx, double sy, double sz) {
  const double s[3] = {sx, sy, sz};
  double r[16];
  for (int j = 0; j < 4; j++) {
    for (int i = 0; i < 3; i++) r[i + 4 * j] = s[i] * m[i + 4 * j];
    r[3 + 4 * j] = m[3 + 4 * j];
  }
  Initialize(r);
}

void Matrix4D::Rotate(double angle, double x, double y, double z) {
  NX_ASSERT_AT(p_ == m, "src/core/Matrix4D");
  double c = std::cos(angle), s = std::sin(angle), l = 1.0 - c;
  // Column-major; the bottom row and last column of the identity keep row 3
  // of M as it is.
  const double R[16] = {x * x * l + c,     x * y * l + z * s, x * z * l - y * s, 0,
                        x * y * l - z * s, y * y * l + c,     y * z * l + x * s, 0,
                        x * z * l + y * s, y * z * l - x * s, z * z * l + c,     0,
                        0,                 0,                 0,                 1};
  Mult(R);
}

void Matrix4D::RotateX(double angle) { Rotate(angle, 1.0, 0.0, 0.0); }
void Matrix4D::RotateY(double angle) { Rotate(angle, 0.0, 1.0, 0.0); }
void Matrix4D::RotateZ(double angle) { Rotate(angle, 0.0, 0.0, 1.0); }

void Matrix4D::Mult(const double *b) {
  double r[16];
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, 4, 4, 4, 1.0, b, 4, m, 4, 0.0, r, 4);
  Initialize(r);
}

void Matrix4D::MultR(const double *b) {
  double r[16];
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, 4, 4, 4, 1.0, m, 4, b, 4, 0.0, r, 4);
  Initialize(r);
}

int Matrix4D::Compare(const double *v) const {
  // A NaN element counts as different.
  for (int k = 0; k < 12; k++)
    if (!(std::fabs(m[k] - v[k]) < 1e-6)) return 2;
  for (int k = 12; k < 16; k++)
    if (!(std::fabs(m[k] - v[k]) < 1e-6)) return 1;
  return 0;
}

// Below this a cosine, a coordinate or a determinant counts as zero, and a
// cosine this close to +-1 as parallel. A zero (or non-finite) direction
// stays unnormalised and later gives a singular matrix, which is then
// replaced by the identity.
static constexpr double kOrientTiny = 1e-6;

void Matrix4D::SetOrientationMatrix(double *projection, double *upward, MatrixD &M1, MatrixD &M2,
                                    int mode) {
  NX_ASSERT_AT(M1.Dim(0) == 3 && M1.Dim(1) == 3, "src/core/Matrix4D");
  NX_ASSERT_AT(M2.Dim(0) == 3 && M2.Dim(1) == 3, "src/core/Matrix4D");
  double z[3], y[3];
  if (mode == 0) {
    M1.GEMV(projection, z);
    M2.GEMVT(upward, y);
  } else {
    M1.GEMVT(projection, z);
    M2.GEMV(upward, y);
  }
  Normalise3(z);
  Normalise3(y);

  double c = Dot3(z, y);
  if (std::fabs(c) < kOrientTiny) {
    // Already perpendicular.
  } else if (std::fabs(std::fabs(c) - 1.0) >= kOrientTiny) {
    // y/c has the component 1 along z; taking z away leaves the part of y
    // perpendicular to z.
    for (int k = 0; k < 3; k++) y[k] = y[k] / c - z[k];
  } else {
    // Upward along the projection: any perpendicular will do; the frame's y
    // axis where possible.
    bool x0 = std::fabs(z[0]) < kOrientTiny, x1 = std::fabs(z[1]) < kOrientTiny, x2 = std::fabs(z[2]) < kOrientTiny;
    if (x1 && x2) {
      y[0] = 0, y[1] = 1, y[2] = 0;
    } else if (x0 && x2) {
      y[0] = 1, y[1] = 0, y[2] = 0;
    } else if (x0 && x1) {
      y[0] = 0, y[1] = 1, y[2] = 0;
    } else {
      y[0] = z[1], y[1] = -z[0], y[2] = 0;
    }
  }
  Normalise3(y);

  double x[3];
  Cross3(y, z, x);
  Initialize();
  for (int j = 0; j < 3; j++) {
    m[0 + 4 * j] = x[j];
    m[1 + 4 * j] = y[j];
    m[2 + 4 * j] = z[j];
  }
  // A NaN determinant (non-finite input) is degenerate as well.
  double det = Determinant();
  if (!(std::fabs(det) >= kOrientTiny)) Initialize();
}
