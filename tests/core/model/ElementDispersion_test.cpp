// Anomalous-dispersion corrections from the per-element tables.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ElementTestUtil.h"
#include "core/model/Element.h"

using elementtest::ElementTest;
using elementtest::FixtureFolder;
using elementtest::Out;

namespace {

const double kHc = 1.23984244;  // keV nm

Element WithNumber(const char *symbol, int number) {
  Element e;
  std::snprintf(e.symbol_, sizeof e.symbol_, "%s", symbol);
  e.number_ = number;
  return e;
}

class Dispersion : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    UseFolder(FixtureFolder());
  }
};

// The fixture table of Fe (26.txt): frel = -0.2, fNT = -0.01 and rows at 5,
// 8 and 10 keV; the row-like line right after the fNT line is one of the two
// skipped header lines, and broken rows are passed over.
TEST_F(Dispersion, InterpolatesLinearlyInEnergy) {
  struct Case {
    double energy;           // keV
    double fp, fpp, mu;      // f' without fNT, f'', mu/rho
    bool clamped;
  } cases[] = {
      {6.5, 24.5 - 0.2 - 26, 2.5, 250.0, false},   // halfway between 5 and 8
      {9.0, 25.25 - 0.2 - 26, 3.25, 150.0, false}, // the NaN row is skipped
      {5.0, 24.0 - 0.2 - 26, 2.0, 300.0, false},   // on the first row
      {2.0, 24.0 - 0.2 - 26, 2.0, 300.0, true},    // below: first row as it is
      {25.0, 25.5 - 0.2 - 26, 3.5, 100.0, true},   // above: last complete row
  };
  for (const Case &c : cases) {
    Element fe = WithNumber("Fe", 26);
    float out[3] = {9, 9, 9};
    float lambda = static_cast<float>(kHc / c.energy);
    Out().clear();
    EXPECT_EQ(fe.GetXrayDispersionCoefficient(out, lambda), 1) << c.energy;
    EXPECT_NEAR(out[0], c.fp - 0.01, 2e-5) << c.energy;
    EXPECT_NEAR(out[1], c.fpp, 2e-5) << c.energy;
    EXPECT_NEAR(out[2], c.mu, 2e-3) << c.energy;
    char line[100];
    std::snprintf(line, sizeof line, "%4s:%13.5E, %13.5E, %13.5E, %13.5E\n", "Fe", c.fp, c.fpp,
                  -0.01, c.mu);
    EXPECT_EQ(Out().rfind(line, 0), 0u) << Out();
    EXPECT_EQ(Out().find("range of the table") != std::string::npos, c.clamped) << Out();
  }
}

TEST_F(Dispersion, TablesWithoutUsableRowsGiveZeros) {
  struct Case {
    const char *symbol;
    int number;
    float lambda;
  } cases[] = {
      {"O", 8, 0.15f},     // the header never ends
      {"Si", 14, 0.15f},   // no complete row after the header
      {"Es", 99, 0.15f},   // no table at all
      {"Fe", 26, 0.0f},    // no wavelength
      {"Fe", 26, -0.1f},
      {"Fe", 26, NAN},
  };
  for (const Case &c : cases) {
    Element e = WithNumber(c.symbol, c.number);
    float out[3] = {9, 9, 9};
    Out().clear();
    EXPECT_EQ(e.GetXrayDispersionCoefficient(out, c.lambda), 0) << c.symbol;
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
    char line[100];
    std::snprintf(line, sizeof line, "%4s:%12.5E, %12.5E, %12.5E\n", c.symbol, 0.0, 0.0, 0.0);
    EXPECT_EQ(Out(), line);
  }
}

TEST_F(Dispersion, ListFillsItsRowsAndGrowsTheTable) {
  ObjVector<Element> list;
  list.add(new Element(WithNumber("Fe", 26)));
  list.add(new Element(WithNumber("O", 8)));
  ArrVector<float> table(3);
  table.data_.assign(3, 9.0f);  // one row before the call

  const float lambda = static_cast<float>(kHc / 6.5);
  EXPECT_EQ(Element::GetXrayDispersionCoefficient(list, table, lambda, 2), 0);
  ASSERT_EQ(table.rows(), 4u);
  EXPECT_EQ(table.row(0)[0], 9.0f);  // rows before `first` are not touched
  EXPECT_EQ(table.row(1)[0], 0.0f);  // new rows start at zero
  EXPECT_NEAR(table.row(2)[0], 24.5 - 0.2 - 26 - 0.01, 2e-5);
  EXPECT_NEAR(table.row(2)[2], 250.0, 2e-3);
  EXPECT_EQ(table.row(3)[1], 0.0f);  // O has no usable table
  char head[200];
  std::snprintf(head, sizeof head,
                "X-ray dispersion coefficients for λ = %f nm\n"
                "%4s   %-13s  %-13s  %-13s  %-13s\n",
                lambda, " ", "f'", "f''", "f_NT", "μ/ρ (cm^2/g)");
  EXPECT_EQ(Out().rfind(head, 0), 0u) << Out();
  EXPECT_EQ(Out().substr(Out().size() - 2), "\n\n");

  // Wavelength 0 clears the rows and neither reads nor prints.
  UseFolder("/nonexistent-norix-folder/");
  Out().clear();
  for (float &v : table.data_) v = 9.0f;
  EXPECT_EQ(Element::GetXrayDispersionCoefficient(list, table, 0.0f, 1), 0);
  EXPECT_EQ(Out(), "");
  ASSERT_EQ(table.rows(), 4u);
  for (int r = 1; r < 3; r++)
    for (int k = 0; k < 3; k++) EXPECT_EQ(table.row(r)[k], 0.0f);
  EXPECT_EQ(table.row(0)[0], 9.0f);
  EXPECT_EQ(table.row(3)[0], 9.0f);

  float out[3] = {1, 1, 1};
  EXPECT_EQ(list[0]->GetXrayDispersionCoefficient(out, nullptr, 0), 0);
  EXPECT_EQ(out[0], 1.0f);
}

// The shipped tables against xraylib at Cu K-alpha1 and Mo K-alpha1.
TEST_F(Dispersion, ShippedTablesAgreeWithXraylib) {
  UseFolder(NORIX_DATA_DIR);
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "model/element_refs.txt");
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    int z;
    float lambda;
    double fp, fpp, mu;
    if (!(words >> kind) || kind != "disp") continue;
    words >> z >> lambda >> fp >> fpp >> mu;
    Element e = WithNumber("X", z);
    float out[3];
    ASSERT_EQ(e.GetXrayDispersionCoefficient(out, lambda), 1) << z;
    // The tables follow xraylib within 0.01 e at interval midpoints and
    // 0.5 % in mu/rho.
    EXPECT_NEAR(out[0], fp, 0.01) << "Z = " << z << ", lambda = " << lambda;
    EXPECT_NEAR(out[1], fpp, 0.01) << "Z = " << z << ", lambda = " << lambda;
    EXPECT_NEAR(out[2] / mu, 1.0, 0.005) << "Z = " << z << ", lambda = " << lambda;
    checked++;
  }
  EXPECT_EQ(checked, 26);
  EXPECT_EQ(Out().find("range of the table"), std::string::npos);
}

// Every shipped table covers 1 to 150 keV, so no common wavelength falls
// outside it.
TEST_F(Dispersion, ShippedTablesCoverTheirRange) {
  UseFolder(NORIX_DATA_DIR);
  for (int z = 1; z <= 92; z++) {
    Element e = WithNumber("X", z);
    for (double energy : {1.0001, 149.99}) {
      float out[3];
      Out().clear();
      ASSERT_EQ(e.GetXrayDispersionCoefficient(out, static_cast<float>(kHc / energy)), 1) << z;
      EXPECT_EQ(Out().find("range of the table"), std::string::npos) << z << " " << Out();
      EXPECT_GT(out[2], 0.0f) << z;
    }
  }
}

}  // namespace
