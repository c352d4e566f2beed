// Reflection files: the layout from the name, the five readers, and the
// reflection table.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/diffraction/ReflectionFile.h"
#include "core/diffraction/ReflectionPowder.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

// Only the text after the last '.' counts, folder names included.
TEST(ReflectionFile, LayoutFromTheName) {
  const struct {
    const char *name;
    int code;
  } cases[] = {{"data.FCF", 53},     {"x.cif.hkl", 56}, {"a.hklx", 56}, {"noext", -1},
               {"a.cif", 3},         {"a.mem", 54},     {"a.FoS", 55},  {"a.txt", -1},
               {"dir.cif/x", 3}, {"a.fcfcif", 53},  {"a.", -1}};
  for (const auto &c : cases) EXPECT_EQ(checkFileExtSF(c.name), c.code) << c.name;
}

class ReflectionFileRead : public ::testing::Test {
 protected:
  int Read(const std::string &path, int code, int choice, double f000X = 0, double f000N = 0) {
    return readStructureFactor(path, list_, f000_, f000X, f000N, code, choice);
  }
  // The same reader over the text in memory.
  int ReadText(const std::string &text, int code, int choice, double f000X = 0,
               double f000N = 0) {
    return ReadFromMemory(text.data(), text.size(), [&](FILE *file) {
      return readStructureFactorStream(file, list_, f000_, f000X, f000N, code, choice);
    });
  }
  const StructureFactor &at(unsigned long i) { return *list_[i]; }
  void ExpectRecord(unsigned long i, int h, int k, int l, double re, double im) {
    ASSERT_LT(i, list_.size());
    const StructureFactor &sf = *list_[i];
    ASSERT_EQ(sf.equiv_.rows(), 1u);
    EXPECT_EQ(sf.equiv_.row(0)[0], h);
    EXPECT_EQ(sf.equiv_.row(0)[1], k);
    EXPECT_EQ(sf.equiv_.row(0)[2], l);
    EXPECT_NEAR(sf.F_[0], re, 1e-9);
    EXPECT_NEAR(sf.F_[1], im, 1e-9);
    EXPECT_EQ(sf.nStab_, 1);
    EXPECT_EQ(sf.flags_, 0u);
    EXPECT_EQ(sf.phase_.rows(), 0u);
  }
  TempDir dir_;
  ObjVector<StructureFactor> list_;
  double f000_ = -1;
};

TEST_F(ReflectionFileRead, MissingAndUnreadableFiles) {
  EXPECT_EQ(Read(dir_.path() + "/none.hkl", 56, 1), -4);
  EXPECT_EQ(Read(dir_.path(), 56, 1), -3);
  EXPECT_TRUE(list_.empty());
}

// An FCF (list code 6 style): F^2 measured, F_calc and its phase.
const char *kFcf =
    "data_test\n"
    "_exptl_crystal_F_000  104.00\n"
    "loop_\n"
    " _symmetry_equiv_pos_as_xyz\n"
    " 'x, y, z'\n"
    " '-x, -y, -z'\n"
    "loop_\n"
    " _refln_index_h\n"
    " _refln_index_k\n"
    " _refln_index_l\n"
    " _refln_F_squared_meas\n"
    " _refln_F_squared_sigma\n"
    " _refln_F_calc\n"
    " _refln_phase_calc\n"
    "   1   0   0  400.00  4.0  19.0  0.0\n"
    "   2   1   0  ?  2.0   1.5  180.0\n"
    "   0   1   1   -3.00  2.0   1.5  90.0\n"
    "   1   1   1  100.00  2.0   9.0\n"
    "# a comment inside the rows\n"
    "   0   0   2  225.00  2.0  14.0  180.0";  // no line break at the end

TEST_F(ReflectionFileRead, FcfGivesObservedAmplitudesWithCalculatedPhases) {
  ASSERT_EQ(ReadText(kFcf, checkFileExtSF("t.fcf"), 1), 0);
  EXPECT_DOUBLE_EQ(f000_, 104.0);
  ASSERT_EQ(list_.size(), 4u);  // the six-token row gives none
  ExpectRecord(0, 1, 0, 0, 20.0, 0.0);
  // A missing F^2 ('?') counts as Fo = 0 in that row, not the previous row's.
  ExpectRecord(1, 2, 1, 0, 0.0, 0.0);
  ExpectRecord(2, 0, 1, 1, 0.0, 0.0);  // F^2 <= 0 reads as Fo = 0
  // The last line has no line break and is read all the same.
  ExpectRecord(3, 0, 0, 2, -15.0, 15.0 * std::sin(M_PI));
}

TEST_F(ReflectionFileRead, FcfChoicesAndF000) {
  // Difference: (Fo - |Fc|) along Fc; F(000) less the nearer model value.
  ASSERT_EQ(ReadText(kFcf, 53, 0, 100.0, 60.0), 0);
  EXPECT_DOUBLE_EQ(f000_, 4.0);
  ExpectRecord(0, 1, 0, 0, 1.0, 0.0);
  list_.clear();
  ASSERT_EQ(ReadText(kFcf, 53, 2, 100.0, 60.0), 0);
  EXPECT_DOUBLE_EQ(f000_, 100.0);
  ExpectRecord(0, 1, 0, 0, 19.0, 0.0);
  ExpectRecord(3, 0, 0, 2, -14.0, 14.0 * std::sin(M_PI));
  // Reading again appends.
  ASSERT_EQ(ReadText(kFcf, 53, 2), 0);
  EXPECT_EQ(list_.size(), 8u);
}

TEST_F(ReflectionFileRead, CifWithAandBAndLoopsWithoutIndices) {
  const std::string text =
      "data_x\n"
      "  _exptl_crystal_F_000 12.5\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n_atom_site_type_symbol\n"
      "Na1 0 0 0 1 0.01 Na\n"
      "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_meas\n"
      "_refln_F_sigma\n_refln_A_calc\n_refln_B_calc\n"
      "1 1 1 10.0 0.1 3.0 4.0\n"
      "2,0,0\t20.0 0.1 -6.0 0.0\n"
      "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_phase_calc\n"
      "_refln_F_meas\n_refln_F_sigma\n_refln_F_calc\n"
      "3 0 0 180 5.0 0.1 4.0\n";
  ASSERT_EQ(ReadText(text, 3, 1), 0);
  // F(000) is read after its tag, wherever the tag starts.
  EXPECT_DOUBLE_EQ(f000_, 12.5);
  ASSERT_EQ(list_.size(), 3u);
  ExpectRecord(0, 1, 1, 1, 6.0, 8.0);
  ExpectRecord(1, 2, 0, 0, -20.0, 0.0);
  // The phase column before F_calc still turns that row's F_calc.
  ExpectRecord(2, 3, 0, 0, -5.0, 5.0 * std::sin(M_PI));
}

TEST_F(ReflectionFileRead, FileWithoutF000KeepsTheValue) {
  ASSERT_EQ(ReadText("data_x\nloop_\n_refln_index_h\n", 3, 1), 0);
  EXPECT_TRUE(list_.empty());
  EXPECT_EQ(f000_, -1.0);
}

TEST_F(ReflectionFileRead, MemAndFosLayouts) {
  const std::string mem =
      "title\n"
      "line 1\n"
      "\n"
      "line 2\n"
      "line 3\n"
      "100.5 3.5 7\n"
      "3\n"
      "1 0 0 5.0 -1.0 0.1\n"
      "1 1 0 2.0\n"
      "# comment\n"
      "2 0 0 3.0 4.0 0.2\n"
      "3 0 0 9.0 9.0 9.0\n";
  ASSERT_EQ(ReadText(mem, 54, 0), 0);
  EXPECT_DOUBLE_EQ(f000_, 104.0);
  ASSERT_EQ(list_.size(), 2u);  // the short line counts, the fourth is past N
  ExpectRecord(0, 1, 0, 0, 5.0, -1.0);
  ExpectRecord(1, 2, 0, 0, 3.0, 4.0);

  list_.clear();
  const std::string fos =
      "a\nb\nc\nd\ne\n"
      "50.0\n"
      "2\n"
      "0 0 1 1.5 2.5\n"
      "0 0 2 -1.0 0.5 1 1\n";
  ASSERT_EQ(ReadText(fos, 55, 0), 0);
  EXPECT_DOUBLE_EQ(f000_, 50.0);
  ASSERT_EQ(list_.size(), 2u);
  ExpectRecord(0, 0, 0, 1, 1.5, 2.5);
  ExpectRecord(1, 0, 0, 2, -1.0, 0.5);
}

TEST_F(ReflectionFileRead, HklLayoutChoices) {
  const std::string text =
      "title\ncell\n80.0 4.0\n1 0 0 5 1 4 2\n1 1 0 5 1 4\n0 0 1 -1 -2 -3 -4\n";
  const double want[3][2][2] = {{{1, -1}, {2, 2}}, {{5, 1}, {-1, -2}}, {{4, 2}, {-3, -4}}};
  const double f000[3] = {0.0, 84.0, 84.0};
  for (int choice = 0; choice < 3; choice++) {
    list_.clear();
    ASSERT_EQ(ReadText(text, 56, choice), 0);
    EXPECT_DOUBLE_EQ(f000_, f000[choice]);
    ASSERT_EQ(list_.size(), 2u);
    ExpectRecord(0, 1, 0, 0, want[choice][0][0], want[choice][0][1]);
    ExpectRecord(1, 0, 0, 1, want[choice][1][0], want[choice][1][1]);
  }
}

TEST_F(ReflectionFileRead, ColumnText) {
  const std::string text =
      "1 2 3 10 8 0 2 0\n"
      "1.6 -0.4 2.5 10 8 0 0 0\n"
      "1 2 3 10 8 0 2\n"
      "1e9 0 0 1 1 1 1 1\n";
  ASSERT_EQ(ReadText(text, -1, 0), 0);
  EXPECT_EQ(f000_, -1.0);
  ASSERT_EQ(list_.size(), 2u);
  ExpectRecord(0, 1, 2, 3, 0.0, 2.0);
  ExpectRecord(1, 2, 0, 3, 2.0, 0.0);  // nearest integers; phase pair (0, 0): phase 0
}

// The table this program writes (the structure-factor calculation, the
// Structure Factors window, the powder form with wavelength and phase
// columns) is told by its heading: F is F(real) + i F(imag), not the d
// column taken for Fo. Written by the table's own writer and read back.
TEST_F(ReflectionFileRead, OwnStructureFactorTableReadsItsFColumns) {
  ObjVector<ReflectionPowder> table;
  const double values[][6] = {{1, 0, 0, 0.2, -24.03, 0.5}, {2, -1, 3, 0.7, 3.25, -1.75}};
  for (const auto &v : values) {
    ReflectionPowder *r = new ReflectionPowder;
    const int row[3] = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])};
    r->equiv_.add(row);
    r->g_ = v[3];
    r->F_[0] = v[4];
    r->F_[1] = v[5];
    r->F2_ = v[4] * v[4] + v[5] * v[5];
    r->correction_ = r->weight_ = 1.0;
    r->twoTheta_ = 20.0;
    table.add(r);
  }
  for (int withIds : {0, 1}) {
    SCOPED_TRACE(withIds);
    const std::string path = dir_.path() + "/sf" + std::to_string(withIds) + ".txt";
    ASSERT_EQ(ReflectionPowder::ExportData(path, table, 1.0, withIds), 0);
    list_.clear();
    for (int choice : {0, 1, 2}) {
      list_.clear();
      ASSERT_EQ(Read(path, checkFileExtSF(path.c_str()), choice), 0);
      ASSERT_EQ(list_.size(), 2u);
      ExpectRecord(0, 1, 0, 0, -24.03, 0.5);
      ExpectRecord(1, 2, -1, 3, 3.25, -1.75);
    }
  }
}

// A table whose columns cannot be told is refused, naming them, and adds
// nothing: a heading of other names (given as many as the rows have
// numbers), or rows of another count of numbers than the plain layout's
// eight without a heading. A title line is no heading.
TEST_F(ReflectionFileRead, TablesWhoseColumnsCannotBeToldAreRefused) {
  struct Case {
    const char *text;
    const char *problem;  // empty: read
    unsigned long records;
  } cases[] = {
      {"H K L FOBS SIGMA\n1 0 0 24.0 0.5\n", "The columns of its table (H K L FOBS SIGMA) cannot be told", 0},
      {"h k l F\n1 0 0 24.0\n", "(h k l F)", 0},
      {"1 0 0 3.26 -18.69 -2.29 18.83 27.37 8.94 8\n", "Its rows hold 10 numbers", 0},
      {"1 0 0 24.0\n2 0 0 12.0\n", "Its rows hold 4 numbers", 0},
      {"NaCl, observed and calculated\n1 0 0 10 8 0 2 0\n", "", 1},
      {"1 0 0 10 8 0 2 0 first\n", "", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    list_.clear();
    IO::ClearReadProblem();
    const int result = ReadText(c.text, -1, 0);
    if (*c.problem) {
      EXPECT_EQ(result, -1);
      EXPECT_NE(IO::ReadProblem().find(c.problem), std::string::npos) << IO::ReadProblem();
    } else {
      EXPECT_EQ(result, 0) << IO::ReadProblem();
    }
    EXPECT_EQ(list_.size(), c.records);
  }
  IO::ClearReadProblem();
}

TEST_F(ReflectionFileRead, GarbageGivesNoRecordsAndNoCrash) {
  std::string junk(5000, '\0');
  for (size_t i = 0; i < junk.size(); i++) junk[i] = (char)((i * 7919) % 251 + 1);
  const std::string text = junk + "\nloop_\n_refln_index_h\n";
  for (int code : {3, 54, 55, 56, -1}) EXPECT_EQ(ReadText(text, code, 1), 0);
}

TEST(ReflectionTable, RowsAndIntensity) {
  TempDir dir;
  ObjVector<ReflectionPowder> list;
  ReflectionPowder *r = new ReflectionPowder;
  const int row[3] = {1, -1, 0};
  for (int i = 0; i < 4; i++) r->equiv_.add(row);
  r->g_ = 0.5;
  r->F_[0] = 3.0;
  r->F_[1] = -4.0;
  r->F2_ = 25.0;
  r->correction_ = 2.0;
  r->weight_ = 1.0;
  r->twoTheta_ = 30.0;
  r->wavelengthIndex_ = 1;
  r->phaseIndex_ = 0;
  list.add(r);
  const std::string path = dir.path() + "/table.txt";
  ASSERT_EQ(ReflectionPowder::ExportData(path, list, 0.5, 1), 0);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "   h    k    l      d (Å)      F(real)      F(imag)          |F|         2θ"
            "          I    M ID(λ) Phase\n"
            "   1   -1    0   2.000000     3.000000    -4.000000            5   30.00000"
            "  100.00000    4     2     1\n");
  ASSERT_EQ(ReflectionPowder::ExportData(path, list, 0.5, 0), 0);
  std::ifstream in2(path);
  std::string header, line;
  std::getline(in2, header);
  std::getline(in2, line);
  EXPECT_EQ(line, "   1   -1    0   2.000000     3.000000    -4.000000            5   30.00000"
                  "  100.00000    4");

  OutputCapture out;
  EXPECT_EQ(ReflectionPowder::ExportData(dir.path() + "/no/such/dir/t.txt", list, 1, 0), -5);
  EXPECT_NE(OutputCapture::err().find("The file could not be saved.\n"), std::string::npos);
}

// A reflection of d below half the wavelength has no 2-theta and no
// corrected intensity (the intensity calculation leaves both not finite).
// Its row keeps d and F and shows "-" for the two (and for an intensity
// alone that overflowed), never "nan" or "inf": every row
// written is read back by the import with its F, in both forms of the
// table, and the output says how many rows have no angle.
TEST(ReflectionTable, RowsWithoutADiffractionAngleAreWrittenReadably) {
  TempDir dir;
  ObjVector<ReflectionPowder> list;
  const struct {
    int h, k, l;
    double g, re, im, twoTheta, correction;
  } rows[] = {
      {1, 1, 1, 0.5, 30.0, -2.0, 28.5, 1.5},
      {7, 3, 1, 1.35, 4.25, 0.125, NAN, NAN},      // d = 0.74 A at Cu K-alpha1
      {8, 2, 2, 1.40, -3.5, 0.0, 95.0, INFINITY},  // a correction that overflowed
  };
  for (const auto &c : rows) {
    ReflectionPowder *r = new ReflectionPowder;
    const int hkl[3] = {c.h, c.k, c.l};
    r->equiv_.add(hkl);
    r->g_ = c.g;
    r->F_[0] = c.re;
    r->F_[1] = c.im;
    r->F2_ = c.re * c.re + c.im * c.im;
    r->correction_ = c.correction;
    r->weight_ = 1.0;
    r->twoTheta_ = c.twoTheta;
    list.add(r);
  }
  for (int withIds : {0, 1}) {
    SCOPED_TRACE(withIds);
    const std::string path = dir.path() + "/t" + std::to_string(withIds) + ".txt";
    OutputCapture out;
    ASSERT_EQ(ReflectionPowder::ExportData(path, list, 1.0, withIds), 0);
    EXPECT_NE(OutputCapture::out().find("2 reflection(s) have no diffraction angle or no intensity"),
              std::string::npos)
        << OutputCapture::out();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    for (const char *word : {"nan", "NAN", "inf", "INF"})
      EXPECT_EQ(text.str().find(word), std::string::npos) << text.str();
    std::istringstream lines(text.str());
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    EXPECT_NE(line.find("   28.50000 "), std::string::npos) << line;
    std::getline(lines, line);
    const std::string noAngle =
        "   7    3    1   0.740741     4.250000     0.125000      4.25184          -"
        "          -    1";
    EXPECT_EQ(line.substr(0, noAngle.size()), noAngle);
    std::getline(lines, line);
    EXPECT_NE(line.find("   95.00000          -    1"), std::string::npos) << line;

    ObjVector<StructureFactor> read;
    double f000 = 0;
    ASSERT_EQ(readStructureFactor(path, read, f000, 0, 0, checkFileExtSF(path.c_str()), 0), 0);
    ASSERT_EQ(read.size(), 3u);
    for (unsigned long i = 0; i < 3; i++) {
      EXPECT_EQ(read[i]->equiv_.row(0)[0], rows[i].h);
      EXPECT_DOUBLE_EQ(read[i]->F_[0], rows[i].re);
      EXPECT_DOUBLE_EQ(read[i]->F_[1], rows[i].im);
    }
  }
  // A structure factor that is no number leaves nothing to read: its row
  // is left out, and the output says so.
  list[1]->F_[0] = NAN;
  const std::string path = dir.path() + "/without.txt";
  OutputCapture out;
  ASSERT_EQ(ReflectionPowder::ExportData(path, list, 1.0, 0), 0);
  EXPECT_NE(OutputCapture::out().find("1 reflection(s) without a finite d or structure factor were left out"),
            std::string::npos);
  ObjVector<StructureFactor> read;
  double f000 = 0;
  ASSERT_EQ(readStructureFactor(path, read, f000, 0, 0, checkFileExtSF(path.c_str()), 0), 0);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1]->equiv_.row(0)[0], 8);
}

}  // namespace
