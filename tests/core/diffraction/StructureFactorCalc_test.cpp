// Structure factors from the sites of a phase, against cctbx's direct
// summation (tools/fixtures/make_sf_fixtures.py), and the behaviour around the sum.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>

#include "DiffractionTestUtil.h"
#include "core/diffraction/PhaseDensity.h"
#include "core/model/IsoNotGiven.h"
#include "support/OutputCapture.h"

using namespace difftest;

namespace {

void GenerateFor(Crystal &c, const double *cell, double dmin, ObjVector<StructureFactor> &list) {
  int hmax[3];
  BoxFor(cell, dmin, hmax);
  StructureFactor proto;
  StructureFactor::CreateReflectionList(list, proto, c.GetSymOp(), c.GetMatrixO2C(), hmax, dmin,
                                        0.0, false, 3);
}

// |F - F_ref| within 1e-4 of |F_ref|, or 2e-5 F(000) for weak reflections
// (the phase h.x is summed in single precision).
void Compare(const ObjVector<StructureFactor> &list,
             const std::map<Hkl, std::array<double, 2>> &ref, double f000) {
  unsigned long covered = 0;
  for (unsigned long i = 0; i < list.size(); i++) {
    const StructureFactor &sf = *list[i];
    covered += sf.equiv_.rows();
    const Hkl h = First(sf);
    auto it = ref.find(h);
    ASSERT_NE(it, ref.end()) << h[0] << " " << h[1] << " " << h[2];
    const double dr = sf.F_[0] - it->second[0], di = sf.F_[1] - it->second[1];
    const double tol = std::max(1e-4 * std::hypot(it->second[0], it->second[1]), 2e-5 * f000);
    EXPECT_LE(std::hypot(dr, di), tol)
        << h[0] << " " << h[1] << " " << h[2] << ": " << sf.F_[0] << " " << sf.F_[1]
        << " vs " << it->second[0] << " " << it->second[1];
  }
  // Every reflection of the sphere is some record's equivalent.
  EXPECT_EQ(covered, ref.size());
}

TEST(StructureFactorCalc, XrayAndNeutronAgreeWithCctbx) {
  const std::vector<RefStructure> refs = ReadStructures();
  ASSERT_EQ(refs.size(), 5u);
  for (const RefStructure &r : refs) {
    SCOPED_TRACE(r.name);
    Model m;
    BuildModel(r, m);
    ObjVector<StructureFactor> list;
    GenerateFor(*m.phase, r.cell, r.dmin, list);
    ASSERT_FALSE(list.empty());
    m.phase->CalcStructureFactors(list, m.elements, m.dispersion, 0);
    Compare(list, r.xray, r.f000);
    EXPECT_NEAR(CalcF000E(*m.phase, m.elements), r.f000, 1e-5 * r.f000);
    if (!r.neutron.empty()) {
      m.phase->CalcStructureFactors(list, m.elements, m.dispersion, 1);
      double f000n = 0;
      for (const auto &s : r.sites)
        f000n += s.mult * s.occ * r.elements[r.ElementIndex(s.symbol)].bc;
      Compare(list, r.neutron, std::fabs(f000n));
      EXPECT_NEAR(CalcF000N(*m.phase, m.elements), f000n, 1e-5 * std::fabs(f000n));
    }
  }
}

// NaCl by hand: F(111) = 4 (f_Na - f_Cl) T, F(200) = 4 (f_Na + f_Cl) T.
TEST(StructureFactorCalc, NaClLowOrderReflectionsByHand) {
  const RefStructure r = ReadStructures()[0];
  ASSERT_EQ(r.name, "NaCl");
  Model m;
  BuildModel(r, m);
  ObjVector<StructureFactor> list;
  GenerateFor(*m.phase, r.cell, 2.0, list);
  m.phase->CalcStructureFactors(list, m.elements, m.dispersion, 0);
  ASSERT_GE(list.size(), 2u);
  auto f = [&](int e, double s) {
    const auto &el = r.elements[e];
    double v = el.c;
    for (int k = 0; k < 5; k++) v += el.a[k] * std::exp(-el.b[k] * s * s);
    return v;
  };
  const double a = r.cell[0];
  const double s111 = std::sqrt(3.0) / (2 * a), s200 = 1.0 / a;
  const double B[2] = {0.5, 0.8};
  const double F111 = 4 * (f(0, s111) * std::exp(-B[0] * s111 * s111) -
                           f(1, s111) * std::exp(-B[1] * s111 * s111));
  const double F200 = 4 * (f(0, s200) * std::exp(-B[0] * s200 * s200) +
                           f(1, s200) * std::exp(-B[1] * s200 * s200));
  EXPECT_EQ(list[0]->equiv_.rows(), 8u);  // {111}
  EXPECT_NEAR(list[0]->F_[0], F111, 1e-4);
  EXPECT_NEAR(list[1]->F_[0], F200, 1e-4);
  EXPECT_NEAR(CalcF000E(*m.phase, m.elements), 112.0, 1e-9);
}

TEST(StructureFactorCalc, DisplacementValuesComeBackAndZeroTensorsAreIsotropic) {
  const RefStructure r = ReadStructures()[3];
  ASSERT_EQ(r.name, "triclinic");
  Model m;
  BuildModel(r, m);
  XSite &zero = *m.phase->sites_[2];  // given isotropic: its six U are 0
  zero.aniso_[0] = 5e-7f;             // below the 1e-6 threshold
  zero.flags_ |= ScatteringObj::ANISO_IN_USE;
  std::vector<std::array<float, 7>> before;
  for (unsigned long i = 0; i < m.phase->sites_.size(); i++) {
    const XSite &s = *m.phase->sites_[i];
    before.push_back({s.isoDisp_, s.aniso_[0], s.aniso_[1], s.aniso_[2], s.aniso_[3], s.aniso_[4],
                      s.aniso_[5]});
  }
  ObjVector<StructureFactor> list;
  GenerateFor(*m.phase, r.cell, 2.0, list);
  m.phase->CalcStructureFactors(list, m.elements, m.dispersion, 0);
  EXPECT_EQ(zero.flags_ & ScatteringObj::ANISO_IN_USE, 0);
  EXPECT_NE(m.phase->sites_[0]->flags_ & ScatteringObj::ANISO_IN_USE, 0);
  for (unsigned long i = 0; i < m.phase->sites_.size(); i++) {
    const XSite &s = *m.phase->sites_[i];
    EXPECT_NEAR(s.isoDisp_, before[i][0], 2e-7 * std::fabs(before[i][0]) + 1e-12);
    for (int k = 0; k < 6; k++)
      EXPECT_NEAR(s.aniso_[k], before[i][k + 1], 2e-7 * std::fabs(before[i][k + 1]) + 1e-12);
  }

  // A phase without anisotropic parameters clears every site's bit.
  m.phase->anisoPresent_ = 0;
  m.phase->CalcStructureFactors(list, m.elements, m.dispersion, 0);
  for (unsigned long i = 0; i < m.phase->sites_.size(); i++)
    EXPECT_EQ(m.phase->sites_[i]->flags_ & ScatteringObj::ANISO_IN_USE, 0);
}

// A site whose displacement parameter no file gave enters with the stand-in
// the build gave it; the computation says so once, naming the sites that
// took it and the B they entered with. A site whose anisotropic values are
// in use takes no stand-in, and a phase whose values are all known is not
// mentioned.
TEST(StructureFactorCalc, SitesWithoutDisplacementValuesAreNamedOnce) {
  const std::vector<RefStructure> refs = ReadStructures();
  const double kEightPi2 = 78.95683520871486;
  const struct {
    size_t structure;
    std::vector<size_t> unknown;  // sites without a value (U 1/8 pi^2, B 1)
    const char *said;             // "" for no message
  } cases[] = {
      {0, {}, ""},
      // The model keeps U: the stand-in is said as U and as B.
      {0, {1}, "No displacement parameter is known for site Cl1 of \"NaCl\": it enters the "
               "structure factors with U = 0.0126651 \u00c5^2 (B = 1 \u00c5^2).\n"},
      // Site 0 of the triclinic structure has anisotropic values in use.
      {3, {0, 2}, "No displacement parameter is known for site "},
  };
  for (const auto &c : cases) {
    const RefStructure &r = refs[c.structure];
    SCOPED_TRACE(r.name + " " + std::to_string(c.unknown.size()));
    Model m;
    BuildModel(r, m);
    m.phase->title_ = r.name;
    for (size_t i : c.unknown) {
      XSite &site = *m.phase->sites_[i];
      site.flags_ |= kSiteIsoNotGiven;
      site.isoDisp_ = static_cast<float>(1.0 / kEightPi2);
    }
    ObjVector<StructureFactor> list;
    GenerateFor(*m.phase, r.cell, 1.0, list);
    ASSERT_GT(list.size(), 5u);
    OutputCapture out;
    m.phase->CalcStructureFactors(list, m.elements, m.dispersion, 0);
    const std::string &text = out.out();
    const std::string said = c.said;
    if (said.empty()) {
      EXPECT_EQ(text.find("displacement"), std::string::npos) << text;
      continue;
    }
    EXPECT_EQ(text.rfind(said, 0), 0u) << text;
    // One line for the whole list of reflections.
    EXPECT_EQ(text.find("displacement", text.find("displacement") + 1), std::string::npos)
        << text;
    for (unsigned long i = 0; i < m.phase->sites_.size(); i++) {
      const XSite &site = *m.phase->sites_[i];
      const bool named = text.find(std::string(" ") + site.label_ + " ") != std::string::npos;
      const bool standIn = (site.flags_ & kSiteIsoNotGiven) &&
                           !(site.flags_ & ScatteringObj::ANISO_IN_USE);
      EXPECT_EQ(named, standIn) << site.label_ << ": " << text;
    }
    EXPECT_NE(text.find("B = 1 \u00c5^2"), std::string::npos) << text;
  }
}

// Rock salt with the inversion at the origin: real F without dispersion,
// complex F with f'' in the second wavelength's rows.
TEST(StructureFactorCalc, WavelengthBlocksUseTheirOwnDispersionRows) {
  const RefStructure r = ReadStructures()[0];
  Model m;
  BuildModel(r, m);
  ObjVector<StructureFactor> one;
  GenerateFor(*m.phase, r.cell, 1.5, one);
  const unsigned long n = one.size();
  ObjVector<StructureFactor> two;
  two.append(one);
  for (unsigned long i = 0; i < n; i++)
    two.add(static_cast<StructureFactor *>(one[i]->Clone(0)));
  const float rows[2][3] = {{0.1f, 0.5f, 0.0f}, {-0.3f, 1.2f, 0.0f}};
  m.dispersion.add(rows[0]);
  m.dispersion.add(rows[1]);
  // Rows 0, 1: the first wavelength (no dispersion); 2, 3 the second.
  m.phase->CalcStructureFactors(two, m.elements, m.dispersion, 0);
  const double f000 = r.f000;
  for (unsigned long i = 0; i < n; i++) {
    EXPECT_LE(std::fabs(two[i]->F_[1]), 1e-9 * f000);
    EXPECT_GT(std::fabs(two[n + i]->F_[1]), 0.1);
  }
  // A table without rows stands for no dispersion at all.
  ArrVector<float> none(3);
  m.phase->CalcStructureFactors(one, m.elements, none, 0);
  for (unsigned long i = 0; i < n; i++) EXPECT_LE(std::fabs(one[i]->F_[1]), 1e-9 * f000);
  // Neutrons never read the table.
  m.phase->CalcStructureFactors(two, m.elements, m.dispersion, 1);
  for (unsigned long i = 0; i < n; i++) {
    EXPECT_EQ(two[i]->F_[0], two[n + i]->F_[0]);
    EXPECT_LE(std::fabs(two[n + i]->F_[1]), 1e-9);
  }
}

TEST(StructureFactorCalc, SiteOperationsAddWhatTheLoopComputes) {
  const RefStructure r = ReadStructures()[2];
  ASSERT_EQ(r.name, "quartz");
  Model m;
  BuildModel(r, m);
  ObjVector<StructureFactor> list;
  GenerateFor(*m.phase, r.cell, 1.5, list);
  m.phase->CalcStructureFactors(list, m.elements, m.dispersion, 0);
  const int nOps = (int)m.phase->GetSymOp().size();
  for (unsigned long i = 0; i < list.size(); i++) {
    StructureFactor sum;
    sum.equiv_ = list[i]->equiv_;
    sum.phase_ = list[i]->phase_;
    sum.nStab_ = list[i]->nStab_;
    sum.g_ = list[i]->g_;
    for (unsigned long s = 0; s < m.phase->sites_.size(); s++) {
      XSite &site = *m.phase->sites_[s];
      const float u = site.isoDisp_;
      site.isoDisp_ = (float)(u * 78.95683520871486);  // the loop works in B
      site.CalcPatrialStructureFactorE(sum, m.elements, m.dispersion, nOps, 0);
      site.isoDisp_ = u;
    }
    EXPECT_NEAR(sum.F_[0], list[i]->F_[0], 1e-9 * r.f000);
    EXPECT_NEAR(sum.F_[1], list[i]->F_[1], 1e-9 * r.f000);
  }
}

TEST(StructureFactorCalc, F000OfOneSite) {
  Crystal c(3);
  ObjVector<Element> elements;
  Element *o = new Element;
  o->number_ = 8;
  o->bc_ = 5.803;
  elements.add(o);
  XSite *s = new XSite;
  s->multiplicity_ = 4;
  s->occupancy_ = 1.0f;
  s->atomType_ = 0;
  c.sites_.add(s);
  EXPECT_EQ(CalcF000E(c, elements), 32.0);
  EXPECT_DOUBLE_EQ(CalcF000N(c, elements), 4 * 5.803);
  // A site whose type is not in the list adds nothing.
  s->atomType_ = 3;
  EXPECT_EQ(CalcF000E(c, elements), 0.0);
}

TEST(StructureFactorCalc, ThreadCountDoesNotChangeTheResult) {
  const RefStructure r = ReadStructures()[4];
  Model m;
  BuildModel(r, m);
  ObjVector<StructureFactor> list;
  GenerateFor(*m.phase, r.cell, r.dmin, list);
  const int saved = omp_get_max_threads();
  omp_set_num_threads(1);
  m.phase->CalcStructureFactors(list, m.elements, m.dispersion, 0);
  std::vector<double> one;
  for (unsigned long i = 0; i < list.size(); i++) {
    one.push_back(list[i]->F_[0]);
    one.push_back(list[i]->F_[1]);
  }
  omp_set_num_threads(4);
  m.phase->CalcStructureFactors(list, m.elements, m.dispersion, 0);
  omp_set_num_threads(saved);
  for (unsigned long i = 0; i < list.size(); i++) {
    ASSERT_EQ(list[i]->F_[0], one[2 * i]);
    ASSERT_EQ(list[i]->F_[1], one[2 * i + 1]);
  }
}

}  // namespace
