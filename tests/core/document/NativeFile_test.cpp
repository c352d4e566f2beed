// The native structure file: read, write and read again keeps the model and
// the style; the object and scene blocks; imports that lead back to the file
// itself; text that is no native file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/commands/ExportData.h"
#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/document/ReadFile.h"
#include "core/model/Element.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/volume/Resample.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"
#include "support/TempDir.h"
#include "support/FileText.h"
#include "support/NativeText.h"
#include "support/NumberWordCases.h"

namespace {

class NativeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sgtest::LoadShippedTables());
    ASSERT_TRUE(LoadShippedElements());
  }
  // A fresh scene read from `path` through the dispatcher; null on failure
  // (the result is kept in result_).
  Scene *Load(const std::string &path) {
    Scene *scene = new Scene(1);
    scene->AddRef();
    scene->filePath_ = path;
    result_ = ReadFile(*scene);
    owned_.add(scene);
    Object::Release(scene);
    return result_ == 0 ? scene : nullptr;
  }
  OutputCapture quiet_;
  TempDir dir_;
  ObjVector<Scene> owned_;
  int result_ = 0;
};

void ExpectSameModel(const Crystal &a, const Crystal &b) {
  const UnitCell &ca = a.cell_, &cb = b.cell_;
  EXPECT_EQ(a.title_, b.title_);
  EXPECT_EQ(ca.spgNumber_, cb.spgNumber_);
  EXPECT_EQ(ca.setting_, cb.setting_);
  EXPECT_STREQ(UnitCell::CleanSpgName(ca.spgName_).c_str(),
               UnitCell::CleanSpgName(cb.spgName_).c_str());
  EXPECT_EQ(ca.latticeId_, cb.latticeId_);
  EXPECT_EQ(ca.ops_.size(), cb.ops_.size());
  for (int k = 0; k < 6; k++) {
    EXPECT_NEAR(ca.cellParam_[k], cb.cellParam_[k], 1e-5) << k;
    EXPECT_NEAR(ca.cellEsd_[k], cb.cellEsd_[k], 1e-6) << k;
  }
  EXPECT_EQ(a.isoIsB_, b.isoIsB_);
  EXPECT_EQ(a.anisoPresent_, b.anisoPresent_);
  if (a.anisoPresent_) {
    EXPECT_EQ(a.anisoKind_, b.anisoKind_);
  }
  ASSERT_EQ(a.sites_.size(), b.sites_.size());
  for (unsigned long i = 0; i < a.sites_.size(); i++) {
    const XSite &s = *a.sites_[i], &t = *b.sites_[i];
    EXPECT_STREQ(s.label_, t.label_);
    EXPECT_STREQ(s.symbol_, t.symbol_);
    EXPECT_NEAR(s.occupancy_, t.occupancy_, 1e-4);
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(s.xyz_[k], t.xyz_[k], 1e-6) << s.label_;
      EXPECT_NEAR(s.xyzEsd_[k], t.xyzEsd_[k], 1e-6) << s.label_;
    }
    // A value the file did not give stays unknown; the stand-in drawn for
    // it is no value. With anisotropic values the build takes the value
    // from them, which the file keeps to five decimals.
    EXPECT_EQ(s.flags_ & kSiteIsoNotGiven, t.flags_ & kSiteIsoNotGiven) << s.label_;
    if (!(s.flags_ & kSiteIsoNotGiven)) {
      EXPECT_NEAR(s.isoDisp_, t.isoDisp_, a.anisoPresent_ ? 1e-5 : 1e-6) << s.label_;
    }
    if (a.anisoPresent_) {
      for (int k = 0; k < 6; k++) EXPECT_NEAR(s.aniso_[k], t.aniso_[k], 1e-5) << s.label_;
    }
  }
}

// Real CIF files: read, saved natively and read back, the model is the same,
// and a second save gives the same text.
TEST_F(NativeFile, CifFilesSurviveTheNativeFile) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(std::string(NORIX_TEST_DATA_DIR) +
                                                           "formats/cif/"))
    if (e.path().extension() == ".cif") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_GT(names.size(), 20u);
  int read = 0;
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    Scene *cif = Load(std::string(NORIX_TEST_DATA_DIR) + "formats/cif/" + name);
    if (!cif) continue;  // files that are not meant to read
    read++;
    const std::string first = dir_ / (name + ".norix");
    ASSERT_EQ(save_data(first, *cif), 1);
    Scene *native = Load(first);
    ASSERT_TRUE(native) << result_;
    EXPECT_EQ(native->formatCode_, 0);
    const std::string second = dir_ / (name + ".2.norix");
    ASSERT_EQ(save_data(second, *native), 1);
    EXPECT_EQ(ReadText(first), ReadText(second));
    // The models as the build makes them: a value of 0 that a file gave
    // counts as none there, as it does in the native file.
    cif->Build(nullptr, 1);
    native->Build(nullptr, 1);
    ASSERT_EQ(native->phases_.size(), cif->phases_.size());
    for (unsigned long p = 0; p < cif->phases_.size(); p++)
      ExpectSameModel(*cif->phases_[p], *native->phases_[p]);
  }
  EXPECT_GT(read, 20);
}

TEST_F(NativeFile, TextThatIsNoNativeFileIsRejected) {
  EXPECT_EQ((Load(dir_.Write("empty.norix", "")), result_), -1);
  EXPECT_EQ((Load(dir_.Write("prose.norix", "Dear reader,\nthis is a letter.\n")), result_), -1);
  EXPECT_EQ((Load(dir_.Write("binary.norix", std::string("\x01\x02\xff\x00\x7f", 5))), result_),
            -1);
}

// A saved file cut inside its operator or site list, or holding a cell that
// is no cell, is damaged; such files once opened as a phase with the
// defaults (a 1 angstrom P 1 cell, no sites) or with the numbers as read.
TEST_F(NativeFile, CutOrDamagedFilesAreRefused) {
  Scene *cif = Load(std::string(NORIX_TEST_DATA_DIR) + "formats/cif/LaCl3.cif");
  ASSERT_TRUE(cif) << result_;
  const std::string saved = dir_ / "whole.norix";
  ASSERT_EQ(save_data(saved, *cif), 1);
  const std::string text = ReadText(saved);
  ASSERT_TRUE(Load(saved)) << result_;
  // Cut inside a block: at the end of the first operator line, after the
  // first site's first line, and in the middle of the site list's end line.
  const size_t symop = text.find('\n', text.find("SYMOP\n") + 6) + 1;
  const size_t site = text.find('\n', text.find("STRUC\n") + 6) + 1;
  const size_t siteEnd = text.find("  0 0 0", text.find("STRUC\n"));
  ASSERT_NE(siteEnd, std::string::npos);
  std::string nan = text;
  const size_t cell = nan.find("CELLP\n") + 6;
  nan.replace(cell, nan.find(' ', cell + 2) - cell, "   nan");
  // A group number and setting the tables do not hold; an operator cut
  // inside its rotation, and one of huge integers (the rotations of a
  // lattice have the determinant +1 or -1).
  const size_t group = text.find("GROUP\n") + 6;
  std::string badGroup = text;
  badGroup.replace(group, badGroup.find(' ', group) - group, "2147483647");
  std::string badSetting = text;
  const size_t setting = badSetting.find(' ', group) + 1;
  badSetting.replace(setting, badSetting.find(' ', setting) - setting, "2147483647");
  const size_t op = text.find("SYMOP\n") + 6;
  const size_t opEnd = text.find('\n', op);
  std::string cutOp = text;
  cutOp.replace(op, opEnd - op, " 0.000000  0.000000  0.000000  1  0");
  std::string hugeOp = text;
  hugeOp.replace(op, opEnd - op,
                 " 0.000000  0.000000  0.000000  2147483647  0  0   0  1  0   0  0  1   1");
  // Mesh counts no dialog gives: drawing or exporting the model would not
  // end.
  const size_t atomMesh = text.find("ATOMP\n") + 6;
  ASSERT_NE(atomMesh, std::string::npos + 6);
  std::string hugeSpheres = text;
  hugeSpheres.replace(atomMesh, hugeSpheres.find('\n', atomMesh) - atomMesh,
                      " 24  2000000000   0  50  1.0   0");
  const size_t bondMesh = text.find("BONDP\n") + 6;
  ASSERT_NE(bondMesh, std::string::npos + 6);
  std::string hugeCylinders = text;
  hugeCylinders.replace(bondMesh, hugeCylinders.find('\n', bondMesh) - bondMesh,
                        "  1  2147483647  0.120  2.000 255 255 255");
  const struct {
    const char *what;
    std::string text;
  } cases[] = {
      {"operators", text.substr(0, symop)},
      {"sphere slices beyond any dialog", hugeSpheres},
      {"cylinder slices beyond any dialog", hugeCylinders},
      {"sites", text.substr(0, site)},
      {"site list end", text.substr(0, siteEnd)},
      {"a cell length nan", nan},
      {"a group number beyond the tables", badGroup},
      {"a setting beyond the tables", badSetting},
      {"an operator cut inside its rotation", cutOp},
      {"an operator of huge integers", hugeOp},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    IO::ClearReadProblem();
    EXPECT_EQ((Load(dir_.Write("bad.norix", c.text)), result_), -1);
  }
}

// Every refusal that comes from a line names it: the line of the values
// refused, or for a file that ends inside a list the last line and the
// keyword line of the list. CR LF ends count as one.
TEST_F(NativeFile, ReadErrorsNameTheirLine) {
  const std::string head = "#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nTITLE\nt\n\n";  // 7 lines
  const std::string p1 = "GROUP\n1 1 P 1\n";                                              // 8, 9
  const std::string op = " 0 0 0  1 0 0  0 1 0  0 0 1  1\n";
  const std::string badOp = " 0.5 0 0  2 0 0  0 1 0  0 0 1  1\n";
  const std::string cell = "CELLP\n5 5 5 90 90 90\n0 0 0 0 0 0\n";
  auto crlf = [](std::string text) {
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
      text.replace(at, 1, "\r\n");
    return text;
  };
  const struct {
    const char *what;
    std::string text;
    const char *problem;
  } cases[] = {
      {"an operator that is no symmetry operation", head + p1 + "SYMOP\n" + op + badOp,
       "Line 12: symmetry operator 2 of phase 1 is no symmetry operation."},
      {"the same with CR LF ends", crlf(head + p1 + "SYMOP\n" + op + badOp),
       "Line 12: symmetry operator 2 of phase 1 is no symmetry operation."},
      {"cut inside the operators, no last line end",
       head + p1 + "SYMOP\n" + op.substr(0, op.size() - 1),
       "Line 11: the file ends inside the symmetry operators (SYMOP) of phase 1, "
       "begun at line 10."},
      {"cut inside the sites",
       head + cell + "STRUC\n  1 Na Na1 1.0 0 0 0\n 0 0 0 0\n  2 Cl Cl1 1.0 0.5 0.5 0.5\n",
       "Line 14: the file ends inside the site list (STRUC) of phase 1, begun at line 11."},
      {"cut inside the sites of the second phase",
       head + p1 + "\nCRYSTAL\n\nSTRUC\n  1 Na Na1 1.0 0 0 0\n",
       "Line 14: the file ends inside the site list (STRUC) of phase 2, begun at line 13."},
      {"a group the tables do not hold", head + "GROUP\n2147483647 1 P 1\n" + cell,
       "Line 9: phase 1 names space group 2147483647 in setting 1, which the tables do not hold."},
      {"a setting of the second phase the tables do not hold",
       head + p1 + "\nCRYSTAL\n\nTITLE\nu\n\nGROUP\n2 1\nGROUP\n2 2147483647 P -1\n" + cell,
       "Line 19: phase 2 names space group 2 in setting 2147483647, which the tables do not hold."},
      {"sphere slices beyond reach in the style",
       head + p1 + "STYLE\nATOMP\n 24 2000000000 0 50 1.0 0\nBONDS 1\n",
       "Line 12: the style asks for more than 10000 atom sphere slices."},
      // Only the last line that put a count beyond reach is named.
      {"sphere stacks beyond reach, within, and beyond again",
       head + p1 + "STYLE\nATOMP\n 20000 16\nATOMP\n 24 16\nATOMP\n 30000 16\nMODEL 1\n",
       "Line 16: the style asks for more than 10000 atom sphere stacks."},
      {"cylinder slices beyond reach on a style line of an old file",
       "#NORIX_FORMAT_VERSION 2.5.0\nTITLE\nold\nBONDP\n1 2147483647 0.25 1 1 1 1 1\nRADII 1\n",
       "Line 5: the style asks for more than 10000 bond cylinder slices."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    IO::ClearReadProblem();
    EXPECT_EQ((Load(dir_.Write("bad.norix", c.text)), result_), -1);
    EXPECT_EQ(IO::ReadProblem(), c.problem);
  }
  // An import that leads back names the line of its path, in the outermost
  // file too.
  dir_.Write("a.norix", head + "IMPORT_STRUCTURE\nb.norix\n\n");
  dir_.Write("b.norix", "#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\n\nIMPORT_STRUCTURE\na.norix\n");
  const struct {
    const char *name, *start, *end;
  } imports[] = {
      {"a.norix", "Line 9: the imported file ", "/b.norix leads back to a file being read."},
      {"b.norix", "Line 7: the imported file ", "/a.norix leads back to a file being read."},
  };
  for (const auto &c : imports) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ((Load(dir_ / c.name), result_), -1);
    const std::string &problem = IO::ReadProblem();
    EXPECT_EQ(problem.rfind(c.start, 0), 0u) << problem;
    const std::string end = c.end;
    EXPECT_TRUE(problem.size() > end.size() &&
                problem.compare(problem.size() - end.size(), end.size(), end) == 0)
        << problem;
  }
}

// Numbers of the file are decimal numbers, as in every text reader: a cell
// length "0x1p2" was read as 4, "nan" or "inf" as such a value. The words
// of the table as a site's x coordinate and, where above 0, as the cell
// length a.
TEST_F(NativeFile, NumbersAreDecimalOnly) {
  const std::string head = "#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nTITLE\nt\n\nGROUP\n1 1 P 1\n";
  for (const NumberWordCase &c : kNumberWordCases) {
    SCOPED_TRACE(c.word);
    const std::string word = c.word;
    const std::string site = "STRUC\n  1 Na Na1 1.0 " + word + " 0 0\n 0 0 0 0\n  0 0 0 0 0 0 0\n";
    const std::string cell = "CELLP\n5 5 5 90 90 90\n0 0 0 0 0 0\n";
    IO::ClearReadProblem();
    Scene *scene = Load(dir_.Write("x.norix", NativeEnded(head + cell + site)));
    EXPECT_EQ(scene != nullptr, c.number) << IO::ReadProblem();
    if (scene) {
      ASSERT_EQ(scene->phases_[0]->sites_.size(), 1u);
      EXPECT_FLOAT_EQ(scene->phases_[0]->sites_[0]->xyz_[0], static_cast<float>(c.value));
    } else {
      EXPECT_NE(IO::ReadProblem().find("\"" + word + "\" stands where a number belongs"),
                std::string::npos)
          << IO::ReadProblem();
    }
    if (c.number && c.value <= 0.0) continue;
    const std::string length = "CELLP\n" + word + " 5 5 90 90 90\n0 0 0 0 0 0\n";
    const std::string plain = "STRUC\n  1 Na Na1 1.0 0 0 0\n 0 0 0 0\n  0 0 0 0 0 0 0\n";
    scene = Load(dir_.Write("a.norix", NativeEnded(head + length + plain)));
    EXPECT_EQ(scene != nullptr, c.number);
    if (scene) {
      EXPECT_FLOAT_EQ(scene->phases_[0]->cell_.cellParam_[0], static_cast<float>(c.value));
    }
  }
}

// Whole numbers are decimal too: a leading zero is no octal mark, so the
// group "010" is group 10 and a site count or colour "08" is 8, not a word
// that stops the read.
TEST_F(NativeFile, LeadingZerosAreDecimal) {
  const std::string text = "#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nTITLE\nt\n\nGROUP\n010 01 P 2/m\n"
                           "CELLP\n5 6 7 90 100 90\n0 0 0 0 0 0\n"
                           "STRUC\n  01 Na Na1 1.0 0 0 0\n 0 0 0 0\n  0 0 0 0 0 0 0\n";
  Scene *scene = Load(dir_.Write("zeros.norix", NativeEnded(text)));
  ASSERT_TRUE(scene) << result_;
  EXPECT_EQ(scene->phases_[0]->cell_.spgNumber_, 10);
  EXPECT_EQ(scene->phases_[0]->cell_.setting_, 1);
  EXPECT_EQ(scene->phases_[0]->sites_.size(), 1u);
}

// A file of an older layout whose writer ended every file with the STYLE
// block (from 2.90.0 on) must hold it: cut after its site list, or anywhere
// before its style, it is refused; whole, it is read. Layouts before 2.90.0
// have no fixed end and read as before.
TEST_F(NativeFile, OlderLayoutsEndWithTheirStyle) {
  Scene *cif = Load(std::string(NORIX_TEST_DATA_DIR) + "formats/cif/LaCl3.cif");
  ASSERT_TRUE(cif) << result_;
  const std::string saved = dir_ / "whole.norix";
  ASSERT_EQ(save_data(saved, *cif), 1);
  std::string text = ReadText(saved);
  const std::string current = "#NORIX_FORMAT_VERSION 3.3.0";
  ASSERT_EQ(text.rfind(current, 0), 0u);
  const size_t sitesEnd = text.find("  0 0 0 0 0 0 0\n", text.find("STRUC\n")) + 16;
  const size_t style = text.find("\nSTYLE\n");
  ASSERT_NE(style, std::string::npos);
  for (const char *version : {"3.2.0", "3.1.8", "2.90.0"}) {
    SCOPED_TRACE(version);
    const std::string old = "#NORIX_FORMAT_VERSION " + std::string(version) + text.substr(current.size());
    ASSERT_TRUE(Load(dir_.Write("old.norix", old))) << result_;
    // The style of these layouts is the one the writer writes, written
    // whole: one that stops before its last lines is cut.
    IO::ClearReadProblem();
    EXPECT_FALSE(Load(dir_.Write("old.norix", old.substr(0, old.find("\nSTYLE\n") + 7))));
    EXPECT_NE(IO::ReadProblem().find("before the lattice-plane material (HKLPM) that ends every "
                                     "file of its version"),
              std::string::npos)
        << IO::ReadProblem();
    const long offset = static_cast<long>(old.size()) - static_cast<long>(text.size());
    for (size_t cut : {sitesEnd, style}) {
      IO::ClearReadProblem();
      EXPECT_EQ((Load(dir_.Write("cut.norix", old.substr(0, cut + offset))), result_), -1);
      EXPECT_NE(IO::ReadProblem().find("before the display style (STYLE) that ends every file of "
                                       "its version: the file is cut there."),
                std::string::npos)
          << IO::ReadProblem();
    }
  }
  // From 2.9.0 on the files end with a style of an older form, not read:
  // its keyword line must be there, and its materials whole. Before 2.9.0
  // the style lines stood among the blocks, and a file may end after any
  // of them.
  const std::string body = text.substr(current.size(), sitesEnd - current.size());
  EXPECT_FALSE(Load(dir_.Write("older.norix", "#NORIX_FORMAT_VERSION 2.9.5" + body)));
  EXPECT_FALSE(Load(dir_.Write("older.norix", "#NORIX_FORMAT_VERSION 2.9.5" + body + "\nSTYLE\n")));
  EXPECT_TRUE(Load(dir_.Write("older.norix",
                              "#NORIX_FORMAT_VERSION 2.9.5" + body + NativeOldStyleEnd())))
      << result_;
  EXPECT_TRUE(Load(dir_.Write("older.norix", "#NORIX_FORMAT_VERSION 2.8.0" + body))) << result_;
}

TEST_F(NativeFile, ImportsThatLeadBackFail) {
  // A file that imports itself, and two files that import each other.
  const std::string self = dir_.Write(
      "self.norix", "#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nIMPORT_STRUCTURE\nself.norix\n\n");
  EXPECT_EQ((Load(self), result_), -1);
  dir_.Write("a.norix", "#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nIMPORT_STRUCTURE\nb.norix\n\n");
  dir_.Write("b.norix",
             "#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nIMPORT_STRUCTURE\n./a.norix\n\n");
  EXPECT_EQ((Load(dir_ / "a.norix"), result_), -1);
  // The same files read one after the other work normally again.
  const std::string plain = dir_.Write(
      "plain.norix", NativeEnded("#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nTITLE\nplain\n\n"));
  Scene *scene = Load(plain);
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->phases_[0]->title_, "plain");
}

// The text of a native file read from memory, under the name of a file:
// the same model as its file gives, the files it imports found beside the
// name, and the text read from where the stream stands.
TEST_F(NativeFile, TextInMemoryReadsAsItsFile) {
  Scene *cif = Load(std::string(NORIX_TEST_DATA_DIR) + "formats/cif/LaCl3.cif");
  ASSERT_TRUE(cif) << result_;
  const std::string saved = dir_ / "whole.norix";
  ASSERT_EQ(save_data(saved, *cif), 1);
  const std::string text = ReadText(saved);
  auto fromMemory = [&](const std::string &bytes, long skip, const std::string &name,
                        Scene &scene) {
    return ReadFromMemory(bytes.data(), bytes.size(), [&](FILE *f) {
      if (skip > 0 && std::fseek(f, skip, SEEK_SET) != 0) return -99;
      return readNativeStream(f, scene, name);
    });
  };
  Scene *memory = new Scene(1);
  owned_.add(memory);
  ASSERT_EQ(fromMemory(text, 0, saved, *memory), 0);
  Scene *file = new Scene(1);
  owned_.add(file);
  ASSERT_EQ(readNativeFile(saved, *file), 0);
  // Written again, both give the file's own text.
  ASSERT_EQ(save_data(dir_ / "memory.norix", *memory), 1);
  ASSERT_EQ(save_data(dir_ / "file.norix", *file), 1);
  EXPECT_EQ(ReadText(dir_ / "memory.norix"), ReadText(dir_ / "file.norix"));
  EXPECT_EQ(ReadText(dir_ / "memory.norix"), text);

  // An import is found beside the name the text is read for, which need
  // not exist; the name of a file being read cannot be imported again.
  const std::string importing =
      NativeEnded("#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nIMPORT_STRUCTURE\nwhole.norix\n\n");
  Scene *imported = new Scene(1);
  owned_.add(imported);
  ASSERT_EQ(fromMemory(importing, 0, dir_ / "not-written.norix", *imported), 0);
  ASSERT_EQ(imported->phases_.size(), 1u);
  EXPECT_EQ(imported->phases_[0]->sites_.size(), cif->phases_[0]->sites_.size());
  EXPECT_EQ(imported->phases_[0]->importPath_, saved);
  Scene *self = new Scene(1);
  owned_.add(self);
  EXPECT_EQ(fromMemory(importing, 0, saved, *self), -1);

  // A stream that stands past the start of its bytes: what lies before is
  // not read, also when the text has no version line and its first line
  // is read again as a block line.
  const std::string before = "CRYSTAL\n\nTITLE\nbefore\n\n";
  for (const std::string &after :
       {text, std::string("TITLE\nold layout\nCELLP\n5 5 5 90 90 90\n0 0 0 0 0 0\n")}) {
    SCOPED_TRACE(after.substr(0, 20));
    Scene *late = new Scene(1);
    owned_.add(late);
    ASSERT_EQ(fromMemory(before + after, static_cast<long>(before.size()), saved, *late), 0);
    Scene *whole = new Scene(1);
    owned_.add(whole);
    ASSERT_EQ(fromMemory(after, 0, saved, *whole), 0);
    ASSERT_EQ(late->phases_.size(), whole->phases_.size());
    for (unsigned long i = 0; i < late->phases_.size(); i++)
      EXPECT_EQ(late->phases_[i]->title_, whole->phases_[i]->title_);
  }
}

// The save command's road: a temporary file that replaces the target only
// when it was written whole.
TEST_F(NativeFile, SavedThroughTheExportRoad) {
  Scene *scene = Load(std::string(NORIX_TEST_DATA_DIR) + "formats/cif/LaCl3.cif");
  ASSERT_TRUE(scene) << result_;
  const std::string path = dir_ / "saved.norix";
  ASSERT_TRUE(save_native(path, *scene));
  Scene *back = Load(path);
  ASSERT_TRUE(back) << result_;
  ExpectSameModel(*scene->phases_[0], *back->phases_[0]);
}

// A grid refined on screen and saved opens refined again: the file lists
// the grid as read and the factor, and the reader makes the same grid.
TEST_F(NativeFile, RefinedGridOpensRefined) {
  Scene *scene = Load(std::string(NORIX_TEST_DATA_DIR) + "volume/grids/field.cube");
  ASSERT_TRUE(scene) << result_;
  auto withGrid = [](Scene &s) -> Crystal * {
    for (unsigned long i = 0; i < s.phases_.size(); i++)
      if (s.phases_[i]->volData_.get() && s.phases_[i]->volData_->HasData()) return s.phases_[i];
    return nullptr;
  };
  Crystal *phase = withGrid(*scene);
  ASSERT_NE(phase, nullptr);
  const VolData &read = *phase->volData_;
  const int n[3] = {read.n_[0], read.n_[1], read.n_[2]};
  ASSERT_EQ(Change_Resolution(*phase, 1, 2, 0), 1);
  const std::vector<float> refined = phase->volData_->data_;
  const std::string path = dir_ / "refined.norix";
  ASSERT_TRUE(save_native(path, *scene));
  EXPECT_NE(ReadText(path).find("IMPORT_DENSITY 2\n"), std::string::npos);

  Scene *back = Load(path);
  ASSERT_TRUE(back) << result_;
  Crystal *again = withGrid(*back);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->densityResolution_, 2);
  for (int k = 0; k < 3; k++) EXPECT_EQ(again->volData_->n_[k], 2 * n[k]) << k;
  EXPECT_EQ(again->volData_->data_, refined);
}

}  // namespace
