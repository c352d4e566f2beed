// The records of SHELX instruction files that give the lattice, the
// symmetry, the elements, the cell and the free variables: a record whose
// values cannot be what the writer meant is refused with its line, and the
// legal forms read as before.
#include <gtest/gtest.h>

#include <string>

#include "core/formats/CifTestUtil.h"
#include "core/formats/ShelxRead.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"

namespace {

// A SHELX text read from memory.
struct ShelxRead {
  explicit ShelxRead(const std::string &text) : scene(new Scene(1)) {
    scene->AddRef();
    IO::ClearReadProblem();
    result = ReadFromMemory(text.data(), text.size(),
                            [&](FILE *file) { return readINS_SHELXstream(file, *scene, "x.ins"); });
    problem = IO::ReadProblem();
    IO::ClearReadProblem();
  }
  ~ShelxRead() { Object::Release(scene); }
  ShelxRead(const ShelxRead &) = delete;
  ShelxRead &operator=(const ShelxRead &) = delete;
  Crystal &phase() const { return *scene->phases_[0]; }
  Scene *scene;
  int result;
  std::string problem;
};

// A small file with the cards given on lines 3 and after.
std::string File(const std::string &cards, const std::string &cell = "CELL 0.71073 5 5 13 90 90 120\n") {
  return "TITL t\n" + cell + cards + "SFAC C\nC1 1 0.1 0.2 0.3 11 0.02\nHKLF 4\n";
}

// The group tables are loaded: a group is found from its operators.
class ShelxRecords : public ciftest::CifTest {};

}  // namespace

// Each slip of a record is refused, naming the line it stands on and the
// record; before, each read into another crystal (LATT 9 as P, "-X, Y" as a
// singular operator) or passed over the value without a word.
TEST_F(ShelxRecords, SlipsAreRefusedWithTheirLine) {
  const struct {
    const char *cards;
    const char *where;  // the start of the message
    const char *what;   // a word it holds
  } cases[] = {
      // Lattice types are 1 to 7, negative without a centre of symmetry.
      {"LATT 9\n", "Line 3, column 6", "LATT"},
      {"LATT 0\n", "Line 3", "LATT"},
      {"LATT -8\n", "Line 3", "LATT"},
      {"LATT 3.5\n", "Line 3", "LATT"},
      {"LATT P\n", "Line 3", "LATT"},
      {"LATT 1x\n", "Line 3", "LATT"},
      // Symmetry cards: three rows, whose rotation is a crystal's.
      {"SYMM -X, Y\n", "Line 3", "SYMM"},
      {"SYMM X, Y, Z, X\n", "Line 3", "SYMM"},
      {"SYMM\n", "Line 3", "SYMM"},
      {"SYMM -X, Y, Q\n", "Line 3", "SYMM"},
      {"SYMM -X, Y, 1/0\n", "Line 3", "SYMM"},
      {"SYMM X, X, Z\n", "Line 3", "SYMM"},         // singular
      {"SYMM 2*X, Y, Z\n", "Line 3", "SYMM"},       // determinant 2
      {"SYMM 0.5*X, Y, Z\n", "Line 3", "SYMM"},     // no whole numbers
      {"SYMM X+Y, Y, Z\n", "Line 3", "SYMM"},       // a shear: no finite order
      // Element names and counts.
      {"SFAC C Qq\n", "Line 3, columns 8-9", "SFAC"},
      {"UNIT 4 x\n", "Line 3, column 8", "UNIT"},
      {"UNIT 4 1.2.3\n", "Line 3", "UNIT"},
      {"UNIT -2\n", "Line 3", "UNIT"},
      // Free variables.
      {"FVAR 1.0 abc\n", "Line 3, columns 10-12", "FVAR"},
      {"FVAR 1.0 1e99\n", "Line 3", "FVAR"},
      {"FVAR 1.0 =\nC0 1 0 0 0 11 0.01\n", "Line 4", "FVAR"},
      {"SFAC C =\n  H Qq\n", "Line 4, columns 5-6", "SFAC"},
      {"UNIT 4 =\n  -1\n", "Line 4, columns 3-4", "UNIT"},
      // Cell uncertainties: Z and six values, none below zero.
      {"ZERR 4 0.001 0.001\n", "Line 3", "ZERR"},
      {"ZERR 4 0.001 0.001 0.001 0 0 0 7\n", "Line 3, column 32", "ZERR"},
      {"ZERR 4 -0.001 0.001 0.001 0 0 0\n", "Line 3", "ZERR"},
      {"ZERR 4 0.001 0.001 0.001 0 0 x\n", "Line 3", "ZERR"},
      // A second cell with a word too many.
      {"CELL 0.71073 5 5 13 90 90 120 90\n", "Line 3, columns 31-32", "CELL"},
      // Element numbers: none, no whole number, or no SFAC entry.
      {"SFAC C\nC2 0 0.1 0.2 0.3 11 0.02\n", "Line 4", "C2"},
      {"SFAC C\nC2 2 0.1 0.2 0.3 11 0.02\n", "Line 4", "C2"},
      {"SFAC C\nC2 1.5 0.1 0.2 0.3 11 0.02\n", "Line 4", "C2"},
      {"SFAC C\nC2 x 0.1 0.2 0.3 11 0.02\n", "Line 4", "C2"},
      {"SFAC C\nC2 -1 0.1 0.2 0.3 11 0.02\n", "Line 4", "C2"},
      // Words of text where the numbers of an atom belong: nothing but
      // numbers follows its element number (they once read as a record
      // without a U, or without an occupancy and a U).
      {"SFAC C\nC2 1 0.1 0.2 0.3 11 abc\n", "Line 4, columns 21-23", "\"abc\""},
      {"SFAC C\nC2 1 0.1 0.2 0.3 abc 0.02\n", "Line 4, columns 18-20", "\"abc\""},
      {"SFAC C\nC2 1 0.1 0.2 0.3 11 0.01 0.02 =\n   0.03 0 U 0\n", "Line 4", "\"U\""},
      {"SFAC C\nC2 1 0.1 0.2 0.3 11 0.02 peak\n", "Line 4", "\"peak\""},
      // The numbers of the long form of SFAC.
      {"SFAC C 2.31 20.84 1.02 10.21 1.59 0.57 0.87 51.65 0.2156 abc\n", "Line 3, columns 58-60", "SFAC"},
      {"SFAC C 2.31 20.84 1.02x 10.21 1.59 0.57 0.87 51.65 0.2156\n", "Line 3, columns 19-23", "SFAC"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cards);
    ShelxRead r(File(c.cards));
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.problem.rfind(c.where, 0), 0u) << r.problem;
    EXPECT_NE(r.problem.find(c.what), std::string::npos) << r.problem;
  }
}

// The legal forms of the same records still read: every lattice type, the
// cards of R -3 c with their blanks, a continued FVAR card, decimal counts,
// long-form and continued SFAC cards, placeholder species and a card without
// a number.
TEST_F(ShelxRecords, LegalFormsRead) {
  for (int n = -7; n <= 7; n++) {
    if (n == 0) continue;
    SCOPED_TRACE(n);
    ShelxRead r(File("LATT " + std::to_string(n) + "\n"));
    EXPECT_EQ(r.result, 0) << r.problem;
  }
  {
    // R -3 c on hexagonal axes: 5 cards (one continued) and the identity, times the inversion, times the
    // three lattice points of R.
    ShelxRead r(File("LATT 3\nSYMM -Y, X-Y, Z\nSYMM -X+Y, =\n    -X, Z\nSYMM Y, X, 1/2-Z\nSYMM X-Y, -Y, 1/2 - Z\n"
                     "SYMM -X, -X+Y, 0.5-Z\n"));
    ASSERT_EQ(r.result, 0) << r.problem;
    EXPECT_EQ(r.phase().cell_.spgNumber_, 167);
    r.phase().cell_.createSymmetryOP();
    EXPECT_EQ(r.phase().cell_.ops_.size(), 36u);
  }
  {
    // A six-fold rotation (x - y, x, z) is one of a crystal's.
    ShelxRead r(File("LATT -1\nSYMM X-Y, X, Z\nSYMM -Y, X-Y, Z\nSYMM -X, -Y, Z\nSYMM -X+Y, -X, Z\n"
                     "SYMM Y, -X+Y, Z\n"));
    ASSERT_EQ(r.result, 0) << r.problem;
    EXPECT_EQ(r.phase().cell_.spgNumber_, 168);
  }
  {
    ShelxRead r(File("LATT -1\nSYMM -X Y -Z\n", "CELL 0.71073 5 6 7 90 100 90\n"));
    ASSERT_EQ(r.result, 0) << r.problem;
    EXPECT_EQ(r.phase().cell_.spgNumber_, 3);
  }
  {
    // The second free variable on the continuation line.
    ShelxRead r("TITL t\nCELL 0.7 5 5 5 90 90 90\nZERR 4 0.001 0.001 0.001 0 0 0\nFVAR 1.0 =\n   0.6 ! fv 2\n"
                "SFAC C 2.3100 20.8439 1.0200 10.2075 1.5886 0.5687 0.8650 51.6512 0.2156 =\n"
                "   0.0000 0.0000 0.0000 0.0000 1.0000 12.0110\nSFAC H =\n   X1 xx\n"
                "SFAC CVAL 2.3100 20.8439 1.0200 10.2075 1.5886 0.5687 0.8650 51.6512 0.2156 =\n"
                "   0.0000 0.0000 0.0000 0.0000 1.0000 12.0110\nUNIT 4 8.5 =\n  0 1\nLATT\n"
                "C1 1 0.1 0.2 0.3 21 0.02\nH1 2 0.2 0.2 0.3 11 0.02\nX1 3 0.3 0.2 0.3 11 0.02\nEND\n");
    ASSERT_EQ(r.result, 0) << r.problem;
    ASSERT_EQ(r.phase().sites_.size(), 3u);
    EXPECT_FLOAT_EQ(r.phase().sites_[0]->occupancy_, 0.6f);
    EXPECT_STREQ(r.phase().sites_[1]->symbol_, "H");
    EXPECT_STREQ(r.phase().sites_[2]->symbol_, "X1");
    EXPECT_FLOAT_EQ(r.phase().cell_.cellEsd_[0], 0.001f);
    EXPECT_EQ(r.phase().cell_.spgNumber_, 2);  // LATT without a number: the default 1
  }
}

// A line that begins with a blank goes on with the line before it when
// that one ends in "=", and is a comment otherwise; what follows "!" is a
// comment, the "=" of a continued line is no value. Such lines, as the
// refinement programs write them, once read as atoms (the "created by"
// line under the title) or left values out.
TEST_F(ShelxRecords, BlankLedLinesContinueOrComment) {
  const std::string head = "TITL t\nCELL 0.71073 5 5 13 90 90 120\nSFAC C\n";
  const struct {
    std::string text;
    unsigned long sites;
    float u33;  // of the last site; 0 for an isotropic one
  } cases[] = {
      {"TITL t\n    created by SHELXL-2018/3 at 16:18:25 on 03-May-2018\nCELL 0.71073 5 5 13 90 90 120\n"
       "SFAC C\nC1 1 0.1 0.2 0.3 11 0.02\nHKLF 4\n",
       1, 0.0f},
      {head + "REM a remark that goes on =\n    in the next line\nC1 1 0.1 0.2 0.3 11 0.02\nHKLF 4\n", 1, 0.0f},
      {head + "REM a remark =\n    C9 1 0.5 0.5 0.5 11 0.02\nC1 1 0.1 0.2 0.3 11 0.02\nHKLF 4\n", 1, 0.0f},
      {head + "C1 1 0.1 0.2 0.3 11 0.02\n  C9 1 0.5 0.5 0.5 11 0.02\nHKLF 4\n", 1, 0.0f},
      {head + "DFIX 1.42 0.02 C1 C2 =\n   C1 C3\nC1 1 0.1 0.2 0.3 11 0.02\nHKLF 4\n", 1, 0.0f},
      {head + "C1 1 0.1 0.2 0.3 11 0.01 0.02 = ! U11 U22\n   0.03 0 0 0 ! U33 U23 U13 U12\nHKLF 4\n", 1, 0.03f},
      {head + "C1 1 0.1 0.2 0.3 =\n   11 0.01 0.02 =\n   0.04 0 0 0\nHKLF 4\n", 1, 0.04f},
      {head + "C1 1 0.1 0.2 0.3 =\n   11 0.02 ! occupancy and U\nHKLF 4\n", 1, 0.0f},
      {head + "C1 1 0.1 0.2 0.3 11 0.02 ! U =\nC2 1 0.2 0.2 0.3 11 0.02\nHKLF 4\n", 2, 0.0f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    ShelxRead r(c.text);
    ASSERT_EQ(r.result, 0) << r.problem;
    ASSERT_EQ(r.phase().sites_.size(), c.sites);
    EXPECT_FLOAT_EQ(r.phase().sites_[c.sites - 1]->aniso_[2], c.u33);
    EXPECT_EQ(r.phase().anisoPresent_, c.u33 != 0.0f ? 1 : 0);
  }
}

// HKLF is the last instruction of a file: nothing after it up to END is an
// instruction or an atom, whatever it looks like. Result files of the
// refinement program put records of the bond lengths' contributions
// ("L1 2 x y z ! ..."), tables of numbers and their summary remarks there,
// and an instruction file with a negative HKLF number the reflections
// themselves; they once read as more atoms, or refused the file as a slip
// of a card.
TEST_F(ShelxRecords, NothingAfterHklfIsReadAsAnInstructionOrAtom) {
  const std::string head = "TITL t\nCELL 0.71073 5 6 13 90 90 90\nLATT -1\nSFAC C H\nC1 1 0.1 0.2 0.3 11 0.02\n";
  const char *tails[] = {
      "HKLF 4\n\nREM  t in P1\nREM wR2 = 0.0712, GooF = S = 1.045\nREM 89 parameters refined\n\nEND\n",
      "HKLF 4\n\nL1      2    0.32950    0.63509    0.31426  !    0.18094    0.21368  C1\n"
      "L2      2    0.19032    0.68096    0.25957  !   -0.18094    0.36085  C1\nEND\n",
      "HKLF 4\n    1.501    0.184    0.148    0.382    1.122   t in P1  C1 C1\n"
      "1.708 0.181 0.214 0.361 1.369\nEND\n",
      // Reflections after a negative HKLF number, and no END.
      "HKLF -4\n   1   0   0  123.45    2.10\n  -1   2   3   45.60    1.20\n   0   0   0    0.00    0.00\n",
      // Records that would be refused, or change the cell or the group,
      // were they read.
      "HKLF 4\nC9 1 0.9 0.9 0.9 11 0.02\nQ1 9 0.5 0.5 0.5 11 0.05 1.2\nCELL 0.7 1 1 1 90 90 90\nLATT 9\n"
      "SYMM -X, 1/2+Y, -Z\nSFAC Qq\nFVAR abc\nEND\n",
      "HKLF 4 1 0 0 0 1 0 0 0 1 =\n  1 2\nC9 1 0.9 0.9 0.9 11 0.02\n",
  };
  for (const char *tail : tails) {
    SCOPED_TRACE(tail);
    ShelxRead r(head + tail);
    ASSERT_EQ(r.result, 0) << r.problem;
    const Crystal &p = r.phase();
    ASSERT_EQ(p.sites_.size(), 1u);
    EXPECT_STREQ(p.sites_[0]->label_, "C1");
    EXPECT_EQ(p.cell_.cellParam_[0], 5.0f);
    EXPECT_EQ(p.cell_.spgNumber_, 1);
  }
}

// Any card may go on in the next lines when its line ends in "=", each
// continuation line beginning with a blank: the cell, its uncertainties
// and the lattice type read as they do from one line. Such cards were
// refused as giving too few numbers.
TEST_F(ShelxRecords, ContinuedCellZerrAndLattReadAsOneLine) {
  const std::string oneLine = "CELL 0.71073 5.1 6.2 13.3 90 95.5 90\nZERR 4 0.001 0.002 0.003 0 0.01 0\nLATT 1\n";
  const char *continued[] = {
      "CELL 0.71073 5.1 6.2 =\n   13.3 90 95.5 90\nZERR 4 0.001 0.002 0.003 0 0.01 0\nLATT 1\n",
      "CELL 0.71073 =\n 5.1 =\n\t6.2 13.3 =\n   90 95.5 90\nZERR 4 =\n   0.001 0.002 0.003 0 0.01 0\nLATT =\n   1\n",
      // Comments after "!" on either line, and "=" without a blank before.
      "CELL 0.71073 5.1 6.2= ! a, b\n   13.3 90 95.5 90 ! c and the angles\n"
      "ZERR 4 0.001 0.002 0.003 0 0.01 = ! Z and the lengths\n   0 ! gamma\nLATT 1 =\n   ! nothing more\n",
  };
  ShelxRead one(File(oneLine, ""));
  ASSERT_EQ(one.result, 0) << one.problem;
  const UnitCell &want = one.phase().cell_;
  EXPECT_EQ(want.spgNumber_, 2);
  for (const char *cards : continued) {
    SCOPED_TRACE(cards);
    ShelxRead r(File(cards, ""));
    ASSERT_EQ(r.result, 0) << r.problem;
    const UnitCell &cell = r.phase().cell_;
    for (int k = 0; k < 6; k++) {
      EXPECT_EQ(cell.cellParam_[k], want.cellParam_[k]) << k;
      EXPECT_EQ(cell.cellEsd_[k], want.cellEsd_[k]) << k;
    }
    EXPECT_EQ(cell.centro_, want.centro_);
    EXPECT_EQ(cell.spgNumber_, want.spgNumber_);
  }
  // The same slips as on one line, named on the line that holds them.
  const struct {
    const char *cards;
    const char *where;
    const char *what;
  } slips[] = {
      {"CELL 0.71073 5 6 =\n   13 90 95 90 7\n", "Line 3, column 16", "gives more than"},
      {"CELL 0.71073 5 6 =\n   13 90 95\n", "Line 3", "does not give"},
      {"CELL 0.71073 5 6 =\n   13 90 9x5 90\n", "Line 3, columns 10-12", "\"9x5\""},
      {"CELL 0.71073 0.01 6 =\n   13 90 95 90\n", "Line 2, columns 14-17", "cell length a"},
      {"ZERR 4 0.001 =\n   0.001 -0.001 0 0 0\n", "Line 4, columns 10-15", "below zero"},
      {"LATT =\n   9\n", "Line 4, column 4", "names no lattice type"},
      {"LATT =\n   P\n", "Line 4, column 4", "no whole number"},
      // A continuation line must begin with a blank.
      {"LATT =\n1\n", "Line 4", "does not go on with it"},
      {"CELL 0.71073 5 6 =\n13 90 95 90\n", "Line 3", "does not go on with it"},
  };
  for (const auto &s : slips) {
    SCOPED_TRACE(s.cards);
    const bool cell = std::string(s.cards).compare(0, 4, "CELL") == 0;
    ShelxRead r(cell ? "TITL t\n" + std::string(s.cards) + "SFAC C\nC1 1 0.1 0.2 0.3 11 0.02\nHKLF 4\n"
                     : File(s.cards));
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.problem.rfind(s.where, 0), 0u) << r.problem;
    EXPECT_NE(r.problem.find(s.what), std::string::npos) << r.problem;
  }
}

// The atoms between FRAG and FEND are a fragment of known geometry for a
// restraint, in coordinates of the fragment's own cell: no sites. FEND
// once ended the file as END does, leaving out every atom after it, and
// the fragment's atoms read as sites.
TEST_F(ShelxRecords, FragmentAtomsAreNoSites) {
  ShelxRead r("TITL t\nCELL 0.71073 5 6 13 90 90 90\nLATT -1\nSFAC C O\n"
              "FRAG 17 1.0 1.0 1.0 90 90 90\nC1 1 1.2100 -0.7000 0.0000\nC2 1 0.0000 -1.4000 0.0000\n"
              "O9 2 -1.2100 -0.7000 0.0000\nFEND\n"
              "C1 1 0.1 0.2 0.3 11 0.02\nO1 2 0.3 0.2 0.1 11 0.03\nHKLF 4\nEND\n");
  ASSERT_EQ(r.result, 0) << r.problem;
  ASSERT_EQ(r.phase().sites_.size(), 2u);
  EXPECT_STREQ(r.phase().sites_[0]->label_, "C1");
  EXPECT_FLOAT_EQ(r.phase().sites_[0]->xyz_[0], 0.1f);
  EXPECT_STREQ(r.phase().sites_[1]->label_, "O1");
}
