// Form-factor coefficients and scattering lengths from "asfdc".
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ElementTestUtil.h"
#include "core/model/Element.h"
#include "core/util/TextFile.h"

using elementtest::ElementTest;
using elementtest::Err;
using elementtest::FixtureFolder;
using elementtest::Out;

namespace {

// f(s) = sum a_i exp(-b_i s^2) + c, as the diffraction code evaluates it.
double FormFactor(const Element &e, double s) {
  double f = e.c_;
  for (int i = 0; i < 5; i++) f += e.ab_[2 * i] * std::exp(-e.ab_[2 * i + 1] * s * s);
  return f;
}

// An element with a given symbol (possibly with charge) and number.
Element Species(const char *symbol, int number) {
  Element e;
  std::snprintf(e.symbol_, sizeof e.symbol_, "%s", symbol);
  e.number_ = number;
  return e;
}

class FormFactor : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    file_ = std::fopen((FixtureFolder() + "asfdc").c_str(), "r");
    ASSERT_NE(file_, nullptr);
  }
  void TearDown() override {
    if (file_) std::fclose(file_);
    ElementTest::TearDown();
  }
  // Coefficients in file order: a1..a5, c, b1..b5, bc.
  static std::vector<double> Values(const Element &e) {
    return {e.ab_[0], e.ab_[2], e.ab_[4], e.ab_[6], e.ab_[8], e.c_,
            e.ab_[1], e.ab_[3], e.ab_[5], e.ab_[7], e.ab_[9], e.bc_};
  }
  FILE *file_ = nullptr;
};

TEST_F(FormFactor, RecordsApplyByElementPartAndNumber) {
  struct Case {
    const char *symbol;
    int number;
    std::vector<double> values;  // a1..a5, c, b1..b5, bc
    double extra;
    int result;
    const char *shown;  // species printed with the values
  } cases[] = {
      // Fe2+ and Fe3+ apply on the way; the exact Fe record replaces them and
      // ends the search. Its five-term line stops after b4: b5 is 0.
      {"Fe", 26, {1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0, 0, 9.45}, 55.845, 0, "Fe"},
      // An exact ion record without a five-term line: the four-term fit.
      {"Fe3+", 26, {0.5, 0.6, 0.7, 0.8, 0, 0.9, 1.5, 1.6, 1.7, 1.8, 0, 9.9}, 55.2, 0, "Fe3+"},
      // A complete ion record.
      {"Fe2+", 26, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 10.5}, 55.1, 0, "Fe2+"},
      // No exact record: the last applying one (Fe) stays, flagged.
      {"Fe4+", 26, {1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0, 0, 9.45}, 55.845, 1, "Fe"},
      // "Cval" is no C record; the C five-term line stops after a3: a1 goes
      // back to the four-term value, a2 and a3 stay from line 3.
      {"C", 6, {2.1, 3.2, 3.3, 2.4, 0, 2.5, 2.6, 2.7, 2.8, 2.9, 0, 6.646}, 12.011, 0, "C"},
      // The C record does not apply to Ca: its number differs.
      {"Ca", 20, {5.1, 5.2, 5.3, 5.4, 5.5, 5.6, 5.7, 5.8, 5.9, 6.0, 6.1, 4.7}, 40.08, 0, "Ca"},
      // Na1+ has a broken four-term line and is passed over; the Na five-term
      // line does not fit the line buffer and yields nothing.
      {"Na1+", 11, {7.1, 7.2, 7.3, 7.4, 0, 7.5, 7.6, 7.7, 7.8, 7.9, 0, 3.63}, 22.99, 1, "Na"},
  };
  for (const Case &c : cases) {
    Element e = Species(c.symbol, c.number);
    Out().clear();
    EXPECT_EQ(e.SetFormFactor(file_), c.result) << c.symbol;
    std::vector<double> got = Values(e);
    for (size_t i = 0; i < got.size(); i++) EXPECT_DOUBLE_EQ(got[i], c.values[i]) << c.symbol << " value " << i;
    EXPECT_DOUBLE_EQ(e.extra_, c.extra) << c.symbol;
    char head[8];
    std::snprintf(head, sizeof head, "%4s:", c.shown);
    EXPECT_EQ(Out().rfind(head, 0), 0u) << Out();
  }
}

TEST_F(FormFactor, NoApplyingRecordGivesZeros) {
  // O's only record has no atomic number; U's record is cut off by the end
  // of the file; Xx has none. Old values are cleared, extra_ is kept.
  for (const char *symbol : {"O", "U", "Xx"}) {
    Element e = Species(symbol, symbol[0] == 'O' ? 8 : symbol[0] == 'U' ? 92 : 0);
    for (double &v : e.ab_) v = 3.0;
    e.c_ = e.bc_ = 3.0;
    e.extra_ = 4.0;
    Out().clear();
    EXPECT_EQ(e.SetFormFactor(file_), 0);
    for (double v : Values(e)) EXPECT_EQ(v, 0.0) << symbol;
    EXPECT_EQ(e.extra_, 4.0);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "%4s:%10.6f %10.6f %10.6f %10.6f %10.6f %10.6f\n"
                  "%4s %10.6f %10.6f %10.6f %10.6f %10.6f %10.6f\n",
                  symbol, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, " ", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(Out(), expected);
  }
}

TEST_F(FormFactor, ListReadPrintsATableAndReportsAMissingFile) {
  ObjVector<Element> list;
  Element *fe = new Element(Species("Fe", 26));
  Element *c = new Element(Species("C", 6));
  list.add(fe);
  list.add(c);
  UseFolder(FixtureFolder());
  EXPECT_EQ(Element::GetFormFactor(list), 0);
  EXPECT_DOUBLE_EQ(fe->bc_, 9.45);
  EXPECT_DOUBLE_EQ(c->bc_, 6.646);
  char header[200];
  std::snprintf(header, sizeof header,
                "%8s %-10s %-10s %-10s %-10s %-10s %-10s\n"
                "%8s %-10s %-10s %-10s %-10s %-10s %-10s\n",
                " ", "a1", "a2", "a3", "a4", "a5", "c", " ", "b1", "b2", "b3", "b4", "b5", "bc");
  EXPECT_EQ(Out().rfind(header, 0), 0u);
  EXPECT_NE(Out().find("  Fe:  1.100000   1.200000"), std::string::npos) << Out();
  EXPECT_EQ(Out().back(), '\n');
  EXPECT_EQ(Out().substr(Out().size() - 2), "\n\n");

  UseFolder("/nonexistent-norix-folder/");
  EXPECT_EQ(Element::GetFormFactor(list), -2);
  EXPECT_EQ(Err(), "Failed to open (asfdc).\n");
  EXPECT_DOUBLE_EQ(fe->bc_, 9.45);  // unchanged
}

// ---------------------------------------------------------------- shipped file

struct Reference {
  std::string species;
  int z;
  double s, wk, it;
};

std::vector<Reference> ReadFormFactorRefs(std::map<std::string, double> &bc) {
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "model/element_refs.txt");
  std::vector<Reference> refs;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "ff") {
      Reference r;
      words >> r.species >> r.z >> r.s >> r.wk >> r.it;
      refs.push_back(r);
    } else if (kind == "bc") {
      std::string species;
      int z;
      double b;
      words >> species >> z >> b;
      bc[species] = b;
    }
  }
  return refs;
}

// The four lines of a species' record in the shipped file.
std::vector<std::string> ShippedRecord(const std::string &species) {
  std::ifstream in(std::string(NORIX_DATA_DIR) + "asfdc");
  std::string l[4];
  while (std::getline(in, l[0]) && std::getline(in, l[1]) && std::getline(in, l[2]) &&
         std::getline(in, l[3])) {
    if (l[0].compare(0, species.size() + 1, species + " ") == 0) return {l[0], l[1], l[2], l[3]};
  }
  return {};
}

class ShippedFormFactor : public ElementTest {};

// The five-term fits of the shipped file against cctbx's Waasmaier-Kirfel
// table, for atoms and ions, and the scattering lengths against cctbx's
// neutron table.
TEST_F(ShippedFormFactor, FiveTermFitsAgreeWithCctbx) {
  std::map<std::string, double> bc;
  std::vector<Reference> refs = ReadFormFactorRefs(bc);
  ASSERT_GE(refs.size(), 50u);
  ASSERT_GE(bc.size(), 8u);

  FILE *file = std::fopen((std::string(NORIX_DATA_DIR) + "asfdc").c_str(), "r");
  ASSERT_NE(file, nullptr);
  for (const Reference &r : refs) {
    Element e = Species(r.species.c_str(), r.z);
    EXPECT_EQ(e.SetFormFactor(file), 0) << r.species;
    // The file keeps the table's six decimals; 1e-4 covers their rounding.
    EXPECT_NEAR(FormFactor(e, r.s), r.wk, 1e-4) << r.species << " at s = " << r.s;
    EXPECT_NEAR(e.bc_, bc[r.species], 1e-5) << r.species;
  }
  std::fclose(file);
}

// The four-term fits: a copy of a record whose five-term line is emptied
// gives the International Tables fit, which cctbx also provides.
TEST_F(ShippedFormFactor, FourTermFitsAgreeWithCctbx) {
  std::map<std::string, double> bc;
  std::vector<Reference> refs = ReadFormFactorRefs(bc);
  std::string path = ::testing::TempDir() + "asfdc_four_term";
  for (const Reference &r : refs) {
    std::vector<std::string> rec = ShippedRecord(r.species);
    ASSERT_EQ(rec.size(), 4u) << r.species;
    {
      std::ofstream out(path);
      out << rec[0] << "\n" << rec[1] << "\n\n" << rec[3] << "\n";
    }
    FILE *file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    Element e = Species(r.species.c_str(), r.z);
    e.SetFormFactor(file);
    std::fclose(file);
    EXPECT_EQ(e.ab_[8], 0.0);
    EXPECT_EQ(e.ab_[9], 0.0);
    EXPECT_NEAR(FormFactor(e, r.s), r.it, 1e-4) << r.species << " at s = " << r.s;
  }
  std::remove(path.c_str());
}

// Ion records come before the atom's own, so an atom ends with its own fit
// and an ion with its own, for every species in the file.
TEST_F(ShippedFormFactor, EverySpeciesFindsItsOwnRecord) {
  FILE *file = std::fopen((std::string(NORIX_DATA_DIR) + "asfdc").c_str(), "r");
  ASSERT_NE(file, nullptr);
  char line[4][120];
  std::vector<std::pair<std::string, int>> species;
  while (more_lines(file)) {
    for (auto &l : line) get_line(l, sizeof l, file);
    char word[120];
    double w;
    int z;
    ASSERT_EQ(std::sscanf(line[0], "%119s %lf %d", word, &w, &z), 3) << line[0];
    species.emplace_back(word, z);
  }
  EXPECT_EQ(species.size(), 211u);
  for (const auto &sp : species) {
    Element e = Species(sp.first.c_str(), sp.second);
    Out().clear();
    EXPECT_EQ(e.SetFormFactor(file), 0) << sp.first;
    char head[8];
    std::snprintf(head, sizeof head, "%4s:", sp.first.c_str());
    EXPECT_EQ(Out().rfind(head, 0), 0u) << Out();
    // A neutral atom's f(0) is its number of electrons: the fits miss it by
    // 0.04 at most, a record of the wrong element by one or more.
    if (sp.first.find_first_of("+-") == std::string::npos) {
      EXPECT_NEAR(FormFactor(e, 0.0), sp.second, 0.1) << sp.first;
    }
  }
  std::fclose(file);
}

}  // namespace
