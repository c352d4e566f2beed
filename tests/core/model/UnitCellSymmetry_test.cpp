// The operator lists of a phase: built from the table, closed from
// generators, extra lattice translations of a change of cell, and the table
// setting identified from operators.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include <string>

#include "SpaceGroupTestUtil.h"
#include "core/math/Matrix3D.h"

using sgtest::Op;
using sgtest::SameSet;
using sgtest::WithTables;

namespace {

// A change of cell with the given columns (row-major 3 x 3 of columns) and
// origin shift.
void SetBasis(MatrixD &F, const double (*cols)[3], double p0 = 0, double p1 = 0,
              double p2 = 0) {
  F.Initialize();
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) F(i, j) = cols[j][i];
  F(0, 3) = p0;
  F(1, 3) = p1;
  F(2, 3) = p2;
}

bool IsTranslation(const MatrixD &m, double t0, double t1, double t2) {
  Matrix4D e;
  e(0, 3) = t0;
  e(1, 3) = t1;
  e(2, 3) = t2;
  return m.IsEqualTo(e);
}

}  // namespace

TEST_F(WithTables, P1GivesTheIdentity) {
  UnitCell cell;
  cell.createSymmetryOP();
  ASSERT_EQ(cell.ops_.size(), 1u);
  EXPECT_TRUE(cell.ops_[0]->IsIdentityMatrix());
  ASSERT_EQ(cell.ptgOps_.size(), 1u);
  EXPECT_EQ(cell.ptgOps_[0]->Dim(0), 3);
  EXPECT_TRUE(cell.ptgOps_[0]->IsIdentityMatrix());
}

TEST_F(WithTables, FmMinus3mHas192OperatorsAnd48Rotations) {
  UnitCell cell;
  cell.setSpgNumber(225, 1);
  cell.createSymmetryOP();
  EXPECT_EQ(cell.ops_.size(), 192u);
  EXPECT_EQ(cell.ptgOps_.size(), 48u);
  EXPECT_EQ(cell.latticePoints_, 4);
  EXPECT_EQ(cell.centro_, 1);
  // Rebuilding replaces the list rather than adding to it.
  cell.createSymmetryOP();
  EXPECT_EQ(cell.ops_.size(), 192u);
}

// In a primitive cell of a centred lattice the centring copies fall onto
// the other operators, so the list is shorter than the table setting's; the
// rotations are still those of the whole point group.
TEST_F(WithTables, PrimitiveCellsKeepEveryRotation) {
  const double primC[3][3] = {{0.5, 0.5, 0}, {-0.5, 0.5, 0}, {0, 0, 1}};
  const double primI[3][3] = {{-0.5, 0.5, 0.5}, {0.5, -0.5, 0.5}, {0.5, 0.5, -0.5}};
  const double primF[3][3] = {{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
  const double primR[3][3] = {{2. / 3, 1. / 3, 1. / 3}, {-1. / 3, 1. / 3, 1. / 3},
                              {-1. / 3, -2. / 3, 1. / 3}};
  const struct {
    int number;
    const double (*cols)[3];
    unsigned long ops, rotations;
  } cases[] = {{63, primC, 8, 8}, {229, primI, 48, 48}, {225, primF, 48, 48}, {166, primR, 12, 12}};
  for (const auto &c : cases) {
    UnitCell cell;
    cell.setSpgNumber(c.number, 1);
    SetBasis(cell.fromStd_, c.cols);
    ASSERT_TRUE(cell.SearchCentering(cell.fromStd_, cell.extraTrans_, cell.extraTransStd_));
    cell.createSymmetryOP();
    EXPECT_EQ(cell.ops_.size(), c.ops) << c.number;
    EXPECT_EQ(cell.ptgOps_.size(), c.rotations) << c.number;
  }
}

TEST_F(WithTables, MoleculesAndCustomSymmetry) {
  UnitCell molecule;
  molecule.setSpgNumber(225, 1);
  molecule.latticeId_ = -1;
  molecule.createSymmetryOP();
  EXPECT_EQ(molecule.ops_.size(), 1u);

  UnitCell custom;
  custom.latticeId_ = 0;
  custom.latticePoints_ = 4;
  custom.ops_.add(Op("x,y,z"));
  custom.ops_.add(Op("-x,-y,z"));
  custom.ops_.add(Op("x+1/2,y+1/2,z"));
  custom.createSymmetryOP();
  EXPECT_EQ(custom.ops_.size(), 3u);
  EXPECT_EQ(custom.latticePoints_, 1);
  EXPECT_EQ(custom.ptgOps_.size(), 2u);
}

TEST_F(WithTables, UnbuildableSettingsLeaveTheIdentity) {
  const std::pair<int, int> bad[] = {{0, 1}, {231, 1}, {225, 0}, {225, 99}};
  for (const auto &b : bad) {
    UnitCell cell;
    cell.spgNumber_ = b.first;
    cell.setting_ = b.second;
    cell.createSymmetryOP();
    ASSERT_EQ(cell.ops_.size(), 1u) << b.first << ":" << b.second;
    EXPECT_TRUE(cell.ops_[0]->IsIdentityMatrix());
  }
  UnitCell singular;
  singular.setSpgNumber(2, 1);
  singular.fromStd_(2, 2) = 0.0;
  singular.createSymmetryOP();
  EXPECT_EQ(singular.ops_.size(), 1u);
}

TEST(UnitCellCentering, DoublingAndHalvingOfC) {
  UnitCell cell;
  Matrix4D F;
  F(2, 2) = 2.0;
  ObjVector<MatrixD> C1, C2;
  EXPECT_TRUE(cell.SearchCentering(F, C1, C2));
  ASSERT_EQ(C1.size(), 1u);
  EXPECT_TRUE(IsTranslation(*C1[0], 0, 0, 0.5));
  EXPECT_TRUE(C2.empty());

  F(2, 2) = 0.5;
  EXPECT_TRUE(cell.SearchCentering(F, C1, C2));
  EXPECT_TRUE(C1.empty());
  ASSERT_EQ(C2.size(), 1u);
  EXPECT_TRUE(IsTranslation(*C2[0], 0, 0, 0.5));
}

TEST(UnitCellCentering, SupercellsAndCentredCells) {
  UnitCell cell;
  ObjVector<MatrixD> C1, C2;
  // 3 x 2 x 2 supercell: 11 translations, each once.
  Matrix4D F;
  F(0, 0) = 3;
  F(1, 1) = 2;
  F(2, 2) = 2;
  EXPECT_TRUE(cell.SearchCentering(F, C1, C2));
  EXPECT_EQ(C1.size(), 11u);
  EXPECT_TRUE(C2.empty());
  // A primitive cell of an F-centred lattice: the three centring vectors
  // are lattice translations of the primitive cell only.
  const double fprim[3][3] = {{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
  SetBasis(F, fprim);
  EXPECT_TRUE(cell.SearchCentering(F, C1, C2));
  EXPECT_TRUE(C1.empty());
  ASSERT_EQ(C2.size(), 3u);
  for (const auto &t : fprim) {
    bool found = false;
    for (unsigned long k = 0; k < C2.size(); k++)
      found = found || IsTranslation(*C2[k], t[0], t[1], t[2]);
    EXPECT_TRUE(found);
  }
  // An origin shift adds no lattice translation.
  Matrix4D shift;
  shift(0, 3) = 0.25;
  EXPECT_TRUE(cell.SearchCentering(shift, C1, C2));
  EXPECT_TRUE(C1.empty());
  EXPECT_TRUE(C2.empty());
}

TEST(UnitCellCentering, RefusesSingularAndHugeChanges) {
  UnitCell cell;
  ObjVector<MatrixD> C1, C2;
  C1.add(Op("x+1/2,y,z"));
  Matrix4D F;
  F(1, 1) = 0.0;
  EXPECT_FALSE(cell.SearchCentering(F, C1, C2));
  EXPECT_TRUE(C1.empty());
  // Entries far beyond any real change of cell: refused at once, no search.
  F.Initialize();
  F(0, 0) = 1e9;
  EXPECT_FALSE(cell.SearchCentering(F, C1, C2));
  EXPECT_TRUE(C1.empty());
  EXPECT_TRUE(C2.empty());
  F.Initialize();
  F(0, 0) = 300;
  F(1, 1) = 300;
  F(2, 2) = 300;
  EXPECT_FALSE(cell.SearchCentering(F, C1, C2));
}

TEST_F(WithTables, DoubledP1CellHasTwoOperators) {
  UnitCell cell;
  cell.fromStd_(2, 2) = 2.0;
  ObjVector<MatrixD> C1, C2;
  cell.SearchCentering(cell.fromStd_, C1, C2);
  cell.extraTrans_ = C1;
  cell.createSymmetryOP();
  ASSERT_EQ(cell.ops_.size(), 2u);
  EXPECT_TRUE(cell.ops_[0]->IsIdentityMatrix());
  EXPECT_TRUE(IsTranslation(*cell.ops_[1], 0, 0, 0.5));
  EXPECT_EQ(cell.ptgOps_.size(), 1u);
}

TEST_F(WithTables, IdentifiesP21cAndFallsBackToCustom) {
  const char *ops[] = {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"};
  UnitCell cell;
  ObjVector<MatrixD> list;
  for (const char *o : ops) list.add(Op(o));
  EXPECT_EQ(cell.setSpgFromSymmetryOP(list), 14);
  EXPECT_EQ(cell.setting_, 1);
  EXPECT_STREQ(cell.spgName_, "P 1 21/c 1");
  EXPECT_EQ(cell.latticeId_, 2);
  cell.createSymmetryOP();
  EXPECT_TRUE(SameSet(cell.ops_, list));

  UnitCell custom;
  ObjVector<MatrixD> off;
  for (const char *o : ops) off.add(Op(o));
  (*off[1])(1, 3) += 0.01;
  EXPECT_EQ(custom.setSpgFromSymmetryOP(off), 0);
  EXPECT_STREQ(custom.spgName_, "Custom");
  EXPECT_EQ(custom.latticeId_, 0);
  EXPECT_EQ(custom.spgNumber_, 1);
  ASSERT_EQ(custom.ops_.size(), 4u);
  EXPECT_EQ(custom.ops_[1], off[1]);  // the given operators, shared
  custom.createSymmetryOP();
  EXPECT_EQ(custom.ops_.size(), 4u);
  EXPECT_EQ(custom.ptgOps_.size(), 4u);
}

TEST_F(WithTables, MagneticCellsMatchMagneticGroupsOnly) {
  UnitCell cell;
  cell.setMagnetic(true);
  ObjVector<MatrixD> list;
  list.add(Op("x,y,z"));  // time-reversal sign +1
  EXPECT_EQ(cell.setSpgFromSymmetryOP(list), 1);
  EXPECT_GT(cell.setting_, nSpgSetting[0]);
  EXPECT_STREQ(cell.spgName_, UnitCell::tableSetting(1, cell.setting_)->name_);
  cell.createSymmetryOP();
  EXPECT_TRUE(cell.isMagnetic());
  EXPECT_EQ(cell.ops_.size(), 1u);

  // The same operator with time reversal -1 alone is no group: custom, and
  // the setting moves past the ordinary ones.
  UnitCell odd;
  odd.setMagnetic(true);
  ObjVector<MatrixD> anti;
  anti.add(Op("x,y,z"));
  (*anti[0])(3, 3) = -1.0;
  EXPECT_EQ(odd.setSpgFromSymmetryOP(anti), 0);
  EXPECT_EQ(odd.setting_, nSpgSetting[0] + 1);

  // The number was never set: the custom result must not look up a table
  // entry for number 0.
  UnitCell unset;
  unset.setMagnetic(true);
  unset.spgNumber_ = 0;
  ObjVector<MatrixD> again;
  again.add(Op("x,y,z"));
  (*again[0])(3, 3) = -1.0;
  EXPECT_EQ(unset.setSpgFromSymmetryOP(again), 0);
  EXPECT_EQ(unset.spgNumber_, 0);
  EXPECT_EQ(unset.setting_, 1);
  EXPECT_STREQ(unset.spgName_, "Custom");
}

TEST_F(WithTables, IdentifiesInADoubledCell) {
  // P 1 21/c 1 described in a cell doubled along c: the operators of the
  // phase carry the half translation along the new c.
  UnitCell ref;
  ref.setSpgNumber(14, 1);
  ref.fromStd_(2, 2) = 2.0;
  ObjVector<MatrixD> C1, C2;
  ref.SearchCentering(ref.fromStd_, C1, C2);
  ref.extraTrans_ = C1;
  ref.createSymmetryOP();
  ASSERT_EQ(ref.ops_.size(), 8u);

  UnitCell cell;
  cell.fromStd_(2, 2) = 2.0;
  ObjVector<MatrixD> ops(ref.ops_);
  EXPECT_EQ(cell.setSpgFromSymmetryOP(ops), 14);
  EXPECT_EQ(cell.setting_, 1);
  ASSERT_EQ(cell.extraTrans_.size(), 1u);
  EXPECT_TRUE(IsTranslation(*cell.extraTrans_[0], 0, 0, 0.5));
  EXPECT_TRUE(cell.extraTransStd_.empty());
  cell.createSymmetryOP();
  EXPECT_TRUE(SameSet(cell.ops_, ref.ops_));
  EXPECT_EQ(cell.ptgOps_.size(), 4u);
}

TEST(UnitCellGenerators, TwoOverMFromItsGenerators) {
  UnitCell cell;
  ObjVector<MatrixD> gens;
  gens.add(Op("-x,y,-z"));
  gens.add(Op("-x,-y,-z"));
  EXPECT_TRUE(cell.genSymmetryOP(gens));
  ASSERT_EQ(cell.ops_.size(), 4u);
  const char *expected[] = {"x, y, z", "-x, y, -z", "-x, -y, -z", "x, -y, z"};
  for (int k = 0; k < 4; k++) EXPECT_EQ(sgtest::Text(*cell.ops_[k]), expected[k]);
}

TEST(UnitCellGenerators, CubicPointGroupCloses) {
  UnitCell cell;
  ObjVector<MatrixD> gens;
  gens.add(Op("z,x,y"));
  gens.add(Op("-y,x,z"));
  gens.add(Op("-x,-y,-z"));
  EXPECT_TRUE(cell.genSymmetryOP(gens));
  EXPECT_EQ(cell.ops_.size(), 48u);
}

TEST(UnitCellGenerators, OpenTranslationsStopAtTheBound) {
  UnitCell cell;
  ObjVector<MatrixD> gens;
  // A screw axis whose translations are not reduced never repeats.
  Matrix4D *screw = new Matrix4D;
  UnitCell::convertXYZ2Matrix_Q4("-x,y+1/2,-z", *screw);
  gens.add(screw);
  EXPECT_FALSE(cell.genSymmetryOP(gens));
  EXPECT_EQ(cell.ops_.size(), UnitCell::kMaxGeneratedOps);

  // Generators of the wrong shape change nothing.
  ObjVector<MatrixD> wrong;
  wrong.add(new Matrix3D);
  EXPECT_FALSE(cell.genSymmetryOP(wrong));
  EXPECT_EQ(cell.ops_.size(), UnitCell::kMaxGeneratedOps);

  // The cell's own list as generators.
  UnitCell self;
  self.ops_.add(Op("-x,-y,-z"));
  EXPECT_TRUE(self.genSymmetryOP(self.ops_));
  EXPECT_EQ(self.ops_.size(), 2u);
}

// In a cell that not every rotation maps onto itself (orthohexagonal, 2 x 1 x
// 1 of a tetragonal group) the phase's operators must still give every image
// of a point: compared with the images worked out in the setting's own cell,
// with whole lattice translations, and carried into the phase's cell.
TEST_F(WithTables, SupercellOperatorsGiveEveryImage) {
  const double ortho[3][3] = {{1, 0, 0}, {1, 2, 0}, {0, 0, 1}};
  const double diagonal[3][3] = {{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}};
  const double twoA[3][3] = {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double sheared[3][3] = {{1, 0, 0}, {0, 1, 0}, {1, 0, 2}};
  const double(*bases[])[3] = {ortho, diagonal, twoA, sheared};
  const std::pair<int, int> groups[] = {{143, 1}, {191, 1}, {176, 1}, {83, 1}, {142, 2},
                                        {166, 1}, {225, 1}, {14, 1}};
  const double x[3] = {0.1234, 0.3456, 0.5678};  // a general point of the phase's cell
  for (const auto &g : groups)
    for (const auto *b : bases) {
      UnitCell cell;
      cell.setSpgNumber(g.first, g.second);
      SetBasis(cell.fromStd_, b, 0.1, 0, 0.05);
      ObjVector<MatrixD> C1, C2;
      ASSERT_TRUE(cell.SearchCentering(cell.fromStd_, C1, C2));
      cell.extraTrans_ = C1;
      cell.createSymmetryOP();

      std::vector<std::array<double, 3>> mine, ref;
      auto addImage = [](std::vector<std::array<double, 3>> &list, double *y) {
        VectorD::Fractionalize(y, 3);
        for (const auto &p : list) {
          double d = 0;
          for (int k = 0; k < 3; k++) {
            double t = std::fabs(p[k] - y[k]);
            d = std::max(d, std::min(t, 1.0 - t));
          }
          if (d < 1e-6) return;
        }
        list.push_back({y[0], y[1], y[2]});
      };
      for (unsigned long k = 0; k < cell.ops_.size(); k++) {
        double y[3];
        cell.ops_[k]->GEMV1(x, y);
        addImage(mine, y);
      }
      MatrixDD Finv(cell.fromStd_, 'I');
      double xs[3];
      cell.fromStd_.GEMV1(x, xs);
      const _SpaceGroup *sg = UnitCell::tableSetting(g.first, g.second);
      for (unsigned long k = 0; k < sg->ops_.size(); k++) {
        double ys[3];
        sg->ops_[k]->GEMV1(xs, ys);
        for (int u = -2; u <= 2; u++)
          for (int v = -2; v <= 2; v++)
            for (int w = -2; w <= 2; w++) {
              const double t[3] = {ys[0] + u, ys[1] + v, ys[2] + w};
              double y[3];
              Finv.GEMV1(t, y);
              addImage(ref, y);
            }
      }
      EXPECT_EQ(mine.size(), ref.size()) << g.first << " " << (b == ortho ? "ortho" : "");
      EXPECT_EQ(mine.size(), cell.ops_.size()) << "every operator gives its own image";
    }
}

namespace {

// An operator set as sorted integer rows (rotation, translation in 1/48,
// time-reversal sign), to find equal sets among many settings quickly.
std::vector<std::array<long, 13>> Canonical(const ObjVector<MatrixD> &ops) {
  std::vector<std::array<long, 13>> rows;
  for (unsigned long k = 0; k < ops.size(); k++) {
    const MatrixD &w = *ops[k];
    std::array<long, 13> r;
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) r[3 * i + j] = std::lround(w(i, j));
      r[9 + i] = std::lround(w(i, 3) * 48) % 48;
    }
    r[12] = std::lround(w(3, 3));
    rows.push_back(r);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace

// Every magnetic group of the table is found again from its own operators
// (time-reversal signs included), as the first magnetic group of its number
// with that operator set, and never as an ordinary setting.
TEST_F(WithTables, EveryMagneticGroupIsIdentified) {
  int groups = 0;
  for (int n = 1; n <= 230; n++) {
    std::vector<std::vector<std::array<long, 13>>> seen;
    for (unsigned long s = nSpgSetting[n - 1] + 1; s <= spaceGroup[n - 1].size(); s++) {
      UnitCell ref;
      ref.setSpgNumber(n, static_cast<int>(s));
      ref.createSymmetryOP();
      ASSERT_TRUE(ref.isMagnetic());
      const auto key = Canonical(ref.ops_);
      unsigned long first = s;
      for (unsigned long k = 0; k < seen.size(); k++)
        if (seen[k] == key) {
          first = nSpgSetting[n - 1] + 1 + k;
          break;
        }
      seen.push_back(key);

      ObjVector<MatrixD> given;
      for (unsigned long k = ref.ops_.size(); k-- > 0;) {
        Matrix4D *m = new Matrix4D;
        m->Initialize(ref.ops_[k]->p_, 4, 4, 4, 'N');
        given.add(m);
      }
      UnitCell cell;
      cell.setMagnetic(true);
      ASSERT_EQ(cell.setSpgFromSymmetryOP(given), n) << UnitCell::tableSetting(n, s)->name_;
      EXPECT_EQ(cell.setting_, static_cast<int>(first)) << UnitCell::tableSetting(n, s)->name_;
      groups++;
    }
  }
  EXPECT_EQ(groups, 1651);
}

namespace {

// The first ordinary setting (number * 1000 + setting) whose operators are
// those of `ops`, compared operator by operator; 0 for none.
int FirstSettingByComparison(const ObjVector<MatrixD> &ops) {
  for (int n = 1; n <= 230; n++) {
    const ObjVector<_SpaceGroup> &list = spaceGroup.OrdinaryList(n - 1);
    for (unsigned long s = 0; s < list.size(); s++) {
      const ObjVector<MatrixD> &table = list[s]->ops_;
      if (table.size() != ops.size()) continue;
      bool all = true;
      for (unsigned long i = 0; i < ops.size() && all; i++) {
        bool found = false;
        for (unsigned long t = 0; t < table.size() && !found; t++)
          found = ops[i]->IsEqualTo(*table[t]);
        all = found;
      }
      if (all) return n * 1000 + static_cast<int>(s) + 1;
    }
  }
  return 0;
}

}  // namespace

// Operators read as one number each: exactly the operators that are equal
// under the matrix comparison have equal keys.
TEST(OperatorKeys, KeyedExactlyNearIntegerRotationsAndTranslationsIn24ths) {
  const double tol = kEqualTolerance;
  struct Case {
    const char *what;
    int row, col;
    double shift;
    bool keyed;
  } cases[] = {
      {"as given", 0, 0, 0.0, true},
      {"rotation within half the tolerance", 1, 2, 0.45 * tol, true},
      {"translation within half the tolerance", 2, 3, -0.45 * tol, true},
      {"rotation beyond half the tolerance", 1, 2, 0.55 * tol, false},
      {"translation beyond half the tolerance", 0, 3, 0.55 * tol, false},
      {"translation of 1/48", 0, 3, 1.0 / 48, false},
      {"rotation entry 2", 0, 0, 2.0, false},
      {"bottom row not zero", 3, 0, 0.5, false},
      {"corner not +-1", 3, 3, 1.0, false},
      {"not a number", 1, 1, std::nan(""), false},
  };
  for (const Case &c : cases) {
    MatrixD *op = Op("-y+1/8,x-y+2/3,z+1/2");
    (*op)(c.row, c.col) += c.shift;
    std::uint64_t key;
    EXPECT_EQ(OperatorKey(*op, key), c.keyed) << c.what;
    Object::Release(op);
  }
  // Different operators never share a key.
  std::uint64_t a, b;
  MatrixD *p = Op("-y+1/8,x-y+2/3,z+1/2"), *q = Op("-y+1/8,x-y+2/3,z+1/3");
  ASSERT_TRUE(OperatorKey(*p, a) && OperatorKey(*q, b));
  EXPECT_NE(a, b);
  Object::Release(p);
  Object::Release(q);
}

// Every ordinary setting, given as its operators in reverse order with each
// entry moved a little, is identified as the first setting that the plain
// operator-by-operator comparison finds: through the keys where the
// operators have them, and the slow way where they do not.
TEST_F(WithTables, SettingsFoundByKeysAreThoseFoundByComparison) {
  const double tol = kEqualTolerance;
  int settings = 0;
  for (int n = 1; n <= 230; n++)
    for (int s = 1; s <= nSpgSetting[n - 1]; s++) {
      UnitCell ref;
      ref.setSpgNumber(n, s);
      ref.createSymmetryOP();
      for (double move : {0.3 * tol, 0.7 * tol}) {
        ObjVector<MatrixD> given;
        for (unsigned long k = ref.ops_.size(); k-- > 0;) {
          Matrix4D *m = new Matrix4D;
          m->Initialize(ref.ops_[k]->p_, 4, 4, 4, 'N');
          // Translations stay inside [0, 1), as the reduction leaves them.
          (*m)(0, 0) += (k % 2 ? move : -move);
          (*m)(1, 3) += ((*m)(1, 3) > 0.5 ? -move : move);
          given.add(m);
        }
        const int expected = FirstSettingByComparison(given);
        UnitCell cell;
        const int number = cell.setSpgFromSymmetryOP(given);
        EXPECT_EQ(number * 1000 + (number ? cell.setting_ : 0), expected)
            << UnitCell::tableSetting(n, s)->name_ << " moved by " << move / tol;
      }
      settings++;
    }
  EXPECT_GT(settings, 700);

  // A translation of 1/48 has no key and belongs to no setting.
  ObjVector<MatrixD> odd;
  odd.add(Op("x,y,z"));
  odd.add(Op("-x,-y,z+1/48"));
  UnitCell cell;
  EXPECT_EQ(cell.setSpgFromSymmetryOP(odd), 0);
  EXPECT_STREQ(cell.spgName_, "Custom");
}
