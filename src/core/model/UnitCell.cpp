#include "core/model/UnitCell.h"

#include <cstdio>

#include "core/math/Matrix4D.h"
#include "core/model/SymOpText.h"

const double UnitCell::Po[5][3][3] = {
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  // b a -c
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   // c a b
    {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  // -c b a
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   // b c a
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // a -c b
};

void UnitCell::convertXYZ2Matrix_Q4(const char *text, MatrixD &M) {
  SymOpText::SetFromString(M, text, SymOpText::kXYZQ, 3, false);
}

void UnitCell::convertABC2Matrix_P4(const char *text, MatrixD &M) {
  Matrix4D L;
  SymOpText::SetFromString(L, text, SymOpText::kABCQ, 3, false);
  // Row i of L gives the i-th new basis vector; it becomes column i of M.
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) M(i, j) = L(j, i);
    M(i, 3) = L(i, 3);
  }
  M(3, 3) = L(3, 3);
}

void UnitCell::convertMatrix2String_xyz(const MatrixD &M, std::string &out) {
  NX_ASSERT_AT(M.Dim(0) >= 3 && M.Dim(1) == 4, "include/core/model/UnitCell");
  SymOpText::Convert2String(M, 3, out, SymOpText::kXYZ, ", ", 1.0);
}

void UnitCell::convertMatrix2String_xxx(const MatrixD &M, std::string &out) {
  NX_ASSERT_AT(M.Dim(0) >= 3 && M.Dim(1) == 4, "include/core/model/UnitCell");
  SymOpText::Convert2String(M, 3, out, SymOpText::kX123, " ", 1.0);
}

void UnitCell::convertMatrix2String_mxmymz(const MatrixD &M, std::string &out) const {
  convertMatrix2String_xyz(M, out);
  if (!isMagnetic()) return;
  char buf[64];
  std::snprintf(buf, sizeof buf, ", %+g;  ", M(3, 3));
  out += buf;
  // A moment is an axial vector: it turns with the rotation part, times the
  // determinant (an inversion leaves it alone), times the time-reversal sign
  // in the corner; the determinant of the whole matrix is that product.
  const double d = M.Determinant();
  std::string moment;
  SymOpText::Convert2String(M, 3, moment, SymOpText::kMxMyMz, ", ", d);
  out += moment;
}
