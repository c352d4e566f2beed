// Reading VASP structure files: scale factors, names, coordinate modes, one
// structure per POSCAR or CHGCAR-type file and many per collection.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/commands/ExportData.h"
#include "core/document/Document.h"
#include "core/formats/ElementFromLabel.h"
#include "core/formats/SimTestUtil.h"
#include "core/formats/VaspRead.h"
#include "support/FileText.h"
#include "support/ReferenceBlocks.h"

namespace {

using simtest::SceneHolder;

class VaspRead : public simtest::SimTest {};

// The text read from memory as the file at `path`: the OUTCAR beside it and
// its name count as for the file.
int ReadVasp(const std::string &path, const std::string &text, Scene &scene) {
  return simtest::ReadFromText(
      text, [&](FILE *file, Scene &s) { return readVASPstream(file, path, s); }, scene);
}

// Column j of the phase's lattice matrix.
void ExpectVector(const Crystal &p, int j, double x, double y, double z) {
  EXPECT_NEAR(p.cell_.c2o_(0, j), x, 1e-9);
  EXPECT_NEAR(p.cell_.c2o_(1, j), y, 1e-9);
  EXPECT_NEAR(p.cell_.c2o_(2, j), z, 1e-9);
}

TEST_F(VaspRead, ScaleFactorsActOnCartesianAxes) {
  // Vectors that lie along no axis: three factors scale the x, y and z
  // components of every vector (not vector a by the first, b by the
  // second, c by the third). The Cartesian atom is 0.5 a + 0.25 b as
  // written, so it stays there whatever the factors.
  const std::string body = " 3 1 0\n 0 4 1\n 1 0 5\nSi\n1\nCartesian\n 1.5 1.5 0.25\n";
  SceneHolder h(kFormatPoscar);
  ASSERT_EQ(ReadVasp(dir_ / "POSCAR", "axes\n 1.0 2.0 3.0\n" + body, *h.scene), 0);
  const Crystal &p = h.phase();
  ExpectVector(p, 0, 3, 2, 0);
  ExpectVector(p, 1, 0, 8, 3);
  ExpectVector(p, 2, 1, 0, 15);
  EXPECT_NEAR(p.cell_.cellParam_[0], std::sqrt(13.0), 1e-5);
  EXPECT_NEAR(p.cell_.cellParam_[1], std::sqrt(73.0), 1e-5);
  EXPECT_NEAR(p.cell_.cellParam_[2], std::sqrt(226.0), 1e-5);
  EXPECT_NEAR(p.sites_[0]->xyz_[0], 0.5, 1e-6);
  EXPECT_NEAR(p.sites_[0]->xyz_[1], 0.25, 1e-6);
  EXPECT_NEAR(p.sites_[0]->xyz_[2], 0.0, 1e-6);

  struct {
    const char *scale;
    double edge;  // of a unit cube
  } cubes[] = {{" 2.0\n", 2.0}, {" -125\n", 5.0}, {" 2.0 2.0 2.0\n", 2.0}, {" 1.5 7\n", 1.5}};
  for (const auto &c : cubes) {
    SCOPED_TRACE(c.scale);
    SceneHolder g(kFormatPoscar);
    const std::string text = std::string("cube\n") + c.scale + " 1 0 0\n 0 1 0\n 0 0 1\n1\nDirect\n0 0 0\n";
    ASSERT_EQ(ReadVasp(dir_ / "POSCAR", text, *g.scene), 0);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(g.phase().cell_.cellParam_[k], c.edge, 1e-5);
  }
}

TEST_F(VaspRead, NamesFromTheFileFromOutcarOrXX) {
  const std::string v4 = "t\n1.0\n 4 0 0\n 0 4 0\n 0 0 4\n 1 2\nDirect\n0 0 0\n0.5 0.5 0.5\n0.5 0 0\n";
  const std::string outcar = " POTCAR:    PAW_PBE Fe_pv 06Sep2000\n POTCAR:    PAW_PBE O 08Apr2002\n";
  {
    // No names line, a title that names nothing and nothing beside the
    // file: two species of their own, X1 and X2 (X11, X21, X22), and the
    // user is told that the atoms got no element.
    SceneHolder h(kFormatPoscar);
    OutputCapture::out().clear();
    ASSERT_EQ(ReadVasp(dir_ / "POSCAR", "a melt" + v4.substr(1), *h.scene), 0);
    ASSERT_EQ(h.phase().sites_.size(), 3u);
    EXPECT_STREQ(h.site(0).symbol_, "X1");
    EXPECT_STREQ(h.site(1).symbol_, "X2");
    EXPECT_STREQ(h.site(0).label_, "X11");
    EXPECT_STREQ(h.site(2).label_, "X22");
    EXPECT_NE(OutputCapture::out().find("2 species have no names"), std::string::npos) << OutputCapture::out();
    EXPECT_NE(OutputCapture::out().find("3 atoms were named X1 and X2"), std::string::npos) << OutputCapture::out();
  }
  {
    // An OUTCAR that names only the first species: the second is XX, and
    // said so.
    dir_.Write("OUTCAR", outcar.substr(0, outcar.find('\n') + 1));
    SceneHolder h(kFormatPoscar);
    OutputCapture::out().clear();
    ASSERT_EQ(ReadVasp(dir_ / "POSCAR", v4, *h.scene), 0);
    EXPECT_STREQ(h.site(0).symbol_, "Fe");
    EXPECT_STREQ(h.site(1).symbol_, "XX");
    EXPECT_NE(OutputCapture::out().find("1 species has no names"), std::string::npos) << OutputCapture::out();
    EXPECT_NE(OutputCapture::out().find("2 atoms were named XX"), std::string::npos) << OutputCapture::out();
  }
  {
    dir_.Write("OUTCAR", outcar);
    SceneHolder h(kFormatPoscar);
    OutputCapture::out().clear();
    ASSERT_EQ(ReadVasp(dir_ / "POSCAR", v4, *h.scene), 0);
    EXPECT_STREQ(h.site(0).symbol_, "Fe");
    EXPECT_STREQ(h.site(0).label_, "Fe1");
    EXPECT_STREQ(h.site(1).symbol_, "O");
    EXPECT_STREQ(h.site(2).label_, "O2");
    EXPECT_EQ(OutputCapture::out().find("XX"), std::string::npos) << OutputCapture::out();
  }
  {
    // A names line with fewer names than species leaves atoms without an
    // element: the file is refused (the OUTCAR beside it is not asked).
    SceneHolder h(kFormatPoscar);
    IO::ClearReadProblem();
    const std::string named = "t\n1.0\n 4 0 0\n 0 4 0\n 0 0 4\n Si\n 1 2\nDirect\n0 0 0\n0.5 0.5 0.5\n0.5 0 0\n";
    EXPECT_EQ(ReadVasp(dir_ / "POSCAR", named, *h.scene), -1);
    EXPECT_NE(IO::ReadProblem().find("names 1 species"), std::string::npos) << IO::ReadProblem();
    IO::ClearReadProblem();
  }
}

// The older layout has no line of names: its writers name the species
// after the coordinates of each atom line, or on the title line. The names
// come from there (the atom lines first), and XX only when neither names
// them; these files once read as XX atoms although they name every one.
TEST_F(VaspRead, NamesOfTheOlderLayoutFromTheAtomLinesOrTheTitle) {
  const std::string lattice = "1.0\n 4 0 0\n 0 4 0\n 0 0 4\n";
  const struct {
    std::string title, counts, atoms;
    const char *first, *second;  // the elements of the two species; XX for none
  } cases[] = {
      {"Mg O", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "Mg", "O"},
      {"Mg12 O12", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "Mg", "O"},
      {" Fe2O3 ", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "Fe", "O"},
      {"NaCl", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "Na", "Cl"},
      // Words that name no element are passed over: a comment mark, words
      // of text, and those that begin like a symbol ("Cubic": Cu, then
      // text).
      {"Mg O melt", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "Mg", "O"},
      {"# Mn12 O12", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "Mn", "O"},
      {"# Cubic BN", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "B", "N"},
      {"Si O quartz", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "Si", "O"},
      {"relaxed Fe2O3, run 4", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "Fe", "O"},
      // Too few or too many names: the title is free text.
      {"Mg", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "X1", "X2"},
      {"Mg O Si", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "X1", "X2"},
      {"I made Mg O", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "X1", "X2"},
      // Words that only look like symbols: capitals alone beyond two
      // letters (HCP would be H C P, SCF S C F), a word that names an
      // element twice (CoCo), a space-group symbol, and words that name
      // none ("POSCAR": A and R are no symbols).
      {"MGO", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "X1", "X2"},
      {"HCP", " 1 2 1\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n0 0.5 0\n", "X1", "X2"},
      {"SCF run, Si O", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "Si", "O"},
      {"CoCo", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "X1", "X2"},
      {"P2_1/m Si O", " 1 2\nDirect\n", "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n", "Si", "O"},
      {"POSCAR generated by cell class", " 1 2 1 1 1\nDirect\n",
       "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n0 0.5 0\n0 0 0.5\n0.5 0.5 0\n", "X1", "X2"},
      // The atom lines name the species, before a title that names others.
      {"Mg O", " 1 2\nDirect\n", "0 0 0 Fe\n0.5 0.5 0.5 P\n0.5 0 0 P\n", "Fe", "P"},
      {"t", " 1 2\nDirect\n", "0 0 0 ! Fe1\n0.5 0.5 0.5 ! p\n0.5 0 0 ! P2\n", "Fe", "P"},
      // After the flags of selective dynamics; F there is a flag, and the
      // word after three flags fluorine.
      {"t", " 1 2\nSelective dynamics\nDirect\n", "0 0 0 T T F Na\n0.5 0.5 0.5 F F F F\n0.5 0 0 T T T F\n",
       "Na", "F"},
      // Atom lines that name two elements for one species, or name only
      // some atoms, name none: the title decides.
      {"Mg O", " 1 2\nDirect\n", "0 0 0 Fe\n0.5 0.5 0.5 P\n0.5 0 0 S\n", "Mg", "O"},
      {"Mg O", " 1 2\nDirect\n", "0 0 0 Fe\n0.5 0.5 0.5 P\n0.5 0 0\n", "Mg", "O"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title + " / " + c.atoms);
    SceneHolder h(kFormatPoscar);
    OutputCapture::out().clear();
    ASSERT_EQ(ReadVasp(dir_ / "POSCAR", c.title + "\n" + lattice + c.counts + c.atoms, *h.scene), 0)
        << IO::ReadProblem();
    ASSERT_GE(h.phase().sites_.size(), 3u);
    EXPECT_STREQ(h.site(0).symbol_, c.first);
    EXPECT_STREQ(h.site(1).symbol_, c.second);
    EXPECT_STREQ(h.site(2).symbol_, c.second);
    EXPECT_EQ(std::string(h.site(2).label_), std::string(c.second) + "2");
    EXPECT_EQ(OutputCapture::out().find("were named X1 ") == std::string::npos, std::string(c.first) != "X1")
        << OutputCapture::out();
  }
}

// Files of the older layout as ase (the species on the title line) and
// pymatgen (each atom line ending with its element) write them
// (tools/fixtures/make_vasp4_fixtures.py): the elements and positions that
// those libraries read back.
TEST_F(VaspRead, OlderLayoutAsAseAndPymatgenWriteIt) {
  struct Ref {
    std::vector<std::string> elements;
    std::vector<std::array<double, 3>> frac;
  };
  const std::string dir = std::string(NORIX_TEST_DATA_DIR) + "formats/vasp4/";
  const auto reference =
      ReadReferenceBlocks<Ref>(dir + "reference.txt", [](Ref &r, const std::string &key, std::istream &ls) {
        if (key != "atom") return;
        std::string e;
        std::array<double, 3> f{};
        ls >> e >> f[0] >> f[1] >> f[2];
        r.elements.push_back(e);
        r.frac.push_back(f);
      });
  ASSERT_EQ(reference.size(), 2u);
  for (const auto &entry : reference) {
    SCOPED_TRACE(entry.first);
    SceneHolder h(kFormatPoscar);
    OutputCapture::out().clear();
    ASSERT_EQ(readVASPfile(dir + entry.first, *h.scene), 0) << IO::ReadProblem();
    ASSERT_EQ(h.phase().sites_.size(), entry.second.frac.size());
    for (size_t i = 0; i < entry.second.frac.size(); i++) {
      EXPECT_EQ(std::string(h.site(i).symbol_), entry.second.elements[i]) << i;
      for (int k = 0; k < 3; k++) EXPECT_NEAR(h.site(i).xyz_[k], entry.second.frac[i][k], 1e-6) << i;
    }
    EXPECT_EQ(OutputCapture::out().find("XX"), std::string::npos) << OutputCapture::out();
  }
}

// Species that no file named are XX, or X1, X2, ... where there are
// several; this system writes them as such (the POSCAR names line, the CIF
// type X of a dummy atom, which ase and pymatgen read as one where they
// refuse "Xx", or its own X1, X2), and what it writes it reads back: both
// were refused ("names no element").
TEST_F(VaspRead, UnnamedSpeciesWrittenReadBack) {
  SceneHolder h(kFormatPoscar);
  ASSERT_EQ(ReadVasp(dir_ / "POSCAR",
                     "t\n1.0\n 4 0 0\n 0 4 0\n 0 0 4\n 1 2\nDirect\n0 0 0\n"
                     "0.5 0.5 0.5\n0.25 0 0\n",
                     *h.scene),
            0);
  h.scene->update_atom_type(false);
  h.scene->Build(nullptr, 0);
  for (const char *name : {"back.cif", "back.vasp"}) {
    SCOPED_TRACE(name);
    const std::string out = dir_ / name;
    ASSERT_TRUE(export_data(check_format_out(out.c_str(), 0), 0, out, *h.scene, 0));
    if (std::string(name) == "back.cif") {
      const std::string text = ReadText(out);
      EXPECT_NE(text.find(" X1\n"), std::string::npos) << text;
      EXPECT_NE(text.find(" X2\n"), std::string::npos) << text;
      EXPECT_EQ(text.find("Xx"), std::string::npos) << text;
    }
    SceneHolder back(kFormatNative);
    back.scene->filePath_ = out;
    IO::ClearReadProblem();
    ASSERT_EQ(ReadFile(*back.scene), 0) << IO::ReadProblem();
    ASSERT_EQ(back.phase().sites_.size(), 3u);
    for (unsigned long i = 0; i < 3; i++) {
      EXPECT_TRUE(IsPlaceholderSpecies(back.site(i).symbol_)) << back.site(i).symbol_;
      EXPECT_STREQ(back.site(i).symbol_, h.site(i).symbol_);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(back.site(i).xyz_[k], h.site(i).xyz_[k], 1e-6);
    }
  }
  IO::ClearReadProblem();
}

TEST_F(VaspRead, SelectiveDynamicsWithCartesianCoordinates) {
  SceneHolder h(kFormatPoscar);
  const std::string text =
      "sd\n2.0\n 5 0 0\n 0 5 0\n 0 0 5\n Na Cl\n 1 1\nSelective dynamics\n Cartesian\n"
      " 0 0 0 T T F\n 2.5 2.5 2.5 F F F\n";
  ASSERT_EQ(ReadVasp(dir_ / "POSCAR", text, *h.scene), 0);
  ASSERT_EQ(h.phase().sites_.size(), 2u);
  EXPECT_NEAR(h.phase().cell_.cellParam_[0], 10.0, 1e-5);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(h.site(1).xyz_[k], 0.5, 1e-6);
  EXPECT_STREQ(h.site(1).label_, "Cl1");
}

TEST_F(VaspRead, OneStructurePerPoscarOrChargeDensity) {
  // What follows the atoms (a CONTCAR's velocities, a CHGCAR's grid) would
  // read as a further block of title, scale, lattice and counts; it makes
  // no further phase.
  const std::string head =
      "t\n1.0\n 4 0 0\n 0 4 0\n 0 0 4\n Si\n 4\nDirect\n0 0 0\n0.5 0.5 0.5\n0.5 0 0\n0 0.5 0\n";
  const std::string velocities = "\n 0.1 0.2 0.3\n 0.4 0.1 0.0\n 0.0 0.3 0.1\n 0.2 0.0 0.5\n";
  std::string grid = "\n 4 4 4\n";
  for (int i = 0; i < 64; i++) {
    char v[32];
    std::snprintf(v, sizeof v, " %17.11E", 0.1 + ((i * 7) % 11) / 10.0 + i / 100.0);
    grid += v;
    if (i % 5 == 4) grid += "\n";
  }
  grid += "\n";
  const std::string tails[] = {"", "\n", velocities};
  for (const std::string &tail : tails) {
    SCOPED_TRACE(tail);
    SceneHolder h(kFormatPoscar);
    ASSERT_EQ(ReadVasp(dir_ / "CONTCAR", head + tail, *h.scene), 0);
    EXPECT_EQ(h.phases(), 1u);
    EXPECT_EQ(h.phase().sites_.size(), 4u);
  }
  SceneHolder h(kFormatVasp);
  ASSERT_EQ(readVASPfile(dir_.Write("CHGCAR", head + grid), *h.scene), 0);
  EXPECT_EQ(h.phases(), 1u);
  EXPECT_EQ(h.phase().sites_.size(), 4u);
  EXPECT_TRUE(h.phase().contentFlags_ & Crystal::HAS_GRID);

  // A grid cut short (by a value, by its last line, or before it begins in
  // a file whose name says it holds one), or counts it does not fill, make
  // the file damaged; it once read as the structure alone. A ".vasp" file
  // may end after its atoms.
  const size_t lastLine = grid.rfind('\n', grid.size() - 3) + 1;
  std::string raised = grid;
  raised.replace(raised.find(" 4 4 4"), 6, " 5 4 4");
  const struct {
    const char *name;
    std::string text;
    int result;
  } cases[] = {
      {"CHGCAR", head + grid.substr(0, grid.size() - 4), -1},
      {"CHGCAR", head + grid.substr(0, lastLine), -1},
      {"CHGCAR", head + raised, -1},
      {"LOCPOT", head + "\n", -1},
      {"a.vasp", head + grid.substr(0, lastLine), -1},
      {"a.vasp", head, 0},
      {"a.vasp", head + velocities, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + "\n" + c.text);
    SceneHolder cut(kFormatVasp);
    EXPECT_EQ(ReadVasp(dir_ / c.name, c.text, *cut.scene), c.result);
  }
}

TEST_F(VaspRead, EveryGridRowButTheLastHoldsTheSameNumberOfValues) {
  // Two grids one after the other, as a spin-polarised file holds them: a
  // row cut short in the first grid would take its missing values from the
  // rows below and at last from the second grid's counts and values. Every
  // VASP grid file is read by the same rule: the rows of a grid hold as
  // many values as its first row, only the last row may hold fewer, and the
  // grid's last value ends a row.
  const std::string head =
      "t\n1.0\n 4 0 0\n 0 4 0\n 0 0 4\n Si\n 1\nDirect\n0 0 0\n";
  auto grid = [](int perRow, int total) {
    std::string g = "\n 3 3 3\n";
    for (int i = 0; i < total; i++) {
      char v[32];
      std::snprintf(v, sizeof v, " %.5E", 0.5 + i / 100.0);
      g += v;
      if (i % perRow == perRow - 1 || i == total - 1) g += "\n";
    }
    return g;
  };
  const std::string good = grid(10, 27), second = grid(10, 27);
  // The first grid with its second row cut short by one value, its last
  // row cut short, and a value too many on its last row.
  std::string midCut = good, lastCut = good, extra = good;
  const size_t row2 = midCut.find('\n', midCut.find('\n', midCut.find('\n', 1) + 1) + 1);
  midCut.erase(midCut.rfind(' ', row2 - 1), row2 - midCut.rfind(' ', row2 - 1));
  lastCut.erase(lastCut.rfind(' ', lastCut.size() - 2), lastCut.size() - 1 - lastCut.rfind(' ', lastCut.size() - 2));
  extra.insert(extra.size() - 1, " 1.00000E+00");
  const struct {
    std::string grid;
    int result;
  } cases[] = {
      {good + second, 0},
      {grid(5, 27) + second, 0},
      {grid(1, 27), 0},
      {grid(27, 27), 0},
      {midCut + second, -1},
      {lastCut + second, -1},
      {extra + second, -1},
      {midCut, -1},
  };
  for (const char *name : {"ELFCAR", "LOCPOT", "CHGCAR", "PARCHG", "AECCAR0", "CHG"}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(name) + "\n" + c.grid);
      SceneHolder h(kFormatVasp);
      IO::ClearReadProblem();
      EXPECT_EQ(ReadVasp(dir_ / name, head + c.grid, *h.scene), c.result);
      if (c.result == 0) {
        EXPECT_TRUE(h.phase().contentFlags_ & Crystal::HAS_GRID);
      } else {
        EXPECT_NE(IO::ReadProblem().find("Line "), std::string::npos) << IO::ReadProblem();
      }
      IO::ClearReadProblem();
    }
  }
}

TEST_F(VaspRead, CollectionAsksForNamesOnceAndShowsTheFirstPhase) {
  std::string text;
  for (int b = 0; b < 3; b++)
    text += "block " + std::to_string(b) + "\n1.0\n 4 0 0\n 0 4 0\n 0 0 " + std::to_string(4 + b) +
            "\n 1 1\nDirect\n0 0 0\n0.5 0.5 0.5\n";
  OutputCapture::answers().push_back("Mg O");
  SceneHolder h(kFormatPoscars);
  ASSERT_EQ(ReadVasp(dir_ / "POSCARS", text, *h.scene), 0);
  ASSERT_EQ(OutputCapture::prompts().size(), 1u);
  EXPECT_EQ(OutputCapture::prompts()[0], "Input names of 2 elements separated with spaces");
  ASSERT_EQ(h.phases(), 3u);
  for (unsigned long p = 0; p < 3; p++) {
    EXPECT_EQ(h.phase(p).title_, "block " + std::to_string(p));
    EXPECT_NEAR(h.phase(p).cell_.cellParam_[2], 4.0 + p, 1e-5);
    EXPECT_STREQ(h.site(0, p).symbol_, "Mg");
    EXPECT_STREQ(h.site(1, p).label_, "O1");
    EXPECT_EQ((h.phase(p).displayMask_ & Crystal::SHOW_PHASE) != 0, p == 0);
  }
  EXPECT_EQ(OutputCapture::out().find("XX"), std::string::npos) << OutputCapture::out();

  // The question answered with nothing: every species of every block is
  // XX, and one line says so for the whole file.
  OutputCapture::out().clear();
  SceneHolder none(kFormatPoscars);
  ASSERT_EQ(ReadVasp(dir_ / "POSCARS", text, *none.scene), 0);
  EXPECT_STREQ(none.site(1, 2).symbol_, "X2");
  EXPECT_NE(OutputCapture::out().find("2 species have no names"), std::string::npos) << OutputCapture::out();
  EXPECT_NE(OutputCapture::out().find("6 atoms were named X1 and X2"), std::string::npos) << OutputCapture::out();
}

TEST_F(VaspRead, TruncatedAndHostileFiles) {
  struct {
    const char *text;
    int result;
    unsigned long sites;
  } cases[] = {
      {"", -1, 0},
      {"t\n1.0\n 4 0 0\n 0 4 0\n", -1, 0},                      // ends inside the lattice
      {"t\nx\n 4 0 0\n 0 4 0\n 0 0 4\n 1\nD\n0 0 0\n", -1, 0},  // no scale
      {"t\n1.0\n 4 0 0\n 0 4 0\n 0 0 0\n 1\nD\n0 0 0\n", -1, 0},  // no volume
      {"t\n1.0\n 4 0 0\n 0 4 0\n 0 0 4\n 1000000000\nD\n0 0 0\n", -1, 0},  // count the file cannot hold
      {"t\n1.0\n 4 0 0\n 0 4 0\n 0 0 4\n -2\nD\n0 0 0\n", -1, 0},
      // A species of no atoms left its atom line to the next species.
      {"t\n1.0\n 4 0 0\n 0 4 0\n 0 0 4\n Si O\n 1 0\nD\n0 0 0\n0.5 0.5 0.5\n", -1, 0},
      // Atoms that end before the count, or a coordinate that is no finite
      // number, make the file unreadable (it once read with the atoms left).
      {"t\n1.0\n 4 0 0\n 0 4 0\n 0 0 4\n 3\nD\n0 0 0\n0.5 0.5 0.5\n", -1, 0},
      {"t\n1.0\n 4 0 0\n 0 4 0\n 0 0 4\n 2\nD\n0 0 0\n0.5 nan 0.5\n", -1, 0},
      {"t\n1.0\n 4 0 0\n 0 4 0\n 0 0 4\n 2\nD\n0 0 0\n0.5 1e308 0.5\n", -1, 0},
      {"t\n1.0\n 4 0 0\n 0 4 0\n 0 0 4\n", 0, 0},  // a lattice and nothing else
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatPoscar);
    EXPECT_EQ(ReadVasp(dir_ / "POSCAR", c.text, *h.scene), c.result);
    ASSERT_GE(h.phases(), 1u);
    if (c.result == 0) {
      EXPECT_EQ(h.phase().sites_.size(), c.sites);
    }
  }
  SceneHolder h(kFormatPoscar);
  EXPECT_EQ(readVASPfile(dir_ / "missing", *h.scene), -4);
}

}  // namespace
