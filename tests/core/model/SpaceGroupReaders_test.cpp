// The table readers on small hand-written files: their layouts, their error
// messages, and files that are broken, truncated or garbage.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <random>
#include <string>

#include "base/SymOpText.h"
#include "core/model/SpaceGroup.h"
#include "core/util/IO.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

// 59 lines of orthorhombic symbols; `broken` (0-based) gets too few fields.
std::string Spgro(int broken = -1) {
  std::string s;
  // n is the space-group number printed on the line, so the line index is n - 16, and the default
  // broken of -1 matches no line. Spgro(30) therefore cuts the line of number 46 down to four
  // symbols where its neighbours have six.
  for (int n = 16; n <= 74; n++) {
    if (n - 16 == broken)
      s += std::to_string(n) + " Pmmm Pmmm Pmmm Pmmm\n";
    else if (n == 17)
      s += "17 P2221 P2221 P2122 P2122 P2212 P2212\n";
    else if (n == 62)
      s += "62 Pnma Pmnb Pbnm Pcmn Pmcn Pnam\n";
    else
      s += std::to_string(n) + " P212121 Pca21 C2221 Pnma Pmn21 Pmmm\n";
  }
  return s;
}

// Runs each test against its own temporary directory and an empty table. The readers find their
// files through the global progvar and fill global lists, so both are set before every test. A
// test then writes just the files its case needs and checks the lists and the captured error text.
class Readers : public ::testing::Test {
 protected:
  void SetUp() override {
    progvar = dir_.path() + "/";
    // Groups left in the global lists by an earlier test would upset exact counts such as
    // spaceGroup[0].size() being 1.
    _SpaceGroup::ClearTables();
  }
  void TearDown() override { _SpaceGroup::ClearTables(); }
  // Writes the three files that an ordinary reading needs. The orthorhombic symbols are the intact
  // ones, so a refusal after this call comes from one of the two texts passed in.
  void WriteOrdinary(const std::string &spgra, const std::string &wyckoff) {
    dir_.Write("spgro.dat", Spgro());
    dir_.Write("spgra.dat", spgra);
    dir_.Write("wyckoff.dat", wyckoff);
  }
  TempDir dir_;
  OutputCapture capture_;
};

// A header starts with the space-group number. Its fourth number is the inversion flag, and its
// fifth, run together with the symbol, is the count of operator lines: "4P 2 2 21" means four
// operators of P 2 2 21. Group 225 has the flag set and lists two operators, so the reader has to
// add their inversion partners itself.
const char kSpgra[] =
    "  1  1  0  0  1P 1\n"
    "# the line after a header is not read\n"
    "x,y,z\n"
    " 17  1  0  0  4P 2 2 21\n"
    "#\n"
    "x,y,z\n"
    "-x,-y,z+1/2\n"
    "-x,y,-z+1/2\n"
    "x,-y,-z\n"
    "225  1  0  1  2F m -3 m\n"
    "#\n"
    "x,y,z\n"
    "-y,x+1/2,z\n";

// The files are added one at a time in the order they are read, so each reading gets one file
// further and names the next one missing. The captured text is compared as a whole, which is why
// it is cleared between steps.
TEST_F(Readers, MissingFilesNameTheFile) {
  EXPECT_FALSE(_SpaceGroup::ReadSpaceGroupData());
  EXPECT_EQ(OutputCapture::err(), "Failed to open (spgro.dat).\n");
  OutputCapture::err().clear();
  dir_.Write("spgro.dat", Spgro());
  EXPECT_FALSE(_SpaceGroup::LoadSpaceGroupStd());
  EXPECT_EQ(OutputCapture::err(), "Failed to open (spgra.dat).\n");
  OutputCapture::err().clear();
  dir_.Write("spgra.dat", kSpgra);
  EXPECT_FALSE(_SpaceGroup::ReadSpaceGroupData());
  EXPECT_EQ(OutputCapture::err(), "Failed to open (wyckoff.dat).\n");
  OutputCapture::err().clear();
  EXPECT_FALSE(_SpaceGroup::ReadMagneticData());
  EXPECT_EQ(OutputCapture::err(), "Failed to open (mspgr.dat).\n");
  // Reading on a worker thread says so at once, before any thread starts.
  OutputCapture::err().clear();
  EXPECT_FALSE(_SpaceGroup::StartReadingMagneticData());
  EXPECT_EQ(OutputCapture::err(), "Failed to open (mspgr.dat).\n");
}

TEST_F(Readers, BrokenOrthorhombicSymbolLine) {
  dir_.Write("spgro.dat", Spgro(30));
  dir_.Write("spgra.dat", kSpgra);
  dir_.Write("wyckoff.dat", "");
  EXPECT_FALSE(_SpaceGroup::ReadSpaceGroupData());
  EXPECT_EQ(OutputCapture::err(), "The file (spgro.dat) seems to be broken.\n");
  // Fewer than 59 lines is broken too.
  OutputCapture::err().clear();
  // Each of the first lines is 39 characters long with its newline, so 200 characters keep five
  // whole lines and the first five characters of the sixth.
  dir_.Write("spgro.dat", Spgro().substr(0, 200));
  EXPECT_FALSE(_SpaceGroup::ReadSpaceGroupData());
  EXPECT_EQ(OutputCapture::err(), "The file (spgro.dat) seems to be broken.\n");
}

TEST_F(Readers, SettingsWithInversionCentringAndDerivedAxes) {
  WriteOrdinary(kSpgra, "");
  ASSERT_TRUE(_SpaceGroup::ReadSpaceGroupData()) << OutputCapture::err();
  EXPECT_EQ(OutputCapture::err(), "");
  ASSERT_EQ(spaceGroup[0].size(), 1u);
  EXPECT_STREQ(spaceGroup[0][0]->name_, "P 1");  // no trailing blanks
  EXPECT_EQ(nSpgSetting[0], 1);
  EXPECT_EQ(nSpgSetting[1], 0);

  // Two listed operators with their inversion partners, times four lattice
  // points: op1, -op1, op2, -op2, then the centring blocks.
  const _SpaceGroup &f = *spaceGroup[224][0];
  EXPECT_EQ(f.centro_, 1);
  EXPECT_EQ(f.latticePoints_, 4);
  ASSERT_EQ(f.ops_.size(), 16u);
  std::string text;
  SymOpText::Convert2String(*f.ops_[1], 3, text, SymOpText::kXYZ, ",", 1);
  EXPECT_EQ(text, "-x,-y,-z");
  SymOpText::Convert2String(*f.ops_[3], 3, text, SymOpText::kXYZ, ",", 1);
  EXPECT_EQ(text, "y,-x+1/2,-z");  // -1/2 reduced to 1/2
  SymOpText::Convert2String(*f.ops_[4], 3, text, SymOpText::kXYZ, ",", 1);
  EXPECT_EQ(text, "x,y+1/2,z+1/2");
  // Index 15 is 3 * 4 + 3, the last operator of the fourth block. There -op2 is y,-x+1/2,-z;
  // adding (1/2,1/2,0) gives y+1/2,-x+1,-z, and the whole 1 reduces to 0.
  SymOpText::Convert2String(*f.ops_[15], 3, text, SymOpText::kXYZ, ",", 1);
  EXPECT_EQ(text, "y+1/2,-x,-z");  // -op2 + (1/2,1/2,0)

  // 17: the abc setting and five derived ones named from "spgro.dat".
  ASSERT_EQ(spaceGroup[16].size(), 6u);
  EXPECT_EQ(nSpgSetting[16], 6);
  // The symbols in "spgro.dat" have no blanks, one for each axis setting, while the stored names
  // do: P2122 has to come out as "P 21 2 2".
  const char *names[] = {"P 2 2 21", "P 2 2 21", "P 21 2 2", "P 21 2 2", "P 2 21 2", "P 2 21 2"};
  for (int s = 0; s < 6; s++) EXPECT_STREQ(spaceGroup[16][s]->name_, names[s]) << s;
  // b a -c: the screw along c stays along c; its translation -1/2 is kept as 1/2.
  SymOpText::Convert2String(*spaceGroup[16][1]->ops_[1], 3, text, SymOpText::kXYZ, ",", 1);
  EXPECT_EQ(text, "-x,-y,z+1/2");
  // c a b: the screw is now along a.
  SymOpText::Convert2String(*spaceGroup[16][2]->ops_[1], 3, text, SymOpText::kXYZ, ",", 1);
  EXPECT_EQ(text, "x+1/2,-y,-z");
  // Derived settings must carry the lattice points and both classes too, not just the setting that
  // was read from the file.
  EXPECT_EQ(spaceGroup[16][3]->latticePoints_, 1);
  EXPECT_EQ(spaceGroup[16][3]->crystalSystem_, 3);
  EXPECT_EQ(spaceGroup[16][3]->laueClass_, 3);
}

TEST_F(Readers, SpgraBlocksOutsideTheTableOrCutShort) {
  // A number outside 1..230 is skipped with a message; the rest is read.
  WriteOrdinary(std::string("231  1  0  0  1P 1\n#\nx,y,z\n") + kSpgra, "");
  EXPECT_TRUE(_SpaceGroup::ReadSpaceGroupData());
  EXPECT_NE(OutputCapture::err().find("231"), std::string::npos);
  EXPECT_EQ(spaceGroup[0].size(), 1u);
  EXPECT_EQ(spaceGroup[224].size(), 1u);

  // The first case announces three operators and lists one, the next three spoil the header
  // itself, and the last has no header. Every one must end in the same refusal.
  struct Case {
    const char *what, *text;
  } cases[] = {
      {"cut short", "  1  1  0  0  3P 1\n#\nx,y,z\n"},
      {"no count", "  1\n#\nx,y,z\n"},
      {"negative count", "  1  1  0  0 -3P 1\n#\nx,y,z\n"},
      {"no symbol", "  1  1  0  0  1\n#\nx,y,z\n"},
      {"garbage", "\x01\xff\x7f garbage\n\n\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    _SpaceGroup::ClearTables();
    OutputCapture::err().clear();
    // Only this file changes from case to case; the intact symbols and the empty Wyckoff table
    // written above stay in place.
    dir_.Write("spgra.dat", c.text);
    EXPECT_FALSE(_SpaceGroup::ReadSpaceGroupData());
    EXPECT_EQ(OutputCapture::err(), "The file (spgra.dat) seems to be broken.\n");
  }
}

TEST_F(Readers, WyckoffTripletsOverSeveralLines) {
  // The count before the symbol is the number of positions in the block. A position starts with
  // multiplicity, letter and site symmetry parted by tabs, and its triplets in brackets may be
  // spread over several lines. Number 17 ends up with six settings, so setting 2 is a derived one
  // and 99 lies past the end.
  const char wyckoff[] =
      " 17  1  0  0  3P 2 2 21\n"
      "4\td\t1\n"
      "(x,y,z) (-x,-y,z+1/2)\n"
      "(-x,y,-z+1/2)\n"
      "(x,-y,-z)\n"
      "2\tc\t2 2 2 and more text\n"
      "(0,1/2,z) (0,1/2,-z+1/2)\n"
      "2\ta\t2\n"
      "(x,0,0) (-x,0,1/2)\n"
      "\n"
      " 17  2  0  0  1P 2 2 21\n"
      "4\td\t1\n"
      "(x,y,z)\n"
      "\t\t\n"
      " 17 99  0  0  1P 2 2 21\n"
      "4\td\t1\n"
      "(x,y,z)\n"
      "\n"
      "300  1  0  0  1P 2 2 21\n"
      "4\td\t1\n"
      "(x,y,z)\n"
      "\n";
  WriteOrdinary(kSpgra, wyckoff);
  ASSERT_TRUE(_SpaceGroup::ReadSpaceGroupData()) << OutputCapture::err();
  const _SpaceGroup &s1 = *spaceGroup[16][0];
  ASSERT_EQ(s1.wyckoff_.size(), 3u);
  EXPECT_EQ(s1.wyckoff_[0]->multiplicity_, 4);
  EXPECT_EQ(s1.wyckoff_[0]->letter_, 'd');
  EXPECT_TRUE(s1.wyckoff_[0]->coord_.IsIdentityMatrix());
  const Wyckoff &c = *s1.wyckoff_[1];
  EXPECT_EQ(c.letter_, 'c');
  EXPECT_STREQ(c.siteSymmetry_, "2 2 2 and");  // at most 9 characters
  // coord_ holds the first triplet of the position, here (0,1/2,z), as a matrix: row 0 has no x
  // term, the 1/2 stands in the translation column 3, and row 2 keeps z with factor 1. The second
  // triplet would give -1 there.
  EXPECT_EQ(c.coord_(0, 0), 0.0);
  EXPECT_EQ(c.coord_(1, 3), 0.5);
  EXPECT_EQ(c.coord_(2, 2), 1.0);
  EXPECT_EQ(s1.wyckoff_[2]->letter_, 'a');
  // The index counts the derived settings; a line of tabs ends a list.
  ASSERT_EQ(spaceGroup[16][1]->wyckoff_.size(), 1u);
  // Indices and numbers outside the table are skipped.
  for (unsigned long s = 2; s < spaceGroup[16].size(); s++)
    EXPECT_EQ(spaceGroup[16][s]->wyckoff_.size(), 0u);
}

TEST_F(Readers, WyckoffEntryWithoutTripletsIsBroken) {
  // The header announces three positions, but the text ends right after the heading line of the
  // first.
  WriteOrdinary(kSpgra, " 17  1  0  0  3P 2 2 21\n4\td\t1\n");
  EXPECT_FALSE(_SpaceGroup::ReadSpaceGroupData());
  EXPECT_EQ(OutputCapture::err(), "The file (wyckoff.dat) seems to be broken.\n");
}

TEST_F(Readers, MagneticGroupsWithContinuationLines) {
  // The BNS number picks the list and the index within it: 2.5 goes to spaceGroup[1] with
  // bnsIndex_ 5. Operators may be parted by blanks or semicolons and run on over lines that begin
  // with a tab. Number 999 has no list, and its block must not disturb the groups before and after
  // it.
  const char mspgr[] =
      "# magnetic groups\n"
      "BNS: 2.5 P-11' OG: 2.2.5 P-11'\n"
      "Operators: x,y,z,+1 -x,-y,-z,+1\n"
      "\tx,y,z,-1;-x,-y,-z,-1\n"
      "\t-x,-y,-z,+1\n"
      "2i x,y,z 11' 0,0,0\n"
      "1h 1/2,1/2,1/2 -11' 0,0,0\n"
      "\n"
      "BNS: 1.3 P_S1 OG: 1.3.3 P_2s1\n"
      "OG->BNS: a,b,2c;0,0,0\n"
      "Operators: x,y,z,+1 x,y,z+1/2,-1\n"
      "2a x,y,z 1 mx,my,mz\n"
      "\n"
      "BNS: 999.1 P1 OG: 1.1.1 P1\n"
      "Operators: x,y,z,+1\n"
      "1a x,y,z 1\n"
      "\n"
      "BNS: 5.13 C2' OG: 5.3.17 C2'\n"
      "Operators: x,y,z,+1 -x,y,-z,-1\n"
      "4c x,y,z 1 mx,my,mz\n"
      "2b 0,y,1/2 2' mx,0,mz\n"
      "2a 0,y,0 2' mx,0,mz\n"
      "\n";
  dir_.Write("mspgr.dat", mspgr);
  ASSERT_TRUE(_SpaceGroup::ReadMagneticData());
  ASSERT_EQ(spaceGroup[1].size(), 1u);
  const _SpaceGroup &grey = *spaceGroup[1][0];
  // The bit 0x20 tells a magnetic group from an ordinary setting in the same list.
  EXPECT_EQ(grey.flags_, 0x20);
  EXPECT_EQ(grey.bnsIndex_, 5);
  EXPECT_STREQ(grey.name_, "P-11'");
  EXPECT_STREQ(grey.ogName_, "2.2.5 P-11'");
  // The lines give 2 + 2 + 1 operators. The last one repeats the second and still counts, so the
  // reader does not drop duplicates.
  EXPECT_EQ(grey.ops_.size(), 5u);  // all tokens of the three lines
  // The corner element holds the time-reversal sign; index 2 is the first operator of the
  // continuation line, x,y,z,-1.
  EXPECT_EQ((*grey.ops_[2])(3, 3), -1.0);
  // This block has no "OG->BNS:" line, and the transformation then stays the identity.
  EXPECT_TRUE(grey.ogToBns_.IsIdentityMatrix());
  ASSERT_EQ(grey.wyckoff_.size(), 2u);
  EXPECT_STREQ(grey.wyckoff_[1]->siteSymmetry_, "-11'");
  EXPECT_EQ(grey.wyckoff_[1]->coord_(0, 3), 0.5);

  const _SpaceGroup &ps = *spaceGroup[0][0];
  EXPECT_EQ(ps.ogToBns_(2, 2), 2.0);
  EXPECT_EQ(ps.ops_.size(), 2u);
  // The half translation along c comes with time reversal and is listed as an operator of its own,
  // so it does not count as a lattice point.
  EXPECT_EQ(ps.latticePoints_, 1);

  const _SpaceGroup &c2 = *spaceGroup[4][0];
  EXPECT_EQ(c2.latticePoints_, 2);
  // Two listed operators times the two points of the C lattice. Index 3 is the second operator in
  // the centring block, -x+1/2,y+1/2,-z with sign -1.
  EXPECT_EQ(c2.ops_.size(), 4u);
  EXPECT_EQ((*c2.ops_[3])(3, 3), -1.0);  // the centring keeps the sign
  EXPECT_EQ((*c2.ops_[3])(0, 3), 0.5);
  EXPECT_EQ(c2.wyckoff_.size(), 3u);
}

TEST_F(Readers, GarbageMagneticFilesDoNotCrash) {
  // A fixed seed gives the same bytes on every run, so a failing round can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; round++) {
    std::string bytes;
    for (int k = 0; k < 4000; k++) {
      // Five of the twenty values add a piece of the real format, so that some headers and
      // operator lines form and the parser gets beyond them. The others add one arbitrary byte,
      // which may be zero.
      int r = rng() % 20;
      if (r == 0) bytes += "BNS: ";
      else if (r == 1) bytes += "\n";
      else if (r == 2) bytes += "Operators: x,y,z,+1 ";
      else if (r == 3) bytes += "\t";
      else if (r == 4) bytes += std::to_string(rng() % 300) + "." + std::to_string(rng() % 9);
      else bytes += static_cast<char>(rng() % 256);
    }
    dir_.Write("mspgr.dat", bytes);
    _SpaceGroup::ClearTables();
    // Unlike the ordinary tables, a garbled magnetic file is not refused: the reading must succeed
    // whatever the bytes are. What ends up in the lists is not checked.
    EXPECT_TRUE(_SpaceGroup::ReadMagneticData());
  }
}

TEST_F(Readers, GarbageWyckoffFilesDoNotCrash) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20; round++) {
    // The header is kept valid so that the random bytes after it are read as positions of an
    // existing setting.
    std::string bytes = " 17  1  0  0  3P 2 2 21\n";
    for (int k = 0; k < 3000; k++) {
      int r = rng() % 12;
      if (r == 0) bytes += "\n";
      else if (r == 1) bytes += "\t";
      else if (r == 2) bytes += "(";
      else bytes += static_cast<char>(rng() % 256);
    }
    _SpaceGroup::ClearTables();
    WriteOrdinary(kSpgra, bytes);
    OutputCapture::err().clear();
    // Either result, but a refusal is always said, and only as a broken
    // table, while an accepted file says nothing.
    if (_SpaceGroup::ReadSpaceGroupData())
      EXPECT_EQ(OutputCapture::err(), "") << round;
    else
      EXPECT_EQ(OutputCapture::err(), "The file (wyckoff.dat) seems to be broken.\n") << round;
  }
}

// One operator goes in, so the number of operators afterwards equals the number of lattice points.
// For R the setting decides too: 1 and 7 give three points, 2 gives one. An unknown letter such as
// X adds nothing, as with P.
TEST(CheckLatticeType, CentringBlocksAndReduction) {
  struct Case {
    char letter;
    int setting, points;
    size_t count;
  } cases[] = {{'P', 1, 1, 1}, {'A', 1, 2, 2}, {'C', 1, 2, 2}, {'I', 1, 2, 2}, {'F', 1, 4, 4},
               {'R', 1, 3, 3}, {'R', 7, 3, 3}, {'R', 2, 1, 1}, {'X', 1, 1, 1}};
  for (const Case &c : cases) {
    ObjVector<MatrixD> ops;
    Matrix4D *w = new Matrix4D;
    // The start translation of 1/2 along x makes a centring with 1/2 along x add up to a whole 1,
    // which tests the reduction as well.
    SymOpText::SetFromString(*w, "x+1/2,y,z", SymOpText::kXYZQ, 3);
    ops.add(w);
    int points = 0;
    CheckLatticeType(ops, points, c.letter, c.setting);
    EXPECT_EQ(points, c.points) << c.letter << c.setting;
    EXPECT_EQ(ops.size(), c.count) << c.letter << c.setting;
    if (c.letter == 'C') {
      EXPECT_EQ((*ops[0])(0, 3), 0.5);
      EXPECT_EQ((*ops[1])(0, 3), 0.0);  // 1/2 + 1/2 reduces to 0
      EXPECT_EQ((*ops[1])(1, 3), 0.5);
    }
    if (c.letter == 'F') {  // blocks in the order (0,1/2,1/2), (1/2,0,1/2), (1/2,1/2,0)
      // Starting from (1/2,0,0), the three blocks give (1/2,1/2,1/2), (0,0,1/2) and (0,1/2,0).
      // Each check reads one component that the wrong order of blocks would change.
      EXPECT_EQ((*ops[1])(1, 3), 0.5);
      EXPECT_EQ((*ops[2])(0, 3), 0.0);
      EXPECT_EQ((*ops[3])(2, 3), 0.0);
    }
  }
}

TEST(CheckLatticeType, ReducesTranslationsKeepingTheCorner) {
  Matrix4D w;
  w(0, 3) = -0.5;
  // This value is 1e-8 short of a whole translation and must become exactly 0; left just below 1,
  // it would look different from an operator without translation.
  w(1, 3) = 0.99999999;
  w(2, 3) = 2.25;
  // The corner is the time-reversal sign, not a translation. Reduced like the others, -1 would
  // turn into 0 and the sign would be lost.
  w(3, 3) = -1;
  ReduceTranslation(w);
  EXPECT_EQ(w(0, 3), 0.5);
  EXPECT_EQ(w(1, 3), 0.0);
  EXPECT_EQ(w(2, 3), 0.25);
  EXPECT_EQ(w(3, 3), -1.0);
}

}  // namespace
