// SHELX instruction files: reading (cards, coded values, lattice types),
// writing, and files read back after writing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/formats/CifTestUtil.h"
#include "core/formats/CifWrite.h"
#include "core/formats/ShelxRead.h"
#include "core/formats/ShelxWrite.h"
#include "core/math/Matrix4D.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroup.h"
#include "core/util/TextSource.h"
#include "support/Fixture.h"
#include "support/TempDir.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"

using ciftest::CifTest;

namespace {

// The reader and writer of instruction files, with the shipped tables loaded.
class ShelxFiles : public CifTest {};

}  // namespace

namespace {

std::string ShelxPath(const std::string &name) { return ciftest::DataPath("shelx/" + name); }

// A scene read from a SHELX file, or from a text in memory as a file of
// the given name.
struct Shelx {
  explicit Shelx(const std::string &path) : scene(new Scene(1)) {
    scene->AddRef();
    result = readINS_SHELX(path, *scene);
  }
  Shelx(const std::string &text, const std::string &name) : scene(new Scene(1)) {
    scene->AddRef();
    result = ReadFromMemory(text.data(), text.size(),
                            [&](FILE *file) { return readINS_SHELXstream(file, *scene, name); });
  }
  ~Shelx() { Object::Release(scene); }
  Shelx(const Shelx &) = delete;
  Shelx &operator=(const Shelx &) = delete;
  Crystal &phase() const { return *scene->phases_[0]; }
  XSite &site(unsigned long i) const { return *phase().sites_[i]; }
  Scene *scene;
  int result;
};

// A SHELX text read from memory.
struct ShelxText : Shelx {
  explicit ShelxText(const std::string &text, const std::string &name = "x.ins") : Shelx(text, name) {}
};

std::string Export(Scene &scene, int phase = 0) {
  TempDir dir;
  EXPECT_EQ(exportSHELXfile(dir / "out.ins", scene, phase), 0);
  return ReadText(dir / "out.ins");
}

}  // namespace

TEST(ShelxDecode, CodedValues) {
  // Coded values 10 m + p: m = 1 fixes p, m >= 2 multiplies p by free
  // variable m, m <= -2 by fv(|m|) - 1.
  const std::vector<float> fv = {0.81f, 0.6f, 0.25f};
  struct Case {
    double coded, value;
  } cases[] = {
      {11.0, 1.0},    {10.25, 0.25}, {21.0, 0.6},    {-21.0, 0.4},   {20.5, 0.3},
      {31.0, 0.25},   {0.1234, 0.1234}, {-0.1234, -0.1234}, {-1.5, -1.5}, {0.0, 0.0},
      // Free variable 5 does not exist: the plain value stays.
      {51.0, 1.0},    {-51.0, -1.0},
  };
  for (const Case &c : cases) EXPECT_NEAR(DecodeShelxValue(c.coded, fv), c.value, 1e-7) << c.coded;
  // Huge numbers name no free variable.
  EXPECT_TRUE(std::isfinite(DecodeShelxValue(1e30, fv)));
}

TEST_F(ShelxFiles, ShelxFilesWrittenByCctbx) {
  // Space group, cell, coordinates, occupancies (special positions
  // included) and displacement parameters as cctbx holds them: files that
  // cctbx wrote, and a result file as SHELXL 2016 and later write them
  // (a "created by" line under the title, remarks and restraints continued
  // with "=", comments after "!", peaks after END; another with the bond
  // contributions and a table between HKLF and END), which cctbx read.
  const struct {
    const char *name, *file, *reference;
  } files[] = {
      {"p21c", "p21c.ins", "reference.txt"},       {"i42d", "i42d.ins", "reference.txt"},
      {"r3m", "r3m.ins", "reference.txt"},         {"fd3m", "fd3m.ins", "reference.txt"},
      {"p212121", "p212121.ins", "reference.txt"}, {"c2c", "c2c.ins", "reference.txt"},
      {"shelxl_result", "shelxl_result.res", "shelxl_result_reference.txt"},
      {"bond_summary", "bond_summary.res", "bond_summary_reference.txt"},
  };
  for (const auto &f : files) {
    SCOPED_TRACE(f.file);
    const Fixture ref(ShelxPath(f.reference));
    const std::string n(f.name);
    IO::ClearReadProblem();
    Shelx r(ShelxPath(f.file));
    ASSERT_EQ(r.result, 0) << IO::ReadProblem();
    const UnitCell &cell = r.phase().cell_;
    EXPECT_EQ(cell.spgNumber_, static_cast<int>(ref[n + "_sg"][0]));
    for (int k = 0; k < 6; k++) EXPECT_NEAR(cell.cellParam_[k], ref[n + "_cell"][k], 1e-4);
    const RefMatrix &sites = ref[n + "_sites"];
    const RefMatrix &uaniso = ref[n + "_uaniso"];
    ASSERT_EQ(r.phase().sites_.size(), static_cast<unsigned long>(sites.rows));
    for (int i = 0; i < sites.rows; i++) {
      const XSite &s = r.site(i);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(s.xyz_[k], sites(i, k), 2e-6) << s.label_;
      EXPECT_NEAR(s.occupancy_, sites(i, 3), 2e-4) << s.label_;
      bool aniso = false;
      for (int k = 0; k < 6; k++) aniso = aniso || uaniso(i, k) != 0.0;
      if (aniso) {
        for (int k = 0; k < 6; k++) EXPECT_NEAR(s.aniso_[k], uaniso(i, k), 6e-6) << s.label_ << k;
        EXPECT_EQ(r.phase().anisoPresent_, 1);
      } else if (s.isoDisp_ >= 0.0f) {
        // A riding atom keeps the file's negative code, which cctbx
        // resolves into a value from its parent atom.
        EXPECT_NEAR(s.isoDisp_, sites(i, 4), 6e-6) << s.label_;
      }
    }
    EXPECT_EQ(r.phase().isoIsB_, 0);
  }
}

TEST_F(ShelxFiles, ShelxFreeVariablesPartsAndRidingAtoms) {
  Shelx r(ShelxPath("disorder.res"));
  ASSERT_EQ(r.result, 0);
  const Crystal &p = r.phase();
  EXPECT_EQ(p.title_, "disorder in P-1");
  EXPECT_EQ(p.cell_.spgNumber_, 2);
  EXPECT_FLOAT_EQ(p.cell_.cellParam_[3], 80.0f);
  EXPECT_FLOAT_EQ(p.cell_.cellEsd_[2], 0.002f);
  // PART and AFIX cards and the record after END make no site.
  ASSERT_EQ(p.sites_.size(), 5u);
  const char *labels[5] = {"O1", "C1", "H1A", "C1'", "Q1"};
  const char *symbols[5] = {"O", "C", "H", "C", "C"};
  const float occupancies[5] = {1.0f, 0.6f, 0.6f, 0.4f, 1.0f};
  for (int i = 0; i < 5; i++) {
    EXPECT_STREQ(r.site(i).label_, labels[i]);
    EXPECT_STREQ(r.site(i).symbol_, symbols[i]);
    EXPECT_NEAR(r.site(i).occupancy_, occupancies[i], 1e-6) << labels[i];
  }
  // The continued record: six values in the file's order 11 22 33 23 13 12,
  // kept as 11 22 33 12 13 23.
  EXPECT_EQ(p.anisoPresent_, 1);
  const float expected[6] = {0.03f, 0.04f, 0.05f, 0.003f, 0.002f, 0.001f};
  for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(r.site(0).aniso_[k], expected[k]) << k;
  // A riding hydrogen keeps its negative factor; a peak takes its height
  // as nothing.
  EXPECT_FLOAT_EQ(r.site(2).isoDisp_, -1.5f);
  EXPECT_FLOAT_EQ(r.site(4).isoDisp_, 0.05f);
  EXPECT_FLOAT_EQ(r.site(4).aniso_[0], 0.0f);
}

// A result file of the shape SHELXL 2019 writes with BOND and CONF: the
// contributions to the bond lengths ("L1 2 x y z ! ..."), a table of
// distances and the summary remarks stand between HKLF and END, the
// difference peaks after END. Its nine atoms are the records before HKLF
// and its cell the CELL card's: L1 to L6 once read as six atoms more.
TEST_F(ShelxFiles, ShelxResultWithBondContributionsAfterHklf) {
  Shelx r(ShelxPath("bond_summary.res"));
  ASSERT_EQ(r.result, 0) << IO::ReadProblem();
  const Crystal &p = r.phase();
  EXPECT_EQ(p.title_, "thio in P2(1)2(1)2(1)");
  EXPECT_EQ(p.cell_.spgNumber_, 19);
  const float cell[6] = {6.102f, 8.937f, 17.245f, 90.0f, 90.0f, 90.0f};
  const float su[6] = {0.0002f, 0.0003f, 0.0005f, 0.0f, 0.0f, 0.0f};
  for (int k = 0; k < 6; k++) {
    EXPECT_FLOAT_EQ(p.cell_.cellParam_[k], cell[k]) << k;
    EXPECT_FLOAT_EQ(p.cell_.cellEsd_[k], su[k]) << k;
  }
  const char *labels[] = {"S1", "O1", "C1", "C2", "H2", "C3", "H3A", "H3B", "H3C"};
  ASSERT_EQ(p.sites_.size(), std::size(labels));
  for (unsigned long i = 0; i < p.sites_.size(); i++) EXPECT_STREQ(r.site(i).label_, labels[i]);
  EXPECT_EQ(p.anisoPresent_, 1);
  EXPECT_FLOAT_EQ(r.site(8).xyz_[0], 0.4512f);
}

TEST_F(ShelxFiles, ShelxLatticeTypes) {
  struct Case {
    const char *cards;
    int number;           // 0: no table setting is expected
    unsigned long ops;
  } cases[] = {
      {"LATT -1\n", 1, 1},
      {"LATT 1\n", 2, 2},
      {"", 2, 2},  // centrosymmetric P by default
      // Body centring is added to both operators.
      {"LATT 2\n", 0, 4},
      {"LATT -1\nSYMM -X, 1/2+Y, -Z\n", 4, 2},
      {"LATT 1\nSYMM -X, 1/2+Y, 1/2-Z\n", 14, 4},
      // A repeated card adds nothing.
      {"LATT 1\nSYMM -x,y+1/2,-z+1/2\nSYMM -X, 1/2 + Y, 1/2 - Z\n", 14, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cards);
    ShelxText r(std::string("TITL t\nCELL 0.7 5 6 7 90 100 90\n") + c.cards +
                "SFAC C\nC1 1 0.1 0.2 0.3 11 0.02\nHKLF 4\n");
    ASSERT_EQ(r.result, 0);
    UnitCell &cell = r.phase().cell_;
    cell.createSymmetryOP();
    EXPECT_EQ(cell.ops_.size(), c.ops);
    if (c.number) {
      EXPECT_EQ(r.phase().cell_.spgNumber_, c.number);
    }
  }
}

TEST_F(ShelxFiles, ShelxReaderErrors) {
  {
    Shelx missing("/nonexistent/x.ins");
    EXPECT_EQ(missing.result, -4);
  }
  {
    TempDir dir;
    Shelx folder(dir.path());
    EXPECT_EQ(folder.result, -3);
  }
  // Files that give neither a cell nor a site.
  for (const char *text : {"", "TITL nothing\n", "\x01\x02garbage\n\n", "TITL x\nSFAC C\nEND\n"}) {
    ShelxText r(text);
    EXPECT_EQ(r.result, -1) << text;
  }
  // A label longer than any field and an overlong line.
  const std::string longWord(1000, 'Q');
  ShelxText r("CELL 0.7 5 5 5 90 90 90\nSFAC C\n" + longWord + " 1 0.1 0.2 0.3 11 0.02\nEND\n");
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.phase().sites_.size(), 1u);
  EXPECT_EQ(std::string(r.site(0).label_), std::string(10, 'Q'));
  // Numbers out of range in the cell or an atom, a continuation at the end
  // of the file, and atoms without the closing card are a damaged file:
  // refused with what is wrong (they once read as a 1 A cell or with the
  // atom left out).
  const char *damaged[][2] = {
      {"CELL 0.7 1e99 5 5 90 90 90\nSFAC C\nC1 1 0.1 0.2 0.3 11 0.02\nEND\n", "CELL"},
      {"CELL 0.7 5 5 5 90 90 90\nSFAC C\nC1 1 0.1 0.2 0.3 11 0.02\nC2 1 1e40 0.2 0.3 11 0.02\nEND\n",
       "C2"},
      {"CELL 0.7 5 5 5 90 90 90\nSFAC C\nC1 1 0.1 0.2 0.3 11 0.02\nC3 1 0.1 0.2 0.3 11 =\n", "cut"},
      {"CELL 0.7 5 5 5 90 90 90\nSFAC C\nC1 1 0.1 0.2 0.3 11 0.02\n", "cut"},
  };
  for (const auto &d : damaged) {
    IO::ClearReadProblem();
    ShelxText bad(d[0]);
    EXPECT_EQ(bad.result, -1) << d[0];
    EXPECT_NE(IO::ReadProblem().find(d[1]), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// Numbers of every plain decimal form read as written: a point without
// digits after it or before it, a sign, an exponent, a fixed occupancy
// code, free variables, an anisotropic record continued with "=" and an
// element number with a leading zero (decimal, not octal).
TEST_F(ShelxFiles, ShelxPlainDecimalFormsRead) {
  ShelxText r("TITL x\nCELL 0.71073 5.64 5.64 5.64 90 90. 90.0\nLATT 1\nFVAR 1. .6\n"
              "SFAC C N O F S P Cl H Na Si\n"
              "SI1 010 .5 -0.25 +1.5E-1 21.00000 =\n  0.01 0.02 0.03 0.001 -0.002 0.003\n"
              "NA1 09 1. 0 -.125 11.00000 2.5e-2\nEND\n");
  ASSERT_EQ(r.result, 0) << IO::ReadProblem();
  ASSERT_EQ(r.phase().sites_.size(), 2u);
  const XSite &si = r.site(0), &na = r.site(1);
  EXPECT_STREQ(si.symbol_, "Si");
  EXPECT_EQ(si.xyz_[0], 0.5f);
  EXPECT_EQ(si.xyz_[1], -0.25f);
  EXPECT_EQ(si.xyz_[2], 0.15f);
  EXPECT_NEAR(si.occupancy_, 0.6f, 1e-6f);
  EXPECT_EQ(si.aniso_[0], 0.01f);
  EXPECT_EQ(si.aniso_[3], 0.003f);  // U12, the last of the record
  EXPECT_STREQ(na.symbol_, "Na");
  EXPECT_EQ(na.xyz_[0], 1.0f);
  EXPECT_EQ(na.xyz_[2], -0.125f);
  EXPECT_EQ(na.occupancy_, 1.0f);
  EXPECT_EQ(na.isoDisp_, 0.025f);
  EXPECT_EQ(r.phase().cell_.cellParam_[4], 90.0f);
}

TEST_F(ShelxFiles, ShelxMaximumEntropyResultsSnapToSpecialPositions) {
  const std::string text =
      "TITL t\nCELL 0.7 5 5 5 90 90 90\nLATT 1\nSFAC C\nC1 1 0.33330 0.25000 0.0001 11 0.02\nEND\n";
  ShelxText plain(text, "plain.ins");
  ShelxText edma(text, "edma.ins");
  EXPECT_FLOAT_EQ(plain.site(0).xyz_[0], 0.3333f);
  EXPECT_FLOAT_EQ(edma.site(0).xyz_[0], 1.0f / 3.0f);
  // The file entry tells the parser the file's name, not its folder.
  TempDir dir;
  std::ofstream(dir / "edma.ins") << text;
  Shelx file(dir / "edma.ins");
  ASSERT_EQ(file.result, 0);
  EXPECT_FLOAT_EQ(file.site(0).xyz_[0], 1.0f / 3.0f);
}

TEST_F(ShelxFiles, ShelxWriterRecords) {
  // I 4/m m m is centrosymmetric with an I lattice; two sites share a label;
  // B values are written as U.
  ciftest::Read cif(
      "data_x\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 9\n"
      "_symmetry_space_group_name_H-M 'I 4/m m m'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
      "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_B_iso_or_equiv\n_atom_site_type_symbol\n"
      "O 0 0 0.25 1.0 O\nO 0.1 0.2 0.3 1.0 O\nTi 0 0 0 0.5 Ti\n");
  ASSERT_EQ(cif.result, 0);
  cif.scene->update_atom_type(false);
  const std::string text = Export(*cif.scene);
  // The lengths keep the digits they were read with.
  EXPECT_NE(text.find("CELL 0.71075 4 4 9 90 90 90\nZERR 1 0 0 0 0 0 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nLATT 2\n"), std::string::npos);
  // Every second operator of the first centring block from the third on:
  // the 8 rotations of 4/m m m without inversion, less the identity.
  size_t cards = 0;
  for (size_t p = text.find("SYMM   "); p != std::string::npos; p = text.find("SYMM   ", p + 1)) cards++;
  EXPECT_EQ(cards, 7u);
  EXPECT_NE(text.find("\nSFAC O Ti\n"), std::string::npos);
  EXPECT_NE(text.find("\nO     1    0.000000    0.000000    0.250000    10.12500    0.01267\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nO1    1    0.100000    0.200000    0.300000    11.00000    0.01267\n"),
            std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 7), "HKLF 4\n");

  // A P 1 phase without sites: LATT -1, and the fixed instructions end the
  // file before HKLF.
  ciftest::Read empty("data_y\n_cell_length_a 3\n_cell_length_b 4\n_cell_length_c 5\n"
                      "_symmetry_space_group_name_H-M 'P 1'\n");
  ASSERT_EQ(empty.result, 0);
  const std::string e = Export(*empty.scene);
  EXPECT_NE(e.find("\nLATT -1\n"), std::string::npos);
  EXPECT_EQ(e.find("SYMM"), std::string::npos);
  const std::string tail = "SIZE 0.10 0.10 0.10\nWGHT    0.1\nHKLF 4\n";
  ASSERT_GT(e.size(), tail.size());
  EXPECT_EQ(e.substr(e.size() - tail.size()), tail);
}

TEST_F(ShelxFiles, ShelxWriterFailures) {
  ciftest::Read cif("data_x\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n");
  ASSERT_EQ(cif.result, 0);
  EXPECT_EQ(exportSHELXfile("/nonexistent/folder/x.ins", *cif.scene, 0), -1);
  TempDir dir;
  EXPECT_EQ(exportSHELXfile(dir / "x.ins", *cif.scene, 1), -1);
  EXPECT_EQ(exportSHELXfile(dir / "x.ins", *cif.scene, -1), -1);
}

TEST_F(ShelxFiles, ShelxFilesReadBackUnchanged) {
  for (const char *name : {"p21c", "i42d", "r3m", "fd3m", "p212121", "c2c", "disorder.res"}) {
    SCOPED_TRACE(name);
    std::string file(name);
    if (file.find('.') == std::string::npos) file += ".ins";
    Shelx first(ShelxPath(file));
    ASSERT_EQ(first.result, 0);
    first.scene->update_atom_type(false);
    TempDir dir;
    ASSERT_EQ(exportSHELXfile(dir / "again.ins", *first.scene, 0), 0);
    Shelx second(dir / "again.ins");
    ASSERT_EQ(second.result, 0);
    const Crystal &a = first.phase(), &b = second.phase();
    EXPECT_EQ(a.title_, b.title_);
    EXPECT_EQ(a.cell_.spgNumber_, b.cell_.spgNumber_);
    EXPECT_EQ(a.cell_.setting_, b.cell_.setting_);
    EXPECT_EQ(a.anisoPresent_, b.anisoPresent_);
    for (int k = 0; k < 6; k++) {
      EXPECT_NEAR(a.cell_.cellParam_[k], b.cell_.cellParam_[k], 1e-5);
      EXPECT_NEAR(a.cell_.cellEsd_[k], b.cell_.cellEsd_[k], 1e-6);
    }
    ASSERT_EQ(a.sites_.size(), b.sites_.size());
    for (unsigned long i = 0; i < a.sites_.size(); i++) {
      const XSite &s = *a.sites_[i], &t = *b.sites_[i];
      // Labels the format allows stay; C1' loses its prime.
      bool allowed = std::strlen(s.label_) <= 4;
      for (const char *c = s.label_; *c; c++) allowed = allowed && std::isalnum(static_cast<unsigned char>(*c));
      if (allowed) {
        EXPECT_STREQ(s.label_, t.label_);
      }
      EXPECT_LE(std::strlen(t.label_), 4u);
      EXPECT_STREQ(s.symbol_, t.symbol_);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(s.xyz_[k], t.xyz_[k], 1e-6);
      EXPECT_NEAR(s.occupancy_, t.occupancy_, 1e-6);
      EXPECT_NEAR(s.isoDisp_, t.isoDisp_, 1e-5);
      for (int k = 0; k < 6; k++) EXPECT_NEAR(s.aniso_[k], t.aniso_[k], 1e-5);
    }
  }
}

// Atom names are at most four letters and digits, a letter first, each its
// own whatever the case, and no instruction name; the labels that had to
// change are named in a message, and the file reads back with every site.
TEST_F(ShelxFiles, ShelxWriterWritesLabelsTheFormatAllows) {
  ciftest::Read cif(
      "data_x\n_cell_length_a 4\n_cell_length_b 5\n_cell_length_c 6\n"
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n"
      "'Nb,Zr' Nb 0.1 0.1 0.1\nO1_a O 0.2 0.1 0.1\nFe(1) Fe 0.3 0.1 0.1\nOxygen12 O 0.4 0.1 0.1\n"
      "CELL C 0.5 0.1 0.1\nO1 O 0.6 0.1 0.1\nO1 O 0.7 0.1 0.1\no1 O 0.8 0.1 0.1\n"
      "1A H 0.9 0.1 0.1\nRem2 O 0.1 0.2 0.1\nFe1 Fe 0.2 0.2 0.1\nSi Si 0.3 0.2 0.1\n");
  ASSERT_EQ(cif.result, 0);
  cif.scene->update_atom_type(false);
  OutputCapture out;
  const std::string text = Export(*cif.scene);
  const std::string said = OutputCapture::out();
  Crystal &p = cif.phase();
  const unsigned long n = p.sites_.size();
  ASSERT_EQ(n, 12u);
  // The atom records: the lines after the fixed instructions.
  std::istringstream in(text.substr(text.find("WGHT    0.1\n") + 12));
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line) && line != "HKLF 4") names.push_back(line.substr(0, line.find(' ')));
  ASSERT_EQ(names.size(), n) << text;
  std::set<std::string> seen;
  for (const std::string &name : names) {
    EXPECT_LE(name.size(), 4u) << name;
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(name[0]))) << name;
    for (char c : name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
    std::string upper;
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(seen.insert(upper).second) << name;
    EXPECT_NE(upper, "CELL");
    EXPECT_EQ(upper.find("REM"), std::string::npos) << name;
  }
  // Labels that obey the rules stay; the second O1 is numbered as before.
  EXPECT_EQ(names[5], "O1");
  EXPECT_EQ(names[6], "O11");
  EXPECT_EQ(names[0], "NbZr");
  EXPECT_EQ(names[2], "Fe2") << "a made name must not take Fe1, which a later site carries";
  EXPECT_EQ(names[10], "Fe1");
  EXPECT_EQ(names[11], "Si");
  for (unsigned long i : {0ul, 1ul, 2ul, 3ul, 4ul, 6ul, 7ul, 8ul, 9ul})
    EXPECT_NE(said.find("site " + std::to_string(i + 1) + ": " + p.sites_[i]->label_ + " -> " + names[i]),
              std::string::npos)
        << i << "\n" << said;
  EXPECT_EQ(said.find("site 6:"), std::string::npos) << said;

  ShelxText back(text);
  ASSERT_EQ(back.result, 0);
  ASSERT_EQ(back.phase().sites_.size(), n);
  for (unsigned long i = 0; i < n; i++) {
    EXPECT_EQ(back.site(i).label_, names[i]);
    EXPECT_STREQ(back.site(i).symbol_, p.sites_[i]->symbol_);
  }
}

// The site occupation factor carries enough digits that the occupancy reads
// back within 1e-6 where the reader multiplies it by the operator count over
// the multiplicity: 192 / 4 for the origin of F m -3 m.
TEST_F(ShelxFiles, ShelxWriterOccupanciesReadBackOnSpecialPositions) {
  ciftest::Read cif(
      "data_x\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n"
      "_symmetry_space_group_name_H-M 'F m -3 m'\n"
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n_atom_site_occupancy\n"
      "Na1 Na 0 0 0 1\nCl1 Cl 0.5 0.5 0.5 0.3333333\nO1 O 0.1234567 0.25 0.25 0.8765432\n"
      "O2 O 0.1 0.2 0.3 1\n");
  ASSERT_EQ(cif.result, 0);
  cif.scene->update_atom_type(false);
  const std::string text = Export(*cif.scene);
  ShelxText back(text);
  ASSERT_EQ(back.result, 0);
  ASSERT_EQ(back.phase().sites_.size(), 4u);
  for (unsigned long i = 0; i < 4; i++)
    EXPECT_NEAR(back.site(i).occupancy_, cif.site(i).occupancy_, 1e-6) << i << "\n" << text;
  // A factor that five decimals give exactly keeps its five decimals (the
  // file gave no displacement value: U is the refinement's 0.05).
  EXPECT_NE(text.find("    10.50000    0.05000\n"), std::string::npos) << text;
}

TEST_F(ShelxFiles, ShelxWriterCustomSymmetry) {
  // Operators that match no table setting (a screw axis off the origin of
  // P 21) have no lattice letter: they are written as a primitive lattice
  // without inversion, every operator as a card, not as the "C" of the
  // name "Custom".
  ShelxText r("TITL c\nCELL 0.7 5 6 7 90 100 90\nLATT -1\nSYMM -X, 1/2+Y, 1/2-Z\nSFAC C\n"
              "C1 1 0.1 0.2 0.3 11 0.02\nEND\n");
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.phase().cell_.latticeId_, 0);
  r.scene->update_atom_type(false);
  const std::string text = Export(*r.scene);
  EXPECT_NE(text.find("\nLATT -1\nSYMM   -x, y+1/2, -z+1/2\nSFAC C\n"), std::string::npos) << text;
}

TEST_F(ShelxFiles, ShelxScatteringFactorCoefficientsNameNoElement) {
  // The long form of SFAC gives one element and its coefficients; element 2
  // is the one of the next card, not a number of the first.
  ShelxText r("TITL t\nCELL 0.7 5 5 5 90 90 90\n"
              "SFAC C 2.3100 20.8439 1.0200 10.2075 1.5886 0.5687 0.8650 51.6512 0.2156 =\n"
              "   0.0000 0.0000 0.0000 0.0000 1.0000 12.0110\nSFAC Cl\n"
              "CL1 2 0.1 0.2 0.3 11 0.02\nEND\n");
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.phase().sites_.size(), 1u);
  EXPECT_STREQ(r.site(0).symbol_, "Cl");
}

// Every table setting written as a SHELX file reads back with the same
// operators and the same group: the LATT letter and the cards are worked out
// from the operators, so R groups on rhombohedral axes (no centring) are
// written as primitive lattices, and groups whose inversion centre is off
// the origin list their operators as cards.
TEST_F(ShelxFiles, ShelxEveryTableSettingReadsBackWithItsOperators) {
  int settings = 0;
  for (int number = 1; number <= 230; number++) {
    for (int setting = 1; setting <= nSpgSetting[number - 1]; setting++) {
      const _SpaceGroup *sg = UnitCell::tableSetting(number, setting);
      ASSERT_NE(sg, nullptr);
      SCOPED_TRACE(std::to_string(number) + ":" + std::to_string(setting) + " " + sg->name_);
      ciftest::Read cif("data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
                        "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                        "_atom_site_fract_z\n_atom_site_type_symbol\nFe1 0.1 0.2 0.3 Fe\n");
      ASSERT_EQ(cif.result, 0);
      UnitCell &cell = cif.phase().cell_;
      float *p = cell.cellParam_;
      const bool rhombohedralAxes = sg->name_[0] == 'R' && sg->latticePoints_ == 1;
      if (rhombohedralAxes) {
        p[0] = p[1] = p[2] = 5.467f;
        p[3] = p[4] = p[5] = 53.74f;
      } else if (number >= 195) {
        p[0] = p[1] = p[2] = 5.0f;
      } else if (number >= 143) {
        p[0] = p[1] = 5.0f;
        p[5] = 120.0f;
      } else if (number >= 75) {
        p[0] = p[1] = 5.0f;
      }
      cell.latticeId_ = 1;
      cell.setSpgNumber(number, setting);
      cell.SetC2Ortho(cell.cellParam_);
      cell.createSymmetryOP();
      cif.scene->update_atom_type(false);
      TempDir dir;
      ASSERT_EQ(exportSHELXfile(dir / "out.ins", *cif.scene, 0), 0);
      Shelx back(dir / "out.ins");
      ASSERT_EQ(back.result, 0);
      UnitCell &read = back.phase().cell_;
      read.createSymmetryOP();
      // Settings with the same operators (cell choices and axis orders that
      // give one set) cannot be told apart by a file of operators: the
      // group and its operators are what must come back.
      EXPECT_EQ(read.spgNumber_, number) << ReadText(dir / "out.ins");
      ObjVector<MatrixD> a, b;
      for (auto [from, to] : {std::make_pair(&cell.ops_, &a), std::make_pair(&read.ops_, &b)})
        for (unsigned long i = 0; i < from->size(); i++) {
          Matrix4D *m = new Matrix4D;
          for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) (*m)(r, c) = (*(*from)[i])(r, c);
          ReduceTranslation(*m);
          to->add(m);
        }
      EXPECT_TRUE(sgtest::SameSet(a, b)) << a.size() << " operators written, " << b.size()
                                         << " read:\n" << ReadText(dir / "out.ins");
      settings++;
    }
  }
  EXPECT_EQ(settings, 739);
}

// Translations of symmetry cards written as decimals stand for the
// fractions they were rounded from: a unit of the last digit decides, and
// only numbers that stand alone as translations are read so.
TEST(ShelxSymmFractions, DecimalTranslations) {
  const char *cases[][2] = {
      {"-Y,X-Y,0.333+Z", "-Y,X-Y,8/24+Z"},
      {"-X+Y,-X,Z+0.6667", "-X+Y,-X,Z+16/24"},
      {"X,Y,Z+0.1667", "X,Y,Z+4/24"},
      {"X,Y,Z-0.8333", "X,Y,Z-20/24"},
      {"X+.125,Y,Z", "X+3/24,Y,Z"},
      // Cut rather than rounded, and two decimals: still within a unit.
      {"X,Y,Z+0.6666", "X,Y,Z+16/24"},
      {"X,Y,Z+0.33", "X,Y,Z+8/24"},
      {"X,Y,Z+1.3333", "X,Y,Z+32/24"},
      // Nearer to no multiple of 1/24 than a unit of the last digit.
      {"X,Y,Z+0.36", "X,Y,Z+0.36"},
      {"X,Y,Z+0.3340", "X,Y,Z+0.3340"},
      // One decimal tells no third from a quarter; whole fractions and
      // plain halves are read as they are.
      {"X,Y,Z+0.3", "X,Y,Z+0.3"},
      {"1/2+X,Y,2/3-Z", "1/2+X,Y,2/3-Z"},
      {"0.5+X,Y,Z", "0.5+X,Y,Z"},
      // Coefficients, divisions, exponents and digits of names are no
      // translations.
      {"0.50X,0.333*Y,Z", "0.50X,0.333*Y,Z"},
      {"X,Y,Z+1/0.333", "X,Y,Z+1/0.333"},
      {"X,Y,Z+0.333/2", "X,Y,Z+0.333/2"},
      {"X,Y,Z+3.33E-1", "X,Y,Z+3.33E-1"},
      {"X1.333,Y,Z", "X1.333,Y,Z"},
  };
  for (const auto &c : cases) EXPECT_EQ(ShelxSymmFractions(c[0]), c[1]) << c[0];
}

// Every table setting, with the translations of its cards written as
// decimals of three and of four digits (0.333, 0.1667), reads back as that
// group with its operators; the CIF written from such a file names the
// group and writes fractions, not "Custom" with "z+0.333".
TEST_F(ShelxFiles, ShelxDecimalTranslationsReadAsTheirGroup) {
  int settings = 0;
  for (int number = 1; number <= 230; number++) {
    for (int setting = 1; setting <= nSpgSetting[number - 1]; setting++) {
      const _SpaceGroup *sg = UnitCell::tableSetting(number, setting);
      ASSERT_NE(sg, nullptr);
      SCOPED_TRACE(std::to_string(number) + ":" + std::to_string(setting) + " " + sg->name_);
      ciftest::Read cif("data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
                        "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                        "_atom_site_fract_z\n_atom_site_type_symbol\nFe1 0.1 0.2 0.3 Fe\n");
      ASSERT_EQ(cif.result, 0);
      UnitCell &cell = cif.phase().cell_;
      float *p = cell.cellParam_;
      if (sg->name_[0] == 'R' && sg->latticePoints_ == 1) {
        p[0] = p[1] = p[2] = 5.467f;
        p[3] = p[4] = p[5] = 53.74f;
      } else if (number >= 195) {
        p[0] = p[1] = p[2] = 5.0f;
      } else if (number >= 143) {
        p[0] = p[1] = 5.0f;
        p[5] = 120.0f;
      } else if (number >= 75) {
        p[0] = p[1] = 5.0f;
      }
      cell.latticeId_ = 1;
      cell.setSpgNumber(number, setting);
      cell.SetC2Ortho(cell.cellParam_);
      cell.createSymmetryOP();
      cif.scene->update_atom_type(false);
      TempDir dir;
      ASSERT_EQ(exportSHELXfile(dir / "out.ins", *cif.scene, 0), 0);
      const std::string written = ReadText(dir / "out.ins");
      for (int decimals : {3, 4}) {
        // The fractions of the cards as decimals, rounded.
        std::string text;
        std::istringstream lines(written);
        for (std::string line; std::getline(lines, line);) {
          if (line.compare(0, 4, "SYMM") == 0) {
            // Each fraction n/d of the card as a decimal.
            std::string out;
            for (size_t i = 0; i < line.size();) {
              size_t j = i;
              while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) j++;
              size_t k = j + 1;
              while (j > i && j < line.size() && line[j] == '/' && k < line.size() &&
                     std::isdigit(static_cast<unsigned char>(line[k])))
                k++;
              if (j > i && k > j + 1) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.*f", decimals,
                              std::stod(line.substr(i, j - i)) / std::stod(line.substr(j + 1, k - j - 1)));
                out += buf;
                i = k;
              } else {
                out += line.substr(i, std::max<size_t>(j - i, 1));
                i += std::max<size_t>(j - i, 1);
              }
            }
            line = out;
          }
          text += line + "\n";
        }
        ShelxText back(text);
        ASSERT_EQ(back.result, 0) << text;
        UnitCell &read = back.phase().cell_;
        read.createSymmetryOP();
        EXPECT_EQ(read.spgNumber_, number) << text;
        EXPECT_NE(read.latticeId_, 0) << text;
        ObjVector<MatrixD> a, b;
        for (auto [from, to] : {std::make_pair(&cell.ops_, &a), std::make_pair(&read.ops_, &b)})
          for (unsigned long i = 0; i < from->size(); i++) {
            Matrix4D *m = new Matrix4D;
            for (int r = 0; r < 4; r++)
              for (int c = 0; c < 4; c++) (*m)(r, c) = (*(*from)[i])(r, c);
            ReduceTranslation(*m);
            to->add(m);
          }
        EXPECT_TRUE(sgtest::SameSet(a, b)) << text;
      }
      settings++;
    }
  }
  EXPECT_EQ(settings, 739);

  ShelxText p31("TITL p31\nCELL 0.71073 5 5 7 90 90 120\nLATT -1\nSYMM -Y, X-Y, 0.333+Z\n"
                "SYMM -X+Y, -X, 0.667+Z\nSFAC Si\nSI1 1 0.47 0 0 11 0.01\nHKLF 4\nEND\n");
  ASSERT_EQ(p31.result, 0);
  TempDir dir;
  ASSERT_EQ(exportCIFfile(dir / "p31.cif", *p31.scene), 0);
  const std::string cif = ReadText(dir / "p31.cif");
  EXPECT_NE(cif.find("_space_group_IT_number                 144\n"), std::string::npos) << cif;
  EXPECT_NE(cif.find("'-y, x-y, z+1/3'"), std::string::npos) << cif;
  EXPECT_EQ(cif.find("Custom"), std::string::npos) << cif;
}

// A coded value that refers to a free variable beyond those of the FVAR
// cards has no value: the record is refused, naming its line and the
// value, instead of taking the plain part of the code (1.0 for 21.0, 0.5
// for 480.5) as the value.
TEST_F(ShelxFiles, ShelxReferenceToAMissingFreeVariableIsRefused) {
  const std::string head = "TITL t\nCELL 0.7 5 5 5 90 90 90\nSFAC C\n";
  struct Case {
    const char *cards;
    const char *problem;  // empty: the file reads
  } cases[] = {
      {"FVAR 1.0\nC1 1 0.1 0.2 0.3 21.0 0.02\n", "Line 5, columns 18-21: the atom record C1 gives its occupancy as 21.0, "
                                                  "which refers to free variable 2, but the FVAR cards give 1 free variable."},
      {"C1 1 0.1 0.2 0.3 -21.0 0.02\n", "occupancy as -21.0, which refers to free variable 2, but the FVAR cards give 0 "
                                        "free variables."},
      {"FVAR 1.0 0.5\nC1 1 0.1 0.2 0.3 480.5 0.02\n", "free variable 48,"},
      {"FVAR 1.0 0.5\nC1 1 31.1 0.2 0.3 11.0 0.02\n", "gives its x as 31.1, which refers to free variable 3"},
      {"FVAR 1.0 0.5\nC1 1 0.1 0.2 0.3 11.0 61.0\n", "gives its Uiso as 61.0"},
      {"FVAR 1.0 0.5\nC1 1 0.1 0.2 0.3 11.0 0.02 0.02 =\n  0.02 0.0 0.0 31.0\n", "gives its U12 as 31.0"},
      // References within the cards, fixed values and riding hydrogens.
      {"FVAR 1.0 0.5\nC1 1 0.1 0.2 0.3 21.0 0.02\nC2 1 0.1 0.2 0.3 -21.0 -1.5\n", ""},
      {"FVAR 1.0\nFVAR 0.5 0.25\nC1 1 10.1 0.2 0.3 31.0 0.02\n", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cards);
    IO::ClearReadProblem();
    ShelxText r(head + c.cards + "HKLF 4\n");
    if (!*c.problem) {
      EXPECT_EQ(r.result, 0) << IO::ReadProblem();
      continue;
    }
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(IO::ReadProblem().find(c.problem), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// A site whose file gave no isotropic value gets U = 0.05, the value a
// refinement starts from, written out (readers other than the refinement
// program need a number in every record), and the file and a message name
// such sites; it is not written as the drawn stand-in U = 1.
TEST_F(ShelxFiles, ShelxWriterWritesTheDefaultForAnUnknownIsotropicValue) {
  ciftest::Read cif(
      "data_u\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
      "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
      "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
      "Fe1 Fe 0.1 0.2 0.3 ?\nO1 O 0.4 0.5 0.6 0.02\n");
  ASSERT_EQ(cif.result, 0);
  ASSERT_TRUE(cif.site(0).flags_ & kSiteIsoNotGiven);
  cif.scene->update_atom_type(false);
  OutputCapture capture;
  const std::string text = Export(*cif.scene);
  const std::string said = OutputCapture::out();
  EXPECT_NE(text.find("\nREM U = 0.05 stands for an unknown value: Fe1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nFe1   1    0.100000    0.200000    0.300000    11.00000    0.05000\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nO1    2    0.400000    0.500000    0.600000    11.00000    0.02000\n"),
            std::string::npos)
      << text;
  EXPECT_NE(said.find("U = 0.05 A^2, where a refinement starts: Fe1\n"), std::string::npos) << said;
  ShelxText back(text);
  ASSERT_EQ(back.result, 0);
  ASSERT_EQ(back.phase().sites_.size(), 2u);
  EXPECT_NEAR(back.site(0).isoDisp_, 0.05, 1e-7);
  EXPECT_NEAR(back.site(1).isoDisp_, 0.02, 1e-7);
}

// The cell card keeps the digits each parameter was read with, or those
// its uncertainty gives it; no float noise (101.234001) is added.
TEST_F(ShelxFiles, ShelxWriterCellKeepsTheDigitsItWasReadWith) {
  ciftest::Read cif(
      "data_c\n_cell_length_a 5.4309(12)\n_cell_length_b 6.20\n_cell_length_c 7.1\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 101.234\n_cell_angle_gamma 90\n"
      "_symmetry_space_group_name_H-M 'P 1 2/m 1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
      "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\nO1 0.1 0.2 0.3 0.01\n");
  ASSERT_EQ(cif.result, 0);
  cif.scene->update_atom_type(false);
  const std::string text = Export(*cif.scene);
  EXPECT_NE(text.find("\nCELL 0.71075 5.4309 6.20 7.1 90 101.234 90\nZERR 1 0.0012 0 0 0 0 0\n"),
            std::string::npos)
      << text;
  ShelxText back(text);
  ASSERT_EQ(back.result, 0);
  for (int k = 0; k < 6; k++) EXPECT_EQ(back.phase().cell_.cellParam_[k], cif.phase().cell_.cellParam_[k]) << k;
}
