// Space-group operators from Hall symbols. tests/data/symmetry/
// cctbx_settings.txt (tools/fixtures/make_setting_ops_fixture.py) gives, for each of
// the 530 Hall symbols of the tables, the operators cctbx expands: every
// symbol must give exactly that set, and the set must name the table
// setting of the right number.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SpaceGroupTestUtil.h"
#include "core/model/HallSymbol.h"

using sgtest::SameSet;

namespace {

ObjVector<MatrixD> AsList(const std::vector<Matrix4D> &ops) {
  ObjVector<MatrixD> list;
  for (const Matrix4D &m : ops) list.add(new Matrix4D(m));
  return list;
}

ObjVector<MatrixD> OpsOf(const std::string &text) {
  ObjVector<MatrixD> list;
  std::istringstream o(text);
  std::string op;
  while (std::getline(o, op, ';')) list.add(sgtest::Op(op.c_str()));
  return list;
}

std::string Texts(const ObjVector<MatrixD> &ops) {
  std::string s;
  for (unsigned long i = 0; i < ops.size(); i++) s += sgtest::Text(*ops[i]) + "; ";
  return s;
}

class HallSymbol : public sgtest::WithTables {};

TEST_F(HallSymbol, EveryTabulatedSymbolGivesItsOperatorsAndSetting) {
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "symmetry/cctbx_settings.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int symbols = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string number, hall, name, ops;
    std::getline(s, number, '\t');
    std::getline(s, hall, '\t');
    std::getline(s, name, '\t');
    std::getline(s, ops);
    symbols++;
    std::vector<Matrix4D> generated;
    std::string error;
    if (!HallSymbolOperators(hall, generated, &error)) {
      ADD_FAILURE() << hall << ": " << error;
      continue;
    }
    const ObjVector<MatrixD> got = AsList(generated), want = OpsOf(ops);
    EXPECT_TRUE(SameSet(got, want)) << hall << "\n got " << Texts(got) << "\nwant " << Texts(want);
    EXPECT_TRUE(generated.front().IsIdentityMatrix()) << hall;
    UnitCell cell;
    ObjVector<MatrixD> list = got;
    EXPECT_EQ(cell.setSpgFromSymmetryOP(list), std::stoi(number)) << hall << " (" << name << ")";
  }
  EXPECT_EQ(symbols, 530);
}

// Spellings that files use: lower-case lattices, "_" for blanks, upper-case
// axes and translations, the lattice run together with the first matrix.
TEST_F(HallSymbol, SpellingsOfOneSymbol) {
  std::vector<Matrix4D> reference, other;
  ASSERT_TRUE(HallSymbolOperators("-P 2ybc", reference));
  for (const char *text : {"-p 2ybc", "-P_2ybc", "-P 2YBC", "  -P  2ybc  ", "-P2ybc"}) {
    ASSERT_TRUE(HallSymbolOperators(text, other)) << text;
    EXPECT_TRUE(SameSet(AsList(other), AsList(reference))) << text;
  }
}

// A symbol that names no table setting still gives its operators: an origin
// shift (v = (1, 2, 3) / 12) moves the centre of symmetry to v, and a change
// of basis written as an operator acts the same way.
TEST_F(HallSymbol, SymbolsOutsideTheTablesGiveTheirOperators) {
  struct Case {
    const char *hall;
    const char *ops;
  } cases[] = {
      {"-P 1 (1 2 3)", "x,y,z;-x+1/6,-y+1/3,-z+1/2"},
      {"-P 1 (x+1/12,y+1/6,z+1/4)", "x,y,z;-x+1/6,-y+1/3,-z+1/2"},
      {"P 2x (0 0 3)", "x,y,z;x,-y,-z+1/2"},
      {"P 1", "x,y,z"},
  };
  for (const Case &c : cases) {
    std::vector<Matrix4D> ops;
    ASSERT_TRUE(HallSymbolOperators(c.hall, ops)) << c.hall;
    EXPECT_TRUE(SameSet(AsList(ops), OpsOf(c.ops))) << c.hall << ": " << Texts(AsList(ops));
  }
  std::vector<Matrix4D> ops;
  ASSERT_TRUE(HallSymbolOperators("P 2x (0 0 3)", ops));
  UnitCell cell;
  ObjVector<MatrixD> list = AsList(ops);
  EXPECT_EQ(cell.setSpgFromSymmetryOP(list), 0);
  EXPECT_TRUE(SameSet(cell.ops_, AsList(ops)));
}

TEST_F(HallSymbol, TextThatIsNoHallSymbolIsRefused) {
  for (const char *text : {"", "   ", "-", "Q 2", "P", "P 5", "P 2 2 2 2 2", "P 2 (0 0",
                           "P 2 (0 0 1) x", "P 4 3", "P 2k", "P 23", "P 2'", "P 3 (a b c)",
                           "P 2 (x,y,0)", "P 31*"}) {
    std::vector<Matrix4D> ops(1);
    std::string error;
    EXPECT_FALSE(HallSymbolOperators(text, ops, &error)) << "'" << text << "'";
    EXPECT_FALSE(error.empty()) << "'" << text << "'";
    EXPECT_TRUE(ops.empty()) << "'" << text << "'";
  }
}

}  // namespace
