// The CIF reader's frame: lines, tags, values, data blocks, titles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/formats/CifBlock.h"
#include "core/formats/CifTestUtil.h"
#include "core/model/IsoNotGiven.h"
#include "core/util/TextFile.h"
#include "support/OutputCapture.h"

using ciftest::CifTest;
using ciftest::Read;

namespace {

// The reader's frame, with the shipped tables loaded.
class CifReader : public CifTest {};

}  // namespace

TEST(CifLines, NormalizeTagLowersTheTagAndItsDotsOnly) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"_Cell.Length_A 5.43", "_cell_length_a 5.43"},
      {"_atom_sites.fract_transf_matrix[1][1] 0.1", "_atom_sites_fract_transf_matrix[1][1] 0.1"},
      {"  _Symmetry.Space_Group_Name_H-M 'P 1 21/C 1'", "  _symmetry_space_group_name_h-m 'P 1 21/C 1'"},
      {"_A.B#C.D", "_a_b#C.D"},     // the comment is left alone
      {"Fe1 0.5 0.25", "Fe1 0.5 0.25"},  // no tag
  };
  for (const Case &c : cases) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s", c.in);
    normalizeCIFtag(buf);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
}

TEST(CifLines, CommentLines) {
  EXPECT_TRUE(isCommentLine("# Fe1 0.1"));
  EXPECT_TRUE(isCommentLine("  ;  "));
  EXPECT_TRUE(isCommentLine(""));
  EXPECT_FALSE(isCommentLine("  Fe1 0.1 # note"));
  EXPECT_FALSE(isCommentLine("0"));
}

TEST(CifLines, GetLineSkipBlankSkipsBlankAndCommentLinesAndEndsWithNull) {
  ciftest::TempFile tmp;
  {
    std::ofstream out(tmp.path);
    out << "\n   \t\n# comment\n  # indented\r\n_Cell.Length_A 3\r\n\nlast";
  }
  FILE *f = std::fopen(tmp.path.c_str(), "r");
  ASSERT_TRUE(f);
  char buf[64];
  ASSERT_NE(getLineSkipBlank(buf, sizeof buf, f, "#"), nullptr);
  EXPECT_STREQ(buf, "_Cell.Length_A 3");
  getLineSkipBlankCIF(buf, sizeof buf, f, "#");
  EXPECT_STREQ(buf, "last");
  EXPECT_EQ(getLineSkipBlank(buf, sizeof buf, f, "#"), nullptr);
  std::fclose(f);
}

TEST(CifValues, NumbersWithUncertaintiesAndFractions) {
  struct Case {
    const char *text;
    float value, su;
    bool ok;
  } cases[] = {
      {"1.2345(12)", 1.2345f, 0.0012f, true},
      {"0.25(3)", 0.25f, 0.03f, true},
      {"12(3)", 12.0f, 3.0f, true},
      {"10.2(3)", 10.2f, 0.3f, true},
      {"1/3", 1.0f / 3.0f, 0.0f, true},
      {"-1/4", -0.25f, 0.0f, true},
      {"+0.5", 0.5f, 0.0f, true},
      {"-.5e1", -5.0f, 0.0f, true},
      {"  7.5 trailing", 7.5f, 0.0f, true},
      {"?", 9.0f, 9.0f, false},  // unreadable: left as it was
      {"nan", 9.0f, 9.0f, false},
      {"1e999", 9.0f, 9.0f, false},
      {"0x10", 9.0f, 9.0f, false},
      {"inf", 9.0f, 9.0f, false},
      // The uncertainty of a number with an exponent counts in the last
      // digit of its mantissa, scaled by the exponent.
      {"25e-2(3)", 0.25f, 0.03f, true},
      {"2.5E-1(3)", 0.25f, 0.03f, true},
      {"10348e-3(2)", 10.348f, 0.002f, true},
      // Long words are read whole, not cut into another number.
      {"0.1234567890123456789012345678901234567890", 0.12345679f, 0.0f, true},
      {"1.000000000000000000000000000000000000000000e-3", 0.001f, 0.0f, true},
  };
  for (const Case &c : cases) {
    float v = 9.0f, su = 9.0f;
    EXPECT_EQ(ParseCifNumber(c.text, v, su), c.ok) << c.text;
    EXPECT_FLOAT_EQ(v, c.value) << c.text;
    EXPECT_FLOAT_EQ(su, c.su) << c.text;
    // The reader's parser agrees with the general one of the text utilities
    // wherever the text is a number.
    if (c.ok) {
      float v2, su2;
      getValueAndEsd(c.text, v2, su2);
      EXPECT_FLOAT_EQ(v2, c.value) << c.text;
      EXPECT_FLOAT_EQ(su2, c.su) << c.text;
    }
  }
}

// Plain decimals (most values of a file) are read by a shorter road than
// the general parser: both give the very same floats, for hand-picked forms
// and for many random ones.
TEST_F(CifReader, PlainDecimalsReadExactlyAsTheGeneralParserReadsThem) {
  std::vector<std::string> texts = {
      "5.", ".5", "-0", "+0.0", "-.25(4)", "00012.3400(05)", "0.1234567890123456789(12)",
      "123456789012345678901234567890", "1.2(3)4", "1.2(", "1.(2)", "7(0)", "0.9999999(1)",
      "1.2.3", "3(12345678901234567890)", "-7.(3)", "12)", "."};
  uint64_t state = 12345;
  auto next = [&](int n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state >> 33) % static_cast<uint64_t>(n));
  };
  for (int i = 0; i < 20000; i++) {
    std::string t;
    if (next(4) == 0) t += next(2) ? '-' : '+';
    for (int d = next(4); d > 0; d--) t += static_cast<char>('0' + next(10));
    if (next(5)) t += '.';
    for (int d = next(10); d > 0; d--) t += static_cast<char>('0' + next(10));
    if (next(2)) {
      t += '(';
      for (int d = next(4); d > 0; d--) t += static_cast<char>('0' + next(10));
      t += ')';
    }
    texts.push_back(t);
  }
  for (const std::string &t : texts) {
    float v = 9.0f, su = 9.0f, v2 = 9.0f, su2 = 9.0f;
    const bool ok = ParseCifNumber(t, v, su);
    if (!ok) continue;
    ASSERT_GE(getValueAndEsd(t.c_str(), v2, su2), 1) << t;
    EXPECT_EQ(std::memcmp(&v, &v2, sizeof v), 0) << t << ": " << v << " vs " << v2;
    EXPECT_EQ(std::memcmp(&su, &su2, sizeof su), 0) << t << ": " << su << " vs " << su2;
  }
}

TEST_F(CifReader, EachBlockWithACellIsAPhaseTitledByItsName) {
  Read r(
      "data_first\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n"
      "data_nocell\n_journal_year 1999\n"
      "data_second\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 6\n");
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.scene->phases_.size(), 2u);
  EXPECT_EQ(r.phase(0).title_, "first");
  EXPECT_EQ(r.phase(1).title_, "second");
  EXPECT_FLOAT_EQ(r.phase(1).cell_.cellParam_[2], 6.0f);
  // Only the first phase is shown at first.
  EXPECT_TRUE(r.phase(0).displayMask_ & Crystal::SHOW_PHASE);
  EXPECT_FALSE(r.phase(1).displayMask_ & Crystal::SHOW_PHASE);
}

TEST_F(CifReader, CellValuesWithUncertaintiesFractionsAndDottedTags) {
  Read r("data_x\n_Cell.Length_A 10.2(3)\n_cell_length_b 1/3\n_cell_length_c\n  7.25(5)\n"
         "_cell_angle_beta 101.5(12)\n");
  ASSERT_EQ(r.result, 0);
  const UnitCell &c = r.phase().cell_;
  EXPECT_FLOAT_EQ(c.cellParam_[0], 10.2f);
  EXPECT_FLOAT_EQ(c.cellEsd_[0], 0.3f);
  EXPECT_FLOAT_EQ(c.cellParam_[1], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(c.cellEsd_[1], 0.0f);
  // A value on the line after its tag is the tag's value in CIF.
  EXPECT_FLOAT_EQ(c.cellParam_[2], 7.25f);
  EXPECT_FLOAT_EQ(c.cellEsd_[2], 0.05f);
  EXPECT_FLOAT_EQ(c.cellParam_[4], 101.5f);
  EXPECT_FLOAT_EQ(c.cellEsd_[4], 1.2f);
}

TEST_F(CifReader, FilesWithoutACellGiveNoPhase) {
  for (const char *text : {"", "data_x\n_journal_year 2001\n", "just some words\n",
                           "data_a\n_cell_length_a 3\n_cell_length_b 3\n_cell_length_c 3\ndata_b\n_journal_year 2001\n"}) {
    Read r(text);
    if (std::strstr(text, "data_a")) {
      // The last block has no cell: its phase goes, the first stays.
      EXPECT_EQ(r.result, 0);
      EXPECT_EQ(r.scene->phases_.size(), 1u);
      continue;
    }
    EXPECT_EQ(r.result, -1) << text;
    EXPECT_TRUE(r.scene->phases_.empty()) << text;
  }
}

TEST_F(CifReader, TitlesFromTheFirstUsableNameTag) {
  struct Case {
    const char *lines, *title;
  } cases[] = {
      {"_chemical_name_common 'Quartz'\n", "Quartz"},
      {"_chemical_name_common ?\n_chemical_formula_sum 'Si O2'\n", "Si O2"},
      {"_chemical_formula_sum 'Si O2'\n_chemical_name_common 'Quartz'\n", "Si O2"},
      {"_chemical_formula_sum Si O2\n", "Si O2"},  // no quotes: the rest of the line
      {"_pd_phase_name\n;\n  low\n  quartz\n;\n", "low quartz"},
      {"_chemical_name_common \"O'Neil's phase\"\n", "O'Neil's phase"},
      {"_journal_year 2000\n", "blk"},  // no name tag: the block name
  };
  for (const Case &c : cases) {
    Read r(std::string("data_blk\n_cell_length_a 3\n_cell_length_b 3\n_cell_length_c 3\n") + c.lines);
    ASSERT_EQ(r.result, 0) << c.lines;
    EXPECT_EQ(r.phase().title_, c.title) << c.lines;
  }
}

// "?" and "." stand for an unknown and an inapplicable value only where
// they stand bare; quoted, or in a text field, they are the texts "?" and
// ".". A quoted "?" once read as unknown, so a title "?" fell back to the
// block name and a label "?" or "." to its type symbol the other way round.
TEST_F(CifReader, QuotedQuestionMarksAndPointsAreText) {
  const std::string cell = "data_blk\n_cell_length_a 3\n_cell_length_b 3\n_cell_length_c 3\n";
  const struct {
    const char *value, *title;
  } titles[] = {
      {"'?'", "?"}, {"\"?\"", "?"}, {"'.'", "."}, {"\n;\n?\n;", "?"}, {"'Is it?'", "Is it?"},
      {"?", "blk"}, {".", "blk"},
  };
  for (const auto &c : titles) {
    SCOPED_TRACE(c.value);
    Read r(cell + "_chemical_name_common " + c.value + "\n");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.phase().title_, c.title);
  }
  const struct {
    const char *label, *read;
  } labels[] = {{"'?'", "?"}, {"\"?\"", "?"}, {"'.'", "."}, {"?", "Fe"}, {".", "Fe"}};
  for (const auto &c : labels) {
    SCOPED_TRACE(c.label);
    // The label after the type symbol and before it; an anisotropic row
    // finds its site by the same value.
    for (bool labelFirst : {true, false}) {
      const std::string head = labelFirst ? "_atom_site_label\n_atom_site_type_symbol\n"
                                          : "_atom_site_type_symbol\n_atom_site_label\n";
      const std::string first = labelFirst ? std::string(c.label) + " Fe" : "Fe " + std::string(c.label);
      Read r(cell + "loop_\n" + head + "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n" + first +
             " 0.1 0.2 0.3\nO O 0.2 0.3 0.4\nloop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n" +
             c.label + " 0.04\n");
      ASSERT_EQ(r.result, 0) << IO::ReadProblem();
      ASSERT_EQ(r.phase().sites_.size(), 2u);
      EXPECT_STREQ(r.site(0).label_, c.read);
      EXPECT_STREQ(r.site(0).symbol_, "Fe");
      EXPECT_FLOAT_EQ(r.site(0).aniso_[0], std::strcmp(c.read, "Fe") ? 0.04f : 0.0f);
    }
  }
}

TEST_F(CifReader, TextFieldsHoldingTagsAndLoopsAreSkipped) {
  Read r(
      "data_x\n_cell_length_a 3\n_cell_length_b 3\n_cell_length_c 3\n_publ_section_abstract\n;\n_cell_length_a 9\nloop_\n"
      "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nO1 0 0 0\n;\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "# a comment line\n\nFe1 0.5 0.5 0.5\n   # another\nFe2 0.25 0 0\n");
  ASSERT_EQ(r.result, 0);
  EXPECT_FLOAT_EQ(r.phase().cell_.cellParam_[0], 3.0f);
  ASSERT_EQ(r.phase().sites_.size(), 2u);
  EXPECT_STREQ(r.site(0).label_, "Fe1");
  EXPECT_STREQ(r.site(1).label_, "Fe2");
}

TEST_F(CifReader, Cif2TripleQuotedStringsAndCrLfLines) {
  Read r("#\\#CIF_2.0\r\ndata_x\r\n_cell_length_a 3\r\n_cell_length_b 3\r\n_cell_length_c 3\r\n_publ_section_title\r\n'''\r\n_cell_length_a 8\r\n'''\r\n"
         "_chemical_name_common \"\"\"Multi\r\nline\"\"\"\r\n");
  ASSERT_EQ(r.result, 0);
  EXPECT_FLOAT_EQ(r.phase().cell_.cellParam_[0], 3.0f);
  EXPECT_EQ(r.phase().title_, "Multi line");
}

// Three quotes open a string only in a CIF 2.0 text (one that begins with
// the magic comment); by the CIF 1.1 rules the first quote opens the value
// and the others belong to it, as a SHELX title '@ name.res written as
// a quoted title gives. Either way the site loop after it is read.
TEST_F(CifReader, TripleQuotesOnlyInCif2) {
  struct Case {
    bool cif2;
    const char *value, *title;
  } cases[] = {
      {false, "'''@ 2240189.res'", "''@ 2240189.res"},
      {false, "'''x'", "''x"},
      {false, "\"\"\"a b\"", "\"\"a b"},
      {false, "'O'Neil'", "O'Neil"},
      {true, "'''x'''", "x"},
      {true, "\"\"\"a ''' b\"\"\"", "a ''' b"},
      {true, "'''@ 2240189.res'''", "@ 2240189.res"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    Read r(std::string(c.cif2 ? "#\\#CIF_2.0\n" : "") + "data_x\n_chemical_name_common " + c.value +
           "\n_cell_length_a 3\n_cell_length_b 3\n_cell_length_c 3\n"
           "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nNa1 0 0 0\n");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.phase().title_, c.title);
    EXPECT_EQ(r.phase().sites_.size(), 1u);
  }
}

TEST_F(CifReader, FileRoadCodes) {
  Scene *scene = new Scene(1);
  scene->AddRef();
  EXPECT_EQ(readCIFfile("/nonexistent/dir/x.cif", *scene), -4);
  // A folder opens but cannot be read: no text is taken for the file's.
  OutputCapture out;
  const size_t phases = scene->phases_.size();
  EXPECT_EQ(readCIFfile(NORIX_SOURCE_DIR "/tests/data", *scene), -3);
  EXPECT_EQ(scene->phases_.size(), phases);
  Object::Release(scene);
}

// A file is read whole, however many reads that takes, with the byte order
// mark some editors put before the first line skipped: the block name then
// titles the phase. A mark that is cut short is text like any other, and
// the word it joins is no block name.
TEST_F(CifReader, FilesAreReadWholeWithoutTheirByteOrderMark) {
  std::string rows;
  for (int i = 0; i < 6000; i++) rows += "Fe" + std::to_string(i + 1) + " 0.125 0.25 0.5\n";
  const std::string text = "data_x\n_cell_length_a 3\n_cell_length_b 4\n_cell_length_c 5\n"
                           "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                           "_atom_site_fract_z\n" + rows;
  const struct {
    const char *head, *title;
  } cases[] = {{"", "x"}, {"\xEF\xBB\xBF", "x"}, {"\xEF\xBB", "CIF file"}};
  for (const auto &c : cases) {
    ciftest::TempFile tmp;
    std::ofstream(tmp.path, std::ios::binary) << c.head << text;
    Scene *scene = new Scene(1);
    scene->AddRef();
    OutputCapture out;
    EXPECT_EQ(readCIFfile(tmp.path, *scene), 0) << c.title;
    ASSERT_EQ(scene->phases_.size(), 1u);
    EXPECT_EQ(scene->phases_[0]->title_, c.title);
    ASSERT_EQ(scene->phases_[0]->sites_.size(), 6000u);
    EXPECT_STREQ(scene->phases_[0]->sites_[5999]->label_, "Fe6000");
    EXPECT_FLOAT_EQ(scene->phases_[0]->cell_.cellParam_[2], 5.0f);
    Object::Release(scene);
  }
}

// A value that is there but is no number of its range, a loop or text cut
// by the end of the file, angles that make no cell and a group number that
// names no group make the file unreadable, with what is wrong and the line
// it stands on. Such files once read as 1 A cells, with sites at 0, or with
// the values defaulted.
TEST_F(CifReader, DamagedValuesAreRefusedWithWhatIsWrong) {
  const std::string cell = "data_d\n_cell_length_a 4\n_cell_length_b 5\n_cell_length_c 6\n";
  const std::string sites =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  const struct {
    std::string text;
    const char *problem;
    int line;  // the line the problem stands on, 0 for the whole block
  } cases[] = {
      {"data_d\n_cell_length_a 1e39\n_cell_length_b 5\n_cell_length_c 6\n" + sites + "Fe1 0 0 0\n",
       "_cell_length_a", 2},
      {"data_d\n_cell_length_a nan\n_cell_length_b 5\n_cell_length_c 6\n" + sites + "Fe1 0 0 0\n",
       "_cell_length_a", 2},
      {"data_d\n_cell_length_a -4\n_cell_length_b 5\n_cell_length_c 6\n" + sites + "Fe1 0 0 0\n",
       "positive length", 2},
      {cell + "_cell_angle_alpha 200\n" + sites + "Fe1 0 0 0\n", "between 0 and 180", 5},
      {cell + "_cell_angle_alpha 170\n_cell_angle_beta 170\n_cell_angle_gamma 170\n" + sites + "Fe1 0 0 0\n",
       "make no cell", 0},
      {cell + "_cell_angle_beta 90(2147483647)\n" + sites + "Fe1 0 0 0\n", "uncertainty", 5},
      {cell + "_space_group_IT_number 2147483647\n" + sites + "Fe1 0 0 0\n", "1 to 230", 5},
      {cell + sites + "Fe1 0 nan 0\n", "_atom_site_fract_y for site Fe1", 10},
      {cell + sites + "Fe1 0 0 1e308\n", "_atom_site_fract_z for site Fe1", 10},
      {cell + sites + "Fe1 0 0 abc\n", "_atom_site_fract_z for site Fe1", 10},
      {cell + sites + "Fe1 0 0 0\nO1 0.5 0.5\n", "cut short", 11},
      {cell + sites + "Fe1 0 0 0\nO1 0.5 0.5\nloop_\n_atom_type_symbol\nFe\n",
       "the loop of _atom_site_label holds 7 values, which make no whole rows of its 4 columns: its last row, row 2, "
       "has 3 values.",
       11},
      {cell + sites + "Fe1 0 0 0\nO1 0.5 0.5 0.5(1\n", "not a number", 11},
      {cell + sites + "Fe1 0 0 0\n_cell_angle_gamma", "before its value", 11},
      {cell + sites + "Fe1 0 0 0\n_publ_section_abstract\n;\nCut in the", "text field", 12},
      {cell + sites + "Fe1 0 0 0\nloop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\nFe1 inf\n",
       "_atom_site_aniso_u_11", 14},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    IO::ClearReadProblem();
    Read r(c.text);
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(IO::ReadProblem().find(c.problem), std::string::npos) << IO::ReadProblem();
    const std::string start = c.line ? "Line " + std::to_string(c.line) + ": " : std::string("Data block d was not read");
    EXPECT_EQ(IO::ReadProblem().compare(0, start.size(), start), 0) << IO::ReadProblem();
  }
  // The uncertainty tags of mmCIF files are not the values they qualify
  // (the length once became 0.002).
  IO::ClearReadProblem();
  Read esd("data_d\n_cell.length_a 82.5\n_cell.length_a_esd 0.002\n_cell.length_b 82.5\n"
           "_cell.length_c 34\n_cell.angle_gamma 120\n_cell.angle_gamma_esd ?\n" + sites + "Fe1 0 0 0\n");
  EXPECT_EQ(esd.result, 0) << IO::ReadProblem();
  EXPECT_FLOAT_EQ(esd.phase().cell_.cellParam_[0], 82.5f);
  EXPECT_FLOAT_EQ(esd.phase().cell_.cellParam_[5], 120.0f);
  // Absent values ("?", ".") that may be unknown keep their defaults and
  // are no damage (a coordinate may not: see the test of needed values).
  IO::ClearReadProblem();
  Read absent(cell + "_cell_angle_beta ?\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
              "_atom_site_fract_z\n_atom_site_occupancy\n_atom_site_U_iso_or_equiv\nFe1 0.5 0.25 0 ? .\n");
  ASSERT_EQ(absent.result, 0) << IO::ReadProblem();
  EXPECT_TRUE(IO::ReadProblem().empty()) << IO::ReadProblem();
  EXPECT_FLOAT_EQ(absent.site(0).occupancy_, 1.0f);
  EXPECT_TRUE(absent.site(0).flags_ & kSiteIsoNotGiven);
  IO::ClearReadProblem();
}

// Angles a block leaves out take the values the lattice of its group
// fixes, and a note says so (a trigonal group was once given gamma 90).
TEST_F(CifReader, MissingCellAnglesFollowTheLatticeOfTheGroup) {
  const std::string sites =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nFe1 0.1 0.2 0.3\n";
  const struct {
    std::string head;
    float angles[3];
  } cases[] = {
      {"_symmetry_space_group_name_H-M 'P 3 c 1'\n", {90, 90, 120}},
      {"_space_group_IT_number 194\n", {90, 90, 120}},
      {"loop_\n_space_group_symop_operation_xyz\nx,y,z\n-y,x-y,z\n-x+y,-x,z\n", {90, 90, 120}},
      {"_symmetry_space_group_name_H-M 'R -3 :R'\n_cell_angle_alpha 75\n", {75, 75, 75}},
      {"_symmetry_space_group_name_H-M 'P m -3 m'\n", {90, 90, 90}},
      {"_symmetry_space_group_name_H-M 'P n m a'\n_cell_angle_gamma 90\n", {90, 90, 90}},
      // An operator list that is no group may turn about more three-fold
      // axes than a cube has (here five, then the first again): no lattice,
      // and the search keeps to the room it has for four.
      {"loop_\n_space_group_symop_operation_xyz\nx,y,z\nz,x,y\n-z,-x,y\nz,-x,-y\n-z,x,-y\n-y,x-y,z\n"
       "y,z,x\n",
       {90, 90, 90}},
      // Entries far too large for a rotation name none.
      {"loop_\n_space_group_symop_operation_xyz\nx,y,z\n"
       "3000000000000x+2000000000000y,4000000000000000y,9000000000000000z\n",
       {90, 90, 90}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.head);
    OutputCapture capture;
    Read r("data_h\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n" + c.head + sites);
    ASSERT_EQ(r.result, 0);
    for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(r.phase().cell_.cellParam_[3 + k], c.angles[k]) << k;
    EXPECT_NE(capture.out().find("cell angles not given"), std::string::npos) << capture.out();
  }
  // A block with its three angles says nothing.
  OutputCapture capture;
  Read r("data_h\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 7\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 90\n_cell_angle_gamma 120\n_symmetry_space_group_name_H-M 'P 63/m m c'\n" + sites);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(capture.out().find("cell angles"), std::string::npos);
}

// A value that a structure needs and that the file leaves out or gives as
// no number refuses its block, with the block and the tag; only the CIF
// null values "?" and "." mean "not known" (an angle then follows the
// lattice). Each of these once read as a default or as the start of the
// word: c = 1 A, z = 0, 24 for "24,525", P 1 for a symbol of no group, an
// operator dropped or garbled, columns shifted by an open quote, a site
// named after a text field, the last of two values.
TEST_F(CifReader, MissingOrBrokenNeededValuesRefuseTheBlockNamingTheTag) {
  const std::string head = "data_blk\n_cell_length_a 4\n_cell_length_b 5\n";
  const std::string cell = head + "_cell_length_c 6\n";
  const std::string sites = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  const std::string occ =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_occupancy\n";
  const struct {
    std::string text;
    const char *problem;
    // The line the problem stands on; 0 for one of the whole block (a
    // missing cell length).
    int line;
  } cases[] = {
      {head + sites + "Fe1 0.1 0.2 0.3\n", "_cell_length_c", 0},
      {head + "_cell_length_c ?\n" + sites + "Fe1 0.1 0.2 0.3\n", "_cell_length_c", 0},
      {"data_blk\n" + sites + "Fe1 0.1 0.2 0.3\n", "_cell_length_a, _cell_length_b and _cell_length_c", 0},
      {cell + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\nFe1 0.1 0.2\n",
       "_atom_site_fract_z", 5},
      {cell + sites + "Fe1 24,525 0.2 0.3\n", "\"24,525\"", 10},
      {cell + sites + "Fe1 0.1 0.92r883 0.3\n", "\"0.92r883\"", 10},
      {cell + sites + "Fe1 0.1 0.2 0.25.5\n", "\"0.25.5\"", 10},
      {cell + sites + "Fe1 0.1 0.2 1/0\n", "_atom_site_fract_z", 10},
      // "?" and "." give no position: the site is not put at 0.
      {cell + sites + "Fe1 0.1 ? 0.3\n", "_atom_site_fract_y (\"?\")", 10},
      {cell + sites + "Fe1 0.1 0.2 0.3\nO1 . 0.2 0.3\n", "row 2 of the loop of _atom_site_label has no value for "
                                                       "_atom_site_fract_x", 11},
      // Sites, columns or displacement rows split over two loops give a tag
      // twice; the second loop was once passed over without a word.
      {cell + sites + "Fe1 0.1 0.2 0.3\n" + sites + "O1 0.5 0.5 0.5\n", "_atom_site_label is given twice", 11},
      {cell + sites + "Fe1 0.1 0.2 0.3\nloop_\n_atom_site_label\n_atom_site_occupancy\nFe1 0.5\n",
       "_atom_site_label is given twice", 11},
      {cell + sites + "Fe1 0.1 0.2 0.3\nloop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\nFe1 0.01\n"
              "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_22\nFe1 0.02\n",
       "_atom_site_aniso_label is given twice", 15},
      {cell + "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\nFe1 0.01\n" + sites + "Fe1 0.1 0.2 0.3\n" +
           "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_22\nFe1 0.02\n",
       "_atom_site_aniso_label is given twice", 15},
      {cell + sites + std::string("Fe1 0.1") + '\0' + " 0.2 0.3\n", "_atom_site_fract_x", 10},
      {cell + sites + std::string("Fe") + '\0' + " 0.1 0.2 0.3\n", "_atom_site_label", 10},
      {cell + occ + "Fe1 0.1 0.2 0.3 5\n", "_atom_site_occupancy", 11},
      {cell + occ + "Fe1 0.1 0.2 0.3 -0.2\n", "_atom_site_occupancy", 11},
      {cell + occ + "Fe1 0.1 0.2 0.3 1.2\n", "_atom_site_occupancy", 11},
      {cell + occ + "Fe1 0.1 0.2 0.3 full\n", "_atom_site_occupancy", 11},
      {cell + "_symmetry_space_group_name_H-M 'P 7 7 7'\n" + sites + "Fe1 0.1 0.2 0.3\n", "\"P 7 7 7\"", 5},
      {cell + "_symmetry_space_group_name_H-M 'Q 9'\n" + sites + "Fe1 0.1 0.2 0.3\n", "\"Q 9\"", 5},
      {cell + "_space_group_IT_number 62x\n" + sites + "Fe1 0.1 0.2 0.3\n", "_space_group_it_number", 5},
      {cell + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'x+1/2< y+1/2, z'\n" + sites + "Fe1 0.1 0.2 0.3\n",
       "operator 2 of the loop", 8},
      {cell + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'-x,-y'\n" + sites + "Fe1 0.1 0.2 0.3\n",
       "operator 2 of the loop", 8},
      {cell + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'-x,-y,-z,w'\n" + sites + "Fe1 0.1 0.2 0.3\n",
       "operator 2 of the loop", 8},
      {cell + "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
              "_atom_site_fract_z\nFe1 'Fe 0.1 0.2 0.3\nO1 O 0.5 0.5 0.5\n_journal_year 2000\n",
       "closing quote", 11},
      {cell + sites + ";\nFe1 0.1 0.2 0.3\n;\n_journal_year 2000\n", "_atom_site_label", 10},
      {cell + sites + "Fe1 0.1 0.2 0.3\n123 0.5 0.5 0.5\nO1 0.2 0.2 0.2\n", "names no element", 11},
      {cell + "_cell_length_a 4.5\n" + sites + "Fe1 0.1 0.2 0.3\n", "_cell_length_a is given twice", 5},
      {cell + "_symmetry_space_group_name_H-M 'P m m m'\n_symmetry_space_group_name_H-M 'P 1'\n" + sites +
           "Fe1 0.1 0.2 0.3\n",
       "given twice", 6},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    IO::ClearReadProblem();
    Read r(c.text);
    EXPECT_EQ(r.result, -1);
    EXPECT_TRUE(r.scene->phases_.empty());
    const std::string &problem = IO::ReadProblem();
    const std::string start = c.line ? "Line " + std::to_string(c.line) + ": data block blk was not read: "
                                     : std::string("Data block blk was not read: ");
    EXPECT_EQ(problem.compare(0, start.size(), start), 0) << problem;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
  IO::ClearReadProblem();
}

// What the CIF rules and refinements give is read as it stands: numbers
// with uncertainties and exponents, fractions, "?" and "." as not known
// where a value may be unknown, occupancies a little above 1, a tag given
// twice with one value, operators written with blanks or as "1/2+X", a
// later loop of other site tags (the wave vectors of a modulated
// structure).
TEST_F(CifReader, LegalValuesAreReadAsTheyStand) {
  IO::ClearReadProblem();
  Read r("data_ok\n_cell_length_a 4.123(5)\n_cell_length_b 5E0\n_cell_length_c 6.\n_cell_length_c 6.\n"
         "_cell_angle_beta ?\n_symmetry_space_group_name_H-M ?\n"
         "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'1/2+X,1/2-Y,-Z'\n"
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n"
         "Fe1 1.234e-1(5) -.5 1/3 1.04(2) ?\nO1 0.5 0.5 0.5 1.1 .\n"
         "loop_\n_atom_site_Fourier_wave_vector_seq_id\n_atom_site_Fourier_wave_vector_x\n1 0.5\n");
  ASSERT_EQ(r.result, 0) << IO::ReadProblem();
  EXPECT_FLOAT_EQ(r.phase().cell_.cellParam_[0], 4.123f);
  EXPECT_FLOAT_EQ(r.phase().cell_.cellEsd_[0], 0.005f);
  EXPECT_FLOAT_EQ(r.phase().cell_.cellParam_[2], 6.0f);
  EXPECT_EQ(r.phase().cell_.ops_.size(), 2u);
  ASSERT_EQ(r.phase().sites_.size(), 2u);
  EXPECT_FLOAT_EQ(r.site(0).xyz_[0], 0.1234f);
  EXPECT_FLOAT_EQ(r.site(0).xyzEsd_[0], 0.0005f);
  EXPECT_FLOAT_EQ(r.site(0).xyz_[2], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(r.site(0).occupancy_, 1.04f);
  EXPECT_FLOAT_EQ(r.site(1).occupancy_, 1.1f);
  IO::ClearReadProblem();
}

// One block that cannot be read does not lose the others (a database
// export of several structures, one with group number 231): the others are
// read, and a message names the block that was left out and why.
TEST_F(CifReader, ABadBlockIsLeftOutAndTheOthersAreRead) {
  const std::string sites =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nFe1 0.1 0.2 0.3\n";
  auto block = [&](const std::string &name, const std::string &extra) {
    return "data_" + name + "\n_cell_length_a 4\n_cell_length_b 5\n_cell_length_c 6\n" + extra + sites;
  };
  {
    OutputCapture capture;
    IO::ClearReadProblem();
    Read r(block("bad", "_space_group_IT_number 231\n") + block("one", "") + block("two", "_space_group_IT_number 2\n"));
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.scene->phases_.size(), 2u);
    EXPECT_EQ(r.phase(0).title_, "one");
    EXPECT_EQ(r.phase(1).title_, "two");
    // The first block read is shown, as the first block is otherwise.
    EXPECT_TRUE(r.phase(0).displayMask_ & Crystal::SHOW_PHASE);
    EXPECT_NE(capture.err().find("Line 5: data block bad was not read"), std::string::npos) << capture.err();
    EXPECT_NE(capture.err().find("231"), std::string::npos) << capture.err();
    EXPECT_NE(capture.err().find("2 of its 3"), std::string::npos) << capture.err();
  }
  {
    // Every block bad: the read fails and says so for each.
    IO::ClearReadProblem();
    Read r(block("b1", "_space_group_IT_number 0\n") + block("b2", "_cell_length_a 3\n"));
    EXPECT_EQ(r.result, -1);
    // Each block's problem with the line it stands on in the whole text.
    EXPECT_NE(IO::ReadProblem().find("Line 5: data block b1 was not read"), std::string::npos) << IO::ReadProblem();
    EXPECT_NE(IO::ReadProblem().find("Line 16: data block b2 was not read"), std::string::npos) << IO::ReadProblem();
  }
  {
    // A block that gives no structure hands nothing on to the next one.
    IO::ClearReadProblem();
    Read r("data_global\n_symmetry_space_group_name_H-M 'P m m m'\n_chemical_name_common 'Not me'\n" +
           block("s", ""));
    ASSERT_EQ(r.result, 0) << IO::ReadProblem();
    ASSERT_EQ(r.scene->phases_.size(), 1u);
    EXPECT_EQ(r.phase().title_, "s");
    EXPECT_EQ(r.phase().cell_.spgNumber_, 1);
  }
  IO::ClearReadProblem();
}

// A tag outside a loop has one value: a second one after a number the
// reader takes ("5.43 A", once read as 5.43 with the "A" dropped) refuses
// the block, naming the tag. Symbols and titles written as words without
// quotes stay readable.
TEST_F(CifReader, ASecondValueAfterASingleTagRefusesTheBlockNamingTheTag) {
  const std::string sites =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nFe1 0.1 0.2 0.3\n";
  const std::string cell = "data_d\n_cell_length_a 4\n_cell_length_b 5\n_cell_length_c 6\n";
  const struct {
    std::string text;
    const char *tag, *second;
  } cases[] = {
      {"data_d\n_cell_length_a 5.43 A\n_cell_length_b 5\n_cell_length_c 6\n", "_cell_length_a", "\"A\""},
      {"data_d\n_cell_length_a 5.43\n_cell_length_b\n5 6\n_cell_length_c 6\n", "_cell_length_b", "\"6\""},
      {cell + "_cell_angle_beta 90.5(2) deg\n", "_cell_angle_beta", "\"deg\""},
      {cell + "_cell_angle_gamma 120 'x'\n", "_cell_angle_gamma", "\"x\""},
      {cell + "_space_group_IT_number 14 15\n", "_space_group_it_number", "\"15\""},
      {cell + "_symmetry_Int_Tables_number 14 P21/c\n", "_symmetry_int_tables_number", "\"P21/c\""},
      {cell + "_atom_sites.fract_transf_matrix[1][1] 0.25 0.5\n", "_atom_sites_fract_transf_matrix[1][1]",
       "\"0.5\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    IO::ClearReadProblem();
    Read r(c.text + sites);
    EXPECT_EQ(r.result, -1);
    const std::string &problem = IO::ReadProblem();
    EXPECT_NE(problem.find(std::string("the tag ") + c.tag + " has a second value, " + c.second), std::string::npos)
        << problem;
  }
  IO::ClearReadProblem();
  Read sloppy(cell + "_cell_angle_beta 100\n_symmetry_space_group_name_H-M P 1 21/c 1\n_chemical_formula_sum Si O2\n" +
              sites);
  ASSERT_EQ(sloppy.result, 0) << IO::ReadProblem();
  EXPECT_EQ(sloppy.phase().cell_.spgNumber_, 14);
  EXPECT_EQ(sloppy.phase().title_, "Si O2");
  IO::ClearReadProblem();
}

// The one cell check of the readers: angles that leave a cell (almost) no
// volume, or put two edges so nearly on one line that the lattice has a
// translation shorter than any crystal's, refuse the block, naming the
// angle. Gamma 179.999 once went on to a bond search of 1.6e16 MB.
TEST_F(CifReader, FlatCellsAreRefusedNamingTheAngle) {
  const std::string sites =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nFe1 0.1 0.2 0.3\n";
  const struct {
    const char *cell;
    const char *named;  // null: read
  } cases[] = {
      {"_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 6\n_cell_angle_gamma 179.999\n", "gamma of 179.999"},
      {"_cell_length_a 5\n_cell_length_b 10\n_cell_length_c 6\n_cell_angle_gamma 179.999\n", "gamma of 179.999"},
      {"_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 6\n_cell_angle_beta 0.0001\n", "beta of 0.0001"},
      {"_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 0.1\n_cell_angle_beta 0.1\n"
       "_cell_angle_gamma 0.1\n",
       "angle alpha of 0.1"},
      {"_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_gamma 0.00001\n",
       "gamma of 1e-05 (with alpha 90 and beta 90) leaves the cell almost no volume"},
      {"_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 60\n_cell_angle_beta 30\n"
       "_cell_angle_gamma 90\n",
       "alpha 60, beta 30 and gamma 90 make no cell"},
      {"_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 6\n_cell_angle_gamma 178\n", nullptr},
      // A long rhombohedral cell of a many-layer polytype (hexagonal a 3.08,
      // c 1497 A: alpha 0.35 degrees) is a crystal's.
      {"_cell_length_a 499.03\n_cell_length_b 499.03\n_cell_length_c 499.03\n_cell_angle_alpha 0.3537\n"
       "_cell_angle_beta 0.3537\n_cell_angle_gamma 0.3537\n",
       nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cell);
    IO::ClearReadProblem();
    Read r(std::string("data_d\n") + c.cell + sites);
    if (!c.named) {
      EXPECT_EQ(r.result, 0) << IO::ReadProblem();
      continue;
    }
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(IO::ReadProblem().find(c.named), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// A loop of tags without values holds nothing: it is skipped with a note
// naming its first tag, wherever it stands (a complete magnetic CIF that
// ends with such a loop was refused as cut short). One that a tag with its
// value follows on one line hands that tag on as a tag of its own. A loop
// whose last tag the end of the text cuts off is still cut short.
TEST_F(CifReader, LoopsWithoutValuesAreSkippedWithANote) {
  const std::string cell = "data_d\n_cell_length_a 4\n_cell_length_b 5\n";
  const std::string ops = "loop_\n_space_group_symop_operation_xyz\nx,y,z\n-x,-y,-z\n";
  const std::string sites =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nFe1 0.1 0.2 0.3\n";
  const std::string empty = "loop_\n_atom_site_moment.label\n_atom_site_moment.spherical_modulus\n";
  const std::string moments = "Data block d: the loop of _atom_site_moment_label holds no values; it is skipped.";
  const std::string symops = "Data block d: the loop of _space_group_symop_operation_xyz holds no values; it is "
                             "skipped.";
  const struct {
    std::string text, note;
  } cases[] = {
      {cell + "_cell_length_c 6\n" + ops + sites + empty, moments},
      {cell + "_cell_length_c 6\n" + ops + sites + empty + "# end\n", moments},
      {cell + "_cell_length_c 6\n" + ops + empty + sites, moments},
      {cell + "_cell_length_c 6\n" + ops + sites + empty + "data_next\n", moments},
      // An operator loop without rows leaves the operators read before.
      {cell + "_cell_length_c 6\n" + ops + "loop_\n_space_group_symop_operation_xyz\n" + sites, symops},
      {cell + ops + sites + empty + "_cell_length_c 6\n", moments},
      {cell + "_cell_length_c 6\n" + sites + empty + "_symmetry_space_group_name_H-M P -1\n", moments},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    IO::ClearReadProblem();
    OutputCapture capture;
    Read r(c.text);
    EXPECT_EQ(r.result, 0) << IO::ReadProblem();
    if (r.result != 0) continue;
    EXPECT_FLOAT_EQ(r.phase().cell_.cellParam_[2], 6.0f);
    ASSERT_EQ(r.phase().sites_.size(), 1u);
    EXPECT_FLOAT_EQ(r.site(0).xyz_[2], 0.3f);
    // The operators x,y,z and -x,-y,-z, or the symbol P -1: the group is
    // 2 either way.
    EXPECT_EQ(r.phase().cell_.spgNumber_, 2);
    EXPECT_NE(capture.out().find(c.note), std::string::npos) << capture.out();
  }
  const char *cut[] = {"loop_\n_atom_site_moment.label\n_atom_site_moment.spher",
                       "loop_\n_atom_site_moment.label\n_atom_site_moment.spherical_modulus"};
  for (const char *tail : cut) {
    SCOPED_TRACE(tail);
    IO::ClearReadProblem();
    Read r(cell + "_cell_length_c 6\n" + sites + tail);
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(IO::ReadProblem().find("cut short"), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}
