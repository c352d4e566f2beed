// Reading WIEN2k struct files, FHI-aims geometry.in, Elk GEOMETRY.OUT and
// DL_POLY CONFIG files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/formats/AimsGeometry.h"
#include "core/formats/DlpolyConfig.h"
#include "core/formats/ElkGeometry.h"
#include "core/formats/SimTestUtil.h"
#include "core/formats/Wien2kStruct.h"
#include "core/util/IO.h"
#include "support/ReferenceBlocks.h"

namespace {

using simtest::SceneHolder;

class Wien2kRead : public simtest::SimTest {};
class GeometryRead : public simtest::SimTest {};
class ConfigRead : public simtest::SimTest {};

// A struct file: the given type and lattice line, then groups of
// (positions, atomic number).
std::string Struct(const char *title, const char *type, int nat, const char *lattice,
                   const std::vector<std::pair<std::vector<std::array<double, 3>>, int>> &groups) {
  char line[160];
  std::string s = std::string(title) + "\n";
  std::snprintf(line, sizeof line, "%-4sLATTICE,NONEQUIV.ATOMS:%3d\n", type, nat);
  s += line;
  s += "MODE OF CALC=RELA\n";
  s += std::string(lattice) + "\n";
  int n = 1;
  for (const auto &g : groups) {
    for (size_t k = 0; k < g.first.size(); k++) {
      const auto &p = g.first[k];
      std::snprintf(line, sizeof line, "%s%4d: X=%10.8f Y=%10.8f Z=%10.8f\n", k ? "    " : "ATOM", k ? -n : n,
                    p[0], p[1], p[2]);
      s += line;
      if (k == 0) {
        std::snprintf(line, sizeof line, "          MULT=%2d          ISPLIT= 2\n", (int)g.first.size());
        s += line;
      }
    }
    std::snprintf(line, sizeof line, "X%-9d NPT=  781  R0=0.00010000 RMT=    2.0000   Z:%10.5f\n", n, (double)g.second);
    s += line;
    s += "LOCAL ROT MATRIX:    1.0000000 0.0000000 0.0000000\n";
    s += "                     0.0000000 1.0000000 0.0000000\n";
    s += "                     0.0000000 0.0000000 1.0000000\n";
    n++;
  }
  return s;
}

TEST_F(Wien2kRead, CentredCellWithEveryPosition) {
  const std::string text =
      Struct("fcc oxide   ", "F", 2, "  7.670000  7.670000  7.670000",
             {{{{{0, 0, 0}}}, 26},
              {{{{0.25, 0.25, 0.25}}, {{0.75, 0.75, 0.25}}, {{0.75, 0.25, 0.75}}, {{0.25, 0.75, 0.75}}}, 8}});
  SceneHolder h(kFormatWien2k);
  ASSERT_EQ(simtest::ReadFromText(text, readWIEN2Kstream, *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.title_, "fcc oxide");
  for (int k = 0; k < 3; k++) EXPECT_NEAR(p.cell_.cellParam_[k], 4.0588, 1e-4);
  for (int k = 3; k < 6; k++) EXPECT_FLOAT_EQ(p.cell_.cellParam_[k], 90.0f);
  EXPECT_EQ(std::string(p.cell_.spgName_).substr(0, 3), "F 1");
  ASSERT_EQ(p.sites_.size(), 5u);
  const char *labels[] = {"Fe1", "O1", "O2", "O3", "O4"};
  for (int i = 0; i < 5; i++) EXPECT_STREQ(p.sites_[i]->label_, labels[i]);
  EXPECT_STREQ(p.sites_[4]->symbol_, "O");
  EXPECT_NEAR(p.sites_[3]->xyz_[2], 0.75, 1e-6);
}

TEST_F(Wien2kRead, HexagonalAndRhombohedralLattices) {
  {
    SceneHolder h(kFormatWien2k);
    const std::string text = Struct("hex", "H", 1, "  6.000000  6.000000  9.000000", {{{{{0, 0, 0}}}, 30}});
    ASSERT_EQ(simtest::ReadFromText(text, readWIEN2Kstream, *h.scene), 0);
    EXPECT_FLOAT_EQ(h.phase().cell_.cellParam_[5], 120.0f);
  }
  SceneHolder h(kFormatWien2k);
  const std::string text =
      Struct("rho", "R", 1, "  6.000000  6.000000 30.000000", {{{{{1.0 / 3, 1.0 / 3, 1.0 / 3}}}, 83}});
  ASSERT_EQ(simtest::ReadFromText(text, readWIEN2Kstream, *h.scene), 0);
  EXPECT_EQ(h.phase().cell_.spgName_[0], 'R');
  EXPECT_FLOAT_EQ(h.phase().cell_.cellParam_[5], 120.0f);
  EXPECT_NEAR(h.site(0).xyz_[0], 0.0, 1e-6);
  EXPECT_NEAR(h.site(0).xyz_[1], 0.0, 1e-6);
  EXPECT_NEAR(h.site(0).xyz_[2], 1.0 / 3, 1e-6);
  EXPECT_STREQ(h.site(0).symbol_, "Bi");
}

// Some writers put 0 for an angle that the lattice type fixes: a 0 there
// is the type's angle, and the user is told; a 0 where the type fixes
// nothing is refused. Such files were refused. H and R make the lattice
// hexagonal whatever angles are written (ase reads them as 90, 90, 120):
// angles that differ, gamma written as 90 among them, are taken as 90, 90,
// 120 with one note. Read as written, 90 for gamma gave another crystal.
TEST_F(Wien2kRead, AnglesThatTheLatticeTypeFixes) {
  const struct {
    const char *type, *angles;
    int result;
    float alpha, beta, gamma;
    int notes;            // zeros taken from the type
    const char *written;  // the angles of a hexagonal type's note, or none
  } cases[] = {
      {"H", "  0.000000 90.000000120.000000", 0, 90, 90, 120, 0, "0, 90, 120"},
      {"H", "  0.000000  0.000000  0.000000", 0, 90, 90, 120, 0, "0, 0, 0"},
      {"H", "  0.000000 90.000000100.000000", 0, 90, 90, 120, 0, "0, 90, 100"},
      {"H", " 90.000000 90.000000 90.000000", 0, 90, 90, 120, 0, "90, 90, 90"},
      {"H", " 90.000000 90.000000120.000000", 0, 90, 90, 120, 0, nullptr},
      {"R", "  0.000000  0.000000  0.000000", 0, 90, 90, 120, 0, "0, 0, 0"},
      {"R", " 90.000000 90.000000 90.000000", 0, 90, 90, 120, 0, "90, 90, 90"},
      {"H", " 90.000000 -1.000000120.000000", -1, 0, 0, 0, 0, nullptr},
      {"F", "  0.000000  0.000000  0.000000", 0, 90, 90, 90, 3, nullptr},
      {"B", " 90.000000  0.000000 90.000000", 0, 90, 90, 90, 1, nullptr},
      {"CXY", "  0.000000 90.000000 90.000000", 0, 90, 90, 90, 1, nullptr},
      {"CYZ", " 90.000000 90.000000  0.000000", 0, 90, 90, 90, 1, nullptr},
      // P is any lattice and CXZ may be monoclinic: they fix no angle.
      {"P", "  0.000000 90.000000 90.000000", -1, 0, 0, 0, 0, nullptr},
      {"CXZ", " 90.000000 90.000000  0.000000", -1, 0, 0, 0, 0, nullptr},
      {"CXZ", "  0.000000 90.000000 80.000000", -1, 0, 0, 0, 0, nullptr},
      {"P", " 90.000000 90.000000 80.000000", 0, 90, 90, 80, 0, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.type) + ":" + c.angles);
    const std::string lattice = std::string("  6.000000  6.000000  9.000000") + c.angles;
    const std::string text = Struct("t", c.type, 1, lattice.c_str(), {{{{{0, 0, 0}}}, 30}});
    SceneHolder h(kFormatWien2k);
    OutputCapture::out().clear();
    IO::ClearReadProblem();
    ASSERT_EQ(simtest::ReadFromText(text, readWIEN2Kstream, *h.scene), c.result) << IO::ReadProblem();
    IO::ClearReadProblem();
    size_t notes = 0;
    for (size_t at = 0; (at = OutputCapture::out().find("the 0 written for it", at)) != std::string::npos; at++)
      notes++;
    EXPECT_EQ(notes, static_cast<size_t>(c.notes)) << OutputCapture::out();
    const std::string hexNote = std::string("The lattice type ") + c.type + " is hexagonal: the angles written (" +
                                (c.written ? c.written : "") + ") are taken as 90, 90, 120.";
    if (c.written)
      EXPECT_NE(OutputCapture::out().find(hexNote), std::string::npos) << OutputCapture::out();
    else
      EXPECT_EQ(OutputCapture::out().find("is hexagonal"), std::string::npos) << OutputCapture::out();
    if (c.result != 0) continue;
    EXPECT_FLOAT_EQ(h.phase().cell_.cellParam_[3], c.alpha);
    EXPECT_FLOAT_EQ(h.phase().cell_.cellParam_[4], c.beta);
    EXPECT_FLOAT_EQ(h.phase().cell_.cellParam_[5], c.gamma);
  }
}

// The same on files that ase reads (tools/fixtures/make_wien2k_angle_fixture.py):
// type H with its angles written as 0, and as 90, 90, 90, gives ase's cell
// and positions.
TEST_F(Wien2kRead, HexagonalAnglesAsAseReadsThem) {
  for (const char *name : {"hex_zero_angles", "hex_gamma90"}) {
    SCOPED_TRACE(name);
    const auto reference = ReadReferenceBlocks<simtest::RefStructure>(
        simtest::FixturePath(std::string(name) + "_ase.txt"), simtest::ReadStructureLine);
    const simtest::RefStructure &ref = reference.at(std::string(name) + ".struct");
    SceneHolder h(kFormatWien2k);
    ASSERT_EQ(readWIEN2Kfile(simtest::FixturePath(std::string(name) + ".struct"), *h.scene), 0) << IO::ReadProblem();
    IO::ClearReadProblem();
    for (int k = 0; k < 3; k++) EXPECT_NEAR(h.phase().cell_.cellParam_[k], ref.cell[k], 2e-4) << k;
    for (int k = 3; k < 6; k++) EXPECT_NEAR(h.phase().cell_.cellParam_[k], ref.cell[k], 1e-4) << k;
    ASSERT_EQ(h.phase().sites_.size(), ref.sites.size());
    for (size_t i = 0; i < ref.sites.size(); i++) {
      EXPECT_EQ(std::string(h.site(i).symbol_), ref.sites[i].symbol) << i;
      for (int k = 0; k < 3; k++) EXPECT_LT(simtest::FracDiff(h.site(i).xyz_[k], ref.sites[i].x[k]), 2e-6) << i;
    }
  }
}

TEST_F(Wien2kRead, CountsLargerThanTheFile) {
  // A group count or a multiplicity of a billion ends the reading at once.
  std::string bigNat = Struct("t", "P", 1, "  6.000000  6.000000  6.000000", {{{{{0, 0, 0}}}, 8}});
  bigNat.replace(bigNat.find("ATOMS:  1"), 9, "ATOMS:999");
  const std::string groups = Struct("t", "P", 1, "  6.000000  6.000000  6.000000", {{{{{0, 0, 0}}}, 8}});
  std::string bigMult = groups;
  bigMult.replace(bigMult.find("MULT= 1"), 7, "MULT=999999999");
  for (const std::string &text : {bigNat, bigMult}) {
    SceneHolder h(kFormatWien2k);
    EXPECT_EQ(simtest::ReadFromText(text, readWIEN2Kstream, *h.scene), -1);
    EXPECT_LE(h.phase().sites_.size(), 1u);
  }
}

// A file cut inside its atom groups (within a group's positions, before
// its atomic number line, inside its rotation matrix, or a whole group
// short of the header's count) is damaged; it once read with the groups
// that were there.
TEST_F(Wien2kRead, GroupsCutShortAreRefused) {
  const std::string text =
      Struct("t", "P", 2, "  6.000000  6.000000  6.000000",
             {{{{{0, 0, 0}}}, 26}, {{{{0.25, 0.25, 0.25}}, {{0.75, 0.75, 0.25}}}, 8}});
  const size_t second = text.find("ATOM   2");
  const size_t atom2 = text.find('\n', text.find("MULT= 2")) + 1;
  const size_t z2 = text.find("X2 ");
  const size_t rot2 = text.rfind("LOCAL ROT");
  const size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
  for (size_t end : {second, atom2 + 10, z2, rot2 + 10, lastLine}) {
    SCOPED_TRACE(text.substr(0, end));
    SceneHolder h(kFormatWien2k);
    EXPECT_EQ(simtest::ReadFromText(text.substr(0, end), readWIEN2Kstream, *h.scene), -1);
  }
  IO::ClearReadProblem();
  SceneHolder h(kFormatWien2k);
  EXPECT_EQ(simtest::ReadFromText(text, readWIEN2Kstream, *h.scene), 0);
}

TEST_F(GeometryRead, AimsCrystalClusterAndIons) {
  const std::string lattice =
      "lattice_vector 4 0 0\n# between the vectors\nlattice_vector 0 5 0\nlattice_vector 0 0 6\n";
  {
    SceneHolder h(kFormatAimsGeometry);
    const std::string text = lattice + "atom_frac 0.5 0.5 0.5 O2-\natom 2 2.5 3 Na\n";
    ASSERT_EQ(simtest::ReadFromText(text, readGEOMETRYINstream, *h.scene), 0);
    ASSERT_EQ(h.phase().sites_.size(), 2u);
    EXPECT_NEAR(h.phase().cell_.cellParam_[2], 6.0, 1e-5);
    EXPECT_STREQ(h.site(0).symbol_, "O");
    EXPECT_STREQ(h.site(0).label_, "O2-");
    EXPECT_FLOAT_EQ(h.site(0).charge_, -2.0f);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(h.site(1).xyz_[k], 0.5, 1e-6);
  }
  {
    // Cartesian atoms before the lattice are converted with it all the same.
    SceneHolder h(kFormatAimsGeometry);
    ASSERT_EQ(simtest::ReadFromText("atom 2 2.5 3 Na\n" + lattice, readGEOMETRYINstream, *h.scene), 0);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(h.site(0).xyz_[k], 0.5, 1e-6);
  }
  SceneHolder h(kFormatAimsGeometry);
  ASSERT_EQ(simtest::ReadFromText("atom 0 0 0.1 O\natom 0 0.7 -0.4 H\n", readGEOMETRYINstream, *h.scene), 0);
  EXPECT_LT(h.phase().cell_.latticeId_, 0);
  EXPECT_NEAR(h.site(1).xyz_[1], 0.7, 1e-6);
  SceneHolder e(kFormatAimsGeometry);
  EXPECT_EQ(simtest::ReadFromText("# nothing\n\n", readGEOMETRYINstream, *e.scene), -1);
}

TEST_F(GeometryRead, ElkSpeciesAndBohr) {
  const std::string text =
      "avec\n  10.0 0.0 0.0\n  0.0 10.0 0.0\n  0.0 0.0 10.0\n\natoms\n   2  : nspecies\n"
      "'Fe.in'   : spfname\n   1  : natoms\n  0.0 0.0 0.0  0.0 0.0 0.0\n"
      "'O.in'   : spfname\n   3  : natoms\n  0.5 0 0 0 0 0\n  0 0.5 0 0 0 0\n  0 0 0.5 0 0 0\n";
  SceneHolder h(kFormatElkGeometry);
  ASSERT_EQ(simtest::ReadFromText(text, readGEOMETRYOUTstream, *h.scene), 0);
  EXPECT_NEAR(h.phase().cell_.cellParam_[0], 5.291772086, 1e-5);
  ASSERT_EQ(h.phase().sites_.size(), 4u);
  EXPECT_STREQ(h.site(0).label_, "Fe");
  EXPECT_STREQ(h.site(3).label_, "O");
  EXPECT_STREQ(h.site(3).symbol_, "O");
  SceneHolder big(kFormatElkGeometry);
  EXPECT_EQ(simtest::ReadFromText("'O.in' : spfname\n 2000000000\n 0 0 0\n", readGEOMETRYOUTstream, *big.scene),
            -1);
}

// The file is read as list-directed input: blank lines inside the lattice
// vectors and the atoms read as without them (they were once refused).
TEST_F(GeometryRead, ElkBlankLinesInsideBlocks) {
  const std::string plain =
      "avec\n  10.0 0.0 0.0\n  0.0 9.0 0.0\n  0.0 0.0 8.0\n\natoms\n   1  : nspecies\n"
      "'O.in'   : spfname\n   2  : natoms\n  0.5 0 0 0 0 0\n  0 0.5 0.25 0 0 0\n";
  const std::string spaced =
      "avec\n\n  10.0 0.0 0.0\n\n  0.0 9.0 0.0\n \n  0.0 0.0 8.0\n\natoms\n   1  : nspecies\n"
      "'O.in'   : spfname\n\n   2  : natoms\n\n  0.5 0 0 0 0 0\n\n\n  0 0.5 0.25 0 0 0\n";
  SceneHolder a(kFormatElkGeometry), b(kFormatElkGeometry);
  ASSERT_EQ(simtest::ReadFromText(plain, readGEOMETRYOUTstream, *a.scene), 0);
  ASSERT_EQ(simtest::ReadFromText(spaced, readGEOMETRYOUTstream, *b.scene), 0) << IO::ReadProblem();
  for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(b.phase().cell_.cellParam_[k], a.phase().cell_.cellParam_[k]) << k;
  ASSERT_EQ(b.phase().sites_.size(), 2u);
  for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(b.site(1).xyz_[k], a.site(1).xyz_[k]) << k;
}

TEST_F(ConfigRead, CentredPositionsRecordLevelsAndLabels) {
  const std::string text =
      "ten\n         2         1\n 10 0 0\n 0 10 0\n 0 0 10\n"
      "Na+ 1\n 0 0 0\n 1 1 1\n 2 2 2\n"
      "Cl- 2\n -5 -5 -5\n 1 1 1\n 2 2 2\n";
  SceneHolder h(kFormatDlpolyConfig);
  ASSERT_EQ(simtest::ReadFromText(text, readCONFIGstream, *h.scene), 0);
  EXPECT_EQ(h.phase().title_, "ten");
  ASSERT_EQ(h.phase().sites_.size(), 2u);
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(h.site(0).xyz_[k], 0.5, 1e-6);
    EXPECT_NEAR(h.site(1).xyz_[k], 0.0, 1e-6);
  }
  EXPECT_STREQ(h.site(0).label_, "Na+");
  EXPECT_STREQ(h.site(0).symbol_, "Na");
  EXPECT_FLOAT_EQ(h.site(0).charge_, 1.0f);
  EXPECT_FLOAT_EQ(h.site(1).charge_, -1.0f);
}

// The atoms end at a blank name line or with the file. A record without
// its position, with a position that is no three finite numbers, without
// the velocity or force lines its key asks for or with one of them cut: the
// file was cut or damaged and is refused (such files once read with the
// atoms before the damage). The numbers after levcfg and imcon differ
// between versions (an atom count, or a time step): the records count the
// atoms.
TEST_F(ConfigRead, EndsAtABlankNameAndRefusesBrokenRecords) {
  const std::string head = "t\n 0 3\n 10 0 0\n 0 10 0\n 0 0 10\n";
  struct {
    std::string text;
    int result;
    unsigned long sites;
  } cases[] = {
      {head + "O 1\n 0 0 0\n\nH 2\n 1 1 1\n", 0, 1},
      {head, 0, 0},
      {head + "O 1\n 0 0 0\nH 2\n", -1, 0},
      {head + "O 1\n 0 nan 0\n", -1, 0},
      {head + "O 1\n 0 1e308 0\n", -1, 0},
      {"t\n 1 3\n 10 0 0\n 0 10 0\n 0 0 10\nO 1\n 0 0 0\n", -1, 0},
      {"t\n 1 3\n 10 0 0\n 0 10 0\n 0 0 10\nO 1\n 0 0 0\n 1 2\n", -1, 0},
      {"t\n 0 3 2\n 10 0 0\n 0 10 0\n 0 0 10\nO 1\n 0 0 0\n", 0, 1},
      {"t\n 0 3 917 0.5E-03\n 10 0 0\n 0 10 0\n 0 0 10\nO 1\n 0 0 0\n", 0, 1},
      // imcon made text was once taken as left out.
      {"t\n 0 abc 917\n 10 0 0\n 0 10 0\n 0 0 10\nO 1\n 0 0 0\n", -1, 0},
      {"t\n 0 -\n 10 0 0\n 0 10 0\n 0 0 10\nO 1\n 0 0 0\n", -1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatDlpolyConfig);
    ASSERT_EQ(simtest::ReadFromText(c.text, readCONFIGstream, *h.scene), c.result);
    if (c.result == 0) {
      EXPECT_EQ(h.phase().sites_.size(), c.sites);
    }
  }
  SceneHolder h(kFormatDlpolyConfig);
  EXPECT_EQ(simtest::ReadFromText("t\n 0 3\n 10 0 0\n", readCONFIGstream, *h.scene), -1);
}

}  // namespace
