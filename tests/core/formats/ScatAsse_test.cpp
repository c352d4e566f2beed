// SCAT f01 atom files (with and without their C04D box) and ASSE input
// files: lengths in bohr, element symbols, labels and the lattice block.
#include <gtest/gtest.h>

#include <string>

#include "core/document/ReadFile.h"
#include "core/formats/AsseFile.h"
#include "core/util/IO.h"
#include "core/formats/ScatFile.h"
#include "core/formats/SimTestUtil.h"

namespace {

using simtest::SceneHolder;

class ScatFile : public simtest::SimTest {};
class AsseFile : public simtest::SimTest {};

// The f01 text read from memory as the file at `path` (C04D is looked for
// in its folder).
int ReadScat(const std::string &path, const std::string &text, Scene &scene) {
  return simtest::ReadFromText(
      text, [&](FILE *file, Scene &s) { return readSCATstream(file, path, s); }, scene);
}

const double kBohr = 0.5291772086;

std::string F01(const char *unitLine) {
  return std::string("water cluster\n") +
         "  8  1   1.0   2.0   3.0\n"
         "  1  1   2.0   2.0   3.0\n"
         "  8  1  -1.0   0.0   0.5\n"
         "  1  1   0.0   0.0   0.0\n"
         "---------------\n"
         "some line\n" +
         unitLine + "\ntrailing\n";
}

TEST_F(ScatFile, MoleculeWithoutBox) {
  SceneHolder h(kFormatScat);
  ASSERT_EQ(readSCATfile(dir_.Write("f01", F01("  1   Unit of length")), *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.cell_.latticeId_, -1);
  EXPECT_EQ(h.scene->formatCode_, 19);
  EXPECT_EQ(p.title_, "SCAT f01 file");
  ASSERT_EQ(p.sites_.size(), 4u);
  const char *symbols[] = {"O", "H", "O", "H"};
  const char *labels[] = {"O1", "H1", "O2", "H2"};
  for (int i = 0; i < 4; i++) {
    EXPECT_STREQ(h.site(i).symbol_, symbols[i]);
    EXPECT_STREQ(h.site(i).label_, labels[i]);
  }
  // Cartesian, converted from bohr.
  EXPECT_NEAR(h.site(0).xyz_[2], 3.0 * kBohr, 1e-6);
  EXPECT_NEAR(h.site(2).xyz_[0], -kBohr, 1e-6);
}

TEST_F(ScatFile, BoxMakesFractionalCoordinates) {
  // Edges 10, 20, 40 bohr centred at (1, 2, 3) bohr.
  dir_.Write("C04D", "1 1 1\n10.0 20.0 40.0\n1.0 2.0 3.0\n");
  struct Case {
    const char *unit;
    double scale;  // angstrom per coordinate unit of the f01 file
  } cases[] = {{"1 Unit", kBohr}, {"0 Unit", 1.0}, {"Unit flag missing", 1.0}, {"1.5 Unit", 1.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.unit);
    SceneHolder h(kFormatScat);
    ASSERT_EQ(ReadScat(dir_ / "f01", F01(c.unit), *h.scene), 0);
    const Crystal &p = h.phase();
    EXPECT_NE(p.cell_.latticeId_, -1);
    EXPECT_EQ(h.scene->formatCode_, 25);
    EXPECT_NEAR(p.cell_.cellParam_[0], 10 * kBohr, 1e-5);
    EXPECT_NEAR(p.cell_.cellParam_[2], 40 * kBohr, 1e-5);
    EXPECT_FLOAT_EQ(p.cell_.cellParam_[3], 90.0f);
    // x = (x - x0) / a + 1/2, everything in angstrom.
    const double box[3] = {10 * kBohr, 20 * kBohr, 40 * kBohr};
    const double centre[3] = {1 * kBohr, 2 * kBohr, 3 * kBohr};
    const double first[3] = {1.0, 2.0, 3.0}, third[3] = {-1.0, 0.0, 0.5};
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(h.site(0).xyz_[k], (first[k] * c.scale - centre[k]) / box[k] + 0.5, 1e-6);
      EXPECT_NEAR(h.site(2).xyz_[k], (third[k] * c.scale - centre[k]) / box[k] + 0.5, 1e-6);
    }
  }
}

TEST_F(ScatFile, TruncatedFilesAndBrokenBoxesFail) {
  struct Case {
    const char *box;  // null: no C04D
    std::string f01;
    int result;
  } cases[] = {
      {nullptr, "title\n 8 1 0 0 0\n", -1},                  // no line with "-"
      {nullptr, "title\n 8 1 0 0 0\n----\nno unit here\n", -1},  // no Unit line
      {"1 1 1\n0 10 10\n0 0 0\n", F01("1 Unit"), -1},            // a box without extent
      {"1 1 1\n10 nan 10\n0 0 0\n", F01("1 Unit"), -1},
      {"1 1 1\n10 10\n", F01("1 Unit"), -1},                      // box file cut short
      {nullptr, "", -1},
      // Atom lines that are no atomic number, integer and three numbers:
      // once read as atoms at the origin or of element 0.
      {nullptr, "title\n 8 1 abc 0 0\n----\n1 Unit\n", -1},
      {nullptr, "title\n 8 1 0 0\n----\n1 Unit\n", -1},
      {nullptr, "title\n 8.5 1 0 0 0\n----\n1 Unit\n", -1},
      {nullptr, "title\n\n----\n1 Unit\n", -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.f01);
    TempDir dir;
    if (c.box) dir.Write("C04D", c.box);
    SceneHolder h(kFormatScat);
    EXPECT_EQ(ReadScat(dir / "f01", c.f01, *h.scene), c.result);
  }
}

TEST_F(ScatFile, ReadThroughTheDispatcherByName) {
  EXPECT_EQ(check_format("f01"), 25);
  EXPECT_EQ(check_format("/some/where/F01"), 25);
  SceneHolder h(kFormatScat);
  EXPECT_EQ(readdata(kFormatScat, dir_.Write("f01", F01("1 Unit")), 0, *h.scene), 0);
  EXPECT_EQ(h.phase().sites_.size(), 4u);
}

const char *kAsse =
    "# an ASSE input\n"
    "LATTICE\n"
    "  TYPE FCC\n"
    "  ALAT 10.0 10.0 10.0\n"
    "  ANGLE 90 90 90\n"
    "END\n"
    "atoms\n"
    "# comment\n"
    "   \n"
    "  fe1 xyz 5.0 2.5 0.0\n"
    "  Fe2 frac 0.5 0.5 0.5\n"
    "  o   frac 0.1 0.2 0.3\n"
    "  1x  frac 0.0 0.0 0.0\n"
    "end\n"
    "lattice\n"
    "  alat 12.0\n"
    "  alat 30 30 30 end\n"
    "  angle 60 60 60\n";

TEST_F(AsseFile, LatticeBlockAndAtoms) {
  SceneHolder h(kFormatAsse);
  ASSERT_EQ(simtest::ReadFromText(kAsse, readASSEstream, *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.title_, "ASSE file");
  EXPECT_EQ(p.cell_.spgName_[0], 'F');
  // A later alat line changes only a; a line that also holds "end" only
  // ends the block. The edges are converted at the end.
  EXPECT_FLOAT_EQ(p.cell_.cellParam_[0], 12.0f * 0.529177f);
  EXPECT_FLOAT_EQ(p.cell_.cellParam_[1], 10.0f * 0.529177f);
  EXPECT_FLOAT_EQ(p.cell_.cellParam_[3], 90.0f);
  ASSERT_EQ(p.sites_.size(), 4u);
  // xyz positions are bohr lengths along the axes, divided by alat as read.
  EXPECT_FLOAT_EQ(h.site(0).xyz_[0], 0.5f);
  EXPECT_FLOAT_EQ(h.site(0).xyz_[1], 0.25f);
  EXPECT_FLOAT_EQ(h.site(1).xyz_[2], 0.5f);
  const char *symbols[] = {"Fe", "Fe", "O", ""};
  const char *labels[] = {"Fe1", "Fe2", "O1", "1"};
  for (int i = 0; i < 4; i++) {
    EXPECT_STREQ(h.site(i).symbol_, symbols[i]) << i;
    EXPECT_STREQ(h.site(i).label_, labels[i]) << i;
  }
}

TEST_F(AsseFile, LatticeTypes) {
  struct Case {
    const char *type;
    char letter;
  } cases[] = {{"TYPE FCC", 'F'}, {"TYPE BCC", 'I'}, {"TYPE CXY", 'C'}, {"TYPE CYZ", 'A'},
               {"TYPE CXZ", 'B'}, {"type HEX", 'P'}, {"TYPE RHO", 'R'}, {"TYPE SC", 'P'},
               {"TYPE QQQ", 'P'}, {"TYPE", 'P'}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    SceneHolder h(kFormatAsse);
    const std::string text = std::string("LATTICE\n") + c.type + "\nEND\n";
    ASSERT_EQ(simtest::ReadFromText(text, readASSEstream, *h.scene), 0);
    EXPECT_EQ(h.phase().cell_.spgName_[0], c.letter);
  }
}

// An atom line that is no name, kind and three numbers is refused, naming
// its line: a value that was no number once left a coordinate of 0.
TEST_F(AsseFile, DamagedAtomLinesAreRefused) {
  struct Case {
    const char *line;
    const char *shown;
  } cases[] = {{"Na frac abc 0 0", "abc"}, {"Na frac 0 0 --1", "--1"},   {"Na frac 0 0.5", "4 words"},
               {"Na", "1 words"},          {"Na frac 0 1e39 0", "1e39"}, {"Na frac 0 0x1 0", "0x1"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    SceneHolder h(kFormatAsse);
    IO::ClearReadProblem();
    const std::string text = std::string("LATTICE\nALAT 10 10 10\nEND\nATOMS\nCl frac 0 0 0\n") + c.line + "\nEND\n";
    EXPECT_EQ(simtest::ReadFromText(text, readASSEstream, *h.scene), -1);
    EXPECT_NE(IO::ReadProblem().find("Line 6"), std::string::npos) << IO::ReadProblem();
    EXPECT_NE(IO::ReadProblem().find(c.shown), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// Keywords are whole words in any case with any run of blanks or tabs
// around them, and every number takes each form of the number rule: each
// variant reads as the plain file does. A run of blanks after TYPE once lost
// the F centring, and a keyword inside a name ("Nd_end") ended its block.
TEST_F(AsseFile, LegalVariantsReadAsThePlainFile) {
  const std::string plain =
      "LATTICE\n  TYPE FCC\n  ALAT 10.0 12.0 14.0\n  ANGLE 90 90 120\nEND\nATOMS\n  Fe1 xyz 5.0 3.0 0.0\n"
      "  O frac 0.1 0.2 0.3\n  Nd_end frac 0.5 0 0.25\nEND\n";
  const struct {
    const char *name;
    std::string text;
  } variants[] = {
      {"runs of blanks", "   LATTICE   \n   TYPE     FCC   \nALAT    10.0   12.0     14.0  \n ANGLE  90  90  120\n"
                         "   END   \n  ATOMS  \n   Fe1    xyz    5.0   3.0   0.0   \n O    frac  0.1 0.2   0.3\n"
                         "Nd_end   frac   0.5   0   0.25\n  END  \n"},
      {"tabs", "LATTICE\n\tTYPE\tFCC\n\tALAT\t10.0\t12.0\t14.0\n\tANGLE\t90\t90\t120\nEND\t\nATOMS\n"
               "\tFe1\txyz\t5.0\t3.0\t0.0\n\tO\tfrac\t0.1\t0.2\t0.3\nNd_end\tfrac\t0.5\t0\t0.25\n\tEND\n"},
      {"lower case", "lattice\n  type fcc\n  alat 10.0 12.0 14.0\n  angle 90 90 120\nend\natoms\n"
                     "  Fe1 xyz 5.0 3.0 0.0\n  O frac 0.1 0.2 0.3\n  Nd_end frac 0.5 0 0.25\nend\n"},
      {"mixed case", "Lattice\n  Type Fcc\n  Alat 10.0 12.0 14.0\n  Angle 90 90 120\nEnd\nAtoms\n"
                     "  Fe1 xyz 5.0 3.0 0.0\n  O frac 0.1 0.2 0.3\n  Nd_end frac 0.5 0 0.25\nEnd\n"},
      {"exponents", "LATTICE\n  TYPE FCC\n  ALAT 1e1 1.2E+01 0.14e2\n  ANGLE 9e1 9.0E1 1.2e2\nEND\nATOMS\n"
                    "  Fe1 xyz 5e0 3.0E0 0e0\n  O frac 1e-1 2E-1 3.0e-1\n  Nd_end frac 5e-1 0 2.5e-1\nEND\n"},
      {"integers and many digits",
       "LATTICE\n  TYPE FCC\n  ALAT       10.0000000000000       12       14.0000000000000\n  ANGLE 90 90 120\n"
       "END\nATOMS\n  Fe1 xyz 5 3 0\n  O frac 0.1000000000000 0.2000000000000 0.3000000000000\n"
       "  Nd_end frac 0.5 0 0.25\nEND\n"},
      {"signs and no leading zero", "LATTICE\n  TYPE FCC\n  ALAT +10 +12. +14.0\n  ANGLE +90 90. +120\nEND\nATOMS\n"
                                    "  Fe1 xyz +5 3. -0\n  O frac .1 +.2 .3\n  Nd_end frac +.5 -0 .25\nEND\n"},
  };
  SceneHolder want(kFormatAsse);
  ASSERT_EQ(simtest::ReadFromText(plain, readASSEstream, *want.scene), 0);
  const Crystal &w = want.phase();
  ASSERT_EQ(w.sites_.size(), 3u);
  ASSERT_EQ(w.cell_.spgName_[0], 'F');
  for (const auto &v : variants) {
    SCOPED_TRACE(v.name);
    SceneHolder h(kFormatAsse);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(v.text, readASSEstream, *h.scene), 0) << IO::ReadProblem();
    const Crystal &p = h.phase();
    EXPECT_EQ(p.cell_.spgName_[0], 'F');
    for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(p.cell_.cellParam_[k], w.cell_.cellParam_[k]) << k;
    EXPECT_EQ(p.sites_.size(), w.sites_.size());
    for (unsigned long i = 0; i < p.sites_.size() && i < w.sites_.size(); i++) {
      EXPECT_STREQ(p.sites_[i]->label_, w.sites_[i]->label_);
      EXPECT_STREQ(p.sites_[i]->symbol_, w.sites_[i]->symbol_);
      for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(p.sites_[i]->xyz_[k], w.sites_[i]->xyz_[k]) << i << " " << k;
    }
  }
}

// A lattice line whose value is a damaged number, or that gives no value
// at all, is refused, naming its line; a keyword inside another word is no
// keyword ("PROTOTYPE" sets no centring).
TEST_F(AsseFile, DamagedLatticeLinesAreRefused) {
  SceneHolder h(kFormatAsse);
  ASSERT_EQ(simtest::ReadFromText("LATTICE\nPROTOTYPE FCC\nALAT 10 10 10\nEND\nATOMS\nNa frac 0 0 0\nEND\n",
                                  readASSEstream, *h.scene),
            0);
  EXPECT_NE(h.phase().cell_.spgName_[0], 'F');
  const struct {
    const char *line;
    const char *shown;
  } cases[] = {{"ALAT 10 1.2.3 10", "\"1.2.3\""}, {"alat\t0x1p3 10 10", "\"0x1p3\""},
               {"ANGLE 90 90 9O", "\"9O\""},      {"ALAT abc", "\"abc\""},
               {"Angle", "gives no value"},        {"ALAT 10 10 1e39", "1e39"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    SceneHolder d(kFormatAsse);
    IO::ClearReadProblem();
    const std::string text = std::string("LATTICE\nTYPE FCC\n") + c.line + "\nEND\nATOMS\nNa frac 0 0 0\nEND\n";
    EXPECT_EQ(simtest::ReadFromText(text, readASSEstream, *d.scene), -1);
    EXPECT_NE(IO::ReadProblem().find("Line 3"), std::string::npos) << IO::ReadProblem();
    EXPECT_NE(IO::ReadProblem().find(c.shown), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// An edge of zero would make every Cartesian position infinite.
TEST_F(AsseFile, ZeroEdgeIsRefused) {
  SceneHolder h(kFormatAsse);
  const char *text = "LATTICE\nALAT 0 10 10\nEND\nATOMS\nNa xyz 1 1 1\nEND\n";
  EXPECT_EQ(readdata(kFormatAsse, dir_.Write("a.ass", text), 0, *h.scene), -1);
  EXPECT_TRUE(h.phase().sites_.empty());
}

}  // namespace
