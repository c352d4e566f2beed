// The unit-cell record: defaults, copies, lattice geometry against cctbx,
// uncertainties tied to the lattice, displacement-parameter factors against
// cctbx.adptbx, and the naming of the space group and setting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "SpaceGroupTestUtil.h"
#include "core/math/Matrix3D.h"
#include "support/Fixture.h"

using sgtest::WithTables;

namespace {

const char *kCells[] = {"cubic",     "tetragonal",   "hexagonal", "monoclinic",
                        "triclinic", "rhombohedral", "acute"};

void SetCell(UnitCell &cell, float a, float b, float c, float al, float be, float ga) {
  const float p[6] = {a, b, c, al, be, ga};
  std::memcpy(cell.cellParam_, p, sizeof p);
  cell.SetC2Ortho(p);
}

}  // namespace

TEST(UnitCell, NewCellIsP1WithUnitLattice) {
  UnitCell cell;
  EXPECT_STREQ(cell.spgName_, "P 1");
  EXPECT_EQ(cell.spgNumber_, 1);
  EXPECT_EQ(cell.setting_, 1);
  EXPECT_EQ(cell.latticeId_, 1);
  EXPECT_EQ(cell.getBravaisLatticeID(), 1);
  EXPECT_EQ(cell.latticePoints_, 1);
  EXPECT_EQ(cell.parentSpgNumber_, -1);
  EXPECT_STREQ(cell.parentSpgName_, "");
  EXPECT_EQ(cell.flags_, 0);
  EXPECT_EQ(cell.c2o_.Dim(0), 3);
  EXPECT_EQ(cell.c2o_.Dim(1), 3);
  EXPECT_EQ(cell.o2c_.Dim(0), 3);
  EXPECT_EQ(cell.fromStd_.Dim(0), 4);
  EXPECT_TRUE(cell.fromStd_.IsIdentityMatrix());
  EXPECT_TRUE(cell.toParent_.IsIdentityMatrix());
  const float params[6] = {1, 1, 1, 90, 90, 90};
  for (int k = 0; k < 6; k++) {
    EXPECT_EQ(cell.cellParam_[k], params[k]);
    EXPECT_EQ(cell.cellEsd_[k], 0.0f);
  }
  EXPECT_EQ(cell.layerAxis_[0], 1.0f);
  EXPECT_EQ(cell.layerUp_[2], 1.0f);
  EXPECT_EQ(cell.layerTransRef_, -1);
  EXPECT_EQ(cell.layerOrientRef_, -1);
  EXPECT_TRUE(cell.ops_.empty());
}

TEST(UnitCell, CopiesShareOperatorsAndOwnMatrices) {
  UnitCell a;
  Matrix4D *op = sgtest::Op("-x,-y,-z");
  a.ops_.add(op);
  SetCell(a, 4, 5, 6, 90, 100, 90);
  std::strcpy(a.spgName_, "P 1 21/c 1");
  a.spgNumber_ = 14;
  a.layerPoint_[1] = 0.5f;

  UnitCell b(a);
  EXPECT_EQ(b.ops_[0], op);
  EXPECT_EQ(op->GetRefCount(), 2);
  EXPECT_NE(b.c2o_.p_, a.c2o_.p_);
  EXPECT_TRUE(b.c2o_.IsEqualTo(a.c2o_));
  EXPECT_STREQ(b.spgName_, "P 1 21/c 1");
  EXPECT_EQ(b.layerPoint_[1], 0.5f);

  UnitCell c;
  c.ops_.add(sgtest::Op("x,y,z"));
  double *storage = c.c2o_.p_;
  c = a;
  EXPECT_EQ(c.ops_.size(), 1u);
  EXPECT_EQ(c.ops_[0], op);
  EXPECT_EQ(op->GetRefCount(), 3);
  EXPECT_EQ(c.c2o_.p_, storage);  // copied into its own storage
  EXPECT_TRUE(c.c2o_.IsEqualTo(a.c2o_));
  EXPECT_EQ(c.spgNumber_, 14);
  c = c;  // self-assignment keeps everything
  EXPECT_EQ(op->GetRefCount(), 3);
  a.c2o_(0, 0) = 99.0;
  EXPECT_NE(b.c2o_(0, 0), 99.0);
}

TEST(UnitCell, CellMatrixMatchesCctbxOrthogonalisation) {
  Fixture f(std::string(NORIX_TEST_DATA_DIR) + "math/cells.txt");
  for (const char *name : kCells) {
    SCOPED_TRACE(name);
    const RefMatrix &p = f[std::string("cell.") + name + ".params"];
    const RefMatrix &orth = f[std::string("cell.") + name + ".orth"];
    UnitCell cell;
    float params[6];
    for (int k = 0; k < 6; k++) params[k] = static_cast<float>(p[k]);
    cell.SetC2Ortho(params);
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) EXPECT_NEAR(cell.c2o_(i, j), orth(i, j), 1e-12);
    // And back: the parameters from the matrix.
    cell.Matrix2Cell();
    for (int k = 0; k < 6; k++) EXPECT_NEAR(cell.cellParam_[k], params[k], 2e-5 * params[k]);
  }
}

// The setter keeps the parameters and both matrices in step: c2o_ is
// cctbx's orthogonalisation matrix and o2c_ its fractionalisation matrix,
// whether the parameters come from outside or were changed in place.
TEST(UnitCell, SetCellParametersKeepsBothMatricesInStep) {
  Fixture f(std::string(NORIX_TEST_DATA_DIR) + "math/cells.txt");
  for (const char *name : kCells) {
    SCOPED_TRACE(name);
    const RefMatrix &p = f[std::string("cell.") + name + ".params"];
    const RefMatrix &orth = f[std::string("cell.") + name + ".orth"];
    const RefMatrix &frac = f[std::string("cell.") + name + ".frac"];
    float params[6];
    for (int k = 0; k < 6; k++) params[k] = static_cast<float>(p[k]);
    for (bool inPlace : {false, true}) {
      UnitCell cell;
      if (inPlace) {
        std::memcpy(cell.cellParam_, params, sizeof params);
        cell.UpdateMatrices();
      } else {
        cell.SetCellParameters(params);
      }
      for (int k = 0; k < 6; k++) EXPECT_EQ(cell.cellParam_[k], params[k]);
      for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
          EXPECT_NEAR(cell.c2o_(i, j), orth(i, j), 1e-12);
          EXPECT_NEAR(cell.o2c_(i, j), frac(i, j), 1e-12);
        }
    }
  }
}

TEST(UnitCell, CellMatrixSpecialCases) {
  UnitCell cell;
  const float cube[6] = {5, 5, 5, 90, 90, 90};
  cell.SetC2Ortho(cube);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_NEAR(cell.c2o_(i, j), i == j ? 5.0 : 0.0, 1e-14);
  const float hex[6] = {4, 4, 5, 90, 90, 120};
  cell.SetC2Ortho(hex);
  EXPECT_NEAR(cell.c2o_(0, 1), -2.0, 1e-14);
  EXPECT_NEAR(cell.c2o_(1, 1), 3.4641016151377544, 1e-14);
  EXPECT_NEAR(cell.c2o_(2, 1), 0.0, 1e-14);
  // Angles that close no cell leave a NaN where the height would be.
  const float impossible[6] = {1, 1, 1, 10, 10, 150};
  cell.SetC2Ortho(impossible);
  EXPECT_TRUE(std::isnan(cell.c2o_(2, 2)));
}

TEST(UnitCell, BravaisLatticeIdFollowsTheNumber) {
  const struct {
    int number, id;
  } cases[] = {{0, 0},   {-3, 0},  {1, 1},   {2, 1},   {3, 2},   {15, 2},  {16, 3},
               {74, 3},  {75, 4},  {142, 4}, {143, 5}, {145, 5}, {146, 8}, {148, 8},
               {155, 8}, {160, 8}, {161, 8}, {162, 5}, {166, 8}, {167, 8}, {168, 6},
               {194, 6}, {195, 7}, {230, 7}};
  UnitCell cell;
  for (const auto &c : cases) {
    cell.spgNumber_ = c.number;
    EXPECT_EQ(cell.getBravaisLatticeID(), c.id) << c.number;
  }
}

TEST(UnitCell, UncertaintiesFollowTheLattice) {
  UnitCell cell;
  auto setEsd = [&cell](int number, int setting, const float *angles) {
    cell.spgNumber_ = number;
    cell.setting_ = setting;
    for (int k = 0; k < 3; k++) cell.cellParam_[3 + k] = angles[k];
    const float e[6] = {0.002f, 0.003f, 0.004f, 0.05f, 0.06f, 0.07f};
    std::memcpy(cell.cellEsd_, e, sizeof e);
    cell.checkESD();
  };
  const float right[3] = {90, 90, 90};
  setEsd(225, 1, right);  // cubic
  const float cubic[6] = {0.002f, 0.002f, 0.002f, 0, 0, 0};
  for (int k = 0; k < 6; k++) EXPECT_EQ(cell.cellEsd_[k], cubic[k]) << k;

  const float mono[3] = {90, 103.4f, 90};
  setEsd(14, 1, mono);
  const float monoEsd[6] = {0.002f, 0.003f, 0.004f, 0, 0.06f, 0};
  for (int k = 0; k < 6; k++) EXPECT_EQ(cell.cellEsd_[k], monoEsd[k]) << k;

  const float rhombo[3] = {55.3f, 55.3f, 55.3f};
  setEsd(166, 2, rhombo);
  const float rhomboEsd[6] = {0.002f, 0.002f, 0.002f, 0.05f, 0.05f, 0.05f};
  for (int k = 0; k < 6; k++) EXPECT_EQ(cell.cellEsd_[k], rhomboEsd[k]) << k;

  const float hex[3] = {90, 90, 120};
  setEsd(166, 1, hex);
  const float hexEsd[6] = {0.002f, 0.002f, 0.004f, 0, 0, 0};
  for (int k = 0; k < 6; k++) EXPECT_EQ(cell.cellEsd_[k], hexEsd[k]) << k;

  const float tric[3] = {81, 97, 110};
  setEsd(2, 1, tric);
  const float tricEsd[6] = {0.002f, 0.003f, 0.004f, 0.05f, 0.06f, 0.07f};
  for (int k = 0; k < 6; k++) EXPECT_EQ(cell.cellEsd_[k], tricEsd[k]) << k;
}

TEST(UnitCell, DisplacementFactorsMatchCctbx) {
  Fixture f(std::string(NORIX_TEST_DATA_DIR) + "model/unitcell_refs.txt");
  for (const char *name : {"cubic", "hexagonal", "monoclinic", "triclinic", "rhombohedral"}) {
    SCOPED_TRACE(name);
    const RefMatrix &p = f[std::string("beta.") + name + ".params"];
    const RefMatrix &ref = f[std::string("beta.") + name + ".coef"];
    UnitCell cell;
    for (int k = 0; k < 6; k++) cell.cellParam_[k] = static_cast<float>(p[k]);
    double c[6];
    cell.get_U_Beta_trans_coefficients(c);
    // The cell's float parameters, products in double: agreement to double
    // resolution (a product of the edges in float is off by 1e-7).
    for (int k = 0; k < 6; k++) EXPECT_NEAR(c[k], ref[k], 1e-12 * std::fabs(ref[k])) << k;

    // U -> beta -> U comes back, both triangles written.
    Matrix3D t;
    const double u[3][3] = {{0.01, 0.002, -0.003}, {0.002, 0.02, 0.004}, {-0.003, 0.004, 0.03}};
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) t(i, j) = u[i][j];
    UnitCell::U_Beta_trans(0, c, t);
    EXPECT_NEAR(t(0, 0), 0.01 * c[0], 1e-15);
    EXPECT_NEAR(t(1, 2), 0.004 * c[5], 1e-15);
    EXPECT_EQ(t(2, 1), t(1, 2));
    UnitCell::U_Beta_trans(1, c, t);
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) EXPECT_NEAR(t(i, j), u[i][j], 1e-15);
  }
}

TEST(UnitCell, SymbolCleanUp) {
  const struct {
    const char *in, *out;
  } cases[] = {{"F m 3 m", "F m -3 m"}, {"I a 3", "I a -3"},   {"P n 3 n", "P n -3 n"},
               {"P 2 3", "P 2 3"},       {"P 4 3 2", "P 4 3 2"}, {"R -3 m h", "R -3 m"},
               {"R 3 c h ", "R 3 c"},     {"P 1   ", "P 1"},     {"", ""},
               {"P m", "P m"},            {"C m c e", "C m c e"}};
  for (const auto &c : cases) EXPECT_EQ(UnitCell::CleanSpgName(c.in), c.out) << c.in;
}

TEST_F(WithTables, SetSpgNumberSelectsATableSetting) {
  UnitCell cell;
  EXPECT_EQ(cell.setSpgNumber(62, 1), 62);
  EXPECT_STREQ(cell.spgName_, "P n m a");
  EXPECT_EQ(cell.setting_, 1);
  EXPECT_EQ(cell.latticeId_, 3);

  // A cell whose number was never set keeps everything.
  UnitCell zero;
  zero.spgNumber_ = 0;
  EXPECT_EQ(zero.setSpgNumber(62, 1), 0);
  EXPECT_STREQ(zero.spgName_, "P 1");
  EXPECT_EQ(zero.setting_, 1);

  // A molecule's symmetry is named "Custom".
  UnitCell molecule;
  molecule.latticeId_ = -1;
  molecule.setSpgNumber(2, 1);
  EXPECT_STREQ(molecule.spgName_, "Custom");
  EXPECT_EQ(molecule.latticeId_, -1);

  // Pairs outside the table change nothing.
  for (auto pair : {std::make_pair(0, 1), std::make_pair(231, 1), std::make_pair(62, 0),
                    std::make_pair(62, 1000)}) {
    UnitCell c;
    EXPECT_EQ(c.setSpgNumber(pair.first, pair.second), 1);
    EXPECT_STREQ(c.spgName_, "P 1");
    EXPECT_EQ(c.setting_, 1);
  }
}

TEST_F(WithTables, SetStandardNameCases) {
  UnitCell cell;
  EXPECT_EQ(cell.setStandardName("F m 3 m", 1), 225);
  EXPECT_STREQ(cell.spgName_, "F m -3 m");
  EXPECT_EQ(cell.latticeId_, 7);

  SetCell(cell, 5, 5, 14, 90, 90, 120);
  EXPECT_EQ(cell.setStandardName("R -3 m h", 1), 166);
  EXPECT_STREQ(cell.spgName_, "R -3 m");
  EXPECT_EQ(cell.setting_, 1);

  SetCell(cell, 5.02f, 5.02f, 5.02f, 55.3f, 55.3f, 55.3f);
  EXPECT_EQ(cell.setStandardName("R -3 m", 1), 166);
  EXPECT_EQ(cell.setting_, 2);  // rhombohedral axes
  EXPECT_EQ(cell.latticeId_, 8);

  // The older symbol of 64 lands on its setting and takes the current name.
  EXPECT_EQ(cell.setStandardName("C m c a", 1), 64);
  EXPECT_STREQ(cell.spgName_, "C m c e");
  EXPECT_EQ(cell.setting_, 1);
  EXPECT_STREQ(cell.getSpgrOldName(), "C m c a");
  EXPECT_EQ(cell.setStandardName("B m a b", 1), 64);
  EXPECT_EQ(cell.setting_, 6);

  // The name is stored as given even when `name` is the cell's own text.
  std::strcpy(cell.spgName_, "P 21 21 21");
  EXPECT_EQ(cell.setStandardName(cell.spgName_, 1), 19);

  // An unknown symbol: 0, the number unchanged, the cleaned text kept.
  cell.spgNumber_ = 19;
  EXPECT_EQ(cell.setStandardName("X 9 9 9  ", 1), 0);
  EXPECT_EQ(cell.spgNumber_, 19);
  EXPECT_STREQ(cell.spgName_, "X 9 9 9");
  // A symbol longer than the field is cut, not written past it.
  EXPECT_EQ(cell.setStandardName("P 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", 1), 0);
  EXPECT_EQ(std::strlen(cell.spgName_), sizeof cell.spgName_ - 1);
}

TEST_F(WithTables, MonoclinicSettingsFollowTheCellAngles) {
  UnitCell cell;
  // Unique axis c: gamma differs from 90.
  SetCell(cell, 5, 6, 7, 90, 90, 104);
  EXPECT_EQ(cell.setStandardName("P 1 1 21/a", 1), 14);
  EXPECT_EQ(cell.setting_, 4);
  // The same symbol on a cell with an oblique beta contradicts its axis.
  SetCell(cell, 5, 6, 7, 90, 104, 90);
  cell.spgNumber_ = 1;
  EXPECT_EQ(cell.setStandardName("P 1 1 21/a", 1), 0);
  EXPECT_EQ(cell.spgNumber_, 1);
  EXPECT_EQ(cell.setStandardName("C 1 2/c 1", 1), 15);
  EXPECT_EQ(cell.setting_, 1);
  // 3, 4, 6, 10, 11: unique axis a needs alpha oblique and a setting index
  // of at least 3.
  SetCell(cell, 5, 6, 7, 95, 90, 90);
  EXPECT_EQ(cell.setStandardName("P 21/m 1 1", 1), 11);
  EXPECT_EQ(cell.setting_, 3);
  SetCell(cell, 5, 6, 7, 90, 90, 95);
  EXPECT_EQ(cell.setStandardName("P 1 2 1", 1), 0);

  // A monoclinic structure whose beta happens to be 90 is a cell of every
  // monoclinic symbol: the symbol names the axis and the cell choice (gemmi
  // and pymatgen read such files so). Once no symbol with several cell
  // choices was accepted on it.
  SetCell(cell, 5, 6, 7, 90, 90, 90);
  const struct {
    const char *symbol;
    int number, setting;
  } right[] = {
      {"P 1 21/c 1", 14, 1}, {"P 1 21/n 1", 14, 2}, {"C 1 2/c 1", 15, 1},
      {"P 1 c 1", 7, 1},     {"P 1 1 21/n", 14, 5}, {"P 1 2 1", 3, 1},
  };
  for (const auto &r : right) {
    SCOPED_TRACE(r.symbol);
    EXPECT_EQ(cell.setStandardName(r.symbol, 1), r.number);
    EXPECT_EQ(cell.setting_, r.setting);
  }
  // A right beta with an oblique alpha or gamma is a cell of another unique
  // axis, which contradicts a unique-b symbol.
  const float oblique[2][3] = {{100, 90, 90}, {90, 90, 100}};
  for (const auto &angles : oblique) {
    SetCell(cell, 5, 6, 7, angles[0], angles[1], angles[2]);
    cell.spgNumber_ = 1;
    EXPECT_EQ(cell.setStandardName("P 1 21/c 1", 1), 0);
    EXPECT_EQ(cell.spgNumber_, 1);
  }
}

// The monoclinic groups with one cell choice per axis (3, 4, 6, 10, 11)
// take a symbol only on a cell whose one oblique angle is that of its
// unique axis, as the groups with three cell choices do. Once a beta
// oblique took a symbol of any axis, and a gamma oblique one of axis a.
TEST_F(WithTables, OneChoiceMonoclinicSymbolsNeedTheirObliqueAngle) {
  const struct {
    float alpha, beta, gamma;
    const char *symbol;
    int number, setting;  // number 0: refused
  } cases[] = {
      {90, 100, 90, "P 1 2 1", 3, 1},    {90, 100, 90, "P 1 1 2", 0, 0},    {90, 100, 90, "P 2 1 1", 0, 0},
      {90, 100, 90, "P 1 21/m 1", 11, 1}, {90, 100, 90, "P 21/m 1 1", 0, 0}, {90, 90, 100, "P 1 1 m", 6, 2},
      {90, 90, 100, "P 2/m 1 1", 0, 0},  {90, 90, 100, "P 1 21 1", 0, 0},   {100, 90, 90, "P 21 1 1", 4, 3},
      {100, 90, 90, "P 1 1 21", 0, 0},
      // Right angles, or more than one oblique: any axis.
      {90, 90, 90, "P 2 1 1", 3, 3},     {100, 100, 90, "P 1 1 2", 3, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.symbol + std::string(" ") + std::to_string(c.alpha) + " " + std::to_string(c.beta) + " " +
                 std::to_string(c.gamma));
    UnitCell cell;
    SetCell(cell, 5, 6, 7, c.alpha, c.beta, c.gamma);
    cell.spgNumber_ = 1;
    EXPECT_EQ(cell.setStandardName(c.symbol, 1), c.number);
    if (c.number) {
      EXPECT_EQ(cell.setting_, c.setting);
    } else {
      EXPECT_EQ(cell.spgNumber_, 1);
    }
  }
}

// Every ordinary table setting is found again from its own symbol, on a cell
// whose angles fit it, with the setting given as the hint.
TEST_F(WithTables, EveryTableSymbolRoundTrips) {
  for (int n = 1; n <= 230; n++) {
    for (int s = 1; s <= nSpgSetting[n - 1]; s++) {
      const _SpaceGroup *sg = UnitCell::tableSetting(n, s);
      ASSERT_NE(sg, nullptr);
      UnitCell cell;
      float al = 90, be = 90, ga = 90;
      if (n >= 3 && n <= 15 && s <= 18) {
        const int axis = ((s - 1) % 9) / 3;
        if (n == 3 || n == 4 || n == 6 || n == 10 || n == 11) {
          const int a3 = s - 1;  // one setting per unique axis
          (a3 == 0 ? be : a3 == 1 ? ga : al) = 100;
        } else {
          (axis == 0 ? be : axis == 1 ? ga : al) = 100;
        }
      }
      SetCell(cell, 5, 6, 7, al, be, ga);
      EXPECT_EQ(cell.setStandardName(sg->name_, s), n) << sg->name_ << " " << n << ":" << s;
      EXPECT_EQ(cell.setting_, s) << sg->name_;
      EXPECT_STREQ(cell.spgName_, sg->name_);
      EXPECT_EQ(UnitCell::getSpgNumberFromName(sg->name_), n) << sg->name_;
    }
  }
}

TEST_F(WithTables, OriginChoiceTwoForTheStandardSymbol) {
  UnitCell cell;
  EXPECT_EQ(cell.setSpgNameStandard("F d -3 m"), 227);
  EXPECT_EQ(cell.setting_, 2);
  EXPECT_EQ(cell.setSpgNameStandard("F d 3 m"), 227);
  EXPECT_EQ(cell.setting_, 2);
  EXPECT_EQ(cell.setSpgNameStandard("C c c a"), 68);
  EXPECT_EQ(cell.setting_, 2);
  EXPECT_STREQ(cell.spgName_, "C c c e");
  EXPECT_EQ(cell.setSpgNameStandard("P 21 21 21"), 19);
  EXPECT_EQ(cell.setting_, 1);
}

TEST_F(WithTables, NumberFromName) {
  char text[] = "P m 3 m";
  EXPECT_EQ(UnitCell::getSpgNumberFromName(text), 221);
  EXPECT_STREQ(text, "P m 3 m");  // the caller's text stays as it was
  EXPECT_EQ(UnitCell::getSpgNumberFromName("R 3 c h"), 161);
  EXPECT_EQ(UnitCell::getSpgNumberFromName("P 1"), 1);
  EXPECT_EQ(UnitCell::getSpgNumberFromName("nonsense"), -1);
  EXPECT_EQ(UnitCell::getSpgNumberFromName(""), -1);
}

TEST_F(WithTables, OldOrthorhombicSymbols) {
  UnitCell cell;
  cell.setSpgNumber(68, 12);
  EXPECT_STREQ(cell.getSpgrOldName(), "B b a b");
  cell.setSpgNumber(39, 1);
  EXPECT_STREQ(cell.getSpgrOldName(), "A b m 2");
  cell.setSpgNumber(62, 1);
  EXPECT_STREQ(cell.getSpgrOldName(), "P n m a");  // no e glide: its own name
  cell.setSpgNumber(64, 1);
  cell.setMagnetic(true);
  EXPECT_STREQ(cell.getSpgrOldName(), "C m c e");
}

TEST(UnitCell, PattersonSymmetry) {
  const struct {
    int number;
    const char *name, *patterson;
  } cases[] = {{1, "P 1", "P -1"},          {14, "P 1 21/c 1", "P 2/m"},
               {62, "P n m a", "P m m m"},  {88, "I 41/a", "I 4/m"},
               {139, "I 4/m m m", "I 4/m m m"}, {146, "R 3", "R -3"},
               {157, "P 3 1 m", "P -3 1 m"}, {156, "P 3 m 1", "P -3 m 1"},
               {160, "R 3 m", "R -3 m"},    {152, "P 31 2 1", "P -3 m 1"},
               {173, "P 63", "P 6/m"},      {194, "P 63/m m c", "P 6/m m m"},
               {205, "P a -3", "P m -3"},   {227, "F d -3 m", "F m -3 m"}};
  for (const auto &c : cases) {
    UnitCell cell;
    cell.spgNumber_ = c.number;
    std::strcpy(cell.spgName_, c.name);
    char out[16];
    EXPECT_EQ(cell.getPattersonSymmetry(out), static_cast<int>(std::strlen(c.patterson)));
    EXPECT_STREQ(out, c.patterson);
  }
}
