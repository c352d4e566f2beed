// Reading the atoms of Gaussian cube files, GAMESS inputs (placed in the
// box of their grid file) and FEFF inputs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/formats/CubeRead.h"
#include "core/formats/FeffRead.h"
#include "core/formats/GamessRead.h"
#include "core/formats/SimTestUtil.h"
#include "core/util/IO.h"

namespace {

using simtest::SceneHolder;

class CubeRead : public simtest::SimTest {};
class GamessRead : public simtest::SimTest {};
class FeffRead : public simtest::SimTest {};

// The texts read from memory by the stream entries as the files at `path`
// (the GAMESS grid file is the one beside it).
int ReadCube(const std::string &path, const std::string &text, Scene &scene) {
  return simtest::ReadFromText(
      text, [&](FILE *file, Scene &s) { return readCUBEstream(file, path, s); }, scene);
}
int ReadGamess(const std::string &path, const std::string &text, Scene &scene) {
  return simtest::ReadFromText(
      text, [&](FILE *file, Scene &s) { return readGAMESSstream(file, path, s); }, scene);
}

std::string Cube(int natoms) {
  std::string s = "water\ncomment\n";
  s += std::to_string(natoms) + " -1.0 -2.0 -3.0\n 2 0.5 0 0\n 2 0 0.5 0\n 2 0 0 0.5\n";
  s += " 8 8.0 -1.0 -2.0 -2.0\n 1 1.0 -1.0 -0.5 -3.5\n 1 1.0 -1.0 -3.5 -3.5\n";
  if (natoms < 0) s += " 1 5\n";
  for (int i = 0; i < 8; i++) s += " " + std::to_string(i * 0.25) + "\n";
  return s;
}

TEST_F(CubeRead, AtomsGoBesideTheGridRelativeToItsOrigin) {
  for (int natoms : {3, -3}) {
    SCOPED_TRACE(natoms);
    SceneHolder h(kFormatCube);
    ASSERT_EQ(readCUBEfile(dir_.Write("w.cube", Cube(natoms)), *h.scene), 0);
    ASSERT_EQ(h.phases(), 2u);
    EXPECT_TRUE(h.phase(0).contentFlags_ & Crystal::HAS_GRID);
    const Crystal &m = h.phase(1);
    EXPECT_LT(m.cell_.latticeId_, 0);
    EXPECT_EQ(m.title_, "water");
    ASSERT_EQ(m.sites_.size(), 3u);
    const char *labels[] = {"O1", "H1", "H2"};
    for (int i = 0; i < 3; i++) EXPECT_STREQ(m.sites_[i]->label_, labels[i]);
    EXPECT_NEAR(m.sites_[0]->xyz_[0], 0.0, 1e-6);
    EXPECT_NEAR(m.sites_[0]->xyz_[2], 0.5291772, 1e-6);
    EXPECT_NEAR(m.sites_[1]->xyz_[1], 1.5 * 0.5291772, 1e-6);
    EXPECT_NEAR(m.sites_[2]->xyz_[2], -0.5 * 0.5291772, 1e-6);
  }
}

TEST_F(CubeRead, AtomCountLargerThanTheFile) {
  SceneHolder h(kFormatCube);
  std::string text = Cube(3);
  text.replace(0, text.find('\n', 16), "water\ncomment\n999999999 -1.0 -2.0 -3.0");
  EXPECT_EQ(ReadCube(dir_ / "w.cube", text, *h.scene), -1);
  EXPECT_EQ(h.phases(), 1u);
}

// A cube file always holds its grid: one whose grid is cut short (the last
// value, the last value's line, an atom count raised by one that takes a
// value line, a negative count that takes one more line) is damaged. It
// once read as the molecule alone, the grid silently gone.
TEST_F(CubeRead, GridsCutShortAreRefused) {
  const std::string whole = Cube(3);
  const size_t lastLine = whole.rfind('\n', whole.size() - 2) + 1;
  std::string raised = whole, negative = whole;
  raised.replace(raised.find("3 -1.0"), 1, "4");
  negative.replace(negative.find("3 -1.0"), 1, "-3");
  const std::string texts[] = {whole.substr(0, lastLine), whole.substr(0, lastLine) + " -",
                               raised, negative};
  for (const std::string &text : texts) {
    SCOPED_TRACE(text);
    SceneHolder h(kFormatCube);
    IO::ClearReadProblem();
    EXPECT_EQ(ReadCube(dir_ / "w.cube", text, *h.scene), -1);
    EXPECT_NE(IO::ReadProblem().find("grid"), std::string::npos);
    EXPECT_FALSE(h.phase(0).contentFlags_ & Crystal::HAS_GRID);
  }
  IO::ClearReadProblem();
}

// A value more than the counts take, at the end or in the middle (where it
// puts every later value one point off), refuses the file naming the line
// where the values run past the counts; it once read, the last value
// dropped.
TEST_F(CubeRead, GridsOfAValueTooManyAreRefusedNamingTheLine) {
  const std::string whole = Cube(3);
  std::string middle = whole;
  middle.replace(middle.find(" 0.250000\n"), 10, " 0.250000 9.0\n");
  const struct {
    const char *name;
    std::string text;
    long line;
  } cases[] = {{"at the end", whole + " 2.0\n", 18}, {"in the middle", middle, 17}, {"a row more", whole + "\n 1 2 3\n", 19}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SceneHolder h(kFormatCube);
    IO::ClearReadProblem();
    EXPECT_EQ(ReadCube(dir_ / "w.cube", c.text, *h.scene), -1);
    EXPECT_EQ(IO::ReadProblem().rfind("Line " + std::to_string(c.line) + ":", 0), 0u) << IO::ReadProblem();
    EXPECT_FALSE(h.phase(0).contentFlags_ & Crystal::HAS_GRID);
  }
  IO::ClearReadProblem();
}

// An atom line is the atomic number, the charge and x, y, z: one without
// the charge (read one field off) or with a word more is refused naming
// its line.
TEST_F(CubeRead, AtomLinesOfOtherThanFiveNumbersAreRefusedNamingTheLine) {
  const struct {
    const char *name, *from, *to;
  } cases[] = {{"no charge", " 1 1.0 -1.0 -0.5 -3.5\n", " 1 -1.0 -0.5 -3.5\n"},
               {"a number more", " 1 1.0 -1.0 -0.5 -3.5\n", " 1 1.0 -1.0 -0.5 -3.5 0.1\n"},
               {"a word more", " 1 1.0 -1.0 -0.5 -3.5\n", " 1 1.0 -1.0 -0.5 -3.5 H\n"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Cube(3);
    text.replace(text.find(c.from), std::strlen(c.from), c.to);
    SceneHolder h(kFormatCube);
    IO::ClearReadProblem();
    EXPECT_EQ(ReadCube(dir_ / "w.cube", text, *h.scene), -1);
    EXPECT_EQ(IO::ReadProblem().rfind("Line 8:", 0), 0u) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// A grid file of n points of `step` angstrom per axis from `origin`.
std::string Mmp(int n, double step, double origin) {
  std::string s = "grid\n " + std::to_string(n) + " " + std::to_string(n) + " " + std::to_string(n) + "\n";
  s += " " + std::to_string(origin) + " " + std::to_string(origin) + " " + std::to_string(origin) + "\n";
  s += " " + std::to_string(step) + " " + std::to_string(step) + " " + std::to_string(step) + "\n";
  for (long i = 0; i < (long)n * n * n; i++) s += "0.5\n";
  return s;
}

TEST_F(GamessRead, AtomsInTheBoxOfTheGrid) {
  // Point group C1 has no line after it: the first atom is an atom. Other
  // groups have one (blank here) before the atoms.
  const char *inputs[] = {
      " $CONTRL RUNTYP=ENERGY $END\n $DATA\nwater\nC1\nO 8.0 5.0 5.0 6.0\n"
      "H 1.0 5.0 5.76 5.4\nH 1.0 5.0 4.24 5.4\n $END\n",
      " $DATA\nwater\nCNV 2\n\nOXYGEN 8.0 5.0 5.0 6.0\nHYDROGEN 1.0 5.0 5.76 5.4\n"
      "HYDROGEN 1.0 5.0 4.24 5.4\n $END\n",
  };
  for (const char *input : inputs) {
    SCOPED_TRACE(input);
    dir_.Write("w.mmp", Mmp(50, 0.2, 0.0));
    SceneHolder h(kFormatGamess);
    ASSERT_EQ(ReadGamess(dir_ / "w.inp", input, *h.scene), 0);
    const Crystal &p = h.phase();
    EXPECT_EQ(p.title_, "water");
    for (int k = 0; k < 3; k++) EXPECT_NEAR(p.cell_.cellParam_[k], 10.0, 1e-4);
    for (int k = 3; k < 6; k++) EXPECT_FLOAT_EQ(p.cell_.cellParam_[k], 90.0f);
    ASSERT_EQ(p.sites_.size(), 3u);
    const char *labels[] = {"O1", "H1", "H2"};
    for (int i = 0; i < 3; i++) EXPECT_STREQ(p.sites_[i]->label_, labels[i]);
    // 5 angstrom of a 10 angstrom box from 0 is exactly the middle.
    EXPECT_NEAR(p.sites_[0]->xyz_[0], 0.5, 1e-6);
    EXPECT_NEAR(p.sites_[0]->xyz_[2], 0.6, 1e-6);
    EXPECT_NEAR(p.sites_[1]->xyz_[1], 0.576, 1e-6);
  }
}

TEST_F(GamessRead, MissingOrBadGridFile) {
  const std::string input = " $DATA\nt\nC1\nO 8.0 1.0 2.0 3.0\n $END\n";
  {
    SceneHolder h(kFormatGamess);
    EXPECT_EQ(readGAMESSfile(dir_.Write("lone.inp", input), *h.scene), -1);
    EXPECT_NE(OutputCapture::out().find("The file (" + (dir_ / "lone.mmp") + ") was not opened"),
              std::string::npos);
    ASSERT_EQ(h.phase().sites_.size(), 1u);  // the atoms stay
    EXPECT_NEAR(h.site(0).xyz_[2], 3.0, 1e-6);
  }
  dir_.Write("bad.mmp", "grid\n 2 2 2\n 0 0 0\n 1 1 1\n 1 2\n");
  SceneHolder h(kFormatGamess);
  EXPECT_EQ(ReadGamess(dir_ / "bad.inp", input, *h.scene), -1);
  EXPECT_TRUE(h.phase().sites_.empty());
  SceneHolder m(kFormatGamess);
  EXPECT_EQ(readGAMESSfile(dir_ / "nothing.inp", *m.scene), -4);
}

TEST_F(FeffRead, AtomsAfterCommentsUntilTheNextCard) {
  const std::string text =
      "TITLE  Cu metal\n* a comment\nEDGE K\nATOMS\n"
      "*   x     y     z    ipot  tag   distance\n"
      "   0.0   0.0   0.0   0   Cu1   0.0   0\n"
      "\n"
      "   1.805 1.805 0.0   1   Cu2   2.553 1\n"
      "  -1.805 0.0   1.805 2   O2    2.553 2\n"
      "END\n"
      "   9 9 9 1 Xx 1 1\n";
  SceneHolder h(kFormatFeff);
  ASSERT_EQ(simtest::ReadFromText(text, readFEFFstream, *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.title_, "Cu metal");
  EXPECT_LT(p.cell_.latticeId_, 0);
  ASSERT_EQ(p.sites_.size(), 3u);
  EXPECT_STREQ(p.sites_[0]->label_, "Cu1");
  EXPECT_STREQ(p.sites_[0]->symbol_, "Cu");
  EXPECT_STREQ(p.sites_[2]->label_, "O2");
  EXPECT_STREQ(p.sites_[2]->symbol_, "O");
  EXPECT_NEAR(p.sites_[1]->xyz_[0], 1.805, 1e-6);
  SceneHolder none(kFormatFeff);
  EXPECT_EQ(simtest::ReadFromText("TITLE x\nATOMS\nEND\n", readFEFFstream, *none.scene), -1);
}

// A line of the atom list that is no atom is refused with its line; an x
// made text ("abc") once read as a card that ended the list, losing the
// atoms after it.
TEST_F(FeffRead, DamagedAtomLinesAreRefused) {
  for (const char *atom : {"abc 1.805 0.0 1 Cu2 2.553 1", "1.805 --0.0 0.0 1 Cu2", "1.805 0.0 . 1 Cu2",
                           "1.805 0.0 +-0.5 1 Cu2", "1.805 0.0 0.0 - Cu2", "1.805 0.0 0.0 1"}) {
    SCOPED_TRACE(atom);
    SceneHolder h(kFormatFeff);
    IO::ClearReadProblem();
    const std::string text = std::string("ATOMS\n 0.0 0.0 0.0 0 Cu1\n ") + atom + "\n 0.0 1.8 1.8 1 Cu3\nEND\n";
    EXPECT_EQ(simtest::ReadFromText(text, readFEFFstream, *h.scene), -1);
    EXPECT_NE(IO::ReadProblem().find("Line 3"), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

}  // namespace
