// Reading CSSR, CRY and GSAS experiment files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/document/ReadFile.h"
#include "core/formats/CryRead.h"
#include "core/formats/CssrRead.h"
#include "core/formats/GsasExpRead.h"
#include "core/formats/RecordTestUtil.h"
#include "core/util/IO.h"
#include "support/FileText.h"

namespace {

using simtest::SceneHolder;

class CssrRead : public simtest::SimTest {};
class CryRead : public simtest::SimTest {};
class ExpRead : public simtest::SimTest {};

// Checks a phase against the reference of the structure its file was written
// from: cell and fractional coordinates, or Cartesian ones of a molecule.
void ExpectReference(const Crystal &p, const recordtest::Reference &ref, double tol) {
  ASSERT_EQ(p.sites_.size(), ref.sites.size());
  if (ref.molecule) {
    EXPECT_EQ(p.cell_.latticeId_, -1);
  } else {
    for (int i = 0; i < 6; i++) EXPECT_NEAR(p.cell_.cellParam_[i], ref.cell[i], 1e-3) << i;
  }
  for (size_t i = 0; i < ref.sites.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.sites_[i]->symbol_, ref.sites[i].symbol);
    for (int k = 0; k < 3; k++) {
      const double d = ref.molecule ? std::fabs(p.sites_[i]->xyz_[k] - ref.sites[i].x[k])
                                    : simtest::FracDiff(p.sites_[i]->xyz_[k], ref.sites[i].x[k]);
      EXPECT_LT(d, tol) << k;
    }
  }
}

TEST_F(CssrRead, FilesWrittenByOpenBabel) {
  // Open Babel writes Cartesian coordinates (flag 1 on line 3), of a cell
  // with three oblique angles here, and a 1 x 1 x 1 cell for a molecule.
  const auto ref = recordtest::LoadReference();
  // The cell is written with 3 decimals, the coordinates with 5: the
  // fractional coordinates agree to about 1e-4.
  const struct {
    const char *file;
    double tol;
  } files[] = {{"triclinic.cssr", 3e-4}, {"chloroethanol.cssr", 1e-4}};
  for (const auto &f : files) {
    SCOPED_TRACE(f.file);
    SceneHolder h(kFormatCssr);
    ASSERT_EQ(readCSSRfile(recordtest::FixturePath(f.file), *h.scene), 0);
    EXPECT_EQ(h.phase().title_, "CSSR File");
    ExpectReference(h.phase(), ref.at(f.file), f.tol);
  }
  SceneHolder h(kFormatCssr);
  ASSERT_EQ(readCSSRfile(recordtest::FixturePath("triclinic.cssr"), *h.scene), 0);
  EXPECT_STREQ(h.phase().cell_.spgName_, "P 1");
  EXPECT_STREQ(h.site(1).label_, "Re2");
}

// A CSSR file with fractional coordinates; line 2 as given.
std::string Cssr(const std::string &line2, const std::string &atoms, const char *count = "   2   0") {
  std::string s = std::string(40, ' ') + "  5.0000  6.0000  7.0000\n" + line2 + "\n" + count + " title\n\n" + atoms;
  return s;
}

TEST_F(CssrRead, SpaceGroupByNumberOrSymbol) {
  const std::string angles = std::string(22, ' ') + " 90.000 100.000  90.000";  // up to column 45
  const std::string pad(10, ' ');                                                  // to column 55
  const struct {
    std::string line2;
    int number;
    int setting;
  } cases[] = {
      // Number in columns 56-58; setting from column 77.
      {angles + pad + " 14" + std::string(18, ' ') + "2", 14, 2},
      {angles + pad + "  4", 4, 1},
      // Blanks there: the symbol from column 60; "P1" reads as "P 1".
      {angles + pad + "    P1", 1, 1},
      // A line of 77 characters or more: the symbol runs to two blanks.
      {angles + pad + "    P m m m  x" + std::string(8, ' ') + "1", 47, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line2);
    SceneHolder h(kFormatCssr);
    ASSERT_EQ(simtest::ReadFromText(Cssr(c.line2, "", "   0   0"), readCSSRstream, *h.scene), 0);
    EXPECT_EQ(h.phase().cell_.spgNumber_, c.number);
    EXPECT_EQ(h.phase().cell_.setting_, c.setting);
  }
}

// Writers that do not keep the columns of the layout put the space group
// after the words "SPGR =" where their numbers end ("90   90   90   SPGR =
// 1 P 1"): it is read from there, by number or by symbol, with the setting
// after "OPT =". Such files once read with no space group at all (number
// 0, an empty name).
TEST_F(CssrRead, SpaceGroupAfterTheWordsSpgr) {
  const struct {
    std::string angles, spgr;
    int number, setting;
    const char *name;
  } cases[] = {
      {std::string(19, ' ') + "90   90   90", "   SPGR =  1 P 1         OPT = 1", 1, 1, "P 1"},
      {"60.00 60.00 60.00", " SPGR =  1 P 1    OPT = 1", 1, 1, "P 1"},
      {"   ALPHA,BETA,GAMMA =  90.000  90.000  90.000", "    SPGR =    P1", 1, 1, "P 1"},
      {" 90.000  90.000  90.000", " SPGR = 62 P n m a   OPT = 1", 62, 1, "P n m a"},
      {" 90.000 100.000  90.000", " SPGR =    P 1 21/c 1", 14, 1, "P 1 21/c 1"},
      {" 90.000  90.000  90.000", " SPGR =    P m m m  OPT = 1", 47, 1, "P m m m"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.angles + c.spgr);
    SceneHolder h(kFormatCssr);
    const std::string text = "5.0000 6.0000 7.0000\n" + c.angles + c.spgr + "\n   1   0\n\n   1 Si1   0.1 0.2 0.3\n";
    ASSERT_EQ(simtest::ReadFromText(text, readCSSRstream, *h.scene), 0) << IO::ReadProblem();
    EXPECT_EQ(h.phase().cell_.spgNumber_, c.number);
    EXPECT_EQ(h.phase().cell_.setting_, c.setting);
    EXPECT_STREQ(h.phase().cell_.spgName_, c.name);
  }
}

// A symbol without a number ("P 21/c") once gave group 0 with the operators
// of P 1 while the symbol stayed, so that a CIF written from it stated
// P 21/c with one operator. The symbol is looked up as the CIF reader looks
// it up; one that names no group leaves P 1, symbol and operators alike,
// and the user is told.
TEST_F(CssrRead, SymbolWithoutNumberNamesItsGroup) {
  const std::string angles = std::string(22, ' ') + " 90.000 100.000  90.000";  // up to column 45
  const std::string pad(10, ' ');                                                  // to column 55
  const struct {
    std::string line2;
    int number;
    const char *name;
    const char *note;  // or nothing said
  } cases[] = {
      {angles + pad + "    P 21/c", 14, "P 1 21/c 1", nullptr},
      {angles + pad + "    P21/c", 14, "P 1 21/c 1", nullptr},
      {angles + pad + "    P121/c1", 14, "P 1 21/c 1", nullptr},
      {angles + pad + "  0 C 2/c", 15, "C 1 2/c 1", nullptr},
      {angles + " SPGR =    P 21/c", 14, "P 1 21/c 1", nullptr},
      {angles + " SPGR =    P 21/c   OPT = 2", 14, "P 1 21/c 1",
       "The space group P 1 21/c 1 of line 2 has no setting 2: its first setting is taken."},
      {angles + pad + "    Q 9", 1, "P 1",
       "The space-group symbol \"Q 9\" of line 2 names no group of the tables: the structure is read in P 1."},
      {angles + " SPGR = 14 P 21/c   OPT = 40", 14, "P 1 21/c 1",
       "The space group 14 of line 2 has no setting 40: its first setting is taken."},
      {angles + " SPGR = 231 P 1", 1, "P 1",
       "The space-group number 231 (setting 1) of line 2 names no group of the tables: the structure is read in P 1."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line2);
    SceneHolder h(kFormatCssr);
    capture_.out().clear();
    ASSERT_EQ(simtest::ReadFromText(Cssr(c.line2, "", "   0   0"), readCSSRstream, *h.scene), 0);
    UnitCell &cell = h.phase().cell_;
    EXPECT_EQ(cell.spgNumber_, c.number);
    EXPECT_STREQ(cell.spgName_, c.name);
    cell.createSymmetryOP();
    EXPECT_EQ(cell.ops_.size(), c.number == 1 ? 1u : c.number == 14 ? 4u : 8u);
    if (c.note)
      EXPECT_NE(capture_.out().find(c.note), std::string::npos) << capture_.out();
    else
      EXPECT_EQ(capture_.out().find("names no group"), std::string::npos) << capture_.out();
  }
}

TEST_F(CssrRead, SitesLabelsAndCounts) {
  const std::string line2 = std::string(22, ' ') + " 90.000  90.000  90.000";
  const std::string atoms =
      "   1 Na12    0.10000   0.20000   0.30000    0   0\n"
      "   2 Xyz     0.50000   0.50000   0.50000    0   0\n";
  SceneHolder h(kFormatCssr);
  ASSERT_EQ(simtest::ReadFromText(Cssr(line2, atoms), readCSSRstream, *h.scene), 0);
  ASSERT_EQ(h.phase().sites_.size(), 2u);
  EXPECT_STREQ(h.site(0).symbol_, "Na");
  EXPECT_STREQ(h.site(0).label_, "Na12");
  // A label without a digit names the element, as far as it names one.
  EXPECT_STREQ(h.site(1).symbol_, "X");
  // The part before the digits counts only where it names an element
  // ("Hh1" was once written with the symbol Hh).
  SceneHolder odd(kFormatCssr);
  ASSERT_EQ(simtest::ReadFromText(Cssr(line2, "   1 Hh1     0.1 0.2 0.3  0\n   2 CL2   0.5 0.5 0.5\n"),
                                  readCSSRstream, *odd.scene),
            0);
  EXPECT_STREQ(odd.site(0).symbol_, "H");
  EXPECT_STREQ(odd.site(1).symbol_, "Cl");
  EXPECT_FLOAT_EQ(h.site(0).xyz_[2], 0.3f);  // flag 0: fractional, as written

  // A count beyond the file, or an atom line that is not whole, makes the
  // file unreadable (the file was cut; it once read with the atoms left);
  // a count out of range fails.
  for (const std::string &bad :
       {Cssr(line2, atoms, " 999999999   0"), Cssr(line2, atoms, "   3   0"),
        Cssr(line2, "   1 Na12    0.10000   nan   0.30000    0   0\n", "   1   0"),
        Cssr(line2, "   1 Na12    0.10000   0.20000\n", "   1   0"),
        // A count or coordinate system made text once read as none or as 0.
        Cssr(line2, atoms, " abc   0"), Cssr(line2, atoms, "   2   -"), Cssr(line2, atoms, "   2 --1")}) {
    SCOPED_TRACE(bad);
    SceneHolder big(kFormatCssr);
    EXPECT_EQ(simtest::ReadFromText(bad, readCSSRstream, *big.scene), -1);
  }
  SceneHolder over(kFormatCssr);
  EXPECT_EQ(simtest::ReadFromText(Cssr(line2, atoms, "1073741824   0"), readCSSRstream, *over.scene), -1);
  EXPECT_NE(capture_.out().find("Number of Atoms out of range"), std::string::npos);
}

// After the coordinates come whole connectivity numbers, then the charge
// and more: a line that lacks a coordinate brings a number with a fraction
// (the charge) among the connectivity and once read one field off. It is
// refused naming its line; the layouts of the zeolite and the molecule
// files, with and without their connectivity, read.
TEST_F(CssrRead, AtomLinesWithoutACoordinateAreRefusedNamingTheLine) {
  const std::string line2 = std::string(22, ' ') + " 90.000  90.000  90.000";
  const std::string zeolite = "  1 O  0.189800  0.000000  0.355000  0  0  0  0  0  0  0  0  0.00 \n";
  const std::string molecule = "   1 O1      0.41722   0.30337   0.73717    3   2   0   0   0   0   0   0  -0.410   1\n";
  const struct {
    std::string atom;
    float z;
  } legal[] = {{zeolite, 0.355f},
               {molecule, 0.73717f},
               {"1 O 0.1898 0.0 0.355\n", 0.355f},
               {"   1 O1      0.41722   0.30337   0.73717    3   2\n", 0.73717f}};
  for (const auto &l : legal) {
    SCOPED_TRACE(l.atom);
    SceneHolder h(kFormatCssr);
    ASSERT_EQ(simtest::ReadFromText(Cssr(line2, l.atom + l.atom, "   2   0"), readCSSRstream, *h.scene), 0)
        << IO::ReadProblem();
    EXPECT_FLOAT_EQ(h.site(1).xyz_[2], l.z);
  }
  const struct {
    const char *name;
    std::string atoms;
  } cases[] = {
      {"zeolite row without x", zeolite + "  2 O  0.000000  0.355000  0  0  0  0  0  0  0  0  0.00 \n"},
      {"molecule row without x",
       molecule + "   2 H1      8.47993  12.00329    1   0   0   0   0   0   0   0   0.205   1\n"},
      {"zeolite row without z", zeolite + "  2 O  0.189800  0.000000  0  0  0  0  0  0  0  0  0.00 \n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SceneHolder h(kFormatCssr);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(Cssr(line2, c.atoms, "   2   0"), readCSSRstream, *h.scene), -1);
    EXPECT_EQ(IO::ReadProblem().rfind("Line 6", 0), 0u) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

TEST_F(CssrRead, FreeFormatHeader) {
  // Numbers at the start of lines 1 and 2 instead of in their columns, and
  // labels that are element symbols without a number.
  const char *text =
      "5.0000 6.0000 7.0000\n90.00 100.00 90.00 SPGR =  1 P 1    OPT = 1\n2 0\n0 NaCl\n"
      "1 Na 0.0000 0.0000 0.0000\n2 Cl 0.5000 0.5000 0.2500\n";
  SceneHolder h(kFormatCssr);
  ASSERT_EQ(simtest::ReadFromText(text, readCSSRstream, *h.scene), 0);
  const float cell[6] = {5, 6, 7, 90, 100, 90};
  for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(h.phase().cell_.cellParam_[i], cell[i]) << i;
  ASSERT_EQ(h.phase().sites_.size(), 2u);
  EXPECT_STREQ(h.site(0).symbol_, "Na");
  EXPECT_STREQ(h.site(1).symbol_, "Cl");
  EXPECT_FLOAT_EQ(h.site(1).xyz_[2], 0.25f);
}

// The layout puts the lengths in three fields of eight columns from column
// 39 and the angles in three from column 22, whatever their decimals: a
// zeolite file writes a = 6.926 as " 6.92600" in columns 39 to 46, which
// read from column 41 gave 0.926 (and an angle of 120.0000 in columns 22 to
// 29 read from column 23 gave 20). Files that write the numbers freely, at
// the start of the line or after words, keep being read.
TEST_F(CssrRead, CellFieldsOfEightColumns) {
  const struct {
    std::string line1, line2;
    float cell[6];
  } cases[] = {
      {std::string(38, ' ') + " 6.92600 6.92600 6.41000", std::string(21, ' ') + "120.0000 90.0000 90.0000",
       {6.926f, 6.926f, 6.41f, 120, 90, 90}},
      {std::string(38, ' ') + "12.34567 6.92600 6.41000", std::string(21, ' ') + " 90.0000 90.0000120.0000",
       {12.34567f, 6.926f, 6.41f, 90, 90, 120}},
      // Words before the fields.
      {std::string("CELL").append(34, ' ') + " 6.92600 6.92600 6.41000",
       std::string("ANGLES").append(15, ' ') + "120.0000 90.0000 90.0000", {6.926f, 6.926f, 6.41f, 120, 90, 90}},
      {" REFERENCE STRUCTURE = 00000   A,B,C =   6.419   6.523   7.045",
       "   ALPHA,BETA,GAMMA =  91.779 103.974 118.837    SPGR =    P1", {6.419f, 6.523f, 7.045f, 91.779f, 103.974f, 118.837f}},
      // Numbers that start before the fields (the columns cut them).
      {std::string(34, ' ') + "6.926  6.926  6.41", std::string(19, ' ') + "90   90   120   SPGR =  1 P 1",
       {6.926f, 6.926f, 6.41f, 90, 90, 120}},
      {"3.8670 3.8670 3.8670", "60.00 60.00 60.00 SPGR =  1 P 1    OPT = 1", {3.867f, 3.867f, 3.867f, 60, 60, 60}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line1 + " / " + c.line2);
    SceneHolder h(kFormatCssr);
    const std::string text = c.line1 + "\n" + c.line2 + "\n   1   0\n\n   1 Si1   0.10000   0.20000   0.30000\n";
    ASSERT_EQ(simtest::ReadFromText(text, readCSSRstream, *h.scene), 0) << IO::ReadProblem();
    for (int i = 0; i < 6; i++) EXPECT_NEAR(h.phase().cell_.cellParam_[i], c.cell[i], 1e-4) << i;
  }
}

TEST_F(CssrRead, MoleculeAndEmptyFiles) {
  // A 1 x 1 x 1 cell is a molecule: coordinates stay as written whatever the
  // flag says.
  const std::string text = std::string(40, ' ') + "   1.000   1.000   1.000\n" + std::string(22, ' ') +
                           " 90.000  90.000  90.000\n   1   0\n\n   1 C1  1.5 -2.5 3.5\n";
  SceneHolder h(kFormatCssr);
  ASSERT_EQ(simtest::ReadFromText(text, readCSSRstream, *h.scene), 0);
  EXPECT_EQ(h.phase().cell_.latticeId_, -1);
  EXPECT_FLOAT_EQ(h.site(0).xyz_[1], -2.5f);
  // A file that gives neither a cell nor a site is bad data.
  for (const char *bad : {"", "just some words\nand more\n"}) {
    SceneHolder e(kFormatCssr);
    EXPECT_EQ(simtest::ReadFromText(bad, readCSSRstream, *e.scene), -1);
  }
}

TEST_F(CryRead, RecordsOfARutileFile) {
  SceneHolder h(kFormatCrystin);
  ASSERT_EQ(readCRYfile(recordtest::FixturePath("rutile.cry"), *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.title_, "Rutile");
  EXPECT_EQ(p.cell_.spgNumber_, 136);
  const float cell[6] = {4.5937f, 4.5937f, 2.9587f, 90, 90, 90};
  for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(p.cell_.cellParam_[i], cell[i]) << i;
  EXPECT_FLOAT_EQ(p.cell_.cellEsd_[2], 0.0003f);
  EXPECT_EQ(p.cell_.cellEsd_[4], 0.0f);  // negative in the file

  ASSERT_EQ(p.sites_.size(), 2u);
  EXPECT_STREQ(h.site(0).label_, "Ti1");
  EXPECT_STREQ(h.site(1).symbol_, "O");
  EXPECT_FLOAT_EQ(h.site(1).xyz_[0], 0.30479f);
  EXPECT_FLOAT_EQ(h.site(1).xyzEsd_[0], 0.0001f);
  EXPECT_EQ(h.site(1).xyzEsd_[1], 0.0f);  // negative in the file
  // 1210 with and without the B marker.
  EXPECT_FLOAT_EQ(h.site(0).isoDisp_, 0.45f);
  EXPECT_FLOAT_EQ(h.site(1).isoDisp_, 0.6f);
  EXPECT_FLOAT_EQ(h.site(1).occupancy_, 0.95f);
  // Two 1300 records fill the two sites in order; each 1310 the site of
  // the record before it.
  EXPECT_EQ(p.anisoPresent_, 1);
  EXPECT_EQ(p.anisoKind_, 1);
  const float ti[6] = {0.006f, 0.0061f, 0.004f, 0.0002f, 0, 0};
  const float o[6] = {0.007f, 0.0071f, 0.005f, -0.002f, 0.0003f, 0.0004f};
  for (int k = 0; k < 6; k++) {
    EXPECT_FLOAT_EQ(h.site(0).aniso_[k], ti[k]) << k;
    EXPECT_FLOAT_EQ(h.site(1).aniso_[k], o[k]) << k;
  }
}

TEST_F(CryRead, RecordsOutOfOrderAndUnknownGroups) {
  // 1210 before any atom, 1510 before any 1500, and a 1500 beyond the sites
  // change nothing; 1500 marks U values.
  const char *text =
      "1210 B 9.9 0 0.1\n1510 9 9 9 9 9 9\n900 P m -3 m\n800      4.0     0.0      4.0     0.0"
      "      4.0     0.0     90.0    0.0\n810      90.0    0.0   90.0     0.0\n"
      "1200 Cs 1 0 x 0 0 0 0 0 0\n1500 Cs1 1 0.01 0 0.01 0 0.01 0\n1500 Xx 2 5 0 5 0 5 0\n1510 7 0 7 0 7 0\n";
  SceneHolder h(kFormatCrystin);
  ASSERT_EQ(simtest::ReadFromText(text, readCRYstream, *h.scene), 0);
  ASSERT_EQ(h.phase().sites_.size(), 1u);
  EXPECT_EQ(h.phase().anisoKind_, 0);
  EXPECT_FLOAT_EQ(h.site(0).isoDisp_, 1.0f);  // the default
  EXPECT_FLOAT_EQ(h.site(0).aniso_[0], 0.01f);
  EXPECT_EQ(h.site(0).aniso_[3], 0.0f);
  // Without a known symbol the read fails; so does an empty file.
  for (const char *bad : {"900 Q 9 9 9\n1200 Cs 1 0 x 0 0 0 0 0 0\n", ""}) {
    SceneHolder e(kFormatCrystin);
    EXPECT_EQ(simtest::ReadFromText(bad, readCRYstream, *e.scene), -1);
  }
}

// Every line of the file is a record that begins with its code: a line
// whose code is damaged was once passed over, and its atom lost.
TEST_F(CryRead, DamagedRecordCodesAreRefused) {
  const std::string head =
      "900 P m -3 m\n800      4.0     0.0      4.0     0.0      4.0     0.0     90.0    0.0\n"
      "810      90.0    0.0   90.0     0.0\n1200 Cs 1 0 x 0 0 0 0 0 0\n";
  for (const char *code : {"abc", "12OO", "1200.0", "-", "1e3"}) {
    SCOPED_TRACE(code);
    SceneHolder h(kFormatCrystin);
    IO::ClearReadProblem();
    const std::string text = head + code + " Cl 1 0 x 0.5 0 0.5 0 0.5 0\n";
    EXPECT_EQ(simtest::ReadFromText(text, readCRYstream, *h.scene), -1);
    EXPECT_NE(IO::ReadProblem().find("Line 5"), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
  // Blank lines hold no record.
  SceneHolder h(kFormatCrystin);
  ASSERT_EQ(simtest::ReadFromText(head + "\n   \n", readCRYstream, *h.scene), 0);
  EXPECT_EQ(h.phase().sites_.size(), 1u);
}

TEST_F(ExpRead, TwoPhases) {
  SceneHolder h(kFormatGsasExp);
  ASSERT_EQ(readEXPfile(recordtest::FixturePath("two_phases.exp"), *h.scene), 0);
  ASSERT_EQ(h.phases(), 2u);
  const Crystal &r = h.phase(0), &s = h.phase(1);
  EXPECT_EQ(r.title_, "Rutile");
  EXPECT_EQ(s.title_, "Silicon");
  EXPECT_EQ(r.cell_.spgNumber_, 136);
  EXPECT_EQ(s.cell_.spgNumber_, 227);
  EXPECT_FLOAT_EQ(r.cell_.cellParam_[2], 2.9587f);
  EXPECT_FLOAT_EQ(r.cell_.cellEsd_[2], 0.0003f);
  EXPECT_FLOAT_EQ(s.cell_.cellParam_[0], 5.4309f);
  EXPECT_FLOAT_EQ(s.cell_.cellEsd_[5], 0.03f);
  EXPECT_EQ(r.isoIsB_, 0);
  EXPECT_EQ(s.isoIsB_, 0);

  ASSERT_EQ(r.sites_.size(), 2u);
  ASSERT_EQ(s.sites_.size(), 1u);
  EXPECT_STREQ(h.site(0, 0).symbol_, "TI");
  EXPECT_STREQ(h.site(0, 0).label_, "TI1");
  EXPECT_STREQ(h.site(1, 0).label_, "O1");
  EXPECT_FLOAT_EQ(h.site(1, 0).xyz_[1], 0.30479f);
  EXPECT_FLOAT_EQ(h.site(1, 0).occupancy_, 1.0f);
  // B records: one value is the isotropic U (flags after column 72 do not
  // count), six the anisotropic ones.
  EXPECT_FLOAT_EQ(h.site(0, 0).isoDisp_, 0.0061f);
  EXPECT_EQ(r.anisoPresent_, 1);
  EXPECT_FLOAT_EQ(h.site(1, 0).aniso_[3], -0.002f);
  EXPECT_FLOAT_EQ(h.site(1, 0).aniso_[5], 0.0004f);
  // The second phase numbers its atom 101 ("AT101A").
  EXPECT_FLOAT_EQ(h.site(0, 1).isoDisp_, 0.005f);
  EXPECT_STREQ(h.site(0, 1).symbol_, "SI");
  EXPECT_FLOAT_EQ(h.site(0, 1).xyz_[0], 0.125f);
}

TEST_F(ExpRead, FilesWithoutCrystalRecords) {
  // Records that name no crystal, or a B record before any atom, read
  // nothing: bad data.
  for (const char *bad : {"", "     EXPR  DESCR  x\nHST1  AT  1B  0.01\n", "CRS1  AT  1B  0.01\n"}) {
    SCOPED_TRACE(bad);
    SceneHolder h(kFormatGsasExp);
    EXPECT_EQ(simtest::ReadFromText(bad, readEXPstream, *h.scene), -1);
    EXPECT_TRUE(h.phase().sites_.empty());
  }
}

TEST_F(ExpRead, DispatchedByExtension) {
  SceneHolder h(kFormatGsasExp);
  EXPECT_EQ(check_format("two_phases.exp"), 8);
  ASSERT_EQ(readdata(kFormatGsasExp, recordtest::FixturePath("two_phases.exp"), 0, *h.scene), 0);
  EXPECT_EQ(h.phases(), 2u);
}

struct Damage {
  const char *what;
  std::string text;
};

template <class Reader>
void ExpectRefused(const std::vector<Damage> &cases, TempDir &dir, const char *name,
                   Reader read) {
  for (const Damage &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.text.empty());
    IO::ClearReadProblem();
    SceneHolder h(kFormatGsasExp);
    EXPECT_EQ(read(dir.Write(name, c.text), *h.scene), -1);
    EXPECT_FALSE(IO::ReadProblem().empty());
  }
  IO::ClearReadProblem();
}

// Records cut short or holding values that are no numbers are refused:
// before, such a record was passed over and the default it should have
// replaced (a site dropped, a cell of 1 A, an occupancy of 1) stood in.
TEST_F(CryRead, DamagedRecordsAreRefused) {
  const std::string cry = ReadText(recordtest::FixturePath("rutile.cry"));
  ExpectRefused({{"atom record cut inside a number", CutAt(cry, "1200 O", "0.00010", 3)},
                 {"atom coordinate not finite", ReplacedAfter(cry, "1200 O", "0.30479", "    nan")},
                 {"cell value not finite", ReplacedAfter(cry, "800", "4.5937", "  1e99")},
                 {"second cell record cut", ReplacedAfter(cry, "810", "   -0.01 90.000   0.000", "")},
                 {"occupancy cut away", CutAt(cry, "1210 B", "1.000")},
                 {"anisotropic value not finite", ReplacedAfter(cry, "1300 O1", "0.0071", "   nan")},
                 {"mixed anisotropic record cut", CutAt(cry, "1310 -0.0020", "0.0003")},
                 {"atoms without a cell", ReplacedAfter(ReplacedAfter(cry, "", "800 ", "801 "), "", "810 ", "811 ")}},
                dir_, "bad.cry", readCRYfile);
  // Uncertainties may be left out of the cell records.
  SceneHolder h(kFormatCrystin);
  ASSERT_EQ(simtest::ReadFromText(CutAt(cry, "800", "  90.000", 8) + "\n" +
                                                  cry.substr(cry.find("810")), readCRYstream, *h.scene),
            0);
  EXPECT_FLOAT_EQ(h.phase().cell_.cellParam_[3], 90.0f);
}

// A record of fixed columns: the words put at the given columns (from 1),
// blanks between.
std::string AtColumns(const std::vector<std::pair<size_t, std::string>> &words) {
  std::string line;
  for (const auto &w : words) {
    if (line.size() < w.first - 1) line.resize(w.first - 1, ' ');
    line += w.second;
  }
  return line + "\n";
}

// The cell records 800 and 810 are read by their columns: a value with a
// sign that its field has room for reads as written, and a record whose
// values stand out of their fields is refused naming its line and the
// columns. Read from where each field begins, a record whose numbers each
// moved right by one column (a "+" put before every number) gave c = 2,
// its uncertainty 587 and alpha = 3 without a word.
TEST_F(CryRead, CellRecordsAreReadByTheirColumns) {
  const std::string cry = ReadText(recordtest::FixturePath("rutile.cry"));
  const std::string head = cry.substr(0, cry.find("800"));
  const std::string rest = cry.substr(cry.find("900"));
  const std::string cellA = cry.substr(cry.find("800"), cry.find("810") - cry.find("800"));
  const std::string cellB = cry.substr(cry.find("810"), cry.find("900") - cry.find("810"));
  const std::string signedA = AtColumns({{1, "800"}, {10, "+4.5937"}, {18, "+0.0002"}, {27, "+4.5937"},
                                         {35, "+0.0002"}, {44, "+2.9587"}, {52, "+0.0003"}, {60, "+90.000"},
                                         {68, "+0.000"}});
  const std::string signedB = AtColumns({{1, "810"}, {10, "+90.00"}, {18, "-0.01"}, {24, "+90.000"}, {33, "+0.0"}});
  // A "+" before every number of the record, each moving the rest right.
  std::string moved;
  for (size_t i = 0; i < cellA.size(); i++) {
    if (i > 3 && cellA[i] != ' ' && cellA[i - 1] == ' ' && cellA[i] != '\n') moved += '+';
    moved += cellA[i];
  }
  const struct {
    const char *what;
    std::string a, b;
    bool reads;
  } cases[] = {
      {"as written", cellA, cellB, true},
      {"signs in the fields", signedA, signedB, true},
      {"no uncertainties",
       AtColumns({{1, "800"}, {10, "4.5937"}, {27, "4.5937"}, {44, "2.9587"}, {60, "90.000"}}),
       AtColumns({{1, "810"}, {10, "90.00"}, {24, "90.000"}}), true},
      {"numbers moved right by their signs", moved, cellB, false},
      {"a value run into the next field",
       AtColumns({{1, "800"}, {10, "4.5937"}, {18, "0.0002"}, {27, "4.5937"}, {35, "0.0002"}, {42, "2.9587"},
                  {52, "0.0003"}, {60, "90.000"}, {68, "0.000"}}),
       cellB, false},
      {"the values written one blank apart", "800 4.5937 0.0002 4.5937 0.0002 2.9587 0.0003 90.000 0.000\n",
       cellB, false},
      {"a second value in the last field", cellA.substr(0, cellA.size() - 1) + " 7\n", cellB, false},
      {"gamma moved into the uncertainty of beta", cellA,
       AtColumns({{1, "810"}, {10, "90.00"}, {18, "0.01"}, {23, "90.000"}, {33, "0.000"}}), false},
      {"a cell length left blank",
       AtColumns({{1, "800"}, {10, "4.5937"}, {18, "0.0002"}, {35, "0.0002"}, {44, "2.9587"}, {52, "0.0003"},
                  {60, "90.000"}, {68, "0.000"}}),
       cellB, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.what) + ":\n" + c.a + c.b);
    IO::ClearReadProblem();
    SceneHolder h(kFormatCrystin);
    const int r = simtest::ReadFromText(head + c.a + c.b + rest, readCRYstream, *h.scene);
    if (!c.reads) {
      EXPECT_EQ(r, -1);
      const std::string said = IO::ReadProblem();
      const long line = c.a == cellA ? 3 : 2;
      EXPECT_EQ(said.rfind("Line " + std::to_string(line) + ", columns ", 0), 0u) << said;
      continue;
    }
    ASSERT_EQ(r, 0) << IO::ReadProblem();
    const UnitCell &cell = h.phase().cell_;
    const float expected[6] = {4.5937f, 4.5937f, 2.9587f, 90, 90, 90};
    for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(cell.cellParam_[k], expected[k]) << k;
    const bool uncertain = c.a.find("0.0003") != std::string::npos;
    EXPECT_FLOAT_EQ(cell.cellEsd_[2], uncertain ? 0.0003f : 0.0f);
    EXPECT_EQ(cell.cellEsd_[4], 0.0f);  // negative in the file, or left out
  }
  IO::ClearReadProblem();
}

TEST_F(ExpRead, DamagedRecordsAreRefused) {
  const std::string exp = ReadText(recordtest::FixturePath("two_phases.exp"));
  ExpectRefused({{"atom record cut inside y", CutAt(exp, "AT  2AO", "0.304790  0.304790", 13)},
                 {"atom coordinate not finite", ReplacedAfter(exp, "AT  2AO", "0.304790", "     nan")},
                 {"occupancy not finite", ReplacedAfter(exp, "AT101ASI", "1.000000", "     nan")},
                 // Text once read as an occupancy left out.
                 {"occupancy made text", ReplacedAfter(exp, "AT101ASI", "1.000000", "     abc")},
                 {"occupancy made a dash", ReplacedAfter(exp, "AT101ASI", "1.000000", "       -")},
                 {"cell record cut", CutAt(exp, "CRS2  ABC", "5.430900  5.4309", 16)},
                 {"cell angle not finite", ReplacedAfter(exp, "CRS1  ANGLES", "90.000000", "    1e308")},
                 {"displacement record cut", CutAt(exp, "AT  2B", "0.005000", 8)},
                 {"displacement value beyond a float",
                  ReplacedAfter(exp, "AT  2B", "0.007100", "   1e308")},
                 {"space group the tables do not know",
                  ReplacedAfter(exp, "CRS1  SG", "42/m", "2147483647/m")}},
                dir_, "bad.exp", readEXPfile);
}

}  // namespace
