// Changes of cell between the settings of a space group: the matrices that
// UnitCell::CalcTransformMatrix builds, checked against the shipped tables
// (the change from setting s0 to s1 carries the operators of s0 onto those of
// s1 for every number and every pair of its ordinary settings), the listed
// cases of the setting and origin rules, and how operators and extra lattice
// translations follow a change of cell.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SpaceGroupTestUtil.h"
#include "core/math/Matrix3D.h"
#include "core/model/Crystal.h"

using sgtest::SameSet;
using sgtest::WithTables;

namespace {

// U = first^-1 second: the change from the present cell to the requested one.
void Change(const Matrix4D &first, const Matrix4D &second, Matrix4D &U) {
  Matrix4D fi(first);
  fi.Inverse();
  U.GeMM(fi, second);
}

// The 4 x 4 matrix (M, p) from a row-major 3 x 3 block and a shift.
Matrix4D Cell4(const double (*M)[3], double p0 = 0, double p1 = 0, double p2 = 0) {
  Matrix4D m;
  m.Initialize(M);
  m(0, 3) = p0;
  m(1, 3) = p1;
  m(2, 3) = p2;
  return m;
}

// A B of two row-major 3 x 3 tables.
Matrix3D Product(const double (*A)[3], const double (*B)[3]) {
  Matrix4D a, b, ab;
  a.Initialize(A);
  b.Initialize(B);
  ab.GeMM(a, b);
  return Matrix3D(ab, 'N');
}

::testing::AssertionResult BlockIs(const MatrixD &m, const MatrixD &want3, const double *p) {
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++)
      if (std::fabs(m(i, j) - want3(i, j)) > 1e-12)
        return ::testing::AssertionFailure()
               << "element " << i << "," << j << " is " << m(i, j) << ", want " << want3(i, j);
    if (std::fabs(m(i, 3) - p[i]) > 1e-12)
      return ::testing::AssertionFailure()
             << "shift " << i << " is " << m(i, 3) << ", want " << p[i];
  }
  return ::testing::AssertionSuccess();
}

const double kZero[3] = {0, 0, 0};

void TableOps(int n, int s, const MatrixD *F, ObjVector<MatrixD> &out) {
  UnitCell cell;
  cell.setSpgNumber(n, s);
  if (F) cell.fromStd_ = MatrixDD(*F, 'N');
  cell.createSymmetryOP();
  out = cell.ops_;
}

// Compares operator lists modulo the lattice of the new cell: where the new
// cell is larger (P to a centred cell, rhombohedral to hexagonal axes) the
// old lattice vectors that become centring translations are added to the
// carried operators, and where it is smaller the operators that differ by a
// lost centring translation fall together.
void AddGainedCentring(MatrixD &U, ObjVector<MatrixD> &ops) {
  UnitCell scratch;
  ObjVector<MatrixD> gained, lost;
  ASSERT_TRUE(scratch.SearchCentering(U, gained, lost));
  const unsigned long m = ops.size();
  for (unsigned long k = 0; k < gained.size(); k++)
    for (unsigned long i = 0; i < m; i++) {
      Matrix4D *w = new Matrix4D;
      w->MgMM(*gained[k], *ops[i]);
      ReduceTranslation(*w);
      ops.add(w);
    }
  MatrixD::RemoveDuplicates(ops);
}

}  // namespace

// For every number and every ordered pair of its ordinary settings, with the
// table cell (F = identity) and with a shifted origin (F a pure shift), the
// change first^-1 second carries the operators that the table builds for s0
// onto those it builds for s1 (as sets of reduced operators, modulo the
// lattice of the new cell).
TEST_F(WithTables, ChangeBetweenSettingsCarriesTheTableOperators) {
  Matrix4D shifted;
  shifted(0, 3) = 0.1;
  shifted(1, 3) = -0.35;
  shifted(2, 3) = 0.05;
  const Matrix4D identity;
  const MatrixD *bases[2] = {&identity, &shifted};
  int pairs = 0;
  for (int n = 1; n <= 230; n++) {
    const int count = nSpgSetting[n - 1];
    ASSERT_GE(count, 1) << n;
    for (const MatrixD *F : bases) {
      std::vector<ObjVector<MatrixD>> table(count);
      for (int s = 1; s <= count; s++) TableOps(n, s, F, table[s - 1]);
      for (int s0 = 1; s0 <= count; s0++)
        for (int s1 = 1; s1 <= count; s1++) {
          UnitCell cell;
          cell.setSpgNumber(n, s0);
          cell.fromStd_ = MatrixDD(*F, 'N');
          cell.createSymmetryOP();
          Matrix4D first, second, U;
          cell.CalcTransformMatrix(first, second, s1);
          Change(first, second, U);
          cell.TransformSymOP(U);
          AddGainedCentring(U, cell.ops_);
          EXPECT_TRUE(SameSet(cell.ops_, table[s1 - 1]))
              << "group " << n << " from setting " << s0 << " to " << s1
              << (F == &identity ? "" : " (shifted origin)");
          pairs++;
        }
    }
  }
  EXPECT_GT(pairs, 2 * 739);
}

TEST_F(WithTables, SettingMatricesFollowTheGroupRules) {
  struct Case {
    int number, setting;
    Matrix3D M;
  };
  Matrix3D identity;
  const Case cases[] = {
      {14, 10, Matrix3D(&UnitCell::Pmb[0][0], 'T')},  // k = 1, f = 1
      {14, 5, Product(UnitCell::Pm1_2, UnitCell::Pm2)},
      {14, 3, Product(UnitCell::Pm1, UnitCell::Pm1)},
      {166, 2, Matrix3D(&UnitCell::Pr1[0][0], 'T')},
      {166, 1, identity},
      {1, 5, Matrix3D(&UnitCell::Pc[3][0][0], 'T')},
      {1, 8, identity},
      {4, 2, Matrix3D(&UnitCell::Pm1_2[0][0], 'T')},
      {4, 3, Matrix3D(&UnitCell::Pm1_3[0][0], 'T')},
      {62, 4, Matrix3D(&UnitCell::Po[2][0][0], 'T')},
      {70, 3, Matrix3D(&UnitCell::Po[0][0][0], 'T')},
      {70, 11, Matrix3D(&UnitCell::Po[4][0][0], 'T')},
      // Axis settings beyond the table's six name nothing: the identity.
      {62, 7, identity},
      {70, 13, identity},
      {225, 2, identity},
  };
  for (const Case &c : cases) {
    UnitCell cell;
    cell.spgNumber_ = c.number;
    cell.setting_ = 1;
    Matrix4D first, second;
    cell.CalcTransformMatrix(first, second, c.setting);
    EXPECT_TRUE(first.IsIdentityMatrix()) << c.number;
    EXPECT_TRUE(BlockIs(second, c.M, kZero)) << c.number << ", setting " << c.setting;
  }

  // 14, setting 18 (k = 9, f = 1): Pm1_3, Pm3 twice, then Pma.
  Matrix4D m, t;
  m.Initialize(UnitCell::Pm1_3);
  for (const double(*f)[3] : {UnitCell::Pm3, UnitCell::Pm3, UnitCell::Pma}) {
    t.Initialize(f);
    Matrix4D r;
    r.GeMM(m, t);
    m = r;
  }
  UnitCell cell;
  cell.spgNumber_ = 14;
  cell.setting_ = 1;
  Matrix4D first, second;
  cell.CalcTransformMatrix(first, second, 18);
  EXPECT_TRUE(first.IsIdentityMatrix());
  EXPECT_TRUE(BlockIs(second, Matrix3D(m, 'N'), kZero));
}

TEST(CellTransform, OriginChoiceCarriesTheShiftOfTheSecondOrigin) {
  Matrix3D identity;
  UnitCell cell;
  Matrix4D first, second;

  // 48 from setting 1 to 2: only the second matrix has the shift.
  cell.spgNumber_ = 48;
  cell.setting_ = 1;
  cell.CalcTransformMatrix(first, second, 2);
  const double p48[3] = {-0.25, -0.25, -0.25};
  EXPECT_TRUE(BlockIs(first, identity, kZero));
  EXPECT_TRUE(BlockIs(second, identity, p48));
  // ... and back.
  cell.setting_ = 2;
  cell.CalcTransformMatrix(first, second, 1);
  EXPECT_TRUE(BlockIs(first, identity, p48));
  EXPECT_TRUE(BlockIs(second, identity, kZero));
  // Between two settings of origin choice 2 the shifts cancel: none is set.
  cell.setting_ = 2;
  cell.CalcTransformMatrix(first, second, 4);
  EXPECT_TRUE(BlockIs(first, identity, kZero));
  EXPECT_TRUE(BlockIs(second, Matrix3D(&UnitCell::Po[0][0][0], 'T'), kZero));

  // 70 from setting 3 (b, a, -c, choice 1) to 4 (same axes, choice 2): the
  // shift is given on the axes of the first setting.
  cell.spgNumber_ = 70;
  cell.setting_ = 3;
  cell.CalcTransformMatrix(first, second, 4);
  const Matrix3D po0(&UnitCell::Po[0][0][0], 'T');
  const double p70[3] = {0.125, 0.125, 0.125};
  EXPECT_TRUE(BlockIs(first, po0, kZero));
  EXPECT_TRUE(BlockIs(second, po0, p70));

  // A tetragonal and a cubic group with two origins; one with a single
  // origin gets no shift.
  struct Case {
    int number;
    double p[3];
  } cases[] = {{88, {0, 0.25, 0.125}},       {142, {0, -0.25, 0.125}}, {228, {0.375, 0.375, 0.375}},
               {227, {0.125, 0.125, 0.125}}, {123, {0, 0, 0}},         {221, {0, 0, 0}}};
  for (const Case &c : cases) {
    cell.spgNumber_ = c.number;
    cell.setting_ = 1;
    cell.CalcTransformMatrix(first, second, 2);
    EXPECT_TRUE(BlockIs(first, identity, kZero)) << c.number;
    EXPECT_TRUE(BlockIs(second, identity, c.p)) << c.number;
  }
}

TEST(CellTransform, BothMatricesCarryFromStd) {
  // F: a shifted, doubled cell. For the same setting the two matrices are
  // equal; for a group without settings (hexagonal, or a number outside the
  // tables) both are F whatever the settings.
  Matrix4D F;
  F(2, 2) = 2.0;
  F(0, 3) = 0.5;
  F(1, 3) = 0.25;
  for (int number : {180, 194, 0, 231, -5}) {
    UnitCell cell;
    cell.spgNumber_ = number;
    cell.setting_ = 1;
    cell.fromStd_ = MatrixDD(F, 'N');
    Matrix4D first, second;
    cell.CalcTransformMatrix(first, second, 2);
    EXPECT_TRUE(first.IsEqualTo(F)) << number;
    EXPECT_TRUE(second.IsEqualTo(F)) << number;
  }
  UnitCell cell;
  cell.spgNumber_ = 14;
  cell.setting_ = 7;
  cell.fromStd_ = MatrixDD(F, 'N');
  Matrix4D first, second, U;
  cell.CalcTransformMatrix(first, second, 7);
  EXPECT_TRUE(first.IsEqualTo(second));
  Change(first, second, U);
  EXPECT_TRUE(U.IsIdentityMatrix());
  // Setting 7 is unique axis a: first = Pm1_3 F, whose shift is Pm1_3 times
  // F's; back to setting 1 the second matrix is F itself.
  Matrix4D M, MF;
  M.Initialize(UnitCell::Pm1_3);
  MF.GeMM(M, F);
  EXPECT_TRUE(first.IsEqualTo(MF));
  cell.CalcTransformMatrix(first, second, 1);
  EXPECT_TRUE(first.IsEqualTo(MF));
  EXPECT_TRUE(second.IsEqualTo(F));
}

// Operators and extra lattice translations in a changed cell.
TEST(CellTransform, TransformSymOPReexpressesOperatorsAndTranslations) {
  UnitCell cell;
  cell.ops_.add(sgtest::Op("-x,y+1/2,-z+1/2"));
  cell.ops_.add(sgtest::Op("x,y,z"));
  // Extra translations: one that becomes a lattice vector, a half
  // translation, and one given negative.
  cell.extraTrans_.add(sgtest::Op("x+1,y,z"));
  cell.extraTrans_.add(sgtest::Op("x+1/2,y+1/2,z"));
  cell.extraTrans_.add(sgtest::Op("x,y,z"));
  (*cell.extraTrans_[0])(0, 3) = 1.0;  // unreduced on purpose
  (*cell.extraTrans_[2])(0, 3) = -0.5;
  Matrix4D *std = sgtest::Op("x,y,z+1/2");
  cell.extraTransStd_.add(std);

  // New basis b, a, -c with the origin at (0, 1/4, 0).
  Matrix4D P = Cell4(UnitCell::Pmc, 0, 0.25, 0);
  cell.TransformSymOP(P);
  ASSERT_EQ(cell.ops_.size(), 2u);
  // -x, y+1/2, -z+1/2 in the new cell, where x = y', y = x' + 1/4, z = -z'.
  EXPECT_EQ(sgtest::Text(*cell.ops_[0]), "x+1/2, -y, -z+1/2");
  EXPECT_EQ(sgtest::Text(*cell.ops_[1]), "x, y, z");
  // (1, 0, 0) is a lattice vector and goes; (1/2, 1/2, 0) stays; (-1/2, 0, 0)
  // is the centring (0, 1/2, 0) of the new cell and is kept reduced.
  ASSERT_EQ(cell.extraTrans_.size(), 2u);
  EXPECT_EQ(sgtest::Text(*cell.extraTrans_[0]), "x+1/2, y+1/2, z");
  EXPECT_EQ(sgtest::Text(*cell.extraTrans_[1]), "x, y+1/2, z");
  ASSERT_EQ(cell.extraTransStd_.size(), 1u);
  EXPECT_EQ(cell.extraTransStd_[0], std);
}

TEST(CellTransform, TransformSymOPKeepsTheTimeReversalSign) {
  UnitCell cell;
  Matrix4D *w = sgtest::Op("-x,-y,z+1/2");
  (*w)(3, 3) = -1.0;
  cell.ops_.add(w);
  Matrix4D P = Cell4(UnitCell::Pm1_3);
  cell.TransformSymOP(P);
  ASSERT_EQ(cell.ops_.size(), 1u);
  EXPECT_EQ((*cell.ops_[0])(3, 3), -1.0);
  EXPECT_EQ(sgtest::Text(*cell.ops_[0]), "-x, y+1/2, -z");
}

// A supercell doubled along c keeps its extra translation through a change
// of setting that flips c, so the operators rebuilt afterwards from the table
// are those the change produced.
TEST_F(WithTables, ChangeOfSettingKeepsTheSupercellTranslations) {
  for (int number : {62, 19, 85}) {
    Crystal phase(3);
    UnitCell &cell = phase.cell_;
    cell.setSpgNumber(number, 1);
    Matrix4D F;
    F(2, 2) = 2.0;
    cell.fromStd_ = MatrixDD(F, 'N');
    ASSERT_TRUE(cell.SearchCentering(cell.fromStd_, cell.extraTrans_, cell.extraTransStd_));
    ASSERT_EQ(cell.extraTrans_.size(), 1u);
    cell.createSymmetryOP();
    const unsigned long count = cell.ops_.size();
    // Setting 2: axes b, a, -c (62, 19), origin choice 2 (85).
    ASSERT_TRUE(phase.ChangeCellSetting(2, true)) << number;
    ObjVector<MatrixD> carried(cell.ops_);
    EXPECT_EQ(carried.size(), count);
    cell.createSymmetryOP();
    EXPECT_TRUE(SameSet(cell.ops_, carried)) << number;
  }
}
