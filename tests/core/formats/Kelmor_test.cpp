// KELMOR input files: the reader, the template writer and files read back
// after writing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/document/DefaultParam.h"
#include "core/formats/CifTestUtil.h"
#include "core/formats/KelmorRead.h"
#include "core/formats/KelmorWrite.h"
#include "core/formats/ShelxRead.h"
#include "core/model/IsoNotGiven.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/FileText.h"

using ciftest::CifTest;

namespace {

// The reader and writer of input files, with the shipped tables loaded.
class KelmorFiles : public CifTest {};

}  // namespace

namespace {

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

bool HasLine(const std::string &text, const std::string &line) {
  for (const std::string &l : Lines(text))
    if (l == line) return true;
  return false;
}

const std::string kTemplate = std::string(NORIX_DATA_DIR) + "template.ins";

// The text of an input file, read from memory.
struct Text {
  std::string text;
};

// A scene read from a KELMOR input file, or from its text in memory, with
// the printed messages.
struct Kelmor {
  explicit Kelmor(const std::string &path) : scene(new Scene(1)) {
    scene->AddRef();
    OutputCapture capture;
    result = readINS_KELMOR(path, 0, *scene);
    printed = OutputCapture::out();
  }
  explicit Kelmor(const Text &in) : scene(new Scene(1)) {
    scene->AddRef();
    OutputCapture capture;
    result = ReadFromMemory(in.text.data(), in.text.size(),
                            [&](FILE *file) { return readINS_KELMORstream(file, *scene, "x.ins"); });
    printed = OutputCapture::out();
  }
  ~Kelmor() { Object::Release(scene); }
  Kelmor(const Kelmor &) = delete;
  Kelmor &operator=(const Kelmor &) = delete;
  Crystal &phase() const { return *scene->phases_[0]; }
  XSite &site(unsigned long i) const { return *phase().sites_[i]; }
  Scene *scene;
  int result;
  std::string printed;
};

// The first phase block of an input file around the given records.
std::string Input(const std::string &group, const std::string &cellAndSites) {
  return "Title\n{\nPHNAME1 = 'P': x\n" + group + "\n" + cellAndSites + "}\n";
}

}  // namespace

TEST_F(KelmorFiles, KelmorReadsFirstPhase) {
  const std::string path = ciftest::DataPath("kelmor/two_sites.ins");
  int pos[5] = {0, 0, 0, 0, 0};
  int siteLines = 0;
  EXPECT_EQ(checkINSphase1(path, pos, siteLines), 0);
  EXPECT_EQ(pos[KELMOR_PHASE_NAME], 8);
  EXPECT_EQ(pos[KELMOR_SPACE_GROUP], 9);
  EXPECT_EQ(pos[KELMOR_CELL], 11);
  EXPECT_EQ(pos[KELMOR_END], 17);
  EXPECT_EQ(pos[KELMOR_FIRST_SITE], 14);
  EXPECT_EQ(siteLines, 2);

  Kelmor r(path);
  ASSERT_EQ(r.result, 0) << r.printed;
  const Crystal &p = r.phase();
  EXPECT_EQ(p.title_, "Fragment A");
  EXPECT_EQ(p.cell_.spgNumber_, 62);
  EXPECT_EQ(p.cell_.setting_, 1);
  // The cell over two lines, the comment line between them skipped.
  const float cell[6] = {10.2f, 5.98f, 4.75f, 90.0f, 90.0f, 90.0f};
  for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(p.cell_.cellParam_[k], cell[k]);
  // Only the first phase's sites; 5 values give B, 10 values beta.
  ASSERT_EQ(p.sites_.size(), 2u);
  EXPECT_STREQ(r.site(0).label_, "Si1");
  EXPECT_STREQ(r.site(0).symbol_, "Si");
  EXPECT_FLOAT_EQ(r.site(0).xyz_[2], 0.426f);
  EXPECT_FLOAT_EQ(r.site(0).isoDisp_, 0.35f);
  EXPECT_STREQ(r.site(1).symbol_, "O");
  EXPECT_FLOAT_EQ(r.site(1).xyz_[2], 0.766f);
  // The second site's values stop at its flags and go on in the next line.
  const float beta[6] = {0.0015f, 0.0025f, 0.0035f, 0.0001f, 0.0002f, 0.0003f};
  for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(r.site(1).aniso_[k], beta[k]);
  EXPECT_EQ(p.anisoPresent_, 1);
  EXPECT_EQ(p.isoIsB_, 1);
  EXPECT_EQ(p.anisoKind_, 1);
  EXPECT_EQ(p.orffePath_, ciftest::DataPath("kelmor/two_sites.ffe"));
}

TEST_F(KelmorFiles, KelmorReaderErrors) {
  const std::string cell = "CELLQ 5.0 5.0 5.0 90.0 90.0 90.0 0.0 0000000\n";
  const std::string site = "Na1/Na 1.0 0.0 0.0 0.0 0.5 00000\n";
  struct Case {
    std::string text;
    const char *message;  // printed in the box; null: no message
  } cases[] = {
      {Input("VNS1 = 'I-225-1': x", cell + site), "Change the space group volume name from <I> to <A>.\n"},
      {Input("VNS1 = 'A-231-1': x", cell + site), nullptr},
      {Input("VNS1 = 'A-62-99': x", cell + site), nullptr},
      {Input("VNS1 = 'A-x': x", cell + site), nullptr},
      {Input("VNS1 = 'A-225-1': x", cell), " Structure parameters should be given for the first phase.\n"},
      // Words of the following lines count for the cell up to the block's end.
      {Input("VNS1 = 'A-225-1': x", "CELLQ 5.0\nNa1/Na 1.0 0.0\n"), "Check unit cell parameters.\n"},
      // A site needs 5 or 10 values: 4, 7 and 11 do not fit.
      {Input("VNS1 = 'A-225-1': x", cell + "Na1/Na 1.0 0.0 0.0 0.0\n"), "Check structure parameters.\n"},
      {Input("VNS1 = 'A-225-1': x", cell + "Na1/Na 1.0 0.0 0.0 0.0 0.1 0.2 0.3\n" + site),
       "Check structure parameters.\n"},
      {Input("VNS1 = 'A-225-1': x",
             cell + "Na1/Na 1.0 0.0 0.0 0.0 0.1 0.2 0.3 0.1 0.2 0.3 0.4\n"),
       "Check structure parameters.\n"},
      {Input("VNS1 = 'A-225-1': x", cell + "Na1/Na 1.0 0.0 0.0 0.0 nan.\n"), "Check structure parameters.\n"},
      // Values are plain decimal numbers: strtof would read "0x1p2" as 4 and
      // "0.5abc" as 0.5.
      {Input("VNS1 = 'A-225-1': x", "CELLQ 5.0 0x1p2 5.0 90.0 90.0 90.0 0.0 0000000\n" + site),
       "Check unit cell parameters.\n"},
      // A cell value that is text once kept the value from before.
      {Input("VNS1 = 'A-225-1': x", "CELLQ 5.0 abc 5.0 90.0 90.0 90.0 0.0 0000000\n" + site),
       "Check unit cell parameters.\n"},
      {Input("VNS1 = 'A-225-1': x", "CELLQ 5.0 5.0 5.0 90.0 - 90.0 0.0 0000000\n" + site),
       "Check unit cell parameters.\n"},
      {Input("VNS1 = 'A-225-1': x", "CELLQ 5.0 5.0 1e39 90.0 90.0 90.0 0.0 0000000\n" + site),
       "Check unit cell parameters.\n"},
      {Input("VNS1 = 'A-225-1': x", cell + "Na1/Na 1.0 0.0 0.0 0.5abc 0.5 00000\n"), "Check structure parameters.\n"},
      {Input("VNS1 = 'A-225-1': x", cell + "Na1/Na 1.0 0.0 0x1.8p-1 0.0 0.5 00000\n"),
       "Check structure parameters.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Kelmor r(Text{c.text});
    EXPECT_EQ(r.result, -1);
    if (c.message) {
      EXPECT_NE(r.printed.find(std::string("Warning!\n") + c.message), std::string::npos) << r.printed;
      EXPECT_NE(r.printed.find("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"), std::string::npos);
    } else {
      EXPECT_EQ(r.printed, "");
    }
  }
  Kelmor missing("/nonexistent/x.ins");
  EXPECT_EQ(missing.result, -4);
}

// Site and cell values in every form of the number rule, with blanks, tabs
// or runs of them between the words, read as the plain file does. An
// occupancy written "1" once ended the site's values, so that the next
// line's values became its occupancy and coordinates.
TEST_F(KelmorFiles, KelmorLegalVariantsReadAsThePlainFile) {
  const std::string group = "VNS1 = 'A-62-1': x";
  const std::string plain = Input(group,
                                  "CELLQ 10.2 5.98 4.75 90.0 90.0 90.0 0.0 0000000\n"
                                  "Si1/Si 1.000 0.094 0.25 0.426 0.35 00000\n"
                                  "O1/O- 0.500 0.091 0.25 0.766 0.0015 0.0025 0.0035\n"
                                  "  0.0001 0.0002 0.0003 0000000000\n");
  const struct {
    const char *name;
    std::string text;
  } variants[] = {
      {"integers", Input(group,
                         "CELLQ 10.2 5.98 4.75 90 90 90 0 0000000\nSi1/Si 1 0.094 0.25 0.426 0.35 00000\n"
                         "O1/O- 0.5 0.091 0.25 0.766 0.0015 0.0025 0.0035\n  0.0001 0.0002 0.0003 0000000000\n")},
      {"exponents", Input(group,
                          "CELLQ 1.02e1 5.98E0 0.475e1 9.0e1 90 9E1 0.0 0000000\n"
                          "Si1/Si 1.0e0 9.4e-2 2.5E-1 0.426e0 3.5e-1 00000\n"
                          "O1/O- 5e-1 0.091 0.25 0.766 1.5e-03 2.5e-3 3.5E-3\n  1e-4 2e-4 3.0E-04 0000000000\n")},
      {"many digits",
       Input(group,
             "CELLQ            10.2000000000000            5.9800000000000            4.7500000000000"
             "            90.000000000000            90.000000000000            90.000000000000    0.0    0000000\n"
             "Si1/Si    1.000000000000    0.09400000000000    0.2500000000000    0.4260000000000    "
             "0.3500000000000    00000\n"
             "O1/O- 0.500 0.091 0.25 0.766 0.0015 0.0025 0.0035\n  0.0001 0.0002 0.0003 0000000000\n")},
      {"signs and no leading zero",
       Input(group, "CELLQ +10.2 5.98 +4.75 +90 90. +90.0 0.0 0000000\nSi1/Si +1. +.094 .25 +0.426 .35 00000\n"
                    "O1/O- .5 .091 +.25 .766 .0015 +.0025 .0035\n  +.0001 .0002 .0003 0000000000\n")},
      {"tabs and runs of blanks",
       Input(group, "CELLQ\t10.2\t5.98\t4.75\t90.0\t90.0\t90.0\t0.0\t0000000\n"
                    "Si1/Si\t1.000\t0.094   0.25\t\t0.426    0.35\t00000\n"
                    "O1/O-    0.500\t0.091 0.25 0.766\t0.0015 0.0025 0.0035\n\t0.0001\t0.0002\t0.0003\t0000000000\n")},
      {"values over three lines", Input(group,
                                        "CELLQ 10.2 5.98\n 4.75 90 90 90\nSi1/Si 1 0.094 0.25 0.426 0.35 00000\n"
                                        "O1/O- 0.5 0.091 0000\n 0.25 0.766 0.0015 ! the betas\n"
                                        " 0.0025 0.0035 0.0001 0.0002 0.0003 0000000000\n")},
  };
  Kelmor want(Text{plain});
  ASSERT_EQ(want.result, 0) << want.printed;
  ASSERT_EQ(want.phase().sites_.size(), 2u);
  for (const auto &v : variants) {
    SCOPED_TRACE(v.name);
    Kelmor r(Text{v.text});
    EXPECT_EQ(r.result, 0) << r.printed << IO::ReadProblem();
    const Crystal &p = r.phase(), &w = want.phase();
    for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(p.cell_.cellParam_[k], w.cell_.cellParam_[k]) << k;
    EXPECT_EQ(p.cell_.spgNumber_, 62);
    EXPECT_EQ(p.anisoPresent_, 1);
    EXPECT_EQ(p.sites_.size(), w.sites_.size());
    for (unsigned long i = 0; i < p.sites_.size() && i < w.sites_.size(); i++) {
      const XSite &a = *p.sites_[i], &b = *w.sites_[i];
      EXPECT_STREQ(a.label_, b.label_);
      EXPECT_STREQ(a.symbol_, b.symbol_);
      EXPECT_FLOAT_EQ(a.occupancy_, b.occupancy_) << i;
      EXPECT_FLOAT_EQ(a.isoDisp_, b.isoDisp_) << i;
      for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(a.xyz_[k], b.xyz_[k]) << i << " " << k;
      for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(a.aniso_[k], b.aniso_[k]) << i << " " << k;
    }
  }
}

// A phase name without quotes is the text after the "=" and the blanks or
// tabs that follow it, up to a ":": a tab or a run of blanks once cut its
// first letters, or kept blanks before it.
TEST_F(KelmorFiles, KelmorUnquotedPhaseName) {
  const std::string records =
      "\nVNS1 = 'A-225-1': x\nCELLQ 5.0 5.0 5.0 90.0 90.0 90.0\nNa1/Na 1.0 0.0 0.0 0.0 0.5\n}\n";
  for (const char *line : {"PHNAME1 = Fragment A: x", "PHNAME1 =\tFragment A: x", "PHNAME1 =    Fragment A: x",
                           "PHNAME1 =Fragment A: x", "PHNAME1\t=\t'Fragment A': x"}) {
    SCOPED_TRACE(line);
    Kelmor r(Text{std::string("Title\n{\n") + line + records});
    ASSERT_EQ(r.result, 0) << r.printed;
    EXPECT_EQ(r.phase().title_, "Fragment A");
  }
}

// A word of a site record that is no number, standing where a value
// belongs, is refused with its line: such a word once ended the values
// without a word, the site keeping its stand-ins when it had five already.
TEST_F(KelmorFiles, KelmorDamagedSiteWordsAreRefused) {
  const std::string cell = "CELLQ 5.0 5.0 5.0 90.0 90.0 90.0 0.0 0000000\n";
  const struct {
    std::string sites;
    const char *shown;
  } cases[] = {
      {"Na1/Na 1.0 0.0 0.0 0.0 0.5 x 00000\n", "Line 6: the site value \"x\""},
      {"Na1/Na 1.0 0.0 0.0 0.0 0.5 1.2.3 00000\n", "Line 6: the site value \"1.2.3\""},
      {"Na1/Na 1.0 0.0\t0.0 0.0 .\t00000\n", "Line 6: the site value \".\""},
      {"Na1/Na 1.0 0.0 0.0 0.0 0.5 00000\nCl1/Cl 1.0 0.5 0.5 0.5 0.5e 00000\n", "Line 7: the site value \"0.5e\""},
      {"Na1/Na 1.0 0.0 0.0 0.0 5D-1 00000\n", "Line 6: the site value \"5D-1\""},
      // A site of a wrong count of values names its own first line, also
      // when the count is found wrong only at the next site or the end.
      {"Na1/Na 1.0 0.0 0.0 0.0\n", "Line 6: the site \"Na1\" has 4 values"},
      {"Na1/Na 1.0 0.0 0.0 0.0 0.5 00000\nCl1/Cl 1.0 0.5\n", "Line 7: the site \"Cl1\" has 2 values"},
      {"Na1/Na 1.0 0.0 0.0 0.0 0.1 0000\n 0.2 0.3 0.1 0000\nCl1/Cl 1.0 0.5 0.5 0.5 0.5\n",
       "Line 6: the site \"Na1\" has 8 values"},
      {"Na1/Na 1.0 0.0 0.0 0.0 0.1 0.2 0.3 0.1 0.2 0.3 0.4\n", "Line 6: the site \"Na1\" has more than 10 values"},
      // A decimal comma splits a value in two words, the second one taken
      // for flags.
      {"Na1/Na 1.0 0,500 0.0 0.0 0.5 00000\n", "Line 6: the site \"Na1\" has 2 values"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sites);
    IO::ClearReadProblem();
    Kelmor r(Text{Input("VNS1 = 'A-225-1': x", cell + c.sites)});
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(r.printed.find("Warning!\nCheck structure parameters.\n"), std::string::npos) << r.printed;
    EXPECT_NE(IO::ReadProblem().find(c.shown), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// The first pass looks for the SHELX cards through the whole text: the
// reader chosen then reads it from its start again, from a file or from
// memory.
TEST_F(KelmorFiles, KelmorOrShelxByContent) {
  const std::string shelx = "REM x\nTITL shelx\nCELL 0.7 5 5 5 90 90 90\nSFAC C\nC1 1 0 0 0 11 0.02\nHKLF 4\n";
  const std::string kelmor =
      Input("VNS1 = 'A-225-1': x", "CELLQ 5.0 5.0 5.0 90.0 90.0 90.0\nNa1/Na 1.0 0.0 0.0 0.0 0.5\n");
  TempDir dir;
  std::ofstream(dir / "s.ins") << shelx;
  std::ofstream(dir / "k.ins") << kelmor;
  for (const bool memory : {false, true}) {
    SCOPED_TRACE(memory ? "memory" : "file");
    Scene *s = new Scene(1), *k = new Scene(1);
    s->AddRef();
    k->AddRef();
    auto read = [&](const std::string &name, const std::string &text, Scene &scene) {
      if (!memory) return readINSfile(dir / name, 0, scene);
      return ReadFromMemory(text.data(), text.size(),
                            [&](FILE *file) { return readINSstream(file, scene, dir / name); });
    };
    EXPECT_EQ(read("s.ins", shelx, *s), 0);
    EXPECT_EQ(s->phases_[0]->title_, "shelx");
    ASSERT_EQ(s->phases_[0]->sites_.size(), 1u);
    EXPECT_EQ(read("k.ins", kelmor, *k), 0);
    EXPECT_EQ(k->phases_[0]->cell_.spgNumber_, 225);
    EXPECT_EQ(k->phases_[0]->orffePath_, dir / "k.ffe");
    Object::Release(s);
    Object::Release(k);
  }
  // A folder, and a file that is not there, get the KELMOR entry's codes.
  Scene *none = new Scene(1);
  none->AddRef();
  EXPECT_EQ(readINSfile(dir / "missing.ins", 0, *none), -4);
  EXPECT_EQ(readINSfile(dir.path(), 0, *none), -3);
  Object::Release(none);
}

namespace {

// Exports the first phase of a scene read from a CIF text with a template.
struct Exported {
  Exported(const std::string &cif, int option, const std::string &tmpl = kTemplate)
      : read(cif) {
    read.scene->update_atom_type(false);
    OutputCapture capture;
    result = exportKELMORfile(dir / "out.ins", *read.scene, option, 0, tmpl);
    errors = OutputCapture::err();
    said = OutputCapture::out();
    text = ReadText(dir / "out.ins");
  }
  ciftest::Read read;
  TempDir dir;
  int result;
  std::string text, errors, said;
};

const char kForsterite[] =
    "data_f\n_chemical_name_common 'Olivine'\n_cell_length_a 10.19\n_cell_length_b 5.98\n"
    "_cell_length_c 4.75\n_symmetry_space_group_name_H-M 'P n m a'\nloop_\n_atom_site_label\n"
    "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
    "_atom_site_U_iso_or_equiv\nMg1 Mg 0 0 0 0.01\nSi Si 0.094 0.25 0.426 0.01\n"
    "Si Si 0.5 0.25 0.9 0.01\nSi1 Si 0.2 0.25 0.1 0.01\nO1 O 0.091 0.25 0.766 0.01\n";

}  // namespace

TEST_F(KelmorFiles, KelmorWriterRewritesTheTemplate) {
  Exported e(kForsterite, 0);
  ASSERT_EQ(e.result, 0) << e.errors;
  const std::string &t = e.text;
  const std::vector<std::string> lines = Lines(t);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Olivine");
  EXPECT_TRUE(HasLine(t, "  'Mg' 0.0 'Si' 0.0 'O' 0.0 /"));
  EXPECT_TRUE(HasLine(t, "  'Mg' 'Si' 'O' /"));
  EXPECT_TRUE(HasLine(t, "PHNAME1 = 'Olivine': Phase name (CHARACTER*25)."));
  EXPECT_TRUE(HasLine(t, "VNS1 = 'A-62-1': (Vol.No. of Int.Tables: A or I)-(Space group No)-(Setting No)."));
  EXPECT_TRUE(HasLine(t, "HKLM1 = 'P n m a': hkl and m are generated from the Hermann-Mauguin symbol.#1"));
  EXPECT_TRUE(HasLine(t, "CELLQ 10.19000  5.98000  4.75000   90.000   90.000   90.000  0.0  0000000"));
  // Labels that are element symbols are numbered per element; U = 0.01 is
  // written as B = 8 pi^2 U.
  EXPECT_TRUE(HasLine(t, "Si/Si  1.000  0.094000  0.250000  0.426000  0.790  00000"));
  EXPECT_TRUE(HasLine(t, "Si2/Si  1.000  0.500000  0.250000  0.900000  0.790  00000"));
  EXPECT_TRUE(HasLine(t, "Si1/Si  1.000  0.200000  0.250000  0.100000  0.790  00000"));
  // One pair of values per element before "end"; the template's own data
  // line is dropped.
  size_t end = 0;
  while (end < lines.size() && lines[end] != "end") end++;
  ASSERT_LT(end, lines.size());
  EXPECT_EQ(lines[end - 1], "      0.0  0.0");
  EXPECT_EQ(lines[end - 3], "      0.0  0.0");
  EXPECT_NE(lines[end - 4], "   0.0");
  // The template's site is replaced; comments and the closing brace stay.
  EXPECT_EQ(t.find("Si/Si  1.000  0.000000"), std::string::npos);
  EXPECT_TRUE(HasLine(t, "}"));
  EXPECT_TRUE(HasLine(t, "# First phase."));
  // Option 0 copies the switches unchanged.
  EXPECT_TRUE(HasLine(t, "NMODE = 1! Simulation of the powder pattern."));
  EXPECT_TRUE(HasLine(t, "NMODE = 0! Refinement."));
}

TEST_F(KelmorFiles, KelmorWriterSwitches) {
  defParam.viewerPath_ = "/opt/Kavander/Kavander.jar";
  Exported e(kForsterite, 1);
  ASSERT_EQ(e.result, 0);
  EXPECT_TRUE(HasLine(e.text, "NMODE = 1: Simulation of the powder pattern."));
  EXPECT_TRUE(HasLine(e.text, "NMODE = 0! Refinement."));
  EXPECT_TRUE(HasLine(e.text, "NPAT = 1! Plot data for a general viewer."));
  EXPECT_TRUE(HasLine(e.text, "NPAT = 2: Plot data for the shipped viewer."));
  defParam.viewerPath_ = "";
  Exported g(kForsterite, 1);
  EXPECT_TRUE(HasLine(g.text, "NPAT = 1: Plot data for a general viewer."));
  EXPECT_TRUE(HasLine(g.text, "NPAT = 2! Plot data for the shipped viewer."));
}

TEST_F(KelmorFiles, KelmorWriterStandardSettingAndTemplateEdges) {
  // A group with two origin choices is written in origin choice 2: the
  // site at the origin of choice 1 moves to -1/8, -1/8, -1/8.
  Exported d("data_d\n_cell_length_a 5.43\n_cell_length_b 5.43\n_cell_length_c 5.43\n"
             "_symmetry_space_group_name_H-M 'F d -3 m:1'\n"
             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
             "Si1 0 0 0\n",
             0);
  ASSERT_EQ(d.result, 0);
  EXPECT_TRUE(HasLine(d.text, "VNS1 = 'A-227-2': (Vol.No. of Int.Tables: A or I)-(Space group No)-(Setting No)."));
  // The file gave no displacement value: B is written as none.
  EXPECT_TRUE(HasLine(d.text, "Si1/Si  1.000 -0.125000 -0.125000 -0.125000  0.000  00000")) << d.text;

  // A template with a second phase, and a last line without a line end.
  TempDir dir;
  std::ofstream(dir / "t.ins") << "Title\n{\nPHNAME1 = 'A': x\nCELLQ 1 1 1 90 90 90\nX/X 1.0 0 0 0 1.0\n}\n"
                                  "{\nCELLQ 2 2 2 90 90 90\nY/Y 1.0 0 0 0 1.0\n}\nLAST = 1";
  Exported t(kForsterite, 0, dir / "t.ins");
  ASSERT_EQ(t.result, 0);
  EXPECT_TRUE(HasLine(t.text, "CELLQ 2 2 2 90 90 90"));
  EXPECT_TRUE(HasLine(t.text, "Y/Y 1.0 0 0 0 1.0"));
  EXPECT_EQ(t.text.find("X/X"), std::string::npos);
  EXPECT_TRUE(HasLine(t.text, "LAST = 1")) << t.text;
}

TEST_F(KelmorFiles, KelmorWriterFailures) {
  TempDir dir;
  Exported e(kForsterite, 0, dir / "missing.ins");
  EXPECT_EQ(e.result, -1);
  EXPECT_NE(e.errors.find("Failed to export data.\n\nCould not open template file.\n"), std::string::npos);
  EXPECT_FALSE(std::ifstream(e.dir / "out.ins").good());
  ciftest::Read cif(kForsterite);
  EXPECT_EQ(exportKELMORfile(dir / "x.ins", *cif.scene, 0, 3, kTemplate), -1);
  EXPECT_EQ(exportKELMORfile("/nonexistent/folder/x.ins", *cif.scene, 0, 0, kTemplate), -1);
}

TEST_F(KelmorFiles, KelmorFilesReadBackUnchanged) {
  // Isotropic U becomes B, anisotropic U becomes beta; the reader takes
  // both back as written.
  const std::string aniso = std::string(kForsterite) +
                            "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
                            "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n"
                            "_atom_site_aniso_U_23\nO1 0.01 0.02 0.03 0 0.001 0\n";
  for (const std::string &cif : {std::string(kForsterite), aniso}) {
    Exported e(cif, 0);
    ASSERT_EQ(e.result, 0);
    Kelmor back(e.dir / "out.ins");
    ASSERT_EQ(back.result, 0) << back.printed;
    const Crystal &a = e.read.phase(), &b = back.phase();
    EXPECT_EQ(b.cell_.spgNumber_, 62);
    EXPECT_EQ(b.title_, "Olivine");
    for (int k = 0; k < 6; k++) EXPECT_NEAR(a.cell_.cellParam_[k], b.cell_.cellParam_[k], 1e-4);
    ASSERT_EQ(a.sites_.size(), b.sites_.size());
    double c[6];
    a.cell_.get_U_Beta_trans_coefficients(c);
    EXPECT_EQ(b.anisoPresent_, a.anisoPresent_);
    for (unsigned long i = 0; i < a.sites_.size(); i++) {
      const XSite &s = *a.sites_[i], &t = *b.sites_[i];
      EXPECT_STREQ(s.symbol_, t.symbol_);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(s.xyz_[k], t.xyz_[k], 1e-6);
      EXPECT_NEAR(s.occupancy_, t.occupancy_, 1e-6);
      bool anisoSite = false;
      for (int k = 0; k < 6; k++) anisoSite = anisoSite || s.aniso_[k] != 0.0f;
      if (anisoSite) {
        for (int k = 0; k < 6; k++) EXPECT_NEAR(s.aniso_[k] * c[k], t.aniso_[k], 1e-6) << k;
      } else {
        EXPECT_NEAR(s.isoDisp_ * 8 * M_PI * M_PI, t.isoDisp_, 1e-3);
      }
    }
  }
}

// Labels are written as the reader takes them (letters and digits, at most
// four, each its own: "Nb,Zr" would split at its comma), the changed ones
// named; occupancies and cell angles keep the digits they were read with.
TEST_F(KelmorFiles, KelmorWriterKeepsLabelsOccupanciesAndAnglesReadable) {
  const std::string cif =
      "data_m\n_chemical_name_common 'Mixed'\n_cell_length_a 7.1234\n_cell_length_b 5.98\n"
      "_cell_length_c 9.2718\n_cell_angle_beta 104.4352\n"
      "_symmetry_space_group_name_H-M 'P 1 21/c 1'\nloop_\n_atom_site_label\n"
      "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n"
      "'Nb,Zr' Nb 0.1 0.2 0.3 0.3333333 0.01\nO1_a O 0.2 0.3 0.4 0.8765432 0.01\n"
      "Oxygen12 O 0.3 0.1 0.2 1 0.01\nSi1 Si 0.4 0.1 0.3 0.5 0.01\n";
  OutputCapture capture;
  Exported e(cif, 0);
  const std::string said = OutputCapture::out();
  ASSERT_EQ(e.result, 0) << e.errors;
  EXPECT_NE(said.find("site 1: Nb,Zr -> NbZr"), std::string::npos) << said;
  EXPECT_NE(said.find("site 2: O1_a -> O1a"), std::string::npos) << said;
  EXPECT_NE(said.find("site 3: Oxygen12 -> Oxyg"), std::string::npos) << said;
  EXPECT_EQ(said.find("site 4:"), std::string::npos) << said;
  Kelmor back(e.dir / "out.ins");
  ASSERT_EQ(back.result, 0) << back.printed << e.text;
  const Crystal &a = e.read.phase(), &b = back.phase();
  ASSERT_EQ(b.sites_.size(), 4u);
  const char *const labels[4] = {"NbZr", "O1a", "Oxyg", "Si1"};
  for (unsigned long i = 0; i < 4; i++) {
    EXPECT_STREQ(b.sites_[i]->label_, labels[i]);
    EXPECT_STREQ(b.sites_[i]->symbol_, a.sites_[i]->symbol_);
    EXPECT_NEAR(b.sites_[i]->occupancy_, a.sites_[i]->occupancy_, 1e-6) << i;
  }
  for (int k = 0; k < 6; k++) EXPECT_EQ(b.cell_.cellParam_[k], a.cell_.cellParam_[k]) << k;
}

// A site whose file gave no isotropic value is written with B = 0, which
// reads back as no value, and not with the drawn stand-in (U = 1, B near
// 79); a known value is written as it is.
TEST_F(KelmorFiles, KelmorWriterWritesAnUnknownIsotropicValueAsNone) {
  const std::string cif =
      "data_u\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
      "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
      "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
      "Fe1 Fe 0.1 0.2 0.3 ?\nO1 O 0.4 0.5 0.6 0.02\n";
  Exported e(cif, 0);
  ASSERT_EQ(e.result, 0) << e.errors;
  ASSERT_TRUE(e.read.site(0).flags_ & kSiteIsoNotGiven);
  EXPECT_TRUE(HasLine(e.text, "Fe1/Fe  1.000  0.100000  0.200000  0.300000  0.000  00000")) << e.text;
  Kelmor back(e.dir / "out.ins");
  ASSERT_EQ(back.result, 0) << back.printed;
  EXPECT_EQ(back.site(0).isoDisp_, 0.0f);
  EXPECT_NEAR(back.site(1).isoDisp_, 0.02 * 8 * M_PI * M_PI, 1e-3);
  // The build takes 0 for no value, as it does for the CIF.
  check_iso_uniso_parameters(back.scene->phases_);
  EXPECT_TRUE(back.site(0).flags_ & kSiteIsoNotGiven);
  EXPECT_FALSE(back.site(1).flags_ & kSiteIsoNotGiven);
}

// A group the file cannot name (operators that match no table setting) is
// written in P 1 with every atom of the cell, and the writer says so; a
// phase in another setting of its group is written in the standard one,
// cell and coordinates transformed together, and the writer says that.
TEST_F(KelmorFiles, KelmorWriterKeepsEveryAtom) {
  const std::string custom =
      "data_c\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
      "loop_\n_space_group_symop_operation_xyz\nx,y,z\n-x+0.2,-y,z\nx,-y,-z\n-x+0.2,y,-z\n"
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\nFe1 Fe 0.3 0.2 0.1 0.01\nO1 O 0.1 0 0 0.02\n";
  Exported c(custom, 0);
  ASSERT_EQ(c.result, 0) << c.errors;
  ASSERT_EQ(c.read.phase().cell_.latticeId_, 0);
  EXPECT_NE(c.said.find("in P 1 with all 5 atoms of the cell"), std::string::npos) << c.said;
  EXPECT_TRUE(HasLine(c.text, "VNS1 = 'A-1-1': (Vol.No. of Int.Tables: A or I)-(Space group No)-(Setting No)."))
      << c.text;
  Kelmor back(c.dir / "out.ins");
  ASSERT_EQ(back.result, 0) << back.printed;
  ASSERT_EQ(back.phase().sites_.size(), 5u) << c.text;
  EXPECT_EQ(back.phase().cell_.spgNumber_, 1);
  // The four images of Fe1, each once, and O1 on the two-fold axis.
  const float want[5][3] = {{0.3f, 0.2f, 0.1f}, {0.9f, 0.8f, 0.1f}, {0.3f, 0.8f, 0.9f}, {0.9f, 0.2f, 0.9f},
                            {0.1f, 0.0f, 0.0f}};
  for (const auto &w : want) {
    int hits = 0;
    for (unsigned long i = 0; i < 5; i++) {
      const XSite &s = back.site(i);
      bool same = true;
      for (int k = 0; k < 3; k++) {
        double d = std::fabs(s.xyz_[k] - w[k]);
        d -= std::floor(d + 0.5);
        same = same && std::fabs(d) < 1e-5;
      }
      hits += same;
    }
    EXPECT_EQ(hits, 1) << w[0] << " " << w[1] << " " << w[2];
  }
  EXPECT_NEAR(back.site(4).isoDisp_, 0.02 * 8 * M_PI * M_PI, 1e-3);

  // A magnetic group has no name in the file either: Fe1 on a general
  // position of P 21'/c' is four atoms, O1 on the inversion centre two.
  const std::string magnetic =
      "data_m\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta 100\n"
      "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n"
      "1 x,y,z,+1\n2 -x,y+1/2,-z+1/2,-1\n3 -x,-y,-z,+1\n4 x,-y+1/2,z+1/2,-1\n"
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\nFe1 Fe 0.1 0.2 0.3\nO1 O 0 0 0\n";
  Exported m(magnetic, 0);
  ASSERT_EQ(m.result, 0) << m.errors;
  ASSERT_TRUE(m.read.phase().cell_.isMagnetic());
  EXPECT_NE(m.said.find("in P 1 with all 6 atoms of the cell"), std::string::npos) << m.said;
  Kelmor mb(m.dir / "out.ins");
  ASSERT_EQ(mb.result, 0) << mb.printed << m.text;
  EXPECT_EQ(mb.phase().sites_.size(), 6u) << m.text;
  EXPECT_EQ(mb.phase().cell_.spgNumber_, 1);
  EXPECT_FALSE(mb.phase().cell_.isMagnetic());

  // P m c n, a setting of group 62, becomes P n m a: the cell's axes and
  // the coordinates are permuted together.
  const std::string pmcn =
      "data_p\n_cell_length_a 4.75\n_cell_length_b 10.19\n_cell_length_c 5.98\n"
      "_symmetry_space_group_name_H-M 'P m c n'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
      "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
      "Si1 Si 0.25 0.094 0.426 0.01\nO1 O 0.1 0.2 0.3 0.01\n";
  Exported p(pmcn, 0);
  ASSERT_EQ(p.result, 0) << p.errors;
  ASSERT_EQ(p.read.phase().cell_.spgNumber_, 62);
  EXPECT_NE(p.said.find("in the setting P n m a of group 62"), std::string::npos) << p.said;
  Kelmor q(p.dir / "out.ins");
  ASSERT_EQ(q.result, 0) << q.printed;
  ASSERT_EQ(q.phase().sites_.size(), 2u);
  EXPECT_EQ(q.phase().cell_.spgNumber_, 62);
  EXPECT_EQ(q.phase().cell_.setting_, 1);
  // Same cell volume, and every length of the phase among the new ones.
  const float *a = p.read.phase().cell_.cellParam_, *b = q.phase().cell_.cellParam_;
  EXPECT_NEAR(a[0] * a[1] * a[2], b[0] * b[1] * b[2], 1e-2);
  for (int k = 0; k < 3; k++)
    EXPECT_TRUE(std::fabs(b[k] - a[0]) < 1e-4 || std::fabs(b[k] - a[1]) < 1e-4 || std::fabs(b[k] - a[2]) < 1e-4) << k;
}
