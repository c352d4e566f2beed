// Grid numbers, the reflection list a grid holds, and the density of a
// structure model.
#include <gtest/gtest.h>

#include <cmath>

#include "DiffractionTestUtil.h"
#include "core/diffraction/PhaseDensity.h"
#include "core/model/IsoNotGiven.h"
#include "support/OutputCapture.h"

using namespace difftest;

namespace {

struct GridCase {
  const char *what;
  int number, setting;
  double cell[6];
  float spacing;
  int expect[3];
};

// The factors collect the denominators of the special positions carried by
// the operators: 1/3 (P 31) and 1/6 (P 61) along c, 1/8 in Fd-3m.
TEST(ModelDensity, GridNumbersFollowTheSpecialPositions) {
  const GridCase cases[] = {
      {"P 1", 1, 1, {10, 10, 10, 90, 90, 90}, 0.5f, {20, 20, 20}},
      {"P 31", 144, 1, {10, 10, 10, 90, 90, 120}, 0.5f, {20, 20, 18}},
      {"P 61", 169, 1, {10, 10, 11, 90, 90, 120}, 0.5f, {20, 20, 24}},
      {"P 1, c = 11", 1, 1, {10, 10, 11, 90, 90, 90}, 0.5f, {20, 20, 22}},
      {"Fd-3m", 227, 2, {5.431, 5.431, 5.431, 90, 90, 90}, 0.2f, {24, 24, 24}},
      {"Fm-3m", 225, 1, {5.6402, 5.6402, 5.6402, 90, 90, 90}, 0.25f, {24, 24, 24}},
      // 8 exceeds twice a / spacing (5): the grid falls back to 2 x 3.
      {"Fd-3m coarse", 227, 2, {5.431, 5.431, 5.431, 90, 90, 90}, 2.0f, {6, 6, 6}},
  };
  for (const GridCase &c : cases) {
    SCOPED_TRACE(c.what);
    Crystal phase(3);
    SetCell(phase, c.cell);
    SetGroup(phase, c.number, c.setting);
    int n[3] = {0, 0, 0};
    phase.cell_.CalcGridNo(n, c.spacing);
    EXPECT_EQ(n[0], c.expect[0]);
    EXPECT_EQ(n[1], c.expect[1]);
    EXPECT_EQ(n[2], c.expect[2]);
  }
  // A spacing that is not positive gives the smallest grid of the factors.
  Crystal phase(3);
  const double cell[6] = {10, 10, 10, 90, 90, 90};
  SetCell(phase, cell);
  SetGroup(phase, 1, 1);
  int n[3];
  phase.cell_.CalcGridNo(n, 0.0f);
  EXPECT_EQ(n[0], 2);
}

TEST(ModelDensity, GridReflectionListFitsTheGrid) {
  Crystal phase(3);
  const double cell[6] = {6, 7, 8, 90, 90, 90};
  SetCell(phase, cell);
  SetGroup(phase, 62, 1);  // P n m a
  ObjVector<StructureFactor> list;
  CreateReflectionList(phase, list, 0.5f, 0.0f, 0.0f);
  const int *n = phase.volData_->n_;
  EXPECT_EQ(n[0], 12);
  ASSERT_FALSE(list.empty());
  for (unsigned long i = 0; i < list.size(); i++) {
    const int *h = list[i]->equiv_.row(0);
    EXPECT_GE(h[0], 0);
    for (unsigned long r = 0; r < list[i]->equiv_.rows(); r++)
      for (int k = 0; k < 3; k++) EXPECT_LE(std::abs(list[i]->equiv_.row(r)[k]), n[k] / 2 - 1);
  }
}

// NaCl: the model density analysed again gives back the structure factors
// of every reflection the grid holds, and its mean is F(000) / V.
TEST(ModelDensity, ModelAndAnalysisAreInverse) {
  const RefStructure r = ReadStructures()[0];
  Model m;
  BuildModel(r, m);
  OutputCapture out;
  CalcModelDensity(*m.phase, m.elements, 0, 0.25f);
  EXPECT_NE(OutputCapture::out().find("F000 = 112\n"), std::string::npos);
  const VolData &v = *m.phase->volData_;
  ASSERT_GT(v.n_[0], 0);
  ASSERT_EQ(v.data_.size(), v.ExpectedSize());
  const double V = m.phase->cell_.c2o_.Determinant();
  double sum = 0;
  for (int k = 0; k < v.n_[2]; k++)
    for (int j = 0; j < v.n_[1]; j++)
      for (int i = 0; i < v.n_[0]; i++) sum += v.data_[v.Index(i, j, k)];
  EXPECT_NEAR(sum / ((double)v.n_[0] * v.n_[1] * v.n_[2]), 112.0 / V, 1e-5);

  ObjVector<StructureFactor> list;
  const int hmax[3] = {v.n_[0] / 2 - 1, v.n_[1] / 2 - 1, v.n_[2] / 2 - 1};
  StructureFactor proto;
  StructureFactor::CreateReflectionList(list, proto, m.phase->GetSymOp(),
                                        m.phase->GetMatrixO2C(), hmax, 0, 0, false, 3);
  ArrVector<float> zero(3);
  const float row[3] = {0, 0, 0};
  zero.add(row);
  zero.add(row);
  m.phase->CalcStructureFactors(list, m.elements, zero, 0);
  std::vector<std::array<double, 2>> model;
  for (unsigned long i = 0; i < list.size(); i++) model.push_back({list[i]->F_[0], list[i]->F_[1]});
  m.phase->CalcStructureFactorsVol(list, m.elements, zero, 0);
  for (unsigned long i = 0; i < list.size(); i++) {
    ASSERT_NEAR(list[i]->F_[0], model[i][0], 1e-5 * 112);
    ASSERT_NEAR(list[i]->F_[1], model[i][1], 1e-5 * 112);
  }

  // The Patterson of the model takes F(000)^2 as its origin coefficient.
  OutputCapture again;
  CalcModelDensity(*m.phase, m.elements, 2, 0.25f);
  EXPECT_NE(OutputCapture::out().find("F000 = 12544\n"), std::string::npos);
  sum = 0;
  for (int k = 0; k < v.n_[2]; k++)
    for (int j = 0; j < v.n_[1]; j++)
      for (int i = 0; i < v.n_[0]; i++) sum += v.data_[v.Index(i, j, k)];
  EXPECT_NEAR(sum / ((double)v.n_[0] * v.n_[1] * v.n_[2]), 12544.0 / V, 1e-3);
}

// One oxygen atom, O1, in a cubic P 1 cell of edge `a`.
void BuildOneOxygen(double a, Model &m) {
  RefStructure r;
  r.name = "one";
  const double cell[6] = {a, a, a, 90, 90, 90};
  std::copy(cell, cell + 6, r.cell);
  r.ops = {"x,y,z"};
  RefStructure::El o{"O", 8, {3.0485, 2.2868, 1.5463, 0.867, 0}, {13.2771, 5.7011, 0.3239, 32.9089, 1},
                     0.2508, 5.803, 0, 0};
  r.elements.push_back(o);
  r.sites.push_back(RefStructure::Site{"O1", "O", {0.1, 0.2, 0.3}, 1.0, 1, false, {0.01}});
  BuildModel(r, m);
}

// A model density large enough to be taken in several blocks equals the
// synthesis of the whole list.
TEST(ModelDensity, BlockwiseModelEqualsTheWholeList) {
  Model m;
  BuildOneOxygen(10, m);
  OutputCapture out;
  CalcModelDensity(*m.phase, m.elements, 0, 0.15f);
  const std::vector<float> blockwise = m.phase->volData_->data_;
  ObjVector<StructureFactor> list;
  CreateReflectionList(*m.phase, list, 0.15f, 0.0f, 0.0f);
  ASSERT_GT(list.size(), 100000u);
  ArrVector<float> zero(3);
  const float row[3] = {0, 0, 0};
  zero.add(row);
  m.phase->CalcStructureFactors(list, m.elements, zero, 0);
  FourierSynthesis(*m.phase, CalcF000E(*m.phase, m.elements), list, 0);
  ASSERT_EQ(m.phase->volData_->data_.size(), blockwise.size());
  for (size_t i = 0; i < blockwise.size(); i++)
    ASSERT_EQ(m.phase->volData_->data_[i], blockwise[i]) << i;
}

// The model density sums the structure factors of the sites block by block:
// a site without a known displacement parameter is named once for the
// whole density, with the stand-in value it enters with.
TEST(ModelDensity, SiteWithoutDisplacementValueIsNamedOnce) {
  Model m;
  BuildOneOxygen(6, m);
  m.phase->title_ = "one";
  m.phase->isoIsB_ = 1;
  m.phase->sites_[0]->isoDisp_ = 1.0f;
  m.phase->sites_[0]->flags_ |= kSiteIsoNotGiven;
  OutputCapture out;
  CalcModelDensity(*m.phase, m.elements, 0, 0.2f);
  const std::string &text = OutputCapture::out();
  const std::string said =
      "No displacement parameter is known for site O1 of \"one\": it enters the structure "
      "factors with B = 1 \u00c5^2.\n";
  const size_t at = text.find(said);
  EXPECT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find("No displacement", at + 1), std::string::npos) << text;
}

}  // namespace
