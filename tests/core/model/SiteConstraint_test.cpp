// Site-symmetry constraints on magnetic moments and on anisotropic
// displacement parameters: the printed reports and the stored constraint
// tables, against cctbx's adp_constraints() and pymatgen's magnetic Wyckoff
// moment forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ModelFixtures.h"
#include "SiteSymmetryTestUtil.h"
#include "SpaceGroupTestUtil.h"
#include "base/SymOpText.h"
#include "core/model/Crystal.h"
#include "support/OutputCapture.h"

using sgtest::Op;
using sgtest::WithTables;

namespace {

const char *const kAdpClosing =
    "The given data do not satisfy the above symmetry constrains on Uij.\n\n";

// A phase whose operators are the given "x,y,z" texts; an operator text
// followed by "'" carries time reversal.
Crystal *PhaseWithOps(const std::vector<std::string> &ops) {
  Crystal *c = new Crystal(3);
  c->cell_.ops_.clear();
  for (const std::string &text : ops) {
    const bool reversed = !text.empty() && text.back() == '\'';
    Matrix4D *m = Op(text.substr(0, text.size() - (reversed ? 1 : 0)).c_str());
    if (reversed) (*m)(3, 3) = -1.0;
    c->cell_.ops_.add(m);
  }
  return c;
}

XSite *AddSite(Crystal &c, const char *label, float x, float y, float z) {
  XSite *s = MakeSite(label, "Fe", x, y, z);
  c.sites_.add(s);
  return s;
}

// Attaches a new vector to the site; returns its 1-based number.
int AddArrow(Crystal &c, XSite &site, double mx, double my, double mz) {
  AtomArrow *a = new AtomArrow;
  a->comp_[0] = static_cast<float>(mx);
  a->comp_[1] = static_cast<float>(my);
  a->comp_[2] = static_cast<float>(mz);
  c.arrows_.add(a);
  const int id = static_cast<int>(c.arrows_.size());
  site.arrowIds_.push_back(id);
  return id;
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  std::string line;
  while (std::getline(s, line)) out.push_back(line);
  return out;
}

// The allowed form of a "should be [...]" line as the 3 x 3 matrix of its
// rows in mx, my, mz (row-major).
bool ParseAllowedForm(const std::string &line, double P[3][3]) {
  const size_t b = line.find("should be [");
  const size_t e = line.rfind("].");
  if (b == std::string::npos || e == std::string::npos || e < b) return false;
  const std::string form = line.substr(b + 11, e - b - 11);
  Matrix4D m;
  SymOpText::SetFromString(m, form.c_str(), SymOpText::kMxMyMz, 3);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) P[i][j] = m(i, j);
  return true;
}

// The right-hand side of "label: U_kk = ..." evaluated with the values u
// (order 11, 22, 33, 12, 13, 23).
bool EvaluateAdpLine(const std::string &line, const float *u, int &component, double &value) {
  static const int kLabel[6] = {11, 22, 33, 12, 13, 23};
  auto index = [](int label) {
    for (int k = 0; k < 6; k++)
      if (kLabel[k] == label) return k;
    return -1;
  };
  const size_t eq = line.find(" =");
  const size_t lhs = line.find("U_");
  if (eq == std::string::npos || lhs == std::string::npos || lhs > eq) return false;
  component = index(std::atoi(line.c_str() + lhs + 2));
  if (component < 0) return false;
  const std::string rhs = line.substr(eq + 2);
  value = 0.0;
  if (rhs == " 0") return true;
  size_t i = 0;
  while (i < rhs.size()) {
    while (i < rhs.size() && rhs[i] == ' ') i++;
    if (i >= rhs.size()) break;
    double sign = 1.0;
    if (rhs[i] == '+' || rhs[i] == '-') {
      sign = rhs[i] == '-' ? -1.0 : 1.0;
      i++;
      while (i < rhs.size() && rhs[i] == ' ') i++;
    }
    double coef = 1.0;
    if (rhs.compare(i, 2, "U_") != 0) {
      char *end = nullptr;
      coef = std::strtod(rhs.c_str() + i, &end);
      i = static_cast<size_t>(end - rhs.c_str());
    }
    if (rhs.compare(i, 2, "U_") != 0) return false;
    const int l = index(std::atoi(rhs.c_str() + i + 2));
    if (l < 0) return false;
    value += sign * coef * u[l];
    i += 4;
  }
  return true;
}

}  // namespace

// ------------------------------------------------------------------ vectors

TEST(VectorConstraint, TwoFoldAxisAlongZLeavesOnlyMz) {
  ObjContainer<Crystal> hold(PhaseWithOps({"x,y,z", "-x,-y,z"}));
  Crystal &c = *hold;
  XSite *s = AddSite(c, "Fe1", 0, 0, 0.3f);
  s->siteOps_ = {1};
  AddArrow(c, *s, 1, 2, 0);
  AddArrow(c, *s, 0, 0, 2.5);  // allowed
  OutputCapture out;
  c.Check_Wyckoff_Constraint_Vector();
  EXPECT_EQ(OutputCapture::out(), "Arrow[ 1] [1, 2, 0] should be [0, 0, mz].\n");
}

// The translation of a site-symmetry operator does not act on a moment and
// must not show up in the allowed form.
TEST(VectorConstraint, OperatorTranslationsDoNotEnterTheForm) {
  ObjContainer<Crystal> hold(PhaseWithOps({"x,y,z", "-x+1/2,-y+1/2,z"}));
  Crystal &c = *hold;
  XSite *s = AddSite(c, "Fe1", 0.25f, 0.25f, 0.3f);
  s->siteOps_ = {1};
  AddArrow(c, *s, 1, 0, 1);
  OutputCapture out;
  c.Check_Wyckoff_Constraint_Vector();
  EXPECT_EQ(OutputCapture::out(), "Arrow[ 1] [1, 0, 1] should be [0, 0, mz].\n");
}

// An axial vector is unchanged by the inversion; with time reversal it
// changes sign, so only the zero moment is allowed.
TEST(VectorConstraint, InversionCentreWithAndWithoutTimeReversal) {
  {
    ObjContainer<Crystal> hold(PhaseWithOps({"x,y,z", "-x,-y,-z"}));
    XSite *s = AddSite(*hold, "Fe1", 0, 0, 0);
    s->siteOps_ = {1};
    AddArrow(*hold, *s, 1, -2, 3);
    OutputCapture out;
    hold->Check_Wyckoff_Constraint_Vector();
    EXPECT_EQ(OutputCapture::out(), "");
  }
  {
    ObjContainer<Crystal> hold(PhaseWithOps({"x,y,z", "-x,-y,-z'"}));
    XSite *s = AddSite(*hold, "Fe1", 0, 0, 0);
    s->siteOps_ = {1};
    AddArrow(*hold, *s, 1, -2, 3);
    AddArrow(*hold, *s, 0, 0, 0);
    OutputCapture out;
    hold->Check_Wyckoff_Constraint_Vector();
    EXPECT_EQ(OutputCapture::out(), "Arrow[ 1] [1, -2, 3] should be [0, 0, 0].\n");
  }
}

TEST(VectorConstraint, OneLinePerViolatingVectorAndNothingInGeneralPosition) {
  ObjContainer<Crystal> hold(PhaseWithOps({"x,y,z", "-x,-y,z", "x,y,-z"}));
  Crystal &c = *hold;
  XSite *general = AddSite(c, "Fe1", 0.1f, 0.2f, 0.3f);  // identity only
  AddArrow(c, *general, 1, 2, 3);
  XSite *axis = AddSite(c, "Fe2", 0, 0, 0.3f);
  axis->siteOps_ = {1};
  AddArrow(c, *axis, 1, 2, 0);  // two bad components: one line
  AddArrow(c, *axis, 0, 1, 0);  // a second bad vector: a second line
  // A stale vector number outside the list is passed over.
  axis->arrowIds_.push_back(99);
  OutputCapture out;
  c.Check_Wyckoff_Constraint_Vector();
  EXPECT_EQ(OutputCapture::out(),
            "Arrow[ 2] [1, 2, 0] should be [0, 0, mz].\n"
            "Arrow[ 3] [0, 1, 0] should be [0, 0, mz].\n");
}

TEST(VectorConstraint, NothingIsCheckedWithASingleOperator) {
  ObjContainer<Crystal> hold(PhaseWithOps({"x,y,z"}));
  XSite *s = AddSite(*hold, "Fe1", 0, 0, 0);
  s->siteOps_ = {0, 5};  // even a stale list is not read
  AddArrow(*hold, *s, 1, 2, 3);
  OutputCapture out;
  hold->Check_Wyckoff_Constraint_Vector();
  EXPECT_EQ(OutputCapture::out(), "");
}

// The site-symmetry order must not matter: the two-fold axes and the
// three-fold axis of a 32 site leave no moment, whatever order they are
// listed in, and a site on the three-fold axis alone keeps mz only.
TEST(VectorConstraint, ThreeFoldAndTwoFoldAxesInAnyOrder) {
  const std::vector<std::string> ops = {"x,y,z",    "-y,x-y,z", "-x+y,-x,z",
                                        "-y,-x,-z", "x,x-y,-z", "-x+y,y,-z"};
  std::vector<int> order = {1, 2, 3, 4, 5};
  do {
    ObjContainer<Crystal> hold(PhaseWithOps(ops));
    XSite *s = AddSite(*hold, "Fe1", 0, 0, 0);
    s->siteOps_ = order;
    AddArrow(*hold, *s, 1, 2, 0);
    OutputCapture out;
    hold->Check_Wyckoff_Constraint_Vector();
    ASSERT_EQ(OutputCapture::out(), "Arrow[ 1] [1, 2, 0] should be [0, 0, 0].\n")
        << order[0] << order[1] << order[2] << order[3] << order[4];
  } while (std::next_permutation(order.begin(), order.end()));

  ObjContainer<Crystal> hold(PhaseWithOps(ops));
  XSite *s = AddSite(*hold, "Fe1", 0, 0, 0.2f);
  s->siteOps_ = {2, 1};
  AddArrow(*hold, *s, 1, 2, 3);
  OutputCapture out;
  hold->Check_Wyckoff_Constraint_Vector();
  EXPECT_EQ(OutputCapture::out(), "Arrow[ 1] [1, 2, 3] should be [0, 0, mz].\n");
}

// Every Wyckoff position of eleven magnetic space groups (types I to IV;
// triclinic, monoclinic C, orthorhombic, tetragonal I, trigonal on hexagonal
// axes, hexagonal, cubic F): the operators come from the program's tables,
// the allowed moments from pymatgen's moment forms. A moment of the allowed
// form prints nothing; a general moment is reported unless the form is free,
// with pymatgen's form as text; that form leaves every allowed moment
// unchanged and has as many free components as pymatgen's.
TEST_F(WithTables, MomentFormsAgreeWithPymatgen) {
  const auto lines = sstest::ReadWords("moments_pymatgen.txt");
  ObjContainer<Crystal> hold;
  std::string where;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> uniform(-2.0, 2.0);
  int checked = 0;
  for (const auto &w : lines) {
    if (w[0] == "group") {
      const int number = std::atoi(w[1].c_str()), bns = std::atoi(w[2].c_str());
      where = w[4] + " (" + w[1] + "." + w[2] + ")";
      const int setting = sstest::MagneticSetting(number, bns);
      ASSERT_GT(setting, 0) << where;
      hold = new Crystal(3);
      ASSERT_EQ(hold->cell_.setSpgNumber(number, setting), number) << where;
      hold->cell_.createSymmetryOP();
      ASSERT_TRUE(hold->cell_.isMagnetic()) << where;
      ASSERT_EQ(hold->cell_.ops_.size(), std::strtoul(w[3].c_str(), nullptr, 10)) << where;
      continue;
    }
    ASSERT_EQ(w[0], "moment");
    ASSERT_EQ(w.size(), 15u);
    Crystal &c = *hold;
    c.sites_.clear();
    c.arrows_.clear();
    const float x[3] = {std::strtof(w[1].c_str(), nullptr), std::strtof(w[2].c_str(), nullptr),
                        std::strtof(w[3].c_str(), nullptr)};
    double F[3][3];
    for (int k = 0; k < 9; k++) F[k / 3][k % 3] = std::strtod(w[4 + k].c_str(), nullptr);
    const int rank = std::atoi(w[13].c_str());
    const std::string what = where + " at " + w[1] + " " + w[2] + " " + w[3] + " form " + w[14];

    XSite *s = AddSite(c, "M1", x[0], x[1], x[2]);
    s->siteOps_ = sstest::SiteOps(c.cell_.ops_, x);
    // An allowed moment: the form at random mx, my, mz.
    const double m[3] = {uniform(rng), uniform(rng), uniform(rng)};
    double allowed[3];
    for (int i = 0; i < 3; i++) allowed[i] = F[i][0] * m[0] + F[i][1] * m[1] + F[i][2] * m[2];
    AddArrow(c, *s, allowed[0], allowed[1], allowed[2]);
    // A general moment.
    AddArrow(c, *s, 0.75, -1.25, 1.5);
    OutputCapture out;
    c.Check_Wyckoff_Constraint_Vector();
    const std::vector<std::string> printed = Lines(OutputCapture::out());
    if (rank == 3) {
      EXPECT_TRUE(printed.empty()) << what << "\n" << OutputCapture::out();
      checked++;
      continue;
    }
    ASSERT_EQ(printed.size(), 1u) << what << "\n" << OutputCapture::out();
    // The printed form reads as pymatgen's, with blanks after the commas.
    std::string form;
    for (char ch : w[14]) form += ch == ',' ? std::string(", ") : std::string(1, ch);
    EXPECT_EQ(printed[0], "Arrow[ 2] [0.75, -1.25, 1.5] should be [" + form + "].") << what;
    double P[3][3];
    ASSERT_TRUE(ParseAllowedForm(printed[0], P)) << printed[0];
    // P F = F: the allowed moments stay as they are.
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) {
        double pf = 0.0;
        for (int k = 0; k < 3; k++) pf += P[i][k] * F[k][j];
        EXPECT_NEAR(pf, F[i][j], 1e-6) << what << " " << printed[0];
      }
    // P P = P with trace P = rank: P maps every moment onto the allowed
    // ones, which have as many free components as the form.
    double trace = 0.0;
    for (int i = 0; i < 3; i++) {
      trace += P[i][i];
      for (int j = 0; j < 3; j++) {
        double pp = 0.0;
        for (int k = 0; k < 3; k++) pp += P[i][k] * P[k][j];
        EXPECT_NEAR(pp, P[i][j], 1e-6) << what << " " << printed[0];
      }
    }
    EXPECT_NEAR(trace, rank, 1e-6) << what << " " << printed[0];
    checked++;
  }
  EXPECT_GT(checked, 0) << "no moments read from the fixture";
}

// ------------------------------------------------- displacement parameters

TEST(AdpConstraint, FourFoldAxisAlongC) {
  ObjContainer<Crystal> hold(PhaseWithOps({"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"}));
  Crystal &c = *hold;
  c.anisoPresent_ = 1;
  for (const char *label : {"Fe1", "Fe2"}) {
    XSite *s = AddSite(c, label, 0, 0, 0.2f);
    s->siteOps_ = {1, 2, 3};
    const float u[6] = {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
    std::memcpy(s->aniso_, u, sizeof u);
  }
  OutputCapture out;
  c.Check_Wyckoff_Constraint_ADP();
  EXPECT_EQ(OutputCapture::out(),
            "Fe1: U_22 = U_11\n"
            "Fe1: U_12 = 0\n"
            "Fe1: U_13 = 0\n"
            "Fe1: U_23 = 0\n"
            "Fe2: U_22 = U_11\n"
            "Fe2: U_12 = 0\n"
            "Fe2: U_13 = 0\n"
            "Fe2: U_23 = 0\n" +
                std::string(kAdpClosing));
  const float rows[6][6] = {{1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0},
                            {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
  for (int k = 0; k < 6; k++)
    for (int l = 0; l < 6; l++) EXPECT_EQ(c.sites_[0]->adpConstraint_[k][l], rows[k][l]) << k << l;
}

TEST(AdpConstraint, ThreeFoldAxisOfAHexagonalCell) {
  ObjContainer<Crystal> hold(PhaseWithOps({"x,y,z", "-y,x-y,z", "-x+y,-x,z"}));
  Crystal &c = *hold;
  c.anisoPresent_ = 1;
  XSite *s = AddSite(c, "Fe1", 1.0f / 3, 2.0f / 3, 0.1f);
  s->siteOps_ = {1, 2};
  const float good[6] = {0.01f, 0.01f, 0.02f, 0.005f, 0, 0};
  std::memcpy(s->aniso_, good, sizeof good);
  {
    OutputCapture out;
    c.Check_Wyckoff_Constraint_ADP();
    EXPECT_EQ(OutputCapture::out(), "");
  }
  const float bad[6] = {0.01f, 0.012f, 0.02f, 0.002f, 0.001f, 0};
  std::memcpy(s->aniso_, bad, sizeof bad);
  OutputCapture out;
  c.Check_Wyckoff_Constraint_ADP();
  EXPECT_EQ(OutputCapture::out(),
            "Fe1: U_22 = U_11\n"
            "Fe1: U_12 = 0.5U_11\n"
            "Fe1: U_13 = 0\n" +
                std::string(kAdpClosing));
}

TEST(AdpConstraint, SitesWithoutValuesAndPhasesWithoutParametersAreSkipped) {
  ObjContainer<Crystal> hold(PhaseWithOps({"x,y,z", "-x,-y,z"}));
  Crystal &c = *hold;
  XSite *zero = AddSite(c, "Fe1", 0, 0, 0);
  zero->siteOps_ = {1};
  zero->adpConstraint_[0][0] = 7.0f;  // must stay: the site is not examined
  XSite *set = AddSite(c, "Fe2", 0, 0, 0.5f);
  set->siteOps_ = {1};
  set->aniso_[0] = set->aniso_[1] = 0.01f;
  set->aniso_[4] = 0.003f;  // U13 must be 0 on the two-fold axis
  {
    OutputCapture out;  // no anisotropic parameters in the phase
    c.Check_Wyckoff_Constraint_ADP();
    EXPECT_EQ(OutputCapture::out(), "");
  }
  c.anisoPresent_ = 1;
  OutputCapture out;
  c.Check_Wyckoff_Constraint();  // the displacement check runs first
  EXPECT_EQ(OutputCapture::out(), "Fe2: U_13 = 0\n" + std::string(kAdpClosing));
  EXPECT_EQ(zero->adpConstraint_[0][0], 7.0f);
  EXPECT_EQ(set->adpConstraint_[4][4], 0.0f);
  EXPECT_EQ(set->adpConstraint_[3][3], 1.0f);
}

TEST(AdpConstraint, TheCombinedCheckReportsParametersBeforeVectors) {
  ObjContainer<Crystal> hold(PhaseWithOps({"x,y,z", "-x,-y,z"}));
  Crystal &c = *hold;
  c.anisoPresent_ = 1;
  XSite *s = AddSite(c, "Fe1", 0, 0, 0);
  s->siteOps_ = {1};
  s->aniso_[0] = s->aniso_[1] = s->aniso_[2] = 0.01f;
  s->aniso_[5] = 0.002f;
  AddArrow(c, *s, 1, 0, 0);
  OutputCapture out;
  c.Check_Wyckoff_Constraint();
  EXPECT_EQ(OutputCapture::out(), "Fe1: U_23 = 0\n" + std::string(kAdpClosing) +
                                      "Arrow[ 1] [1, 0, 0] should be [0, 0, mz].\n");
}

// One point of every Wyckoff position of sixteen settings, with its
// site-symmetry operators found in the program's operator list. cctbx's
// independent parameters span the allowed tensors: the stored table must
// leave each of them unchanged and project every tensor onto them; values
// of the allowed form print nothing, general values print exactly the
// components that differ from their projection, each with that value.
TEST_F(WithTables, AdpConstraintsAgreeWithCctbx) {
  const auto lines = sstest::ReadWords("adp_cctbx.txt");
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> uniform(0.005, 0.03);
  int checked = 0;
  for (const auto &w : lines) {
    ASSERT_EQ(w[0], "adp");
    const int number = std::atoi(w[1].c_str()), setting = std::atoi(w[2].c_str());
    const float x[3] = {std::strtof(w[3].c_str(), nullptr), std::strtof(w[4].c_str(), nullptr),
                        std::strtof(w[5].c_str(), nullptr)};
    const int n = std::atoi(w[6].c_str());
    ASSERT_EQ(w.size(), 7u + 6u * n);
    std::vector<std::vector<double>> basis(n, std::vector<double>(6));
    for (int j = 0; j < n; j++)
      for (int k = 0; k < 6; k++) basis[j][k] = std::strtod(w[7 + 6 * j + k].c_str(), nullptr);
    const std::string what = std::to_string(number) + ":" + std::to_string(setting) + " at " +
                             w[3] + " " + w[4] + " " + w[5];

    ObjContainer<Crystal> hold(new Crystal(3));
    Crystal &c = *hold;
    ASSERT_EQ(c.cell_.setSpgNumber(number, setting), number);
    c.cell_.createSymmetryOP();
    c.anisoPresent_ = 1;
    XSite *s = AddSite(c, "S1", x[0], x[1], x[2]);
    s->siteOps_ = sstest::SiteOps(c.cell_.ops_, x);

    // Values of the allowed form.
    for (int k = 0; k < 6; k++) s->aniso_[k] = 0.0f;
    for (int j = 0; j < n; j++) {
      const double f = uniform(rng);
      for (int k = 0; k < 6; k++) s->aniso_[k] += static_cast<float>(f * basis[j][k]);
    }
    {
      OutputCapture out;
      c.Check_Wyckoff_Constraint_ADP();
      EXPECT_EQ(OutputCapture::out(), "") << what;
    }
    const float(*C)[6] = s->adpConstraint_;
    for (int j = 0; j < n; j++)
      for (int k = 0; k < 6; k++) {
        double cb = 0.0;
        for (int l = 0; l < 6; l++) cb += C[k][l] * basis[j][l];
        EXPECT_NEAR(cb, basis[j][k], 1e-6) << what << " basis " << j << " row " << k;
      }
    double trace = 0.0;
    for (int k = 0; k < 6; k++) {
      trace += C[k][k];
      for (int l = 0; l < 6; l++) {
        double cc = 0.0;
        for (int m = 0; m < 6; m++) cc += C[k][m] * C[m][l];
        EXPECT_NEAR(cc, C[k][l], 1e-6) << what << " C^2 (" << k << ", " << l << ")";
      }
    }
    EXPECT_NEAR(trace, n, 1e-6) << what;

    // General values.
    const float general[6] = {0.011f, 0.017f, 0.023f, 0.0031f, -0.0027f, 0.0043f};
    std::memcpy(s->aniso_, general, sizeof general);
    OutputCapture out;
    c.Check_Wyckoff_Constraint_ADP();
    std::vector<std::string> printed = Lines(OutputCapture::out());
    std::vector<bool> expected(6, false);
    bool any = false;
    for (int k = 0; k < 6; k++) {
      float dot = 0.0f;
      for (int l = 0; l < 6; l++) dot += C[k][l] * general[l];
      expected[k] = std::fabs(general[k] - dot) >= 1e-5f;
      any = any || expected[k];
    }
    if (!any) {
      EXPECT_TRUE(printed.empty()) << what;
      checked++;
      continue;
    }
    ASSERT_GE(printed.size(), 2u) << what;
    EXPECT_EQ(printed.back(), "");  // the closing sentence ends with a blank line
    printed.pop_back();
    EXPECT_EQ(printed.back() + "\n\n", kAdpClosing) << what;
    printed.pop_back();
    std::vector<bool> seen(6, false);
    for (const std::string &line : printed) {
      int k = -1;
      double value = 0.0;
      ASSERT_TRUE(EvaluateAdpLine(line, general, k, value)) << what << ": " << line;
      EXPECT_EQ(line.compare(0, 4, "S1: "), 0) << line;
      EXPECT_TRUE(expected[k]) << what << ": " << line;
      EXPECT_FALSE(seen[k]) << what << ": " << line;
      seen[k] = true;
      double projected = 0.0;
      for (int l = 0; l < 6; l++) projected += C[k][l] * general[l];
      EXPECT_NEAR(value, projected, 1e-5) << what << ": " << line;
    }
    for (int k = 0; k < 6; k++) EXPECT_EQ(seen[k], expected[k]) << what << " component " << k;
    checked++;
  }
  EXPECT_GT(checked, 0) << "no cases read from the fixture";
}
