// The operator lists of the table settings against cctbx: for each of the 530
// settings that cctbx knows by a Hall symbol, tests/data/symmetry/
// cctbx_settings.txt (tools/fixtures/make_setting_ops_fixture.py) lists the operators
// cctbx expands, centring included, translations reduced into [0, 1).
//
// - Some table setting of the same number builds exactly that set.
// - That setting is identified again from its own operators, shuffled and
//   padded with redundant ones, in its own cell and in supercells, shifted
//   and permuted cells and primitive cells of centred lattices.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "SpaceGroupTestUtil.h"

using sgtest::SameSet;

namespace {

struct Reference {
  int number = 0;
  std::string hall, symbol;
  ObjVector<MatrixD> ops;
  int setting = 0;  // first table setting of `number` that builds `ops`
};

std::vector<std::unique_ptr<Reference>> ReadReferences() {
  std::vector<std::unique_ptr<Reference>> refs;
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "symmetry/cctbx_settings.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string number, ops;
    auto r = std::make_unique<Reference>();
    std::getline(s, number, '\t');
    std::getline(s, r->hall, '\t');
    std::getline(s, r->symbol, '\t');
    std::getline(s, ops);
    r->number = std::stoi(number);
    std::istringstream o(ops);
    std::string op;
    while (std::getline(o, op, ';')) r->ops.add(sgtest::Op(op.c_str()));
    refs.push_back(std::move(r));
  }
  return refs;
}

// The operators of table setting (n, s) in the setting's own cell.
void TableOps(int n, int s, ObjVector<MatrixD> &out) {
  UnitCell cell;
  cell.setSpgNumber(n, s);
  cell.createSymmetryOP();
  out = cell.ops_;
}

// The cctbx symbol without its origin or axes choice (' :1', ' :H').
std::string PlainSymbol(const std::string &s) {
  const size_t colon = s.find(" :");
  return colon == std::string::npos ? s : s.substr(0, colon);
}

// The older name of a setting of 39, 41, 64, 67, 68 ('C m c a'), or its name.
std::string OldName(int n, int s) {
  UnitCell cell;
  cell.setSpgNumber(n, s);
  return cell.getSpgrOldName();
}

Matrix4D *Copy4(const MatrixD &m) {
  Matrix4D *c = new Matrix4D;
  c->Initialize(m.p_, m.Dim(0), m.Dim(1), m.ld_, 'N');
  return c;
}

// Fresh copies of the operators in shuffled order, padded with redundant
// ones: an exact repeat, one moved by a whole lattice vector (its
// translation not reduced) and one off by far less than the tolerance.
void ShuffledWithRedundancy(const ObjVector<MatrixD> &ops, std::mt19937 &rng,
                            ObjVector<MatrixD> &out) {
  out.clear();
  std::vector<unsigned long> order(ops.size());
  for (unsigned long k = 0; k < order.size(); k++) order[k] = k;
  std::shuffle(order.begin(), order.end(), rng);
  for (unsigned long k : order) out.add(Copy4(*ops[k]));
  std::uniform_int_distribution<unsigned long> pick(0, ops.size() - 1);
  out.add(Copy4(*ops[pick(rng)]));
  Matrix4D *moved = Copy4(*ops[pick(rng)]);
  (*moved)(1, 3) += 1.0;
  out.add(moved);
  Matrix4D *near = Copy4(*ops[pick(rng)]);
  (*near)(2, 3) += 1e-9;
  out.add(near);
}

class AgainstCctbx : public sgtest::WithTables {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(sgtest::LoadShippedTables());
    refs_ = ReadReferences();
    // First table setting of each number that builds the cctbx set.
    for (auto &r : refs_) {
      for (int s = 1; s <= nSpgSetting[r->number - 1] && !r->setting; s++) {
        ObjVector<MatrixD> ops;
        TableOps(r->number, s, ops);
        if (SameSet(ops, r->ops)) r->setting = s;
      }
    }
  }
  static void TearDownTestSuite() { refs_.clear(); }

  static std::vector<std::unique_ptr<Reference>> refs_;
};

std::vector<std::unique_ptr<Reference>> AgainstCctbx::refs_;

}  // namespace

TEST_F(AgainstCctbx, EverySettingIsBuiltByTheTable) {
  ASSERT_EQ(refs_.size(), 530u);
  for (const auto &r : refs_) {
    ASSERT_GT(r->setting, 0) << r->number << " " << r->hall << " (" << r->symbol
                             << ") is built by no table setting";
    // Its symbol names a setting of the table with the same operators (the
    // table keeps the e-glide symbols, cctbx the older ones).
    const std::string want = PlainSymbol(r->symbol);
    bool named = false;
    for (int s = 1; s <= nSpgSetting[r->number - 1] && !named; s++) {
      if (want != UnitCell::tableSetting(r->number, s)->name_ && want != OldName(r->number, s))
        continue;
      ObjVector<MatrixD> ops;
      TableOps(r->number, s, ops);
      named = SameSet(ops, r->ops);
    }
    EXPECT_TRUE(named) << r->hall << ": no setting named " << want << " builds it";
  }
}

TEST_F(AgainstCctbx, EverySettingIsIdentifiedFromItsOperators) {
  std::mt19937 rng(20240517);
  for (const auto &r : refs_) {
    if (!r->setting) continue;  // reported above
    ObjVector<MatrixD> ops;
    TableOps(r->number, r->setting, ops);
    ObjVector<MatrixD> given;
    ShuffledWithRedundancy(ops, rng, given);
    UnitCell cell;
    ASSERT_EQ(cell.setSpgFromSymmetryOP(given), r->number) << r->hall;
    EXPECT_EQ(cell.setting_, r->setting) << r->hall;
    EXPECT_EQ(given.size(), ops.size() + 1) << "only the exact repeats go";
    cell.createSymmetryOP();
    EXPECT_TRUE(SameSet(cell.ops_, r->ops)) << r->hall;
  }
}

TEST_F(AgainstCctbx, EverySettingIsIdentifiedInOtherCells) {
  const double doubleC[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 2}};
  const double diagonal[3][3] = {{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}};
  const double permuted[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  struct Basis {
    const double (*cols)[3];
    double shift[3];
  } bases[] = {{doubleC, {0, 0, 0}}, {diagonal, {0, 0, 0}}, {permuted, {0.125, 0.25, 0}}};

  // Primitive cells of the centred lattices, by lattice letter.
  const double primA[3][3] = {{1, 0, 0}, {0, 0.5, 0.5}, {0, -0.5, 0.5}};
  const double primB[3][3] = {{0.5, 0, 0.5}, {0, 1, 0}, {-0.5, 0, 0.5}};
  const double primC[3][3] = {{0.5, 0.5, 0}, {-0.5, 0.5, 0}, {0, 0, 1}};
  const double primI[3][3] = {{-0.5, 0.5, 0.5}, {0.5, -0.5, 0.5}, {0.5, 0.5, -0.5}};
  const double primF[3][3] = {{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
  const double primR[3][3] = {{2. / 3, 1. / 3, 1. / 3}, {-1. / 3, 1. / 3, 1. / 3},
                              {-1. / 3, -2. / 3, 1. / 3}};

  std::mt19937 rng(7);
  for (const auto &r : refs_) {
    if (!r->setting) continue;
    const _SpaceGroup *sg = UnitCell::tableSetting(r->number, r->setting);
    std::vector<Basis> cells(std::begin(bases), std::end(bases));
    if (sg->latticePoints_ > 1) {
      const double(*prim)[3] = nullptr;
      switch (sg->name_[0]) {
        case 'A': prim = primA; break;
        case 'B': prim = primB; break;
        case 'C': prim = primC; break;
        case 'I': prim = primI; break;
        case 'F': prim = primF; break;
        case 'R': prim = primR; break;
      }
      ASSERT_NE(prim, nullptr) << sg->name_;
      cells.push_back({prim, {0, 0, 0}});
    }
    for (const Basis &b : cells) {
      // The phase's operators as a structure file would list them.
      UnitCell ref;
      ref.setSpgNumber(r->number, r->setting);
      for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++) ref.fromStd_(i, j) = b.cols[j][i];
      for (int i = 0; i < 3; i++) ref.fromStd_(i, 3) = b.shift[i];
      ObjVector<MatrixD> C1, C2;
      ASSERT_TRUE(ref.SearchCentering(ref.fromStd_, C1, C2));
      ref.extraTrans_ = C1;
      ref.createSymmetryOP();
      const unsigned long expected =
          r->ops.size() * (C1.size() + 1) / (C2.size() + 1);
      EXPECT_EQ(ref.ops_.size(), expected) << r->hall << " in basis " << &b - cells.data();

      ObjVector<MatrixD> given;
      ShuffledWithRedundancy(ref.ops_, rng, given);
      UnitCell cell;
      cell.fromStd_ = ref.fromStd_;
      ASSERT_EQ(cell.setSpgFromSymmetryOP(given), r->number)
          << r->hall << " in basis " << &b - cells.data();
      EXPECT_EQ(cell.setting_, r->setting) << r->hall;
      cell.createSymmetryOP();
      EXPECT_TRUE(SameSet(cell.ops_, ref.ops_)) << r->hall << " in basis " << &b - cells.data();
    }
  }
}
