// ANISOU records of PDB files: each names its atom by the serial and name of
// the atom record before it. The values are not read; a record whose atom
// no atom record gives is named once, and nothing else changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/formats/PdbFile.h"
#include "core/formats/SimTestUtil.h"
#include "core/util/IO.h"

namespace {

using simtest::SceneHolder;

// The element letter goes to column 78 and is taken from name[1], so a name needs a leading blank
// and a letter, as in " N". A one-letter name would put a null there and cut the returned string
// before its newline.
std::string Atom(int serial, const char *name, double x) {
  char buf[100];
  std::snprintf(buf, sizeof buf, "ATOM  %5d %-4s LEU A   1    %8.3f%8.3f%8.3f  1.00 10.00           %c\n", serial,
                name, x, 2.0, 3.0, name[1]);
  return buf;
}

// Serial and name fill columns 7 to 16 just as in Atom(), so the two can be matched. A note quotes
// those ten columns: serial 7 and " C" give "    7  C  ".
std::string Anisou(int serial, const char *name) {
  char buf[100];
  std::snprintf(buf, sizeof buf, "ANISOU%5d %-4s LEU A   1      100    120    140      1      2      3       %c\n",
                serial, name, name[1]);
  return buf;
}

const std::string kCryst = "CRYST1   10.000   11.000   12.000  90.00  90.00  90.00 P 1           1\n";

class PdbAnisouRecords : public simtest::SimTest {};

TEST_F(PdbAnisouRecords, ARecordWhoseAtomIsMissingIsNamedOnce) {
  const struct {
    const char *what;
    std::string body;
    // A note may be just the start of the expected message, since it is searched for as a
    // substring.
    const char *note;  // null: no note
  } cases[] = {
      {"each after its atom", Atom(1, " N", 1) + Anisou(1, " N") + Atom(2, " C", 2) + Anisou(2, " C"), nullptr},
      {"before its atom", Anisou(2, " C") + Atom(1, " N", 1) + Atom(2, " C", 2), nullptr},
      {"serial of no atom", Atom(1, " N", 1) + Anisou(1, " N") + Atom(2, " C", 2) + Anisou(7, " C"),
       "1 ANISOU record names an atom that no atom record gives (the first on line 5: \"    7  C  \"): it was "
       "passed over."},
      {"name of no atom", Atom(1, " N", 1) + Anisou(1, " O") + Atom(2, " C", 2) + Anisou(9, " S"),
       "2 ANISOU records name an atom that no atom record gives (the first on line 3: \"    1  O  \"): they were "
       "passed over."},
      {"after all atoms, no atom", Atom(1, " N", 1) + Anisou(1, " N") + Anisou(3, " N"),
       "1 ANISOU record names an atom that no atom record gives (the first on line 4"},
      // The atoms of a later model are left out, and their records with them.
      {"of a later model", "MODEL        1\n" + Atom(1, " N", 1) + "ENDMDL\nMODEL        2\n" + Atom(5, " C", 2) +
                               Anisou(5, " C") + "ENDMDL\n",
       nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SceneHolder h(kFormatPdb);
    // The captured output outlasts one pass of the loop; without clearing it, a note from an
    // earlier case would count for this one.
    capture_.out().clear();
    IO::ClearReadProblem();
    ASSERT_EQ(readPDBtext(kCryst + c.body + "END\n", *h.scene), 0) << IO::ReadProblem();
    const std::string out = capture_.out();
    if (c.note) {
      EXPECT_NE(out.find(c.note), std::string::npos) << out;
      // First and last position agree only if the word occurs once; the check above rules out that
      // both are npos.
      EXPECT_EQ(out.find("ANISOU"), out.rfind("ANISOU")) << "said more than once:\n" << out;
    } else {
      EXPECT_EQ(out.find("ANISOU"), std::string::npos) << out;
    }
  }
}

TEST_F(PdbAnisouRecords, TheNoteChangesNoSite) {
  SceneHolder plain(kFormatPdb), stray(kFormatPdb);
  const std::string atoms = Atom(1, " N", 1) + Atom(2, " C", 2);
  ASSERT_EQ(readPDBtext(kCryst + atoms + "END\n", *plain.scene), 0) << IO::ReadProblem();
  ASSERT_EQ(readPDBtext(kCryst + atoms + Anisou(4, " O") + "END\n", *stray.scene), 0) << IO::ReadProblem();
  // Stops the test before the loop indexes sites that were not read.
  ASSERT_EQ(stray.phase().sites_.size(), 2u);
  for (unsigned long i = 0; i < 2; i++) {
    EXPECT_STREQ(stray.site(i).label_, plain.site(i).label_);
    // Exact equality holds because both texts carry identical atom records; a stray record applied
    // to a site could show here.
    EXPECT_EQ(stray.site(i).isoDisp_, plain.site(i).isoDisp_);
    EXPECT_EQ(stray.site(i).flags_, plain.site(i).flags_);
    for (int k = 0; k < 3; k++) EXPECT_EQ(stray.site(i).xyz_[k], plain.site(i).xyz_[k]);
  }
}

}  // namespace
