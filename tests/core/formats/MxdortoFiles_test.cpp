// MXDORTO result files: "06" (cell with uncertainties, averaged coordinates
// in groups of up to four atoms) and "07" (cell from cosines, atoms by
// species).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/document/ReadFile.h"
#include "core/formats/MxdortoFiles.h"
#include "core/formats/SimTestUtil.h"
#include "core/util/IO.h"

namespace {

using simtest::SceneHolder;

class MxdortoFiles : public simtest::SimTest {};

const char *kCell06 =
    " Cell dimensions (Angstrom, degree)\n"
    "I a  10.1234 (+-0.0020) alpha  90.100 (+-0.050)\n"
    "I b   9.8765 (+-0.0010) x beta  91.000 none\n"
    "I c   7.5000 plain gamma 120.000\n";

// A header, the lines it skips, then groups of four and two atoms.
const char *kBlock06 =
    "   AVERAGE COORDINATES, (STANDARD DEVIATIONS, A^2) AND EXPERIMENTAL ONES\n"
    " skipped\n"
    "Si1  0.1000 (0.0010) 0.1100 O1   0.2000 (0.0020) 0.2100 O2   0.3000 (0.0030) 0.3100 "
    "Na1  0.4000 (0.0040) 0.4100\n"
    "0.1200 (0.0012) 0.1 0.2200 (0.0022) 0.2 0.3200 (0.0032) 0.3 0.4200 (0.0042) 0.4\n"
    "0.1300 (0.0013) 0.1 0.2300 (0.0023) 0.2 0.3300 (0.0033) 0.3 0.4300 (0.0043) 0.4\n"
    "ca5  0.5000 (0.0050) 0.5100 o3   0.6000 (0.0060) 0.6100\n"
    "0.5200 (0.0052) 0.5 0.6200 (0.0062) 0.6 0.9 (0.9) 0.9 0.9 (0.9) 0.9\n"
    "0.5300 (0.0053) 0.5 0.6300 (0.0063) 0.6\n"
    "\n";

TEST_F(MxdortoFiles, CellWithUncertainties) {
  SceneHolder h(kFormatMxdorto);
  ASSERT_EQ(simtest::ReadFromText(kCell06, readMDAVEstream, *h.scene), 0);
  const UnitCell &c = h.phase().cell_;
  const float p[6] = {10.1234f, 9.8765f, 7.5f, 90.1f, 91.0f, 120.0f};
  const float su[6] = {0.002f, 0.001f, 0.0f, 0.05f, 0.0f, 0.0f};
  for (int k = 0; k < 6; k++) {
    EXPECT_FLOAT_EQ(c.cellParam_[k], p[k]) << k;
    EXPECT_FLOAT_EQ(c.cellEsd_[k], su[k]) << k;
  }
}

std::string Seven(const char *cosines, bool tensor) {
  std::string s = "Quartz run, step 1000\n";
  s += "   7   2\n";
  s += "SI, O\n";
  s += "2\t4\n";
  s += "unused\nunused\nunused\n";
  s += std::string(20, ' ') + "   4.91300   4.91300   5.40500" + cosines + "\n";
  s += tensor ? " H-TENSOR\n1\n2\n3\n" : " plain\n";
  for (int i = 0; i < 6; i++) {
    char line[80];
    std::snprintf(line, sizeof line, "%10.5f%10.5f%10.5f%10.5f%10.5f%10.5f\n", 0.1 * (i + 1),
                  0.2, 0.3, 9.0, 9.0, 9.0);
    s += line;
  }
  s += "   0.99000   0.99000   0.99000\n";  // beyond the counts
  return s;
}

// The line (from 1) that the problem a reader named starts with, 0 when
// it names none.
long ProblemLine() {
  const std::string &said = IO::ReadProblem();
  if (said.compare(0, 5, "Line ") != 0) return 0;
  return std::strtol(said.c_str() + 5, nullptr, 10);
}

// The text with the first `from` after `after` replaced by `to`.
std::string Put(std::string text, const std::string &after, const std::string &from, const std::string &to) {
  const size_t at = text.find(from, text.find(after));
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A number field takes a number only when the whole word is one decimal
// number: a word that merely begins with one ("0x1p2" was a length of 4,
// "1.2.3" an x of 1.2 with ".3" taken for the next field, "1.0x" an x of
// 1.0) is a damaged file, refused naming its line.
TEST_F(MxdortoFiles, NumbersAreDecimalOnly) {
  const std::string file = std::string(kCell06) + kBlock06;
  struct Case {
    const char *after, *from, *to;
    long line;
    const char *said = nullptr;  // the word the problem names, when not `to`
  };
  const Case cases[] = {
      {"I a", "10.1234", "0x1p2", 2},
      {"I a", "90.100", "nan", 2},
      {"I b", "(+-0.0010)", "(+-0x1p-4)", 3},
      {"I b", "(+-0.0010)", "(+-0.0010)x", 3},
      {"I b", "(+-0.0010)", "(+-0.0010", 3},
      {"I b", "91.000", "91.0.0", 3},
      {"I c", "120.000", "0X78", 4},
      {"I c", "7.5000", "7.5e", 4},
      {"Si1", "0.1000", "1.2.3", 7},
      {"Si1", "0.1000", "1.0x", 7},
      {"Si1", "(0.0010)", "(0.0010x)", 7, "\"0.0010x\""},
      {"Si1", "(0.0010)", "(inf)", 7, "\"inf\""},
      {"Si1", "0.1100", "0.1100x", 7},
      {"Na1", "0.4100", "0.41.0", 7},
      {"Na1", "0.4000", "1e39", 7},
      {"0.1200", "0.1200", "0.12.00", 8},
      {"0.1200", "(0.0022)", "(0.0022.)", 8, "\"0.0022.\""},
      {"0.1300", "0.4300", "0.4300d0", 9},
      {"ca5", "0.6000", "0.6-0.7", 10},
      {"0.5200", "0.9 (0.9)", "0.9 (0x9)", 11, "\"0x9\""},
  };
  for (const Case &c : cases) {
    const std::string text = Put(file, c.after, c.from, c.to);
    SCOPED_TRACE(text);
    SceneHolder h(kFormatMxdorto);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(text, readMDAVEstream, *h.scene), -1);
    EXPECT_EQ(ProblemLine(), c.line) << IO::ReadProblem();
    EXPECT_NE(IO::ReadProblem().find(c.said ? c.said : c.to), std::string::npos) << IO::ReadProblem();
  }
  // The 07 file: the cell's fields, a coordinate field and the counts.
  const std::string seven = Seven("   0.00000   0.00000  -0.50000", false);
  const Case cases07[] = {
      {"    ", "   4.91300", "   4.913.0", 8}, {"    ", "  -0.50000", "       nan", 8},
      {"    ", "   5.40500", "    0x1p-3", 8}, {"plain", "   0.20000", "   0.2e1e1", 10},
      {"plain", "   0.10000", "1e99999999", 10}, {"   0.20000   0.20000", "   0.30000", "    0.3D-1", 11},
      {"SI, O", "2\t4", "2\t4.0", 4},           {"Quartz", "   2", "  2x", 2},
      {"Quartz", "   7", "0x10", 2},
  };
  for (const Case &c : cases07) {
    const std::string text = Put(seven, c.after, c.from, c.to);
    SCOPED_TRACE(text);
    SceneHolder h(kFormatMxdorto);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(text, readHTENSORstream, *h.scene), -1);
    EXPECT_EQ(ProblemLine(), c.line) << IO::ReadProblem();
  }
}

// What real files print reads as before: a name of five characters runs
// into the number after it, a value into the "(" of its deviation, the
// ten-column fields into each other; a number word may carry an exponent,
// a count a sign; text where a value belongs leaves it unread.
TEST_F(MxdortoFiles, FieldsThatRunTogether) {
  const std::string file = std::string(kCell06) + kBlock06;
  std::string text = Put(file, "Si1", "Si1  0.1000 (0.0010)", "Si1a1-0.1000(0.0010)");
  text = Put(text, "I a", "10.1234 (+-0.0020)", "1.01234E+01(+-2.0e-3)");
  SceneHolder h(kFormatMxdorto);
  ASSERT_EQ(simtest::ReadFromText(text, readMDAVEstream, *h.scene), 0) << IO::ReadProblem();
  ASSERT_EQ(h.phase().sites_.size(), 6u);
  EXPECT_STREQ(h.site(0).label_, "Si1a1");
  EXPECT_FLOAT_EQ(h.site(0).xyz_[0], -0.1f);
  EXPECT_FLOAT_EQ(h.site(0).xyzEsd_[0], 0.001f);
  EXPECT_FLOAT_EQ(h.site(1).xyz_[0], 0.2f);
  EXPECT_FLOAT_EQ(h.phase().cell_.cellParam_[0], 10.1234f);
  EXPECT_FLOAT_EQ(h.phase().cell_.cellEsd_[0], 0.002f);

  // Text in a cell field leaves it and the fields after it unread.
  SceneHolder t(kFormatMxdorto);
  const std::string words = Put(kCell06, "I b", "9.8765", "unknown");
  ASSERT_EQ(simtest::ReadFromText(words, readMDAVEstream, *t.scene), 0);
  const UnitCell fresh;
  EXPECT_EQ(t.phase().cell_.cellParam_[1], fresh.cellParam_[1]);
  EXPECT_EQ(t.phase().cell_.cellParam_[4], fresh.cellParam_[4]);
  EXPECT_FLOAT_EQ(t.phase().cell_.cellParam_[2], 7.5f);

  std::string seven = Seven("  -0.00000  -0.00000-0.5000000", false);
  seven = Put(seven, "plain", "   0.10000   0.20000", "-123.45678-234.56789");
  seven = Put(seven, "SI, O", "2\t4", "+2\t4");
  SceneHolder g(kFormatMxdorto);
  ASSERT_EQ(simtest::ReadFromText(seven, readHTENSORstream, *g.scene), 0) << IO::ReadProblem();
  ASSERT_EQ(g.phase().sites_.size(), 6u);
  EXPECT_NEAR(g.phase().cell_.cellParam_[5], 120.0, 1e-4);
  EXPECT_FLOAT_EQ(g.site(0).xyz_[0], -123.45678f);
  EXPECT_FLOAT_EQ(g.site(0).xyz_[1], -234.56789f);
  EXPECT_NEAR(g.site(0).xyz_[2], 0.3, 1e-6);
}

// A block of atoms ends at a line that holds no complete group, even where
// that line holds a number with text glued to it; a group whose rows of y
// and z are cut short or missing is refused rather than given y = z = 0.
TEST_F(MxdortoFiles, BlockEndsAndShortRows) {
  const std::string file = std::string(kCell06) + kBlock06;
  const std::string last = "0.6300 (0.0063) 0.6\n";
  for (const char *end : {"Time 12.5ps", "Si9 1.0x", "Si9 0.1 (0.01", "Si9 nan (0.1"}) {
    SCOPED_TRACE(end);
    SceneHolder h(kFormatMxdorto);
    const std::string ended = Put(file, "0.5300", last, last + end + "\n");
    ASSERT_EQ(simtest::ReadFromText(ended, readMDAVEstream, *h.scene), 0) << IO::ReadProblem();
    EXPECT_EQ(h.phase().sites_.size(), 6u);
  }

  struct Case {
    std::string text;
    long line;  // 0: the problem names the end of the file
  };
  const std::string cut = file.substr(0, file.find("0.1300"));
  const Case cases[] = {
      {Put(file, "0.1200", " 0.4200 (0.0042) 0.4\n", "\n"), 8},
      {Put(file, "0.1300", "0.4300 (0.0043)", "0.4300 none"), 9},
      {Put(file, "0.5300", "0.6300", "text"), 12},
      {cut, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder s(kFormatMxdorto);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(c.text, readMDAVEstream, *s.scene), -1);
    EXPECT_EQ(ProblemLine(), c.line) << IO::ReadProblem();
    EXPECT_FALSE(IO::ReadProblem().empty());
  }
}

// The "06" file is read by words: headings and rows with tabs or runs of
// blanks between their words (or before them) read as the plain file. A
// heading spaced otherwise was once passed over, and the file read as one
// without atoms.
TEST_F(MxdortoFiles, HeadingsAndRowsReadWithAnyBlanks) {
  const std::string file = std::string(kCell06) + kBlock06;
  SceneHolder want(kFormatMxdorto);
  ASSERT_EQ(simtest::ReadFromText(file, readMDAVEstream, *want.scene), 0);
  std::string tabs, runs;
  for (size_t i = 0; i < file.size(); i++) {
    if (file[i] != ' ') {
      tabs += file[i];
      runs += file[i];
      continue;
    }
    while (i + 1 < file.size() && file[i + 1] == ' ') i++;
    tabs += '\t';
    runs += "   ";
  }
  const std::string indented = Put(Put(file, "I a", "I a", "  I a"), "I c", "I c", "\tI c");
  for (const std::string &text : {tabs, runs, indented}) {
    SCOPED_TRACE(text);
    SceneHolder h(kFormatMxdorto);
    IO::ClearReadProblem();
    ASSERT_EQ(simtest::ReadFromText(text, readMDAVEstream, *h.scene), 0) << IO::ReadProblem();
    ASSERT_EQ(h.phase().sites_.size(), want.phase().sites_.size());
    for (int k = 0; k < 6; k++) {
      EXPECT_EQ(h.phase().cell_.cellParam_[k], want.phase().cell_.cellParam_[k]) << k;
      EXPECT_EQ(h.phase().cell_.cellEsd_[k], want.phase().cell_.cellEsd_[k]) << k;
    }
    for (unsigned long i = 0; i < h.phase().sites_.size(); i++) {
      EXPECT_STREQ(h.site(i).label_, want.site(i).label_);
      for (int k = 0; k < 3; k++) EXPECT_EQ(h.site(i).xyz_[k], want.site(i).xyz_[k]) << i << " " << k;
    }
  }
}

// A cell line cut before a value, a block whose first row holds no atom,
// and a row whose atom after a complete one is cut short are refused
// naming their line: they once read, the value left as it was, the file
// taken for one without atoms, the atom dropped.
TEST_F(MxdortoFiles, CutLinesAndADamagedFirstRowAreRefused) {
  const std::string file = std::string(kCell06) + kBlock06;
  const struct {
    std::string text;
    long line;
  } cases[] = {
      {Put(file, "I a", "I a  10.1234 (+-0.0020) alpha  90.100 (+-0.050)", "I a"), 2},
      {Put(file, "I a", "  10.1234 (+-0.0020) alpha  90.100 (+-0.050)", ""), 2},
      {Put(file, "I b", " x beta  91.000 none", ""), 3},
      {Put(file, "I c", " gamma 120.000", " gamma"), 4},
      {Put(file, "Si1", "0.1000 (0.0010)", "x (0.0010)"), 7},
      {Put(file, "Si1", "Si1  0.1000", "Si1  (0.1000"), 7},
      {file.substr(0, file.find("Si1")) + "\n", 7},
      {Put(file, "Si1", "(0.0020) 0.2100", "(0.0020)"), 7},
      {Put(file, "ca5", "o3   0.6000 (0.0060) 0.6100", "o3   0.6000"), 10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatMxdorto);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(c.text, readMDAVEstream, *h.scene), -1);
    EXPECT_EQ(ProblemLine(), c.line) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// A row of the "06" file is read whole, however long: its writer keeps
// a row of four atoms within 139 characters, but one with wider numbers
// runs past them, and a row cut there lost its last atom without a word.
// A row has room for four atoms; one that holds a fifth is refused, as is
// a line too long for any line of the file.
TEST_F(MxdortoFiles, RowsAreReadWhole) {
  const std::string file = std::string(kCell06) + kBlock06;
  const std::string row = "Si1  0.1000 (0.0010) 0.1100 O1   0.2000 (0.0020) 0.2100 O2   0.3000 (0.0030) 0.3100 "
                          "Na1  0.4000 (0.0040) 0.4100";
  // (the 140th character falls inside the deviation of the fourth atom)
  const std::string wide = "Si1  0.10000000 (0.00100000) 0.11000000 O1   0.20000000 (0.00200000) 0.21000000 "
                           "O2   0.30000000 (0.00300000) 0.31000000 Na1  0.40000000 (0.00400000) 0.41000000";
  ASSERT_GT(wide.size(), 140u);
  const struct {
    const char *what;
    std::string text;
    long line;  // the line refused, 0: read
  } cases[] = {
      {"wide numbers", Put(file, "Si1", row, wide), 0},
      {"blanks after the row", Put(file, "Si1", row, row + std::string(300, ' ')), 0},
      {"a fifth atom", Put(file, "Si1", row, row + " K1   0.5000 (0.0050) 0.5100"), 7},
      {"a line longer than any line", Put(file, "Si1", row, row + std::string(70000, ' ') + "x"), 7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SceneHolder h(kFormatMxdorto);
    IO::ClearReadProblem();
    const int r = simtest::ReadFromText(c.text, readMDAVEstream, *h.scene);
    if (c.line) {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(ProblemLine(), c.line) << IO::ReadProblem();
      continue;
    }
    ASSERT_EQ(r, 0) << IO::ReadProblem();
    ASSERT_EQ(h.phase().sites_.size(), 6u);
    EXPECT_STREQ(h.site(3).label_, "Na1");
    EXPECT_NEAR(h.site(3).xyz_[0], 0.4f, 1e-6);
    EXPECT_NEAR(h.site(3).xyzEsd_[0], 0.004f, 1e-7);
    EXPECT_NEAR(h.site(3).xyz_[2], 0.43f, 1e-6);
  }
  IO::ClearReadProblem();
}

TEST_F(MxdortoFiles, AtomGroupsAndRepeatedBlocks) {
  // The first block is replaced by the second header's block.
  const std::string text = std::string(kCell06) + kBlock06 +
                           " MD-derived average atomic coordinates in unit cell(s)\n"
                           " one\n two\n" +
                           (std::string(kBlock06).substr(std::string(kBlock06).find("Si1")));
  for (const std::string &file : {std::string(kCell06) + kBlock06, text}) {
    SceneHolder h(kFormatMxdorto);
    ASSERT_EQ(readdata(kFormatMxdorto, dir_.Write("md06.dat", file), 0, *h.scene), 0);
    const Crystal &p = h.phase();
    ASSERT_EQ(p.sites_.size(), 6u);
    const char *labels[] = {"Si1", "O1", "O2", "Na1", "ca5", "o3"};
    const char *symbols[] = {"Si", "O", "O", "Na", "Ca", "O"};
    for (int i = 0; i < 6; i++) {
      SCOPED_TRACE(i);
      EXPECT_STREQ(h.site(i).label_, labels[i]);
      EXPECT_STREQ(h.site(i).symbol_, symbols[i]);
      const float x = 0.1f * (i + 1);
      EXPECT_NEAR(h.site(i).xyz_[0], x, 1e-6);
      EXPECT_NEAR(h.site(i).xyz_[1], x + 0.02f, 1e-6);
      EXPECT_NEAR(h.site(i).xyz_[2], x + 0.03f, 1e-6);
      EXPECT_NEAR(h.site(i).xyzEsd_[0], 0.001f * (i + 1), 1e-7);
      EXPECT_NEAR(h.site(i).xyzEsd_[2], 0.001f * (i + 1) + 0.0003f, 1e-7);
    }
  }
}

TEST_F(MxdortoFiles, DispatchByName) {
  SceneHolder h(kFormatMxdorto);
  const std::string seven = "t,x\n1 1\nNa\n1\n\n\n\n" + std::string(20, ' ') +
                            "   4.00000   4.00000   4.00000   0.00000   0.00000   0.00000\n"
                            "no tensor\n   0.10000   0.20000   0.30000\n";
  ASSERT_EQ(readdata(kFormatMxdorto, dir_.Write("run07.dat", seven), 0, *h.scene), 0);
  EXPECT_STREQ(h.site(0).label_, "Na1");
  SceneHolder other(kFormatMxdorto);
  EXPECT_EQ(readdata(kFormatMxdorto, dir_.Write("run08.dat", seven), 0, *other.scene), -1);
}

TEST_F(MxdortoFiles, SpeciesCellAndLabels07) {
  for (bool tensor : {false, true}) {
    SCOPED_TRACE(tensor);
    SceneHolder h(kFormatMxdorto);
    ASSERT_EQ(simtest::ReadFromText(Seven("   0.00000   0.00000  -0.50000", tensor), readHTENSORstream, *h.scene),
              0);
    const Crystal &p = h.phase();
    EXPECT_EQ(p.title_, "Quartz run");
    EXPECT_FLOAT_EQ(p.cell_.cellParam_[2], 5.405f);
    EXPECT_NEAR(p.cell_.cellParam_[3], 90.0, 1e-4);
    EXPECT_NEAR(p.cell_.cellParam_[4], 90.0, 1e-4);
    EXPECT_NEAR(p.cell_.cellParam_[5], 120.0, 1e-4);
    ASSERT_EQ(p.sites_.size(), 6u);
    const char *labels[] = {"Si1", "Si2", "O1", "O2", "O3", "O4"};
    for (int i = 0; i < 6; i++) {
      EXPECT_STREQ(h.site(i).label_, labels[i]);
      EXPECT_NEAR(h.site(i).xyz_[0], 0.1 * (i + 1), 1e-6);
      EXPECT_NEAR(h.site(i).xyz_[2], 0.3, 1e-6);
    }
    EXPECT_STREQ(h.site(0).symbol_, "Si");
    EXPECT_STREQ(h.site(5).symbol_, "O");
  }
}

TEST_F(MxdortoFiles, HostileCountsAndCosines07) {
  // A cosine outside [-1, 1] leaves the angle.
  SceneHolder h(kFormatMxdorto);
  ASSERT_EQ(simtest::ReadFromText(Seven("   0.00000   2.00000  -1.00001", false), readHTENSORstream, *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_FLOAT_EQ(p.cell_.cellParam_[4], 90.0f);
  EXPECT_FLOAT_EQ(p.cell_.cellParam_[5], 90.0f);
  EXPECT_EQ(p.sites_.size(), 6u);
  // A count the file does not fill (it was cut, or the count raised), and
  // an atom line whose x, y or z is blank or text, are refused: the first
  // once read the atoms there were, the second left a coordinate of 0.
  std::string huge = Seven("   0.00000   0.00000   0.00000", false);
  huge.replace(huge.find("2\t4"), 3, "2000000000\t4");
  const std::string plain = Seven("   0.00000   0.00000   0.00000", false);
  const std::string second = "   0.20000   0.20000   0.30000";
  for (const std::string &bad :
       {huge, Put(plain, second, second, "   0.20000       abc   0.30000"),
        Put(plain, second, second, "   0.20000   0.20000         -"), Put(plain, second, second + "   9.00000   9.00000   9.00000", "   0.20000   0.20000")}) {
    SCOPED_TRACE(bad);
    SceneHolder e(kFormatMxdorto);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(bad, readHTENSORstream, *e.scene), -1);
    EXPECT_FALSE(IO::ReadProblem().empty());
  }
  IO::ClearReadProblem();
  // More species named than counted, and a negative count.
  std::string few = Seven("   0.00000   0.00000   0.00000", false);
  few.replace(few.find("   7   2"), 8, "   7   9");
  few.replace(few.find("2\t4"), 3, "-3\t1");
  SceneHolder g(kFormatMxdorto);
  ASSERT_EQ(simtest::ReadFromText(few, readHTENSORstream, *g.scene), 0);
  ASSERT_EQ(g.phase().sites_.size(), 1u);
  EXPECT_STREQ(g.site(0).label_, "O1");
}

}  // namespace
