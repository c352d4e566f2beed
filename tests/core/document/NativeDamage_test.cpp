// Native files cut or damaged in ways their writers never wrote them: cut
// at any byte, a site of no element, rows that their lists do not hold, a
// second style; and values that a save and reopen must give back as they
// were.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/document/ReadFile.h"
#include "core/document/ReadingTest.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

const std::string kLayouts = std::string(NORIX_TEST_DATA_DIR) + "document/layouts/";

class NativeDamage : public ReadingTest {
 protected:
  // Reads `text` from memory as a native file; the reader's code. The
  // scene read is kept in scene_.
  int Read(const std::string &text) {
    IO::ClearReadProblem();
    Scene *scene = new Scene(1);
    scene->AddRef();
    const std::string path = dir_ / "file.norix";
    const int result = ReadFromMemory(text.data(), text.size(), [&](FILE *f) {
      return readNativeStream(f, *scene, path);
    });
    owned_.add(scene);
    Object::Release(scene);
    scene_ = scene;
    return result;
  }
  // The problem the last read named ("" for none).
  static std::string Problem() { return IO::ReadProblem(); }

  OutputCapture quiet_;
  TempDir dir_;
  ObjVector<Scene> owned_;
  Scene *scene_ = nullptr;
};

// The offsets at which each line of `text` begins.
std::vector<size_t> LineStarts(const std::string &text) {
  std::vector<size_t> starts = {0};
  for (size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size();
       at = text.find('\n', at + 1))
    starts.push_back(at + 1);
  return starts;
}

// Every file of a layout is cut at every byte: where its writers wrote the
// block whole (from 2.9.0 on every file ends with its style; from 2.90.0
// on that style is the one of the current writer, ending with the
// lattice-plane material; before, a style of an older form, which is not
// read, ending with its materials) no cut reads. A file of a layout before
// 2.9.0 has no fixed end: it reads when cut just before a block's keyword
// line, and at no other byte. Before, a 3.2.0 file cut inside its style
// read with the style's last values left at their defaults, a 2.9.5 file
// cut between two lines of its style read as if whole, and a file cut
// inside its version line read as an empty document.
TEST_F(NativeDamage, CutAtAnyByteOnlyBetweenBlocksOfTheOldestLayouts) {
  const struct {
    const char *file;
    bool beforeBlocks;  // reads cut just before a block's keyword line
  } layouts[] = {
      {"layout-3.3.0.norix", false}, {"layout-3.2.0.norix", false}, {"layout-3.1.8.norix", false},
      {"layout-3.1.7.norix", false}, {"layout-2.10.0.norix", false},
      {"layout-2.9.5.norix", false}, {"layout-2.5.0.norix", true},
      {"layout-none.norix", true},
  };
  for (const auto &layout : layouts) {
    SCOPED_TRACE(layout.file);
    const std::string text = ReadText(kLayouts + layout.file);
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(Read(text), 0) << Problem();
    std::set<size_t> reads;
    const std::vector<size_t> starts = LineStarts(text);
    // (the first block follows the version line, when the file has one)
    const size_t first = text.compare(0, 1, "#") == 0 ? 2 : 1;
    for (size_t k = first; k < starts.size(); k++) {
      const bool keyword = std::isupper(static_cast<unsigned char>(text[starts[k]])) != 0;
      if (layout.beforeBlocks && keyword) reads.insert(starts[k]);
    }
    int wrong = 0;
    for (size_t cut = 0; cut < text.size(); cut++) {
      const bool read = Read(text.substr(0, cut)) == 0;
      if (read != (reads.count(cut) > 0) && ++wrong <= 5)
        ADD_FAILURE() << "cut at byte " << cut << " of " << text.size() << (read ? " was read" : " was refused: ")
                      << Problem() << " after \"" << text.substr(cut > 40 ? cut - 40 : 0, cut > 40 ? 40 : cut)
                      << "\"";
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The style of the layouts from 2.9.0 to before 2.90.0 is not read, but
// ends with its materials: a file cut inside them, or before them, read as
// whole, with the style of a new document and no word.
TEST_F(NativeDamage, OldStyleCutAtItsMaterialsNamesThem) {
  const std::string text = ReadText(kLayouts + "layout-2.9.5.norix");
  const size_t atomm = text.find("ATOMM\n"), bondm = text.find("BONDM\n");
  ASSERT_NE(bondm, std::string::npos);
  const struct {
    size_t cut;
    const char *problem;
  } cases[] = {
      {atomm + 6, "Line 44: the material ATOMM of the display style (STYLE) stops before its "
                  "colour and value lines: the file is cut or damaged there."},
      {bondm, "Line 48: the file ends inside the display style (STYLE), before its materials "
              "BONDM, POLYM, HKLPM, SURFM, which every file of its version holds: the file is cut "
              "there."},
  };
  for (const auto &c : cases) {
    EXPECT_NE(Read(text.substr(0, c.cut)), 0);
    EXPECT_EQ(Problem(), c.problem);
  }
}

// The small file of the current layout with `what` (the first after
// `after`) replaced by `by`.
std::string Damaged(const std::string &after, const std::string &what, const std::string &by) {
  const std::string text = ReplacedAfter(ReadText(kLayouts + "layout-3.3.0.norix"), after, what, by);
  EXPECT_FALSE(text.empty()) << what;
  return text;
}

// A site whose symbol names no element was read as an atom of no element
// (written X to a CIF), without a word. Elements in either case, with a
// charge, the isotopes and the placeholders of unknown species read, and so
// does the name of a species of no element that its label carries too (a
// species "A" of a DL_POLY file, "Du" of a molfile).
TEST_F(NativeDamage, SiteOfNoElementIsRefusedWithItsLine) {
  for (const char *symbol : {"Xq", "Qq", "1", "Mgx", "?", "Q", "Ab"}) {
    SCOPED_TRACE(symbol);
    const std::string text = Damaged("STRUC", "Mg ", std::string(symbol) + " ");
    EXPECT_NE(Read(text), 0);
    EXPECT_NE(Problem().find("Line 33: site 1 (Mg1) of phase 1 names \"" + std::string(symbol) +
                             "\", which is no element."),
              std::string::npos)
        << Problem();
  }
  const struct {
    const char *symbol, *label;
  } read[] = {{"MG", "Mg1"}, {"mg", "Mg1"}, {"Mg2+", "Mg1"}, {"D", "Mg1"}, {"T", "Mg1"},
              {"XX", "Mg1"}, {"X3", "Mg1"}, {"A", "A"},    {"Du", "Du1"}, {"Q", "1q"}};
  for (const auto &r : read) {
    SCOPED_TRACE(r.symbol);
    const std::string text = Damaged("STRUC", "Mg        Mg1", std::string(r.symbol) + " " + r.label);
    ASSERT_EQ(Read(text), 0) << Problem();
    EXPECT_STREQ(scene_->phases_[0]->sites_[0]->symbol_, r.symbol);
  }
}

// The rows of a list of the sites and of the atom types: one lost, one
// moved, one too many, one without its value. Each was read without a word:
// a site kept no value or another's, an extra row was passed over, the
// types after a lost one moved up.
TEST_F(NativeDamage, RowsOutOfPlaceAreRefusedWithTheirLine) {
  const std::string mg = "  1        Mg1  0.012300\n", o = "  2         O1 0.0200435\n";
  const struct {
    const char *name;
    std::string text;
    const char *problem;
  } cases[] = {
      {"THERI row lost", Damaged("THERI", mg, ""),
       "Line 39: in the isotropic displacement parameters (THERI) of phase 1, the row of site 1 "
       "is numbered 2: a row is missing or out of place."},
      {"THERI rows swapped", Damaged("THERI", mg + o, o + mg),
       "Line 39: in the isotropic displacement parameters (THERI) of phase 1, the row of site 1 "
       "is numbered 2"},
      {"THERI last row lost", Damaged("THERI", o, ""),
       "Line 40: the isotropic displacement parameters (THERI) of phase 1 end after 1 rows, but "
       "the phase has 2 sites: a row is missing."},
      {"THERI row too many", Damaged("THERI", o, o + "  3         O2  0.010000\n"),
       "Line 41: the isotropic displacement parameters (THERI) of phase 1 hold a row more than "
       "the phase's 2 sites."},
      {"THERI value lost", Damaged("THERI", "0.012300", ""),
       "Line 39: in the isotropic displacement parameters (THERI) of phase 1, the row of site 1 "
       "lacks its value."},
      {"ATOMT row lost",
       Damaged("ATOMT", "  1         Mg  1.5000 137 255   0 137 255   0 128\n", ""),
       "Line 77: in the atom types (ATOMT), type 2 stands where type 1 belongs: a row is missing "
       "or out of place."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(Read(c.text), 0);
    EXPECT_NE(Problem().find(c.problem), std::string::npos) << Problem();
  }
  // The last type lost: the file still reads (a document saved before its
  // types were renewed may lack one), and says so once.
  OutputCapture::out().clear();
  ASSERT_EQ(Read(Damaged("ATOMT", "  2          O  0.6000 255  13  13 255  13  13 128\n", "")), 0)
      << Problem();
  EXPECT_EQ(OutputCapture::out(), "Line 76: the atom types (ATOMT) hold no type for O (site O1 "
                                  "of phase 1); the element table's look is taken for it.\n");
}

// The style runs to the end of the file: a second STYLE block, or a block
// of the phases after it, was read as style lines and dropped; a style step
// without its value line took the next step's keyword line for its values.
TEST_F(NativeDamage, StyleHoldsOnlyItsOwnLines) {
  const std::string text = ReadText(kLayouts + "layout-3.3.0.norix");
  const size_t style = text.find("\nSTYLE\n");
  const std::string tail = text.substr(style);
  const struct {
    const char *name;
    std::string text;
    const char *problem;
  } cases[] = {
      {"second style", text + tail.substr(1),
       "Line 182: a second display style (STYLE) begins here, inside the one begun at line 90, "
       "which runs to the end of the file."},
      {"a phase after the style", text + "CRYSTAL\n\nTITLE\nlost\n",
       "Line 182: the block CRYSTAL stands inside the display style (STYLE) begun at line 90"},
      {"a value line lost", ReplacedAfter(text, "\nSTYLE\n", "FORMP\n  1  1.0   0   0   0\n", "FORMP\n"),
       "Line 100: in the display style (STYLE), the FORMP lines stop before all their values"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(Read(c.text), 0);
    EXPECT_NE(Problem().find(c.problem), std::string::npos) << Problem();
  }
  // The style of a newer layout may hold steps and lines this reader does
  // not know: it is read as far as it is known.
  std::string newer = cases[2].text + "SCENERY 1\n";
  newer.replace(newer.find("3.3.0"), 5, "3.4.0");
  EXPECT_EQ(Read(newer), 0) << Problem();
}

// A file of the version line alone, or one whose version line lost its
// version, was read as an empty document (its layout taken for the
// oldest, which may end anywhere).
TEST_F(NativeDamage, VersionLineAloneIsNoDocument) {
  const struct {
    const char *text;
    const char *problem;
  } cases[] = {
      {"#NORIX_FORMAT_VERSION ", "Line 1: the version line names no version of the format"},
      {"#NORIX_FORMAT_VERSION 3.\n", "Line 1: the version line names no version"},
      {"#NORIX_FORMAT_VERSION 3.3.0x\n", "Line 1: the version line names no version"},
      {"#NORIX_FORMAT_VERSION 2.5.0\n\n", "the file holds no block after its version line"},
      {"#NORIX_FORMAT_VERSION 3.3.0\n\nATOMT\n  0 0 0 0 0 0\n\nSTYLE\nHKLPM\n 255 255 255 255\n  10.000\n",
       "the file holds no phase (no CRYSTAL or MOLECULE block)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NE(Read(c.text), 0);
    EXPECT_NE(Problem().find(c.problem), std::string::npos) << Problem();
  }
  // A version of fewer numbers counts the others as 0.
  ASSERT_EQ(Read("#NORIX_FORMAT_VERSION 2.5\nTITLE\nold\n"), 0) << Problem();
  EXPECT_EQ(scene_->phases_[0]->title_, "old");
}

// A save and reopen gives back every value of a site as the model holds
// it: occupancies were kept to four decimals (0.33333 came back 0.3333),
// coordinates and isotropic values to six (0.1234567 came back 0.123457).
// Values of fewer decimals are written as before.
TEST_F(NativeDamage, SiteValuesKeepTheirDigitsThroughTheFile) {
  const std::string cif =
      "data_digits\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      "_symmetry_space_group_name_H-M 'P 1'\n"
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_occupancy\n"
      "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
      "Fe1 Fe 0.33333 0.1234567 0.25 0.5 0.0123457\n"
      "O1 O 0.5 0.0000012 0.7654321 0.125 0.02\n";
  Scene *scene = new Scene(1);
  owned_.add(scene);
  scene->filePath_ = dir_.Write("digits.cif", cif);
  ASSERT_EQ(ReadFile(*scene), 0);
  const std::string saved = dir_ / "digits.norix";
  ASSERT_EQ(save_data(saved, *scene), 1);
  const std::string text = ReadText(saved);
  EXPECT_NE(text.find("  1 Fe        Fe1 0.33333  0.1234567   0.250000   0.500000"), std::string::npos)
      << text;
  EXPECT_NE(text.find("  2  O         O1  0.5000  0.0000012  0.7654321   0.125000"), std::string::npos)
      << text;
  ASSERT_EQ(Read(text), 0) << Problem();
  const Crystal &before = *scene->phases_[0], &after = *scene_->phases_[0];
  ASSERT_EQ(after.sites_.size(), before.sites_.size());
  for (unsigned long i = 0; i < before.sites_.size(); i++) {
    SCOPED_TRACE(before.sites_[i]->label_);
    const XSite &s = *before.sites_[i], &t = *after.sites_[i];
    EXPECT_EQ(t.occupancy_, s.occupancy_);
    for (int k = 0; k < 3; k++) EXPECT_EQ(t.xyz_[k], s.xyz_[k]);
    EXPECT_EQ(t.isoDisp_, s.isoDisp_);
  }
  EXPECT_EQ(after.sites_[0]->occupancy_, 0.33333f);
}

}  // namespace
