/*
 * Compares equivalent isotropic displacement values, computed from anisotropic tensors, with
 * reference rows read from a cctbx data file. Each row supplies a cell, one tensor written both as
 * U and as beta, the expected Ueq and the two cell matrices. The first test builds one-site phases
 * from the rows and runs the phase-level update on them, the second feeds that update hand-made
 * cubic cases to pin down when it replaces the isotropic value, and the third calls the underlying
 * function directly.
 */
#include "core/model/Ueq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "ModelFixtures.h"

namespace {

// 8 pi^2, the factor in B = 8 pi^2 U.
const double k8Pi2 = 78.95683520871486;

// Filled in the order of the fields, 37 numbers to a line: 6 + 6 + 6 + 1 + 9 + 9.
struct UeqRow {
  float cell[6];
  float u[6], beta[6];
  double ueq;
  double c2o[9], o2c[9];
};

std::vector<UeqRow> ReadRows() {
  std::vector<UeqRow> rows;
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "model/ueq_cctbx.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    UeqRow r;
    for (auto &v : r.cell) is >> v;
    for (auto &v : r.u) is >> v;
    for (auto &v : r.beta) is >> v;
    is >> r.ueq;
    for (auto &v : r.c2o) is >> v;
    for (auto &v : r.o2c) is >> v;
    // Catches a line with too few or malformed numbers; the row is still added, so the tests go on
    // after the failure is recorded.
    EXPECT_FALSE(is.fail()) << line;
    rows.push_back(r);
  }
  // Without this, an empty file would let the loops over the rows pass with nothing checked.
  EXPECT_GT(rows.size(), 0u);
  return rows;
}

// A phase with one site carrying the row's cell and displacement values.
Crystal *PhaseFor(const UeqRow &r, int anisoKind, int isoIsB) {
  Crystal *c = new Crystal(3);
  for (int k = 0; k < 6; k++) c->cell_.cellParam_[k] = r.cell[k];
  SetCellMatrices(*c, r.c2o, r.o2c);
  c->anisoPresent_ = 1;
  c->anisoKind_ = anisoKind;
  c->isoIsB_ = isoIsB;
  XSite *s = MakeSite("A1", "Fe", 0.1f, 0.2f, 0.3f);
  for (int k = 0; k < 6; k++) s->aniso_[k] = anisoKind ? r.beta[k] : r.u[k];
  // A starting value that the update has to overwrite, so a skipped site shows up as a mismatch.
  s->isoDisp_ = 0.5f;
  c->sites_.add(s);
  return c;
}

// Ueq from U or beta, as U or B, in every cell system, against cctbx.
TEST(Ueq, MatchesCctbxForUAndBetaInEveryCell) {
  for (const UeqRow &r : ReadRows()) {
    for (int kind = 0; kind < 2; kind++)
      for (int isB = 0; isB < 2; isB++) {
        ObjVector<Crystal> phases;
        phases.add(PhaseFor(r, kind, isB));
        check_iso_uniso_parameters(phases);
        // The reference is a U value, so only the B runs scale it.
        double expect = isB ? r.ueq * k8Pi2 : r.ueq;
        EXPECT_NEAR(phases[0]->sites_[0]->isoDisp_, expect, 2e-6 * expect)
            << "cell " << r.cell[0] << " " << r.cell[3] << " " << r.cell[4] << " " << r.cell[5]
            << " kind " << kind << " B " << isB;
      }
  }
}

TEST(Ueq, IsotropicValueRules) {
  // Cubic cell a = 5: anisotropic 0.01 on the diagonal gives 0.01 as U and
  // 0.01 * 8 pi^2 as B.
  const double c2o[9] = {5, 0, 0, 0, 5, 0, 0, 0, 5};
  const double o2c[9] = {0.2, 0, 0, 0, 0.2, 0, 0, 0, 0.2};
  struct Case {
    int anisoPresent, isoIsB;
    float aniso[6];
    float iso, expect;
  } cases[] = {
      {1, 0, {0.01f, 0.01f, 0.01f, 0, 0, 0}, 0.5f, 0.01f},
      {1, 1, {0.01f, 0.01f, 0.01f, 0, 0, 0}, 0.5f, (float)(0.01 * k8Pi2)},
      {1, 0, {0, 0, 0, 0, 0, 0}, 0.5f, 0.5f},           // Ueq 0: kept
      {1, 0, {-0.01f, -0.01f, -0.01f, 0, 0, 0}, 0.5f, 0.5f},  // not positive: kept
      {0, 1, {0.01f, 0.01f, 0.01f, 0, 0, 0}, 0.0f, 1.0f},  // no aniso: zero -> 1
      {0, 1, {0, 0, 0, 0, 0, 0}, 0.3f, 0.3f},          // no aniso: kept
      {2, 1, {0.01f, 0.01f, 0.01f, 0, 0, 0}, 0.0f, 0.0f},  // other values: nothing
  };
  for (const auto &c : cases) {
    ObjVector<Crystal> phases;
    Crystal *p = new Crystal(3);
    phases.add(p);
    for (int k = 0; k < 3; k++) {
      p->cell_.cellParam_[k] = 5;
      p->cell_.cellParam_[k + 3] = 90;
    }
    SetCellMatrices(*p, c2o, o2c);
    p->anisoPresent_ = c.anisoPresent;
    p->isoIsB_ = c.isoIsB;
    XSite *s = MakeSite("A", "A", 0, 0, 0);
    for (int k = 0; k < 6; k++) s->aniso_[k] = c.aniso[k];
    s->isoDisp_ = c.iso;
    p->sites_.add(s);
    check_iso_uniso_parameters(phases);
    // The absolute 1e-9 keeps the tolerance above zero for the case that expects 0.
    EXPECT_NEAR(s->isoDisp_, c.expect, 1e-6 * std::fabs(c.expect) + 1e-9)
        << c.anisoPresent << " " << c.isoIsB << " " << c.iso;
  }
}

TEST(Ueq, DirectCallWithCellCoefficients) {
  // The same tensor given as U and as beta gives the same Ueq.
  for (const UeqRow &r : ReadRows()) {
    Crystal c(3);
    SetCellMatrices(c, r.c2o, r.o2c);
    double coef[6];
    // Factors that turn U into beta component by component, recovered from the row itself; this
    // needs every U component in the file to be nonzero.
    for (int k = 0; k < 6; k++) coef[k] = r.beta[k] / r.u[k];
    const MatrixD &c2o = c.cell_.c2o_, &o2c = c.cell_.o2c_;
    // Both calls must give the plain U value, with no 8 pi^2 in it.
    EXPECT_NEAR(get_Ueq_from_Uij(c2o, o2c, r.u, coef, 0, 0), r.ueq, 2e-6 * r.ueq);
    EXPECT_NEAR(get_Ueq_from_Uij(c2o, o2c, r.beta, coef, 1, 0), r.ueq, 2e-6 * r.ueq);
  }
}

}  // namespace
