// Space groups of the CIF reader: symbols, numbers, operator loops,
// magnetic operators and centrings, coordinate transformations.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/SymOpText.h"
#include "core/formats/CifTestUtil.h"
#include "core/math/Matrix4D.h"
#include "core/formats/SpgSymbol.h"
#include "core/model/SpaceGroup.h"
#include "support/OutputCapture.h"

using ciftest::CifTest;
using ciftest::Read;

namespace {

// The space groups and operators the reader gives, with the shipped tables loaded.
class CifSymmetry : public CifTest {};

}  // namespace

namespace {

const char *kCell = "data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta 100\n";
const char *kCubic = "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n";
const char *kSite = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                    "Fe1 0.1 0.2 0.3\n";

std::string Ops(const UnitCell &cell) {
  std::string all;
  for (unsigned long i = 0; i < cell.ops_.size(); i++) {
    std::string s;
    cell.convertMatrix2String_mxmymz(*cell.ops_[i], s);
    all += s + "\n";
  }
  return all;
}

}  // namespace

TEST(CifSymbols, CompactSymbols) {
  // Expected forms from the blank-separated symbols of the tables
  // (International Tables A, the short symbols).
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"Fd-3m", "F d -3 m"},     {"P4_2/mnm", "P 42/m n m"}, {"P4(2)/mnm", "P 42/m n m"},
      {"P2_1/c", "P 21/c  "},    {"P12_1/c1", "P 21/c  "},   {"P-42_1m", "P -4 21 m"},
      {"P121/c1", "P 2 1/c "},   {"P112/m", "P 2/m  "},      {"R3(-)m", "R -3 m "},
      {"P6_3/mmc", "P 63/m m c"}, {"Ia-3d", "I a -3 d"},     {"P1", "P 1  "},
      {"P-1", "P -1  "},         {"Pm*a*", "P m a "},
  };
  for (const Case &c : cases) {
    char in[32], out[kSpgSymbolSize];
    std::snprintf(in, sizeof in, "%s", c.in);
    EXPECT_EQ(get_space_group_for_AMC(in, out), 0);
    EXPECT_STREQ(out, c.out) << c.in;
  }
}

TEST(CifSymbols, CompactSymbolsNeverOverrunTheField) {
  char in[64], out[8];
  std::snprintf(in, sizeof in, "%s", "P4_2/m4_2/m4_2/m4_2/m4_2/m");
  get_space_group_for_AMC(in, out, sizeof out);
  EXPECT_EQ(std::strlen(out), 7u);
}

TEST_F(CifSymmetry, CifSymbolText) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"'P 1 21/c 1'", "P 21/c  "},      {"P 1 1 21/b", "P 21/b  "},
      {"'p 21 21 21'", "P 21 21 21"},    {"\"P 63/m m c\"", "P 63/m m c"},
      {"P21/c", "P 21/c  "},             {"'F d -3 m'", "F d -3 m"},
      {"C 1 2/c 1", "C 2/c  "},          {"P 1", "P 1  "},
      // Screw axes without their underscore, read as the tables name them.
      {"P212121", "P 21 21 21"},         {"P3121", "P 31 2 1"},
      {"P63/mmc", "P 63/m m c"},         {"P-421m", "P -4 21 m"},
      {"Pmn21", "P m n 21"},             {"P312", "P 3 1 2"},
  };
  for (const Case &c : cases) {
    char in[64], out[kSpgSymbolSize];
    std::snprintf(in, sizeof in, "%s", c.in);
    get_space_group_for_CIF(in, out);
    EXPECT_STREQ(out, c.out) << c.in;
  }
  // Very long words are cut to 14 characters and the field is never
  // overrun.
  char in[128], out[kSpgSymbolSize];
  std::snprintf(in, sizeof in, "%s", "P aaaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbb ccccccccccccccccccc");
  get_space_group_for_CIF(in, out);
  EXPECT_EQ(std::strlen(out), kSpgSymbolSize - 1);
}

TEST(CifSymbols, SettingMarkersOfDatabaseSymbols) {
  struct Case {
    const char *in;
    int number, setting;
    const char *out;
    int outSetting, flag;
  } cases[] = {
      {"R -3 H", 148, 1, "R -3", 1, 0},       {"R -3 m R", 166, 1, "R -3 m", 2, 0},
      {"P 1 1 21/b", 14, 1, "P 21/b", 1, 0},  {"P 1 21/c 1", 14, 1, "P 21/c 1", 1, 0},
      {"F d -3 m Z", 227, 1, "F d -3 m Z", 2, 0}, {"P n n n Z", 48, 1, "P n n n Z", 1, 1},
      {"P 21 21 21", 19, 1, "P 21 21 21", 1, 0},
  };
  for (const Case &c : cases) {
    UnitCell cell;
    std::snprintf(cell.spgName_, sizeof cell.spgName_, "%s", c.in);
    cell.spgNumber_ = c.number;
    cell.setting_ = c.setting;
    int flag = 0;
    check_extra_symbols(cell, flag);
    EXPECT_STREQ(cell.spgName_, c.out) << c.in;
    EXPECT_EQ(cell.setting_, c.outSetting) << c.in;
    EXPECT_EQ(flag, c.flag) << c.in;
  }
}

TEST_F(CifSymmetry, SpaceGroupFromSymbolNumberOrOperators) {
  struct Case {
    std::string text;
    int number;
    const char *name;
  } cases[] = {
      {std::string(kCell) + "_symmetry_space_group_name_H-M 'P 1 21/c 1'\n" + kSite, 14, "P 1 21/c 1"},
      // Without quotes, as older files write it.
      {std::string(kCell) + "_symmetry_space_group_name_H-M P 1 21/c 1\n" + kSite, 14, "P 1 21/c 1"},
      // A short symbol on a cell with an oblique gamma: unique axis c.
      {"data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_gamma 95\n"
       "_symmetry_space_group_name_H-M 'P 21/a'\n" + std::string(kSite), 14, "P 1 1 21/a"},
      {std::string(kCell) + "_symmetry_space_group_name_H-M\n 'C 1 2/c 1'\n" + kSite, 15, "C 1 2/c 1"},
      {std::string(kCubic) + "_symmetry_Int_Tables_number 225\n", 225, "F m -3 m"},
      {std::string(kCubic) + "_space_group.IT_number 221\n", 221, "P m -3 m"},
      // The first symbol of a block wins over later alternatives (the
      // same tag twice with two values refuses the block).
      {"data_x\n_cell_length_a 3\n_cell_length_b 3\n_cell_length_c 5\n_cell_angle_gamma 120\n"
       "_symmetry_space_group_name_H-M 'P 63/m m c'\n_space_group_name_H-M_alt 'P 1'\n" + std::string(kSite),
       194, "P 63/m m c"},
  };
  for (const Case &c : cases) {
    Read r(c.text);
    ASSERT_EQ(r.result, 0) << c.text;
    EXPECT_EQ(r.phase().cell_.spgNumber_, c.number) << c.text;
    EXPECT_EQ(UnitCell::CleanSpgName(r.phase().cell_.spgName_), c.name) << c.text;
  }
}

// The unique axis a full monoclinic symbol writes out, in every form a
// file gives it; short symbols and symbols of other systems name none.
TEST(CifSymbols, FullMonoclinicSymbolsNameTheirUniqueAxis) {
  const struct {
    const char *text;
    char axis;
  } cases[] = {
      {"P 1 21/c 1", 'b'}, {"'P 1 21/c 1'", 'b'}, {"P 1 2_1/c 1", 'b'}, {"p 1 21/c 1 :b1", 'b'},
      {"P121/c1", 'b'},    {"P12_1/c1", 'b'},     {"P1211", 'b'},       {"C 1 2/c 1", 'b'},
      {"P 1 1 21/b", 'c'}, {"P1121/b", 'c'},      {"P112/m", 'c'},      {"P 21/c 1 1", 'a'},
      {"P2/m11", 'a'},     {"P 21/c", 0},         {"P21/c", 0},         {"P2/m", 0},
      {"P 1", 0},          {"P 1 1 1", 0},        {"P-1", 0},           {"P 21 21 21", 0},
      {"P 3 1 2", 0},      {"P3121", 0},          {"", 0},              {"?", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(MonoclinicAxisOfSymbol(c.text), c.axis) << c.text;
}

// A monoclinic symbol written in full names its unique axis: a cell whose
// oblique angle makes another axis unique contradicts it, and the block is
// refused as naming no group of the tables, on whichever axis. Once a
// unique-b symbol on a cell with an oblique alpha was taken with unique
// axis a ("P 1 21/c 1" read as P 21/c 1 1), and "P 1 2/m 1" on one with
// an oblique gamma as P 1 1 2/m, without a word. A short symbol names no
// axis: it takes the one the angles give, and says so when that is not b.
TEST_F(CifSymmetry, FullMonoclinicSymbolsKeepTheirUniqueAxis) {
  const struct {
    float alpha, beta, gamma;
    const char *symbol;
    const char *name;  // null: refused
    bool said;         // the short symbol's axis is told
  } cases[] = {
      {100, 90, 90, "P 1 21/c 1", nullptr, false},  {100, 90, 90, "P121/c1", nullptr, false},
      {100, 90, 90, "P 1 2/m 1", nullptr, false},   {100, 90, 90, "P 1 1 21/b", nullptr, false},
      {100, 90, 90, "P 21/c 1 1", "P 21/c 1 1", false}, {100, 90, 90, "P2/m11", "P 2/m 1 1", false},
      {100, 90, 90, "P 21/c", "P 21/c 1 1", true},   {100, 90, 90, "P 2/m", "P 2/m 1 1", true},
      {90, 90, 100, "P 1 21/c 1", nullptr, false},  {90, 90, 100, "P 1 2/m 1", nullptr, false},
      {90, 90, 100, "P 1 1 21/b", "P 1 1 21/b", false}, {90, 90, 100, "P 21/b", "P 1 1 21/b", true},
      {90, 100, 90, "P 1 1 2/m", nullptr, false},   {90, 100, 90, "P 2/m 1 1", nullptr, false},
      {90, 100, 90, "P 1 21/c 1", "P 1 21/c 1", false}, {90, 100, 90, "P 21/c", "P 1 21/c 1", false},
      // All angles right: the symbol names the axis.
      {90, 90, 90, "P 1 21/c 1", "P 1 21/c 1", false}, {90, 90, 90, "P 21/c 1 1", "P 21/c 1 1", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " " + std::to_string(c.alpha) + " " + std::to_string(c.beta) + " " +
                 std::to_string(c.gamma));
    char angles[160];
    std::snprintf(angles, sizeof angles, "_cell_angle_alpha %g\n_cell_angle_beta %g\n_cell_angle_gamma %g\n",
                  c.alpha, c.beta, c.gamma);
    OutputCapture capture;
    IO::ClearReadProblem();
    Read r(std::string(kCubic).substr(0, std::strlen("data_x\n_cell_length_a 5\n")) +
           "_cell_length_b 6\n_cell_length_c 7\n" + angles + "_symmetry_space_group_name_H-M '" + c.symbol +
           "'\n" + kSite);
    if (!c.name) {
      EXPECT_EQ(r.result, -1);
      EXPECT_NE(IO::ReadProblem().find("names no group of the tables"), std::string::npos) << IO::ReadProblem();
      continue;
    }
    ASSERT_EQ(r.result, 0) << IO::ReadProblem();
    EXPECT_EQ(UnitCell::CleanSpgName(r.phase().cell_.spgName_), c.name);
    EXPECT_EQ(OutputCapture::out().find("names no unique axis") != std::string::npos, c.said)
        << OutputCapture::out();
  }
  IO::ClearReadProblem();
}

// Without operators the Hall symbol names the setting: the number alone
// would give its first setting (C 1 2 1 for 5, hexagonal axes for 146), and
// a symbol leaves the origin open. A Hall symbol of no table setting still
// gives its operators.
TEST_F(CifSymmetry, HallSymbolNamesTheSetting) {
  const std::string kRhombohedral =
      "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 70\n"
      "_cell_angle_beta 70\n_cell_angle_gamma 70\n";
  struct Case {
    std::string text;
    int number;
    const char *name;  // without the setting marker
    unsigned long ops;
    int setting;  // 0: not checked
  } cases[] = {
      {std::string(kCell) + "_space_group_IT_number 5\n_space_group_name_Hall 'I 2y'\n" + kSite,
       5, "I 1 2 1", 4, 0},
      {std::string(kCell) + "_space_group_IT_number 5\n_space_group_name_Hall 'I 2x'\n" + kSite,
       5, "I 2 1 1", 4, 0},
      {std::string(kCell) + "_symmetry_Int_Tables_number 20\n_symmetry_space_group_name_Hall "
       "'A 2a 2a'\n" + kSite, 20, "A 21 2 2", 8, 0},
      {std::string(kCell) + "_space_group_name_Hall -P_2yn\n" + kSite, 14, "P 1 21/n 1", 4, 0},
      {kRhombohedral + "_space_group_IT_number 146\n_space_group_name_Hall 'P 3*'\n" + kSite,
       146, "R 3", 3, 2},
      // The Hall symbol wins over a symbol that leaves the origin open.
      {std::string(kCubic) + "_symmetry_space_group_name_H-M 'F d -3 m'\n"
       "_space_group_name_Hall 'F 4d 2 3 -1d'\n" + kSite, 227, "F d -3 m", 192, 1},
      // No table setting: the operators stand for themselves.
      {std::string(kCell) + "_space_group_IT_number 3\n_space_group_name_Hall 'P 2x (0 0 3)'\n" +
       kSite, 0, "Custom", 2, 0},
      // A Hall symbol that cannot be read leaves the number to decide.
      {std::string(kCubic) + "_space_group_IT_number 221\n_space_group_name_Hall 'Q 9'\n" + kSite,
       221, "P m -3 m", 48, 0},
  };
  for (const Case &c : cases) {
    Read r(c.text);
    ASSERT_EQ(r.result, 0) << c.text;
    const UnitCell &cell = r.phase().cell_;
    if (c.number) {
      EXPECT_EQ(cell.spgNumber_, c.number) << c.text;
    }
    EXPECT_EQ(UnitCell::CleanSpgName(cell.spgName_), c.name) << c.text;
    if (c.setting) {
      EXPECT_EQ(cell.setting_, c.setting) << c.text;
    }
    UnitCell built = cell;
    built.createSymmetryOP();
    EXPECT_EQ(built.ops_.size(), c.ops) << c.text << Ops(built);
  }
  // The operators of the custom case are those of the symbol.
  Read custom(std::string(kCell) + "_space_group_name_Hall 'P 2x (0 0 3)'\n" + kSite);
  UnitCell cell = custom.phase().cell_;
  cell.createSymmetryOP();
  EXPECT_EQ(Ops(cell), "x, y, z\nx, -y, -z+1/2\n");
}

TEST_F(CifSymmetry, SymbolSettingMarkers) {
  // Hexagonal and rhombohedral axes, and the two origin choices.
  Read hex("data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 14\n_cell_angle_gamma 120\n"
           "_symmetry_space_group_name_H-M 'R -3 m :H'\n");
  ASSERT_EQ(hex.result, 0);
  EXPECT_EQ(hex.phase().cell_.spgNumber_, 166);
  EXPECT_EQ(hex.phase().cell_.setting_, 1);
  Read rho("data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 70\n"
           "_cell_angle_beta 70\n_cell_angle_gamma 70\n_symmetry_space_group_name_H-M 'R -3 m :R'\n");
  ASSERT_EQ(rho.result, 0);
  EXPECT_EQ(rho.phase().cell_.spgNumber_, 166);
  EXPECT_EQ(rho.phase().cell_.setting_, 2);
  Read o1(std::string(kCubic) + "_symmetry_space_group_name_H-M 'F d -3 m :1'\n");
  Read o2(std::string(kCubic) + "_symmetry_space_group_name_H-M 'F d -3 m :2'\n");
  Read plain(std::string(kCubic) + "_symmetry_space_group_name_H-M 'F d -3 m'\n");
  ASSERT_EQ(o1.result, 0);
  EXPECT_EQ(o1.phase().cell_.spgNumber_, 227);
  EXPECT_EQ(o1.phase().cell_.setting_ + 1, o2.phase().cell_.setting_);
  // A symbol alone means the second origin.
  EXPECT_EQ(plain.phase().cell_.setting_, o2.phase().cell_.setting_);
}

TEST_F(CifSymmetry, OperatorLoopsWithIdsQuotesAndBlanks) {
  const char *loops[] = {
      // id and operator, translations of -1/4 stored as 3/4
      "loop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n"
      "1 x,y,z\n2 -x,y+1/2,-z+1/2\n3 -x,-y,-z\n4 x,-y-1/2,z-1/4+1/4-1/2\n",
      // DDL2 tags, quoted operators with blanks
      "loop_\n_space_group_symop.id\n_space_group_symop.operation_xyz\n"
      "1 'x, y, z'\n2 '-x, 1/2 + y, -z+1/2'\n3 '-x, -y, -z'\n4 'x, -y+1/2, z+1/2'\n",
      // blanks and no quotes, as older files write them
      "loop_\n_symmetry_equiv_pos_as_xyz\nx, y, z\n-x, y+1/2, -z+1/2\n-x ,-y ,-z\n"
      "x, -y+1/2, z+1/2\n",
      // the same with ids: the words make no whole rows until the words of
      // each operator are joined (such loops are not refused as uneven)
      "loop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n1 x,y,z\n2 -x,y+1/2, -z+1/2\n"
      "3 -x,-y,-z\n4 x,-y+1/2,z+1/2\n",
      // several operators on one line
      "loop_\n_space_group_symop_operation_xyz\n'x,y,z' '-x,y+1/2,-z+1/2'\n'-x,-y,-z' "
      "'x,-y+1/2,z+1/2'\n",
  };
  for (const char *loop : loops) {
    Read r(std::string(kCell) + loop + kSite);
    ASSERT_EQ(r.result, 0) << loop;
    EXPECT_EQ(r.phase().cell_.spgNumber_, 14) << loop << Ops(r.phase().cell_);
    EXPECT_EQ(UnitCell::CleanSpgName(r.phase().cell_.spgName_), "P 1 21/c 1") << loop;
  }
  Read r(std::string(kCell) + loops[0] + kSite);
  ASSERT_EQ(r.phase().cell_.ops_.size(), 4u);
  EXPECT_DOUBLE_EQ((*r.phase().cell_.ops_[3])(2, 3), 0.5);
  Read quarter(std::string(kCell) + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z-1/4\n" + kSite);
  EXPECT_DOUBLE_EQ((*quarter.phase().cell_.ops_[0])(2, 3), 0.75);
}

// The usual operators (signs, x, y, z, fractions and decimals, numbers of
// any length) are read by one short road of their own, the others by the
// general operator reader:
// each must be the very matrix the general reader gives. The list fits no
// setting, so the phase keeps it as it was read.
TEST_F(CifSymmetry, OperatorsOfEveryFormReadAsTheGeneralReaderReadsThem) {
  const char *const texts[] = {
      "x,y,z",           "x+1/2,y,z",         "-x+1/4,+y,z",      "1/2-x,1/2+y,-z",
      "-y,x-y,z+1/3",    "X-Y,-Y,-Z+2/3",     "y, x, -z+1/6",     "x, -y, z + 0.25",
      "0.5+x,0.5-y,z",   "x+0.3333,y,-z",     "-x+0.33338,-y,z",  "x+0.3,y+0.7,z+0.9",
      "x-1/2,-y+3/2,z+1/4", "x+5/4,-y,-z",      "2*x,y,z",          "x/2,y,z",
      "1/2x,y,-z",       "0.5*z,x,y",         "x+1e-1,y,z",       "x+x,-y,z+1/2",
      "x-x,y,z",         "1/2+1/3+x,-y,-z",   "x+1/10,y,-z+1/12",  "-0+x,y,z+1/8",
      ".5+x,-y,z+1/3",   "x,y+5.,z+2/3",      "+x+1/2, -y, +z",   "-x,-y,-z+0.0833",
      "z,x,y+11/12",     "-z+7/8,-x+3/8,y",   "x+2/3,x-y+1/3,z",  "x+123456789/2,y,-z+5/6",
      "x+0.12345678901234567,y,z", "x+12345678901234567/8,-y,-z+1/3", "-x+0.5/3,y,-z"};
  std::string text = std::string(kCell) + "loop_\n_symmetry_equiv_pos_as_xyz\n";
  std::vector<Matrix4D> expected;
  for (const char *t : texts) {
    text += "'" + std::string(t) + "'\n";
    std::string s;
    for (const char *c = t; *c; c++)
      if (*c != ' ') s += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    Matrix4D m;
    SymOpText::SetFromString(m, s.c_str(), SymOpText::kXYZQ, 3);
    ReduceTranslation(m);
    expected.push_back(m);
  }
  Read r(text + kSite);
  ASSERT_EQ(r.result, 0);
  const UnitCell &cell = r.phase().cell_;
  EXPECT_STREQ(cell.spgName_, "Custom");
  ASSERT_EQ(cell.ops_.size(), expected.size());
  for (size_t k = 0; k < expected.size(); k++)
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++)
        EXPECT_EQ((*cell.ops_[k])(i, j), expected[k](i, j)) << texts[k] << " at " << i << ", " << j;
}

TEST_F(CifSymmetry, OperatorsThatFitNoSettingKeepTheirListWhenThereAreSites) {
  const char *ops = "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\nx+1/3,y,z\nx+2/3,y,z\n";
  Read withSites(std::string(kCell) + ops + kSite);
  ASSERT_EQ(withSites.result, 0);
  EXPECT_STREQ(withSites.phase().cell_.spgName_, "Custom");
  EXPECT_EQ(withSites.phase().cell_.ops_.size(), 3u);
  // Without sites such a phase is dropped.
  Read without(std::string(kCell) + ops);
  EXPECT_EQ(without.result, -1);
}

TEST_F(CifSymmetry, MagneticOperatorsTimesCentrings) {
  // P_C 21/c-like toy: 4 operators with time reversal, 2 centrings with
  // time reversal, in either order in the block.
  const std::string ops =
      "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n"
      "1 x,y,z,+1\n2 -x,y+1/2,-z+1/2,-1\n3 -x,-y,-z,+1\n4 x,-y+1/2,z+1/2,-1\n";
  const std::string centrings =
      "loop_\n_space_group_symop_magn_centering.id\n_space_group_symop_magn_centering.xyz\n"
      "1 x,y,z,+1\n2 x+1/2,y+1/2,z,-1\n";
  for (const std::string &body : {ops + centrings, centrings + ops}) {
    Read r(std::string(kCell) + body + kSite);
    ASSERT_EQ(r.result, 0);
    const UnitCell &cell = r.phase().cell_;
    EXPECT_TRUE(cell.isMagnetic());
    ASSERT_EQ(cell.ops_.size(), 8u) << Ops(cell);
    // Second block: the operators times the centring, signs multiplied.
    const MatrixD &g2c2 = *cell.ops_[5];
    EXPECT_DOUBLE_EQ(g2c2(3, 3), 1.0);
    EXPECT_DOUBLE_EQ(g2c2(0, 3), 0.5);
    EXPECT_DOUBLE_EQ(g2c2(1, 3), 0.0);
    EXPECT_DOUBLE_EQ((*cell.ops_[1])(3, 3), -1.0);
  }
}

TEST_F(CifSymmetry, MagneticTimeReversalColumn) {
  Read r(std::string(kCell) +
         "loop_\n_magnetic_space_group_symop_operation.id\n"
         "_magnetic_space_group_symop_operation.xyz\n"
         "_magnetic_space_group_symop_operation.mxmymz\n"
         "_magnetic_space_group_symop_operation.timereversal\n"
         "1 x,y,z mx,my,mz 1\n2 -x,-y,-z mx,my,mz -1\n" + kSite);
  ASSERT_EQ(r.result, 0);
  const UnitCell &cell = r.phase().cell_;
  EXPECT_TRUE(cell.isMagnetic());
  ASSERT_EQ(cell.ops_.size(), 2u);
  EXPECT_DOUBLE_EQ((*cell.ops_[0])(3, 3), 1.0);
  EXPECT_DOUBLE_EQ((*cell.ops_[1])(3, 3), -1.0);
  EXPECT_DOUBLE_EQ((*cell.ops_[1])(0, 0), -1.0);
}

TEST_F(CifSymmetry, CoordinateTransformationMakesCartesianSitesFractional) {
  Read r("data_x\n_cell_length_a 10\n_cell_length_b 20\n_cell_length_c 40\n"
         "_atom_sites.fract_transf_matrix[1][1] 0.1\n_atom_sites.fract_transf_matrix[2][2] 0.05\n"
         "_atom_sites.fract_transf_matrix[3][3] 0.025\n_atom_sites.fract_transf_vector[2] 0.5\n"
         // indices outside the matrix are ignored, not written anywhere
         "_atom_sites.fract_transf_matrix[0][1] 9\n_atom_sites.fract_transf_matrix[5][1] 9\n"
         "_atom_sites.fract_transf_matrix[1][99999999999] 9\n_atom_sites.fract_transf_vector[7] 9\n"
         "loop_\n_atom_site.label_atom_id\n_atom_site.type_symbol\n_atom_site.Cartn_x\n"
         "_atom_site.Cartn_y\n_atom_site.Cartn_z\nCA C 1 2 4\n");
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.phase().sites_.size(), 1u);
  const float *x = r.site(0).xyz_;
  EXPECT_FLOAT_EQ(x[0], 0.1f);
  EXPECT_FLOAT_EQ(x[1], 0.6f);
  EXPECT_FLOAT_EQ(x[2], 0.1f);
  EXPECT_STREQ(r.site(0).symbol_, "C");
}

// The archive prints the fractionalisation matrix of an mmCIF to six
// decimals: for a cell of 1927 A that is 0.000519 for 1/1927, and the sites
// moved by up to 0.1 A when it was taken as printed. A matrix that is the
// cell's own to its digits gives way to the cell's exact one; another one
// is a frame of its own and is applied, with a note. gemmi reads the same.
TEST_F(CifSymmetry, PrintedFractionalisationMatrixGivesWayToTheCellsOwn) {
  std::ifstream in(ciftest::DataPath("cif_frame/frame_gemmi.txt"));
  ASSERT_TRUE(in.good());
  struct Atom {
    std::string name;
    double x[3];
  };
  std::vector<std::pair<std::string, std::vector<Atom>>> files;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string file;
    Atom a;
    row >> file >> a.name >> a.x[0] >> a.x[1] >> a.x[2];
    if (files.empty() || files.back().first != file) files.push_back({file, {}});
    files.back().second.push_back(a);
  }
  ASSERT_EQ(files.size(), 3u);
  for (const auto &f : files) {
    OutputCapture capture;
    Scene *scene = new Scene(1);
    scene->AddRef();
    const int result = readCIFfile(ciftest::DataPath("cif_frame/" + f.first), *scene);
    const bool read = result == 0 && !scene->phases_.empty() && scene->phases_[0]->sites_.size() == f.second.size();
    EXPECT_TRUE(read) << f.first;
    for (size_t i = 0; read && i < f.second.size(); i++)
      for (int k = 0; k < 3; k++)
        EXPECT_NEAR(scene->phases_[0]->sites_[i]->xyz_[k], f.second[i].x[k], 1e-6)
            << f.first << " " << f.second[i].name << " " << k;
    Object::Release(scene);
    const std::string &out = OutputCapture::out();
    const std::string note = "is not that of its cell, beyond the digits it prints";
    const bool own = f.first == "own_frame.cif";
    size_t count = 0;
    for (size_t at = out.find(note); at != std::string::npos; at = out.find(note, at + 1)) count++;
    EXPECT_EQ(count, own ? 1u : 0u) << f.first << ": " << out;
    if (own) {
      EXPECT_NE(out.find("matrix[1][1] 0.0006 where the cell gives 0.00051894136"), std::string::npos) << out;
    }
  }
}

// A printed element is the cell's when it lies within half a unit of its
// last decimal of the cell's, or within 5e-6 (the rounding of the printed
// cell it came from): the same 1927 A cell with the first element of the
// matrix written in several ways.
TEST_F(CifSymmetry, PrintedMatrixDigitsDecideWhetherItIsTheCells) {
  const double exact = 529.72 / 1927.0;
  struct Case {
    const char *element;
    double x;  // the fractional x of the site
  } cases[] = {
      {"0.000519", exact},     // six decimals, as the archive prints it
      {"5.19e-4", exact},      // the same digits with an exponent
      {"5.19E-04", exact},
      {"0.00051894", exact},   // more digits, closer still
      {"0.000522", exact},     // within 5e-6
      {"0.0005", exact},       // four decimals: 1/1927 to those
      {"0.00052", exact},
      {"0.000525", 529.72 * 0.000525},  // beyond 5e-6: a frame of its own
      {"0.00051", 529.72 * 0.00051},    // beyond half a unit of its fifth decimal
      {"5.1e-4", 529.72 * 0.00051},
      {"0.0006", 529.72 * 0.0006},      // beyond half a unit of its fourth
  };
  for (const Case &c : cases) {
    OutputCapture capture;
    Read r(std::string("data_x\n_cell.length_a 1927.000\n_cell.length_b 1927.000\n_cell.length_c 1927.000\n"
                       "_cell.angle_alpha 90.00\n_cell.angle_beta 90.00\n_cell.angle_gamma 90.00\n"
                       "_atom_sites.fract_transf_matrix[1][1] ") +
           c.element +
           "\n_atom_sites.fract_transf_matrix[1][2] 0\n_atom_sites.fract_transf_matrix[2][2] 0.000519\n"
           "_atom_sites.fract_transf_matrix[3][3] 0.000519\n_atom_sites.fract_transf_vector[1] 0.00000\n"
           "loop_\n_atom_site.type_symbol\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n"
           "N 529.720 1180.143 1613.811\n");
    ASSERT_EQ(r.result, 0) << c.element;
    EXPECT_NEAR(r.site(0).xyz_[0], c.x, 1e-7) << c.element;
    // The whole matrix is the file's or the cell's.
    EXPECT_NEAR(r.site(0).xyz_[1], c.x == exact ? 1180.143 / 1927.0 : 1180.143 * 0.000519, 1e-7) << c.element;
    EXPECT_EQ(OutputCapture::out().find("a frame of its own") != std::string::npos, c.x != exact) << c.element;
  }
}

// A block that gives the translation vector and no element of the matrix
// keeps the cell's matrix: its Cartesian sites are turned into fractions by
// the cell, not taken as fractions themselves and shifted.
TEST_F(CifSymmetry, VectorWithoutItsMatrixKeepsTheCellsMatrix) {
  struct Case {
    const char *vector;
    double x;         // the fractional x of the site
    bool ownFrame;  // a note names the frame of the file
  } cases[] = {
      {"_atom_sites.fract_transf_vector[1] 0.00000\n_atom_sites.fract_transf_vector[2] 0.00000\n", 0.2, false},
      {"_atom_sites.fract_transf_vector[1] 0.50000\n", 0.7, true},
  };
  for (const Case &c : cases) {
    OutputCapture capture;
    Read r(std::string("data_x\n_cell.length_a 10\n_cell.length_b 10\n_cell.length_c 10\n"
                       "_cell.angle_alpha 90\n_cell.angle_beta 90\n_cell.angle_gamma 90\n") +
           c.vector +
           "loop_\n_atom_site.type_symbol\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n"
           "N 2.0 3.0 4.0\n");
    ASSERT_EQ(r.result, 0) << c.vector;
    EXPECT_NEAR(r.site(0).xyz_[0], c.x, 1e-6) << c.vector;
    EXPECT_NEAR(r.site(0).xyz_[1], 0.3, 1e-6) << c.vector;
    EXPECT_NEAR(r.site(0).xyz_[2], 0.4, 1e-6) << c.vector;
    EXPECT_EQ(OutputCapture::out().find("a frame of its own") != std::string::npos, c.ownFrame) << c.vector;
  }
}

TEST_F(CifSymmetry, ParentGroupAndSettingTransformations) {
  Read r(std::string(kCell) +
         "_parent_space_group.name_H-M_alt 'P 21/c'\n"
         "_space_group_magn.transform_BNS_Pp_abc 'b,a,-c;0,0,0'\n"
         "_parent_space_group.child_transform_Pp_abc '2a,b,c;0,0,0'\n" + kSite);
  ASSERT_EQ(r.result, 0);
  const UnitCell &cell = r.phase().cell_;
  EXPECT_EQ(UnitCell::CleanSpgName(cell.parentSpgName_), "P 21/c");
  EXPECT_EQ(cell.parentSpgNumber_, 14);
  // Stored inverted: from the standard cell, and back to the parent.
  EXPECT_DOUBLE_EQ(cell.fromStd_(0, 1), 1.0);
  EXPECT_DOUBLE_EQ(cell.fromStd_(2, 2), -1.0);
  EXPECT_DOUBLE_EQ(cell.toParent_(0, 0), 0.5);
}

// An operator whose numbers give no finite matrix (a division by zero, a
// number beyond the range of doubles, a sum that overflows) refuses its
// block as an operator that does not parse does; such operators were once
// dropped without a word, and the structure read with fewer atoms.
TEST_F(CifSymmetry, OperatorsThatGiveNoFiniteMatrixRefuseTheBlock) {
  const std::string sites =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nFe1 0.1 0.2 0.3\n";
  const struct {
    const char *loop;
    const char *shown;
  } cases[] = {
      {"loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'-x,-y,-z'\nx+7/0,y,z\n", "x+7/0,y,z"},
      {"loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\nx+1e400,y,z\n", "x+1e400,y,z"},
      {"loop_\n_space_group_symop_operation_xyz\nx,y,z\n'x, y/0, z'\n", "x, y/0, z"},
      {"loop_\n_space_group_symop_operation_xyz\nx,y,z\nx,y,z+0.5/0.0\n", "x,y,z+0.5/0.0"},
      {"loop_\n_space_group_symop_magn_operation.xyz\nx,y,z,+1\n\nloop_\n"
       "_space_group_symop_magn_centering.xyz\nx,y,z,+1\nx+1/0,y,z,+1\n",
       "x+1/0,y,z,+1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.loop);
    IO::ClearReadProblem();
    Read r(std::string(kCell) + c.loop + sites);
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(IO::ReadProblem().find(c.shown), std::string::npos) << IO::ReadProblem();
    EXPECT_NE(IO::ReadProblem().find("no finite matrix"), std::string::npos) << IO::ReadProblem();
  }
  // Large and small numbers that are finite stay operators.
  IO::ClearReadProblem();
  Read fine(std::string(kCell) + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x+1e0,-y+0.5e-0,-z+2/4\n" + sites);
  ASSERT_EQ(fine.result, 0) << IO::ReadProblem();
  EXPECT_EQ(fine.phase().cell_.ops_.size(), 2u);
  IO::ClearReadProblem();
}

// The description, uncertainty or newer "_su" form of a symmetry tag is not
// the tag: a block that gives "_space_group.name_H-M_alt_description"
// before its symbol was refused, the description taken for the symbol.
// The magnetic parent's "_parent_space_group.name_H-M_alt" stays the
// parent's symbol.
TEST_F(CifSymmetry, DescriptionsAndUncertaintiesOfSymmetryTagsAreNotTheTags) {
  const struct {
    const char *tags;
    int number;
  } cases[] = {
      {"_space_group.name_H-M_alt_description 'Hermann-Mauguin symbol, full'\n"
       "_space_group.name_H-M_alt 'P 1 21/c 1'\n", 14},
      {"_space_group.name_H-M_alt 'P 1 21/c 1'\n_space_group.name_H-M_alt_description 'C 2/c'\n", 14},
      {"_space_group.IT_number 14\n_space_group.IT_number_su 3\n", 14},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.tags);
    IO::ClearReadProblem();
    Read r(std::string(kCell) + c.tags + kSite);
    EXPECT_EQ(r.result, 0) << IO::ReadProblem();
    if (r.result == 0) {
      EXPECT_EQ(r.phase().cell_.spgNumber_, c.number);
    }
  }
  Read parent(std::string(kCell) + "_parent_space_group.name_H-M_alt 'P m m m'\n_space_group.name_H-M_alt 'P 1'\n" +
              kSite);
  ASSERT_EQ(parent.result, 0);
  EXPECT_EQ(std::string(parent.phase().cell_.parentSpgName_).substr(0, 5), "P m m");
  IO::ClearReadProblem();
}
