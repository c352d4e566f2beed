#include "base/SymOpText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/math/Matrix3D.h"
#include "core/math/Matrix4D.h"
#include "core/model/UnitCell.h"
#include "support/NumberWordCases.h"

using namespace SymOpText;

namespace {

struct Row {
  double x, y, z, t;
};

void ExpectRow(const MatrixD &M, int i, const Row &r, const char *text) {
  SCOPED_TRACE(std::string(text) + " row " + std::to_string(i));
  EXPECT_DOUBLE_EQ(M(i, 0), r.x);
  EXPECT_DOUBLE_EQ(M(i, 1), r.y);
  EXPECT_DOUBLE_EQ(M(i, 2), r.z);
  EXPECT_DOUBLE_EQ(M(i, 3), r.t);
}

TEST(SymOpText, ParsesOperatorsRowByRow) {
  struct Case {
    const char *text;
    Row r[3];
  } cases[] = {
      {"x,y,z", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
      {"-x+1/2,y,-z", {{-1, 0, 0, 0.5}, {0, 1, 0, 0}, {0, 0, -1, 0}}},
      {"'X-Y, X, Z+1/6'", {{1, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 1.0 / 6}}},
      {"1/2x,y/2,-z/3", {{0.5, 0, 0, 0}, {0, 0.5, 0, 0}, {0, 0, -1.0 / 3, 0}}},
      {"x+0.3333,y,z", {{1, 0, 0, 1.0 / 3}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
      // Negative constants are never snapped to twelfths.
      {"-x-0.25,y,z", {{-1, 0, 0, -0.25}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
      // A repeated variable keeps its last coefficient.
      {"x+x,y", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}}},
      // Blanks separate rows: the lone sign reads nothing.
      {"x + 1/2,y,z", {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0.5}}},
      // A linear part and an origin shift.
      {"x,y,z;1/2,0,1/4", {{1, 0, 0, 0.5}, {0, 1, 0, 0}, {0, 0, 1, 0.25}}},
      // The sign of an exponent belongs to its number.
      {"x,y,1e-1", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0.1}}},
      {"x,y,z+2.5E-1", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0.25}}},
      {"x-1.5e+0,2.5e-1y,z", {{1, 0, 0, -1.5}, {0, 0.25, 0, 0}, {0, 0, 1, 0}}},
      {"1e+1,y,-x-1E-1", {{0, 0, 0, 10}, {0, 1, 0, 0}, {-1, 0, 0, -0.1}}},
  };
  for (const Case &c : cases) {
    Matrix4D M;
    M(0, 0) = 7;  // cleared first
    SetFromString(M, c.text, kXYZQ, 3);
    for (int i = 0; i < 3; i++) ExpectRow(M, i, c.r[i], c.text);
    EXPECT_EQ(M(3, 3), 1.0);
    EXPECT_EQ(M(3, 0), 0.0);
  }
  // 0.3333 is exactly 1/3, not merely close to it.
  Matrix4D M;
  SetFromString(M, "x+0.3333,y,z", kXYZQ, 3);
  EXPECT_EQ(M(0, 3), 1.0 / 3);
}

TEST(SymOpText, LeavesTheCallersTextAlone) {
  char text[] = "-X+1/2, Y, Z";
  Matrix4D M;
  SetFromString(M, text, kXYZQ, 3);
  EXPECT_STREQ(text, "-X+1/2, Y, Z");
  EXPECT_EQ(M(0, 0), -1.0);
  // Read-only literals are fine as input.
  SetFromString(M, "y,x,-z", kXYZQ, 3, true);
  EXPECT_EQ(M(0, 1), 1.0);
}

TEST(SymOpText, TimeReversalAsFourthRow) {
  static const char *const names[4] = {"x", "y", "z", ""};
  Matrix4D M;
  SetFromString(M, "-x,-y,z+1/2,-1", names, 4);
  EXPECT_EQ(M(3, 3), -1.0);
  EXPECT_EQ(M(2, 3), 0.5);
  SetFromString(M, "x,y,z,+1", names, 4);
  EXPECT_EQ(M(3, 3), 1.0);
  // More rows than the matrix has are ignored, not written.
  MatrixDD small(3, 4);
  SetFromString(small, "x,y,z,-1", names, 4);
  EXPECT_EQ(small(2, 3), 1.0);
}

TEST(SymOpText, HostileTermsLeaveTheMatrixFinite) {
  const char *texts[] = {"x/0,y,z", "1/0,y,z", "inf,nan,z", "+-+-,,,;;;||", "", "x,y,z;;;;;1,2,3;4",
                         "------------------------------------------------x",
                         // Finite numbers whose quotient overflows.
                         "x,y,1e308/0.1", "1e308x/0.1,y,z", "x,-1e308/1e-10,z"};
  for (const char *t : texts) {
    Matrix4D M;
    SetFromString(M, t, kXYZQ, 3);
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) EXPECT_TRUE(std::isfinite(M(i, j))) << t;
  }
  Matrix4D M;
  SetFromString(M, nullptr, kXYZQ, 3);
  EXPECT_EQ(M(0, 0), 0.0);
  EXPECT_EQ(M(3, 3), 1.0);
  // The same in the a,b,c form of a change of basis.
  for (const char *t : {"a,b,1e308c/0.1", "a,b,c;0,0,1e308/0.1"}) {
    Matrix4D P;
    UnitCell::convertABC2Matrix_P4(t, P);
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) EXPECT_TRUE(std::isfinite(P(i, j))) << t;
  }
}

TEST(SymOpText, FormatsRows) {
  struct Case {
    Row r;
    const char *text;
  } cases[] = {
      {{1, 0, 0, 0.5}, "x+1/2"},    {{-1, 0, 0, -0.5}, "-x+1/2"}, {{0, 1, -1, 0}, "y-z"},
      {{1, -1, 0, 2.0 / 3}, "x-y+2/3"}, {{0.5, 0, 0, 0}, "1/2x"}, {{-1.5, 0, 0, 0}, "-3/2x"},
      {{2, 0, 0, 1.25}, "2x+1/4"},  {{0, 0, 0, 0}, "0"},          {{0, 0, 0, 1}, "1"},
      {{0.3, 0, 0, 0.3}, "0.3x+0.3"}, {{1, 0, 0, 1.3}, "x+1.3"},
      {{0, 0, 0, 0.9999999}, "1/1"},  {{0, 0, 1, 1.0 / 8}, "z+1/8"},
      {{-2.5, 0, 0, -1.0 / 12}, "-5/2x+11/12"},
  };
  for (const Case &c : cases) {
    Matrix4D M;
    M(0, 0) = c.r.x;
    M(0, 1) = c.r.y;
    M(0, 2) = c.r.z;
    M(0, 3) = c.r.t;
    std::string out = "prefix:";
    Row2String(M, 0, out, kXYZ, 1.0);
    EXPECT_EQ(out, std::string("prefix:") + c.text);
  }
}

TEST(SymOpText, FormatsWholeOperators) {
  Matrix4D E;
  std::string out;
  UnitCell::convertMatrix2String_xyz(E, out);
  EXPECT_EQ(out, "x, y, z");
  UnitCell::convertMatrix2String_xxx(E, out);
  EXPECT_EQ(out, "x1 x2 x3");
  Matrix4D W;
  UnitCell::convertXYZ2Matrix_Q4("-y,x-y,z+1/3", W);
  UnitCell::convertMatrix2String_xyz(W, out);
  EXPECT_EQ(out, "-y, x-y, z+1/3");
  // A rotation alone (3 x 3) has no constant column to print.
  Matrix3D R;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) R(i, j) = W(i, j);
  UnitCell::convertMatrix2String_xyz(R, out);
  EXPECT_EQ(out, "-y, x-y, z");
  UnitCell::convertMatrix2String_xxx(R, out);
  EXPECT_EQ(out, "-x2 x1-x2 x3");
  // A scale multiplies the variable columns and the constant alike.
  Convert2String(W, 3, out, kXYZ, ",", 2.0);
  EXPECT_EQ(out, "-2y,2x-2y,2z+2/3");
}

TEST(SymOpText, FormatsMagneticOperators) {
  UnitCell cell;
  struct Case {
    const char *op;
    double theta;
    const char *plain, *magnetic;
  } cases[] = {
      {"x,y,z", 1, "x, y, z", "x, y, z, +1;  mx, my, mz"},
      {"-x,-y,-z", 1, "-x, -y, -z", "-x, -y, -z, +1;  mx, my, mz"},
      {"-x,-y,-z", -1, "-x, -y, -z", "-x, -y, -z, -1;  -mx, -my, -mz"},
      {"-x,y+1/2,-z", -1, "-x, y+1/2, -z", "-x, y+1/2, -z, -1;  mx, -my, mz"},
  };
  for (const Case &c : cases) {
    Matrix4D M;
    UnitCell::convertXYZ2Matrix_Q4(c.op, M);
    M(3, 3) = c.theta;
    std::string out;
    cell.setMagnetic(false);
    cell.convertMatrix2String_mxmymz(M, out);
    EXPECT_EQ(out, c.plain);
    cell.setMagnetic(true);
    cell.convertMatrix2String_mxmymz(M, out);
    EXPECT_EQ(out, c.magnetic);
  }
}

TEST(SymOpText, ChangeOfBasisBothWays) {
  Matrix4D M;
  UnitCell::convertABC2Matrix_P4("a+b,-a+b,c;1/2,0,0", M);
  // The new basis vectors are the columns.
  EXPECT_EQ(M(0, 0), 1.0);
  EXPECT_EQ(M(1, 0), 1.0);
  EXPECT_EQ(M(0, 1), -1.0);
  EXPECT_EQ(M(1, 1), 1.0);
  EXPECT_EQ(M(2, 2), 1.0);
  EXPECT_EQ(M(0, 3), 0.5);
  EXPECT_EQ(M(3, 3), 1.0);
  static const char *const names[4] = {"a", "b", "c", nullptr};
  std::string out;
  ConvertCol2String(M, 4, out, names, ",", 1.0);
  EXPECT_EQ(out, "a+b,-a+b,c; 1/2,0,0");
  UnitCell::convertABC2Matrix_P4("a,b,2c;0,0,0", M);
  ConvertCol2String(M, 4, out, names, ",", 1.0);
  EXPECT_EQ(out, "a,b,2c; 0,0,0");
}

TEST(SymOpText, RowAndColumnTermsAppend) {
  Matrix4D M;
  SetFromString(M, "x-y,x,z", kXYZQ, 3);
  std::string out = "[";
  Col2String(M, 1, out, kXYZ, 1.0);  // column y: -1 in row 0 only
  EXPECT_EQ(out, "[-x");
  out.clear();
  Col2String(M, 0, out, kXYZ, 1.0);  // column x: rows 0 and 1
  EXPECT_EQ(out, "x+y");
}

}  // namespace

namespace {

TEST(MatrixDTextMembers, ForwardToTheParserAndFormatters) {
  Matrix4D M;
  M.SetFromString("-y,x-y,z+1/3", SymOpText::kXYZQ, 3);
  std::string row;
  M.Row2String(1, row, SymOpText::kXYZ, 1.0);
  EXPECT_EQ(row, "x-y");
  std::string all;
  M.Convert2String(3, all, SymOpText::kXYZ, ",", 1.0);
  EXPECT_EQ(all, "-y,x-y,z+1/3");
}

}  // namespace

// Numbers of an operator are decimal: a constant of the table is its value,
// while a word that only the C conversions read ("0x1p2" was a coefficient
// 4 of x, "-0x2" one of -2) makes its term unreadable and is skipped.
TEST(SymOpText, NumbersAreDecimalOnly) {
  for (const NumberWordCase &c : kNumberWordCases) {
    SCOPED_TRACE(c.word);
    Matrix4D M;
    SetFromString(M, (std::string(c.word) + ",y,z").c_str(), kXYZQ, 3);
    EXPECT_EQ(M(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(M(0, 3), c.number ? c.value : 0.0);
    EXPECT_EQ(M(1, 1), 1.0);
    // After a slash too: "x/0x1p2" is no quarter of x (a sign would begin
    // a term of its own).
    if (c.number || c.word[0] == '-') continue;
    SetFromString(M, ("x/" + std::string(c.word) + ",y,z").c_str(), kXYZQ, 3);
    EXPECT_EQ(M(0, 0), 0.0);
  }
}
