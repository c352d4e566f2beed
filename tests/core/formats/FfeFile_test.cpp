// ORFFE output files: the counts that decide whether a file belongs to a
// phase, the distances and angles with their atom codes, the section rules,
// and the refusal of records whose numbers name nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/formats/FfeFile.h"
#include "core/util/TextSource.h"
#include "support/TempDir.h"

namespace {

// Two atom rows, so a text with this block belongs to a phase of two sites. The block given twice
// counts as four.
const std::string kAtoms =
    " ATOMIC PARAMETERS FOR PHASE  1\n"
    "  NO. NAME    X     ...\n"
    "\n"
    "   1  NA1   0.00000   0   0.00000   0   0.00000   0   1.00000   0   0.01000   0   0.50000   0\n"
    "   2  CL1   0.50000   0   0.00000   0   0.00000   0   1.00000   0   0.01000   0   0.50000   0\n"
    " end of atoms\n";
const std::string kCell = " CELL PARAMETERS\n   5.6400   5.6400   5.6400  90.0  90.0  90.0\n";
// Two numbered operators. The reader puts the identity before them, so they become entries 1 and 2
// of a list of three, and a matching call passes 3 as the operator count.
const std::string kSymmetry =
    " SYMMETRY INFORMATION\n"
    "  two lines\n"
    "  skipped\n"
    "   1   -X,  -Y,  -Z\n"
    "   2   Y+1/2,  X,  Z\n"
    " end\n";

// Builds one distance record, which takes two lines: the serial with two (atom, code) pairs, then
// the value with its uncertainty. Atoms count from 1. A code is 1000 times the row of the
// translation table plus the operator's index, so 26001 is operator 1 with row 26. The widths are
// minimums: a code of ten digits widens its field and is not cut.
std::string Distance(int serial, int a1, long c1, int a2, long c2, const char *value) {
  char line[200];
  std::snprintf(line, sizeof line,
                "%4d (%3d,%6ld ) (%3d,%6ld ) NA1    ( 0.0000, 0.0000, 0.0000 ); CL1    ( 0.5000, "
                "0.0000, 0.0000 )\n      %s\n",
                serial, a1, c1, a2, c2, value);
  return line;
}

// Builds one angle record with the vertex as the middle atom: atom 1 with code 0, between two
// images of atom 2. Only the code of the third atom varies.
std::string Angle(int serial, long c3, const char *value) {
  char line[260];
  std::snprintf(line, sizeof line,
                "%4d (  2,     1 ) (  1,     0 ) (  2,%6ld ) CL1    ( 0.5, 0.0, 0.0 ); NA1    "
                "( 0.0, 0.0, 0.0 ); CL1    ( 0.0, 0.5, 0.0 )\n      %s\n",
                serial, c3, value);
  return line;
}

const std::string kDistances = " INTERATOMIC DISTANCE IN ANGSTROMS\n";
const std::string kAngles = " BOND ANGLE IN DEGREES.  CENTRAL ATOM IS VERTEX\n";

// The defaults match kAtoms and kSymmetry: two sites, and two operators plus the identity. The
// result is 1 for a file that belongs to the phase and 0 for one that does not.
int Read(const std::string &text, FfeContents &out, unsigned long sites = 2,
         unsigned long ops = 3) {
  return ReadFromMemory(text.data(), text.size(),
                        [&](FILE *file) { return ReadFfeStream(file, sites, ops, out); });
}

TEST(FfeFile, DistancesAnglesAndOperatorsOfAMatchingFile) {
  // The dashes and the blank line stand between two distance records, and the angle header follows
  // the last distance with no line between. Both must leave the later records readable.
  const std::string text = kAtoms + kCell + kSymmetry + kDistances +
                           Distance(1, 1, 0, 2, 1001, "2.8200 +OR- 0.0010") +
                           " ------------------\n\n" +
                           Distance(2, 1, 1, 2, 26001, "2.8300 +OR-  0.0020") +
                           Distance(3, 2, 2, 1, 1, "3.9900 +OR- 0.0030") + kAngles +
                           Angle(7, 2, "90.00 +OR- 0.05") + Angle(8, 28002, "180.0 +OR- 0.1");
  FfeContents f;
  ASSERT_EQ(Read(text, f), 1);
  EXPECT_EQ(f.atomCount, 2);
  EXPECT_EQ(f.operatorCount, 2);
  ASSERT_EQ(f.operators.size(), 3u);
  // Rows are x, y, z of the result and column 3 is the shift: "Y+1/2" in the first row gives 1 at
  // (0, 1) and 0.5 at (0, 3).
  EXPECT_EQ((*f.operators[1])(0, 0), -1.0);
  EXPECT_EQ((*f.operators[2])(0, 1), 1.0);
  EXPECT_EQ((*f.operators[2])(0, 3), 0.5);
  ASSERT_EQ(f.distances.size(), 3u) << "the dashes do not end the section";
  const AtomsList &d = *f.distances[0];
  EXPECT_EQ(d.serial_, 1);
  EXPECT_FLOAT_EQ(d.value_, 2.82f);
  EXPECT_FLOAT_EQ(d.su_, 0.001f);
  // Atom 1 of the file is site 0: the numbers are shifted to index the site list.
  EXPECT_EQ(d.atoms_[0].site, 0);
  EXPECT_EQ(d.atoms_[1].site, 1);
  // 1001: operator 1 moved by (-1, 0, 0); 26001: by (1, 1, 1); 1: no move.
  const struct {
    const AtomCode &atom;
    int symop, translation;
  } codes[] = {{d.atoms_[1], 1, 1},
               {f.distances[1]->atoms_[1], 1, 26},
               {f.distances[2]->atoms_[1], 1, 0}};
  for (const auto &c : codes) {
    EXPECT_EQ(c.atom.symop, c.symop);
    EXPECT_EQ(c.atom.translation, c.translation);
  }
  EXPECT_EQ(kFfeTranslations[1][0], -1);
  EXPECT_EQ(kFfeTranslations[26][0] + kFfeTranslations[26][1] + kFfeTranslations[26][2], 3);
  ASSERT_EQ(f.angles.size(), 2u);
  // 28002 splits into translation row 28 and operator 2.
  EXPECT_EQ(f.angles[1]->atoms_[2].translation, 28);
  EXPECT_FLOAT_EQ(f.angles[1]->value_, 180.0f);
  EXPECT_EQ(f.skipped, 0);
}

TEST(FfeFile, TheTranslationTableHoldsEveryTripleOnce) {
  std::set<int> seen;
  for (const auto &t : kFfeTranslations) {
    // The range check also keeps the keys below distinct: an entry of 3 in (0, 0, 3) would give
    // 65, the key of (0, 1, -2).
    for (int k = 0; k < 3; k++) EXPECT_TRUE(t[k] >= -2 && t[k] <= 2);
    // Reads the triple as a number in base five after moving -2..2 to 0..4, so (-2, -2, -2) is 0,
    // (-1, 0, 0) is 37 and (2, 2, 2) is 124. With every entry in range, 125 different keys cover
    // every triple.
    seen.insert((t[0] + 2) * 25 + (t[1] + 2) * 5 + (t[2] + 2));
  }
  EXPECT_EQ(seen.size(), 125u);
}

TEST(FfeFile, SectionRulesAndCounts) {
  const std::string head = kAtoms + kSymmetry;
  // A count that differs gives 0 and no records, even where the text holds some. A foreign line
  // ends the angles for good: the distance header after it opens nothing. The empty file matches a
  // phase of no sites whose only operator is the identity.
  const struct {
    const char *what;
    std::string text;
    unsigned long sites, ops;
    int result;
    size_t distances, angles;
  } cases[] = {
      {"no distances or angles", head, 2, 3, 1, 0, 0},
      {"another structure", head + kDistances + Distance(1, 1, 0, 2, 0, "1 +OR- 0"), 3, 3, 0, 0,
       0},
      {"N operators need N + 1", head, 2, 2, 0, 0, 0},
      {"a header right after the distances",
       head + kDistances + Distance(1, 1, 0, 2, 0, "1 +OR- 0") + kAngles + Angle(2, 0, "2 +OR- 0"),
       2, 3, 1, 1, 1},
      {"the first other line ends the angles",
       head + kAngles + Angle(2, 0, "2 +OR- 0") + "garbage\n" + kDistances +
           Distance(1, 1, 0, 2, 0, "1 +OR- 0"),
       2, 3, 1, 0, 1},
      {"sections add up", head + kAtoms, 4, 3, 1, 0, 0},
      {"empty file", "", 0, 1, 1, 0, 0},
      {"a 200-character line", std::string(200, 'x') + "\n" + head, 2, 3, 1, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FfeContents f;
    EXPECT_EQ(Read(c.text, f, c.sites, c.ops), c.result);
    EXPECT_EQ(f.distances.size(), c.distances);
    EXPECT_EQ(f.angles.size(), c.angles);
  }
  // Through the file entry: a file reads as its text does, and one that
  // cannot be opened leaves no records of an earlier read, the identity
  // alone.
  TempDir dir;
  const std::string text = head + kDistances + Distance(1, 1, 0, 2, 0, "1 +OR- 0");
  // The same object goes through both reads, so that the failing one has old records to clear.
  FfeContents f;
  ASSERT_EQ(ReadFfeFile(dir.Write("r.ffe", text), 2, 3, f), 1);
  EXPECT_EQ(f.distances.size(), 1u);
  EXPECT_EQ(f.operators.size(), 3u);
  // A file that cannot be opened gives -3, apart from the 0 of a file that belongs to another
  // phase.
  EXPECT_EQ(ReadFfeFile("/nonexistent/x.ffe", 2, 3, f), -3);
  EXPECT_EQ(f.distances.size(), 0u);
  EXPECT_EQ(f.operators.size(), 1u);
  EXPECT_EQ(f.atomCount, 0);
}

// Numbers taken from the file index the site list, the operators and the
// translation table: records naming nothing are left out, never read.
TEST(FfeFile, RecordsThatNameNothingAreLeftOut) {
  const struct {
    const char *what;
    int a1;
    long c1;
  } bad[] = {
      {"atom 0", 0, 0},          {"atom past the sites", 3, 0}, {"negative code", 1, -1},
      {"operator not listed", 1, 3}, {"translation past the table", 1, 125001},
      {"huge code", 1, 2000000000L},
  };
  for (const auto &b : bad) {
    SCOPED_TRACE(b.what);
    FfeContents f;
    // The good record comes second, so it is found only if the bad one is passed over with both
    // its lines. Its code 124002 names the last row of the table, 124, while 125001 is one row too
    // far.
    const std::string text = kAtoms + kSymmetry + kDistances +
                             Distance(1, b.a1, b.c1, 2, 0, "1 +OR- 0") +
                             Distance(2, 1, 124002, 2, 0, "2 +OR- 0");
    // A record left out does not fail the read: the result stays 1 and only the skipped count
    // tells of it.
    ASSERT_EQ(Read(text, f), 1);
    ASSERT_EQ(f.distances.size(), 1u);
    EXPECT_EQ(f.distances[0]->serial_, 2);
    EXPECT_EQ(f.distances[0]->atoms_[0].translation, 124);
    EXPECT_EQ(f.skipped, 1);
  }
}

}  // namespace

// A value that only starts a number ("%f" reads "0x1p1" as 2 and "2.82abc"
// as 2.82) is no distance: its record is left out as one naming nothing.
TEST(FfeFile, DamagedValuesAreLeftOut) {
  // The third text has a sound value and a damaged uncertainty, which is enough to drop the
  // record. The last one is a word that number parsing accepts but that is not finite.
  for (const char *value : {"0x1p1 +OR- 0", "2.82abc +OR- 0", "2 +OR- 0x1p-3", "inf +OR- 0"}) {
    SCOPED_TRACE(value);
    FfeContents f;
    const std::string text = kAtoms + kSymmetry + kDistances + Distance(1, 1, 0, 2, 0, value) +
                             Distance(2, 1, 0, 2, 0, "2.5 +OR- 0.1");
    ASSERT_EQ(Read(text, f), 1);
    ASSERT_EQ(f.distances.size(), 1u);
    EXPECT_EQ(f.distances[0]->serial_, 2);
    EXPECT_FLOAT_EQ(f.distances[0]->value_, 2.5f);
    EXPECT_EQ(f.skipped, 1);
  }
}
