// A number field of any text format takes a number only when the whole word
// (or the whole fixed field) is one number. A word that merely begins with
// one ("0.1.2", "0.1x", "1d-1" where the format knows no D exponent) is a
// damaged file, refused with its line; never read as its prefix, nor split
// into two numbers. Formats that Fortran programs write and read with
// formatted reads take a "D" exponent as Fortran does: "1D-1" is 0.1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/diffraction/DataSet.h"
#include "core/diffraction/ReflectionFile.h"
#include "core/document/Document.h"
#include "core/document/ReadFile.h"
#include "core/document/ReaderTemplates.h"
#include "core/document/ReadingTest.h"
#include "core/model/Crystal.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

using namespace readertemplates;
bool HasComma(const char *word) { return std::string(word).find(',') != std::string::npos; }

// The words put into the field; each begins with a number but is none.
// Where the format takes D exponents, those with a Fortran value read as
// that value does.
struct Word {
  const char *word;
  const char *fortranValue;  // its value in the Fortran form, or none
};
const Word kWords[] = {
    {"0.1.2", nullptr},  {"1.2.3", nullptr},   {"0.1x", nullptr}, {"0x1p-3", nullptr},
    {"1d-1", "0.1"},     {"1D-1", "0.1"},      {"1D1", "10"},     {"0.1-0.2", nullptr},
    {"1e-1e1", nullptr}, {"0.1D", nullptr},    {"1D-1x", nullptr},
    // Numbers written with a decimal comma: a comma separates no numbers
    // but where the format itself says so.
    {"0,5", nullptr},    {"89,136", nullptr},
};

class NumberWordFields : public FileReadingTest {
 protected:
  // What a read gave, as text: every phase's cell, sites and grid sum.
  std::string Content() const {
    std::ostringstream out;
    out.precision(9);
    for (unsigned long p = 0; p < scene_->phases_.size(); p++) {
      const Crystal &phase = *scene_->phases_[p];
      for (float v : phase.cell_.cellParam_) out << v << ' ';
      for (unsigned long s = 0; s < phase.sites_.size(); s++) {
        const XSite &site = *phase.sites_[s];
        out << '\n' << site.symbol_ << ' ' << site.label_;
        for (float v : site.xyz_) out << ' ' << v;
        out << ' ' << site.occupancy_;
      }
      out << '\n';
    }
    return out.str();
  }
};

// "Line 12: ..." or "Line 12, columns ...": the line the message names.
long NamedLine(const std::string &said) {
  const size_t at = said.find("Line ");
  if (at == std::string::npos) return 0;
  return std::strtol(said.c_str() + at + 5, nullptr, 10);
}

TEST_F(NumberWordFields, AWordThatOnlyBeginsWithANumberIsRefusedWithItsLine) {
  for (const Template &t : Templates()) {
    ASSERT_FALSE(t.text.empty()) << t.name << ": the fixture lacks the marked field";
    long line = 0;
    // The file itself, with its field as it is, reads.
    const size_t open = t.text.find("{{");
    const std::string original = t.text.substr(open + 2, t.text.find("}}") - open - 2);
    std::string said;
    if (t.besideName) dir_.Write(t.besideName, t.beside);
    const std::string good = Filled(t.text, original, line);
    EXPECT_EQ(Read(dir_.Write(t.name, good), said), 0) << t.name << "\n" << good << said;
    bool fortranRead = false;
    for (const Word &w : kWords) {
      if (t.packed && std::string(w.word) == "0.1-0.2") continue;
      if (t.commas && HasComma(w.word)) continue;
      const std::string text = Filled(t.text, w.word, line);
      SCOPED_TRACE(std::string(t.name) + " with " + w.word + ":\n" + text);
      const int r = Read(dir_.Write(t.name, text), said);
      if (t.fortran && w.fortranValue) {
        // Read as Fortran reads it: as the same value written plainly (a
        // value the field cannot hold refused the same way).
        const std::string asRead = Content();
        long same = 0;
        const int plain = Read(dir_.Write(t.name, Filled(t.text, w.fortranValue, same)), said);
        EXPECT_EQ(r, plain) << said;
        if (r == 0 && plain == 0) {
          EXPECT_EQ(asRead, Content());
        }
        fortranRead = fortranRead || (r == 0 && plain == 0);
        continue;
      }
      EXPECT_EQ(r, -1) << Content();
      EXPECT_NE(said.find(t.name), std::string::npos) << said;
      EXPECT_EQ(NamedLine(said), line) << said;
    }
    // A format of D exponents reads one of them into its field.
    if (t.fortran) {
      EXPECT_TRUE(fortranRead) << t.name << "\n" << t.text;
    }
  }
}

// The reflection files read for Fourier maps and the measured powder
// patterns, each with one number field marked as above (none takes a D
// exponent).
struct DataTemplate {
  const char *name;  // the file name (it tells the layout)
  std::string text;
  bool powder;  // a measured pattern, else a reflection file
  // The format separates its numbers by commas as well as blanks (the rows
  // of a CIF loop, the comma lists of patterns).
  bool commas = false;
};

const char kRefln[] =
    "data_x\n_exptl_crystal_F_000 104.00\nloop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n"
    " _refln_F_squared_meas\n _refln_F_squared_sigma\n _refln_F_calc\n _refln_phase_calc\n"
    "   1   0   0  400.00  4.0  19.0  0.0\n   2   1   0  100.00  2.0   1.5  180.0\n";
std::string Marked(std::string text, const std::string &plain, const std::string &marked) {
  return text.replace(text.find(plain), plain.size(), marked);
}
std::string Ptn(const std::string &line14, const std::string &rest) {
  std::string text;
  for (int i = 1; i <= 13; i++) text += "header line " + std::to_string(i) + "\n";
  return text + line14 + "\n" + rest;
}

std::vector<DataTemplate> DataTemplates() {
  const std::string hkl = "title\nsecond\n 100.0 5.0\n 1 0 0 1.0 2.0 3.0 4.0\n 0 1 0 1 2 3 4\n";
  const std::string mem = "a\nb\nc\nd\n 100.5 3.5 7\n 2\n 1 0 0 5.0 -1.0 0.1\n 2 0 0 3.0 4.0 0.2\n";
  const std::string fos = "a\nb\nc\nd\ne\n 50.0\n 2\n 0 0 1 1.5 2.5\n 0 0 2 -1.0 0.5\n";
  const std::string cif =
      "data_x\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_meas\n_refln_F_sigma\n"
      "_refln_A_calc\n_refln_B_calc\n1 1 1 10.0 0.1 3.0 4.0\n2 0 0 20.0 0.1 -6.0 0.0\n";
  const std::string columns = "1 0 0 10.0 9.0 1.0 0.0 0\n2 0 0 5.0 4.0 1.0 0.0 0\n";
  const std::string asc = "*TYPE\t= RAW\n*START\t=  10.0\n*STEP\t=  0.02\n*COUNT\t=  5\n100, 200, 300\n400,500\n*END\n";
  const std::string ras = "*RAS_INT_START\n10.0 100 1.0\n10.02 110 1.0\n*RAS_INT_END\n";
  const std::string pdCif =
      "data_x\nloop_\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n_pd_proc_intensity_bkg_calc\n"
      "5.00 1234(12) 10\n5.01 25.0 11\n";
  return {
      {"a.hkl", Marked(hkl, " 5.0\n", " {{5.0000}}\n"), false},
      {"a.hkl", Marked(hkl, "1.0 2.0", "1.0 {{2.0000}}"), false},
      {"a.hkl", Marked(hkl, " 0 1 0", " 0 {{1}} 0"), false},
      {"a.mem", Marked(mem, "3.5", "{{3.500}}"), false},
      {"a.mem", Marked(mem, " 2\n", " {{2}}\n"), false},
      {"a.mem", Marked(mem, "-1.0", "{{-1.000}}"), false},
      {"a.mem", Marked(mem, " 2 0 0", " {{2}} 0 0"), false},
      {"a.fos", Marked(fos, "50.0", "{{50.00}}"), false},
      {"a.fos", Marked(fos, "1.5", "{{1.500}}"), false},
      {"a.fcf", Marked(kRefln, "104.00", "{{104.00}}"), false, true},
      {"a.fcf", Marked(kRefln, "100.00", "{{100.00}}"), false, true},
      {"a.fcf", Marked(kRefln, "   2   1   0", "   2 {{  1}}   0"), false, true},
      {"a.cif", Marked(cif, "3.0 4.0", "3.0 {{4.0000}}"), false, true},
      {"a.cif", Marked(cif, "20.0", "{{20.000}}"), false, true},
      {"a.txt", Marked(columns, "9.0", "{{9.000}}"), false},
      {"a.txt", Marked(columns, "2 0 0", "2 {{0}} 0"), false},
      {"a.asc", Marked(asc, "10.0", "{{10.000}}"), true, true},
      {"a.asc", Marked(asc, "0.02", "{{0.0200}}"), true, true},
      {"a.asc", Marked(asc, " 200", " {{200.00}}"), true, true},
      {"a.ptn", Ptn("3,20.0,20.04,{{0.0100}},0,0", "5\n6\n7\n"), true, true},
      {"a.ptn", Ptn("{{3}},20.0,20.04,0.01,0,0", "5\n6\n7\n"), true, true},
      {"a.ptn", Ptn("3,20.0,20.04,0.01,0,0", "5\n{{6.0000}}\n7\n"), true, true},
      {"a.ras", Marked(ras, "110", "{{110.00}}"), true},
      {"a.ras", Marked(ras, "10.02", "{{10.020}}"), true},
      {"a.xy", "10.0, 5\n10.1 {{6.0000}}\n", true, true},
      {"a.xy", "10.0, 5\n{{10.100}} 6\n", true, true},
      {"a.cif", Marked(pdCif, "25.0", "{{25.00}}"), true, true},
      {"a.cif", Marked(pdCif, "5.01", "{{5.010}}"), true, true},
      {"a.cif", Marked(pdCif, " 11\n", " {{11.00}}\n"), true, true},
  };
}

TEST(NumberWordData, AWordThatOnlyBeginsWithANumberIsRefusedWithItsLine) {
  TempDir dir;
  OutputCapture capture;
  for (const DataTemplate &t : DataTemplates()) {
    const size_t open = t.text.find("{{");
    ASSERT_NE(open, std::string::npos) << t.name << "\n" << t.text;
    const std::string original = t.text.substr(open + 2, t.text.find("}}") - open - 2);
    // Reads `text`: 0 or the error code; `said` the problem named, `count`
    // the records or points read.
    auto read = [&](const std::string &text, std::string &said, unsigned long &count) {
      const std::string path = dir.Write(t.name, text);
      IO::ClearReadProblem();
      int r;
      if (t.powder) {
        DataSet set;
        set.CreateExpCond(0);
        set.CreateObsData(0);
        r = set.ImportObsData(path);
        count = r == 0 ? 1 : 0;
      } else {
        ObjVector<StructureFactor> list;
        double f000 = -1.0;
        r = readStructureFactor(path, list, f000, 0.0, 0.0, checkFileExtSF(path.c_str()), SF_CHOICE_OBSERVED);
        count = list.size() + (f000 != -1.0 ? 1 : 0);
      }
      said = IO::ReadProblem();
      return r;
    };
    long line = 0;
    std::string said;
    unsigned long count = 0;
    const std::string good = Filled(t.text, original, line);
    EXPECT_EQ(read(good, said, count), 0) << t.name << "\n" << good << said;
    EXPECT_GT(count, 0u) << t.name << "\n" << good;
    for (const Word &w : kWords) {
      if (t.commas && HasComma(w.word)) continue;
      const std::string text = Filled(t.text, w.word, line);
      SCOPED_TRACE(std::string(t.name) + " with " + w.word + ":\n" + text);
      EXPECT_EQ(read(text, said, count), -1);
      EXPECT_EQ(count, 0u);  // nothing kept, F(000) untouched
      EXPECT_EQ(NamedLine(said), line) << said;
    }
  }
}

}  // namespace
