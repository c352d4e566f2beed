// Names and texts the user typed, through a save and reopen of the native
// file: every label, bond name, atom type, title and comment reads back as
// the file holds it, and the values after a name stay in their fields. A
// name the file cannot hold as it is (a blank splits a row's word) is
// written changed, and the save says so once. Rows whose words do not fit
// their layout are refused with their line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/document/NativeFile.h"
#include "core/document/ReadFile.h"
#include "core/document/ReadingTest.h"
#include "core/model/BondRule.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/XAtom.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

const std::string kLayouts = std::string(NORIX_TEST_DATA_DIR) + "document/layouts/";

class NativeNames : public ReadingTest {
 protected:
  // A new scene read from `text` (null when the file is refused).
  Scene *Read(const std::string &text) {
    IO::ClearReadProblem();
    Scene *scene = new Scene(1);
    owned_.add(scene);
    const std::string path = dir_ / "read.norix";
    const int result = ReadFromMemory(text.data(), text.size(), [&](FILE *f) {
      return readNativeStream(f, *scene, path);
    });
    return result == 0 ? scene : nullptr;
  }
  // The file `scene` is saved as, and what the save said.
  std::string Save(Scene &scene, std::string &said) {
    const std::string path = dir_ / "saved.norix";
    OutputCapture::out().clear();
    EXPECT_EQ(save_data(path, scene), 1);
    said = OutputCapture::out();
    return ReadText(path);
  }

  OutputCapture quiet_;
  TempDir dir_;
  ObjVector<Scene> owned_;
};

// A site label with a blank (legal in CIF as 'O 1', kept by Edit Data) was
// written as two words: reopened, the site stood at (0.5, 0.1, 0.2) with
// occupancy 1 and U 1.0, without a word. An empty label took the occupancy
// for the label, and a label's outer blanks were lost.
TEST_F(NativeNames, EveryLabelReadsBackWithTheValuesAfterIt) {
  const struct {
    const char *label, *written;
  } cases[] = {
      {"O 1", "O_1"},         {"O\t1", "O_1"},      {" O1", "_O1"},     {"O1 ", "O1_"},
      {"", "_"},              {"O'1", "O'1"},        {"O\"1", "O\"1"},   {"O#1", "O#1"},
      {"\xC3\x98" "1\xC3\xA9", "\xC3\x98" "1\xC3\xA9"},   {"CRYSTAL1", "CRYSTAL1"},
      {"STRUC", "STRUC"},     {"-1", "-1"},          {"O_1", "O_1"},
  };
  const std::string base = ReadText(kLayouts + "layout-3.3.0.norix");
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("label \"") + c.label + "\"");
    Scene *scene = Read(base);
    ASSERT_NE(scene, nullptr) << IO::ReadProblem();
    XSite &site = *scene->phases_[0]->sites_[1];
    site.SetLabel(c.label);
    site.xyz_[0] = 0.1f, site.xyz_[1] = 0.2f, site.xyz_[2] = 0.3f;
    site.occupancy_ = 0.5f;
    site.isoDisp_ = 0.02f;
    site.aniso_[0] = 0.04f;
    site.radius_ = 0.7f;
    std::string said;
    const std::string text = Save(*scene, said);
    if (std::string(c.label) == c.written)
      EXPECT_EQ(said, "");
    else
      EXPECT_EQ(said, std::string("Names that a NORIX file cannot hold as they are were written "
                                  "changed (each blank as \"_\", an empty name as \"_\", a line "
                                  "break of a title as a blank):\n  label of site 2 of phase 1: \"") +
                          c.label + "\" -> \"" + c.written + "\"\n");
    Scene *back = Read(text);
    ASSERT_NE(back, nullptr) << IO::ReadProblem();
    const XSite &t = *back->phases_[0]->sites_[1];
    EXPECT_STREQ(t.label_, c.written);
    EXPECT_EQ(t.xyz_[0], 0.1f);
    EXPECT_EQ(t.xyz_[1], 0.2f);
    EXPECT_EQ(t.xyz_[2], 0.3f);
    EXPECT_EQ(t.occupancy_, 0.5f);
    EXPECT_EQ(t.isoDisp_, 0.02f);
    EXPECT_EQ(t.aniso_[0], 0.04f);
    EXPECT_EQ(t.radius_, 0.7f);
    // Saved again, the file is the same: nothing more changes.
    EXPECT_EQ(Save(*back, said), text);
    EXPECT_EQ(said, "");
  }
}

// The other texts of the file: bond names (which may be site labels) and
// atom types are row words as labels are; a title is a line, and the
// comment runs to its end mark. A title's line break made the rest of it a
// line of its own (a new phase when it said CRYSTAL); an end mark typed in
// the comment made the rest of the comment blocks of the file.
TEST_F(NativeNames, BondNamesTypesTitleAndCommentReadBack) {
  Scene *scene = Read(ReadText(kLayouts + "layout-3.3.0.norix"));
  ASSERT_NE(scene, nullptr) << IO::ReadProblem();
  Crystal &phase = *scene->phases_[0];
  phase.sites_[1]->SetLabel("O 1");
  BondSpec *spec = new BondSpec;
  spec->SetName(spec->a1_, "Mg 1");
  spec->SetName(spec->a2_, "O 1");
  spec->maxLength_ = 2.75f;
  spec->flags_ |= BondSpec::BY_LABEL;
  phase.bondSpecs_.add(spec);
  std::snprintf(scene->atomTypes_[1]->symbol_, sizeof scene->atomTypes_[1]->symbol_, "O ");
  phase.title_ = " two sites\nCRYSTAL ";
  scene->comment_ = "first\n-- END COMMENT -->\nCRYSTAL\nlast\n";
  std::string said;
  const std::string text = Save(*scene, said);
  EXPECT_EQ(said,
            "Names that a NORIX file cannot hold as they are were written changed (each blank as "
            "\"_\", an empty name as \"_\", a line break of a title as a blank):\n"
            "  the end mark within the comment: \"-- END COMMENT -->\" -> \"-- END COMMENT --\"\n"
            "  title of phase 1: \" two sites\nCRYSTAL \" -> \" two sites CRYSTAL \"\n"
            "  label of site 2 of phase 1: \"O 1\" -> \"O_1\"\n"
            "  first name of bond specification 1 of phase 1: \"Mg 1\" -> \"Mg_1\"\n"
            "  second name of bond specification 1 of phase 1: \"O 1\" -> \"O_1\"\n"
            "  atom type 2: \"O \" -> \"O\"\n");
  Scene *back = Read(text);
  ASSERT_NE(back, nullptr) << IO::ReadProblem();
  ASSERT_EQ(back->phases_.size(), 1u);
  const Crystal &p = *back->phases_[0];
  EXPECT_EQ(p.title_, " two sites CRYSTAL ");
  EXPECT_EQ(back->comment_, "first\n-- END COMMENT --\nCRYSTAL\nlast\n");
  ASSERT_EQ(p.bondSpecs_.size(), 1u);
  EXPECT_STREQ(p.bondSpecs_[0]->a1_, "Mg_1");
  EXPECT_STREQ(p.bondSpecs_[0]->a2_, "O_1");
  EXPECT_EQ(p.bondSpecs_[0]->maxLength_, 2.75f);
  EXPECT_STREQ(p.sites_[1]->label_, "O_1");
  ASSERT_EQ(back->atomTypes_.size(), 2u);
  EXPECT_STREQ(back->atomTypes_[1]->symbol_, "O");
  EXPECT_EQ(back->atomTypes_[1]->radius_, 0.6f);
}

// The saved states of the generated objects are applied by a second pass
// over the file, which finds its phases by their keyword lines: a label
// holding one ("CRYSTAL1") in the rows of the first phase moved the states
// of the second phase to a third that is not there, and they were lost.
TEST_F(NativeNames, LabelsHoldingKeywordsLeaveTheSavedStatesInTheirPhase) {
  const std::string one = ReadText(kLayouts + "layout-3.3.0.norix");
  const size_t from = one.find("\nCRYSTAL\n"), to = one.find("ATOMT\n");
  ASSERT_NE(to, std::string::npos);
  std::string second = one.substr(from, to - from);
  second.replace(second.find("DLATM\n -1"), 10, "DLATM\n0  -1");
  std::string text = one.substr(0, to) + second + one.substr(to);
  for (const char *row : {"STRUC", "THERI", "THERM", "SITET"})
    text = ReplacedAfter(text, row, "       Mg1", "  CRYSTAL1");
  ASSERT_FALSE(text.empty());
  const std::string path = dir_.Write("keywords.norix", text);
  Scene *scene = Read(text);
  ASSERT_NE(scene, nullptr) << IO::ReadProblem();
  ASSERT_EQ(scene->phases_.size(), 2u);
  EXPECT_STREQ(scene->phases_[0]->sites_[0]->label_, "CRYSTAL1");
  scene->Build(nullptr, 1);
  ASSERT_FALSE(scene->phases_[1]->atoms_.empty());
  get_spin_from_file(path, *scene);
  EXPECT_TRUE(scene->phases_[0]->atoms_[0]->flags_ & XAtom::SHOWN);
  EXPECT_FALSE(scene->phases_[1]->atoms_[0]->flags_ & XAtom::SHOWN);
}

// The site symmetry ends a STRUC row as its text, blanks and all ("m -3 m",
// as the writers of every layout write it): the row's words after the
// multiplicity are no value, and such a row reads with its values. The
// writer keeps the text as it is.
TEST_F(NativeNames, SiteSymmetryWithBlanksEndsItsRow) {
  const std::string base = ReadText(kLayouts + "layout-3.3.0.norix");
  const std::string text = ReplacedAfter(base, "STRUC", "  1a       1\n", "  1a  m -3 m\n");
  ASSERT_FALSE(text.empty());
  Scene *scene = Read(text);
  ASSERT_NE(scene, nullptr) << IO::ReadProblem();
  const XSite &o = *scene->phases_[0]->sites_[1];
  EXPECT_STREQ(o.label_, "O1");
  EXPECT_FLOAT_EQ(o.xyz_[0], 0.5f);
  EXPECT_EQ(o.multiplicity_, 1);
  EXPECT_EQ(o.wyckoff_, 'a');

  std::snprintf(scene->phases_[0]->sites_[1]->siteSymmetry_, sizeof o.siteSymmetry_, "%s", "m -3 m");
  std::string said;
  EXPECT_NE(Save(*scene, said).find("1a  m -3 m\n"), std::string::npos);
}

// Rows of the lists whose names are words: one word more (a name written
// with a blank by an earlier writer) or fewer was read with every value
// after it in the field before it, and no word said.
TEST_F(NativeNames, RowsOfOtherWordCountsAreRefusedWithTheirLine) {
  const std::string base = ReadText(kLayouts + "layout-3.3.0.norix");
  const std::string old = ReadText(kLayouts + "layout-2.5.0.norix");
  const struct {
    const char *name;
    std::string text;
    const char *problem;
  } cases[] = {
      {"STRUC label of two words", ReplacedAfter(base, "STRUC", "        O1", "       O 1"),
       "Line 35: in the site list (STRUC) of phase 1, the row of site 2 holds 10 words where its "
       "layout has at most 9: a name in it holds a blank, or the row is damaged."},
      {"STRUC row of an older layout", ReplacedAfter(old, "STRUC", "        O1", "       O 1"),
       "Line 15: in the site list (STRUC) of phase 1, the row of site 2 holds 10 words where its "
       "layout has at most 9"},
      {"THERI", ReplacedAfter(base, "THERI", "        O1", "       O 1"),
       "Line 40: in the isotropic displacement parameters (THERI) of phase 1, the row of site 2 "
       "holds 4 words where its layout has at most 3"},
      {"THERM", ReplacedAfter(base, "THERM", "        O1", "       O 1"),
       "Line 45: in the anisotropic displacement parameters (THERM) of phase 1, the row of site 2 "
       "holds 9 words"},
      {"SITET", ReplacedAfter(base, "SITET", "        O1", "       O 1"),
       "Line 56: in the looks of the sites (SITET) of phase 1, the row of site 2 holds 12 words"},
      {"SBOND", ReplacedAfter(base, "SBOND\n", "  0 0 0 0\n",
                                          "  1    Mg     O 1  0.00000    2.75000  0  1  0  1  0  "
                                          "0.150  1.000 255 255 255\n  0 0 0 0\n"),
       "Line 53: in the bond specifications (SBOND) of phase 1, the row of specification 1 holds "
       "16 words where its layout has at most 15"},
      {"ATOMT", ReplacedAfter(base, "ATOMT", "          O", "         O 1"),
       "Line 78: in the atom types (ATOMT), the row of type 2 holds 11 words where its layout has "
       "at most 10"},
      {"ATOMT of an older layout", ReplacedAfter(old, "ATOMT", "   O", " O 1"),
       "Line 31: in the atom types (ATOMT), the row of type 2 holds 10 words where its layout has "
       "at most 9"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.text.empty());
    EXPECT_EQ(Read(c.text), nullptr);
    EXPECT_NE(IO::ReadProblem().find(c.problem), std::string::npos) << IO::ReadProblem();
  }
}

// The number of the line of `text` that holds byte `at` (from 1).
long LineAt(const std::string &text, size_t at) {
  return 1 + static_cast<long>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// Rows of a fixed number of values (the uncertainties and charge of a
// site, an operator, the change of basis, the placement as a layer, the
// drawing range, the anisotropic values), the site rows, which give at
// least seven, and the rows of forms, cutoff planes, vectors, lattice
// planes and site looks, which give at least the values their oldest
// writers wrote: a row with a word more or fewer than its layout is
// refused naming its line. Before, two more words on an uncertainty row
// read as the file it was, a row that lacked its last values kept those of
// a new phase, and a short row of a list was passed over or ended the list.
TEST_F(NativeNames, RowsOfAnotherLengthThanTheirLayoutAreRefused) {
  const std::string base = ReadText(kLayouts + "layout-3.3.0.norix");
  const std::string old = ReadText(kLayouts + "layout-2.5.0.norix");
  const std::string esd = "                            0.000000   0.000000   0.000000  0.00\n";
  const std::string siteRow = "  2  O         O1  1.0000   0.500000   0.500000   0.500000    1a       1\n";
  const std::string symop = " 0.000000  0.000000  0.000000  1  0  0   0  1  0   0  0  1   1\n";
  const std::string tranm = " 0.000000  0.000000  0.000000  1  0  0   0  1  0   0  0  1\n";
  const std::string axes = " 1.000000  0.000000  0.000000  1.000000  0.000000  0.000000\n";
  const std::string therm = "  2         O1  0.01000000  0.02000000  0.03000000  0.00000000  0.00100000  0.00000000\n";
  const struct {
    const char *name;
    const std::string &file;
    const char *after;
    std::string from, to;
    const char *says;
    long below = 0;  // the row refused is this many lines below the one changed
  } cases[] = {
      {"two more uncertainty words", base, "STRUC", esd, esd.substr(0, esd.size() - 1) + " 0 0\n",
       "the uncertainty row of site 1 holds 6 words where its layout has at most 4"},
      {"an uncertainty word fewer", base, "STRUC", esd, esd.substr(0, esd.size() - 6) + "\n",
       "the uncertainty row of site 1 holds 3 words where its layout has 4"},
      {"two more uncertainty words, older layout", old, "STRUC", esd, esd.substr(0, esd.size() - 1) + " 0 0\n",
       "the uncertainty row of site 1 holds 6 words"},
      {"a site row cut after x", base, "STRUC", siteRow, siteRow.substr(0, 37) + "\n",
       "the row of site 2 holds 5 words where its layout has 7"},
      {"an operator row without its corner", base, "SYMOP", symop, symop.substr(0, symop.size() - 5) + "\n",
       "the row of operator 1 holds 12 words where its layout has 13"},
      {"an operator row of a word more", old, "SYMOP", symop, symop.substr(0, symop.size() - 1) + " 0\n",
       "the row of operator 1 holds 14 words where its layout has at most 13"},
      {"a change of basis of a word more", base, "TRANM", tranm, tranm.substr(0, tranm.size() - 1) + " 0\n",
       "the row of the matrix holds 13 words"},
      {"a layer translation of a word fewer", base, "LTRANSL",
       " 0.000000  0.000000  0.000000  0.000000  0.000000  0.000000\n",
       " 0.000000  0.000000  0.000000  0.000000  0.000000\n", "the row of the translation holds 5 words"},
      {"a layer orientation mode of a word more", base, "LORIENT", " -1   0   0   0   0\n",
       " -1   0   0   0   0   0\n", "the row of the mode holds 6 words"},
      {"layer axes of a word fewer", base, "LORIENT", axes, axes.substr(0, axes.size() - 10) + "\n",
       "a row of the axes holds 5 words"},
      {"a drawing range of a word more", base, "BOUND", "       0        1         0        1         0        1\n",
       "       0        1         0        1         0        1 0\n", "the row of the range holds 7 words"},
      {"a drawing range of a word fewer", base, "BOUND", "       0        1         0        1         0        1\n",
       "       0        1         0        1         0\n", "the row of the range holds 5 words"},
      {"a form row without its colour", base, "SHAPE", "SHAPE\n", "SHAPE\n  1 1 0 0 2.5 0 200 220 255\n",
       "the row of form 1 holds 9 words where its layout has 10", 1},
      {"a cutoff plane without its distance", base, "BOUND", "         0        1\n",
       "         0        1\n  1 1 0 0\n", "the row of plane 1 holds 4 words where its layout has 5", 1},
      {"a vector's atom row cut short", base, "VECTR", "VECTR\n", "VECTR\n 1 1.0 0.0 0.0 0\n 1 0 0\n 0 0 0 0 0\n",
       "an atom row of vector 1 holds 3 words where its layout has 5", 2},
      {"a lattice plane without its colour", base, "SPLAN", "SPLAN\n", "SPLAN\n  1 1 0 0 2.1 255 0\n",
       "the row of plane 1 holds 7 words where its layout has 9", 1},
      {"the looks of a site without its last flag", base, "SITET", " 128  0\n  0 0 0 0 0 0\n",
       " 128\n  0 0 0 0 0 0\n", "the row of site 2 holds 10 words where its layout has 11"},
      {"an anisotropic row without its last value", base, "THERM", therm,
       therm.substr(0, therm.size() - 12) + "\n", "the row of site 2 holds 7 words where its layout has 8"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const size_t at = c.file.find(c.from, c.file.find(c.after));
    ASSERT_NE(at, std::string::npos);
    std::string text = c.file;
    text.replace(at, c.from.size(), c.to);
    EXPECT_EQ(Read(text), nullptr);
    const std::string line = "Line " + std::to_string(LineAt(text, at) + c.below) + ": ";
    EXPECT_EQ(IO::ReadProblem().rfind(line, 0), 0u) << IO::ReadProblem();
    EXPECT_NE(IO::ReadProblem().find(c.says), std::string::npos) << IO::ReadProblem();
  }
}

// A label longer than a site's ten characters is cut between two
// characters and said once for the file, as the readers of other formats
// do; it was cut at its tenth byte without a word.
TEST_F(NativeNames, LabelsTooLongAreCutAndSaidOnce) {
  const std::string base = ReadText(kLayouts + "layout-3.3.0.norix");
  std::string text = ReplacedAfter(base, "STRUC", "       Mg1", " Mg1abcdefghijk");
  text = ReplacedAfter(text, "STRUC", "        O1", " O1\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  ASSERT_FALSE(text.empty());
  const std::string path = dir_.Write("long.norix", text);
  Scene *scene = new Scene(1);
  owned_.add(scene);
  OutputCapture::out().clear();
  ASSERT_EQ(readdata(kFormatNative, path, 0, *scene), 0) << IO::ReadProblem();
  const Crystal &p = *scene->phases_[0];
  EXPECT_STREQ(p.sites_[0]->label_, "Mg1abcdefg");
  // (each of the accented letters takes two bytes: the fifth has no room)
  EXPECT_STREQ(p.sites_[1]->label_, "O1\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  const std::string said = OutputCapture::out();
  EXPECT_NE(said.find("2 site labels of the file are longer than the 10 characters a label holds and were cut "
                      "to: Mg1abcdefg, O1\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9."),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("site label", said.find("site label") + 1), std::string::npos) << said;
}

}  // namespace
