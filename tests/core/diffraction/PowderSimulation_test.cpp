// Simulation of whole powder patterns: the point layout, the reflection
// lists of the phases, positions by Bragg's law, relative intensities
// against pymatgen's XRDCalculator (tools/fixtures/make_powder_fixture.py), the
// scaling, and independence of the number of threads.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "DiffractionTestUtil.h"
#include "base/Vec3.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCondPowder.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/diffraction/PhaseParam.h"
#include "core/diffraction/ProfileFuncTCH.h"
#include "core/diffraction/ReflectionPowder.h"

using namespace difftest;

namespace {

struct Quiet {
  Quiet() : saved(IO::Printf) { IO::Printf = NoPrint; }
  ~Quiet() { IO::Printf = saved; }
  IO::PrintFunc saved;
};

// A data set over one reference structure of structure_factors_cctbx.txt.
struct Powder {
  explicit Powder(const std::string &name) {
    for (const RefStructure &r : ReadStructures())
      if (r.name == name) ref = r;
    Make();
  }
  explicit Powder(const RefStructure &r) : ref(r) { Make(); }
  void Make() {
    Model m;
    BuildModel(ref, m);
    phases.add(m.phase.release());
    elements = m.elements;
    set = new DataSet;
    set->AddRef();
    set->CreateExpCond(0);
    set->CreateObsData(0);
    set->UpdatePhases(phases);
    phases[0]->phaseIndex_ = 0;
  }
  ~Powder() { Object::Release(set); }
  ExpCondPowder &cond() { return *static_cast<ExpCondPowder *>(set->expCond_.get()); }
  ObsDataPowder &obs() { return *static_cast<ObsDataPowder *>(set->obsData_.get()); }
  ObjVector<Reflection> &refl() { return set->phaseData_[0]->reflections_; }
  // Preparation and simulation without anomalous dispersion.
  void Run() {
    Quiet q;
    set->PrepareCalc(phases, elements);
    std::fill(cond().dispersion_.data_.begin(), cond().dispersion_.data_.end(), 0.0f);
    set->Simulate(phases, elements);
  }
  RefStructure ref;
  ObjVector<CrystalBase> phases;
  ObjVector<Element> elements;
  DataSet *set;
};

struct Peak {
  double twoTheta, intensity;
  Hkl hkl;
};

std::map<std::string, std::vector<Peak>> ReadPymatgen() {
  std::ifstream in(Path("powder_pymatgen.txt"));
  std::map<std::string, std::vector<Peak>> out;
  std::string line, key, name;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    s >> key;
    if (key == "structure") {
      s >> name;
    } else if (key == "peaks") {
      int n;
      s >> n;
      for (int i = 0; i < n && std::getline(in, line); i++) {
        std::istringstream r(line);
        Peak p;
        r >> p.twoTheta >> p.intensity >> p.hkl[0] >> p.hkl[1] >> p.hkl[2];
        out[name].push_back(p);
      }
    }
  }
  return out;
}

}  // namespace

TEST(PowderSimulation, DefaultGridWithoutPhases) {
  DataSet set;
  set.CreateExpCond(0);
  set.CreateObsData(0);
  EXPECT_EQ(set.GetNumObs(), 0u);
  ObjVector<CrystalBase> phases;
  ObjVector<Element> elements;
  set.PrepareCalc(phases, elements);
  ObsDataPowder &obs = *static_cast<ObsDataPowder *>(set.obsData_.get());
  ASSERT_EQ(set.GetNumObs(), 11900u);
  EXPECT_EQ(obs.x_.front(), 1.0);
  EXPECT_EQ(obs.x_.back(), 119.99000000002448);
  set.Simulate(phases, elements);
  // Nothing to scale: the pattern stays 0 and the scale is the target.
  EXPECT_EQ(obs.iScale_, 100.0);
  for (double v : obs.calc_) ASSERT_EQ(v, 0.0);
  EXPECT_TRUE(obs.diff_.empty());
}

// A range that gives no valid point count gives no points, and then no
// reflections.
TEST(PowderSimulation, InvalidRangesGiveNoPoints) {
  Powder p("NaCl");
  struct Case {
    double x0, x1, step;
  } cases[] = {{10, 5, 0.01}, {1, 120, 0.0}, {1, 120, -0.01}, {1, NAN, 0.01},
               {1, 120, 1e-300}, {1, INFINITY, 0.01}};
  for (const Case &c : cases) {
    p.cond().xMin_ = c.x0;
    p.cond().xMax_ = c.x1;
    p.cond().xStep_ = c.step;
    p.Run();
    EXPECT_EQ(p.obs().x_.size(), 0u) << c.x0 << " " << c.x1 << " " << c.step;
    EXPECT_EQ(p.refl().size(), 0u);
    EXPECT_TRUE(p.obs().calc_.empty());
  }
}

// Peak positions follow Bragg's law at both wavelengths; the list holds one
// block per wavelength.
TEST(PowderSimulation, PositionsByBraggsLaw) {
  const auto pym = ReadPymatgen();
  for (const char *name : {"Si", "NaCl"}) {
    SCOPED_TRACE(name);
    Powder p(name);
    p.Run();
    const ObjVector<Reflection> &list = p.refl();
    ASSERT_EQ(list.size() % 2, 0u);
    const unsigned long N = list.size() / 2;
    ASSERT_GT(N, 5u);
    const double a = p.phases[0]->GetCellParam()[0];  // as the cell stores it
    for (unsigned long i = 0; i < list.size(); i++) {
      const Reflection &r = *list[i];
      EXPECT_EQ(r.wavelengthIndex_, i < N ? 0 : 1);
      const int *h = r.equiv_.row(0);
      const double d = a / std::sqrt((double)(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]));
      const double lambda = p.cond().wavelengths_[r.wavelengthIndex_];
      const double bragg = 2.0 * std::asin(lambda / (2.0 * d)) * kRadToDeg;
      if (lambda / (2.0 * d) <= 1.0) {
        EXPECT_NEAR(r.twoTheta_, bragg, 1e-9) << h[0] << h[1] << h[2];
      }
    }
    // Every pymatgen peak is a K-alpha1 reflection at the same angle.
    for (const Peak &pk : pym.at(name)) {
      bool found = false;
      for (unsigned long i = 0; i < N; i++)
        found = found || std::fabs(list[i]->twoTheta_ - pk.twoTheta) < 1e-4;
      EXPECT_TRUE(found) << pk.twoTheta;
    }
  }
}

// Relative intensities m |F|^2 LP against pymatgen (one wavelength, no
// dispersion, the same displacement parameters). pymatgen fits the form
// factors differently; its Lorentz-polarisation factor is proportional to
// ours. Reflections at the same angle are summed, as pymatgen merges them.
// The form factors differ most at high angles: 4.5 % for NaCl 600 at 110
// degrees, below 2 % for every Si reflection. The weak NaCl reflections of
// odd indices (f_Cl - f_Na, below 2 % of the strongest) amplify the
// difference and are held to 0.1 in absolute terms only.
TEST(PowderSimulation, RelativeIntensitiesAgreeWithPymatgen) {
  const auto pym = ReadPymatgen();
  for (const char *name : {"Si", "NaCl"}) {
    SCOPED_TRACE(name);
    Powder p(name);
    p.cond().wavelengths_ = {1.5405929};
    p.cond().intensities_ = {1.0};
    p.Run();
    std::vector<std::pair<double, double>> peaks;  // 2theta, intensity
    for (unsigned long i = 0; i < p.refl().size(); i++) {
      const Reflection &r = *p.refl()[i];
      const double I = r.equiv_.rows() * r.F2_ * r.correction_ * r.weight_;
      if (!(r.twoTheta_ <= 120.0) || I < 1e-9) continue;
      bool merged = false;
      for (auto &pk : peaks)
        if (std::fabs(pk.first - r.twoTheta_) < 1e-4) pk.second += I, merged = true;
      if (!merged) peaks.push_back({r.twoTheta_, I});
    }
    double top = 0;
    for (auto &pk : peaks) top = std::max(top, pk.second);
    const std::vector<Peak> &ref = pym.at(name);
    ASSERT_EQ(peaks.size(), ref.size());
    double worst = 0;
    for (const Peak &pk : ref) {
      double mine = -1;
      for (auto &q : peaks)
        if (std::fabs(q.first - pk.twoTheta) < 1e-4) mine = 100.0 * q.second / top;
      EXPECT_NEAR(mine, pk.intensity, 0.05 * pk.intensity + 0.1) << pk.twoTheta;
      if (pk.intensity >= 5.0)
        worst = std::max(worst, std::fabs(mine - pk.intensity) / pk.intensity);
    }
    EXPECT_LT(worst, std::string(name) == "Si" ? 0.02 : 0.05);
  }
}

// Anomalous dispersion in a powder pattern (tools/fixtures/make_powder_dispersion_fixture.py):
// pyrite at Cu K-alpha1, just above the iron K edge, and at Mo K-alpha1.
// The f' and f'' the pattern takes from the shipped tables for the
// wavelength in angstrom agree with cctbx's Henke table to 0.06, and so
// every |F| agrees with cctbx's to 0.5 % and 0.3 electrons (what the tables'
// differences, below 0.04 for f' of Fe, add up to over the cell's four
// iron atoms; the form factors are the same fit on both sides). The
// wavelength handed to the tables in another unit fails both checks.
TEST(PowderSimulation, AnomalousDispersionAgreesWithCctbxAtTwoWavelengths) {
  const std::string savedFolder = progvar;
  progvar = NORIX_DATA_DIR;
  const std::vector<RefStructure> blocks = ReadStructures("powder_dispersion_cctbx.txt");
  ASSERT_EQ(blocks.size(), 2u);
  for (const RefStructure &ref : blocks) {
    SCOPED_TRACE(ref.name);
    Powder p(ref);
    p.cond().wavelengths_ = {ref.wavelength};
    p.cond().intensities_ = {1.0};
    {
      Quiet q;
      p.set->PrepareCalc(p.phases, p.elements);
      p.set->Simulate(p.phases, p.elements);
    }
    const ArrVector<float> &table = p.cond().dispersion_;
    ASSERT_EQ(table.rows(), ref.elements.size());
    for (unsigned long e = 0; e < ref.elements.size(); e++) {
      EXPECT_NEAR(table.row(e)[0], ref.elements[e].fp, 0.06) << ref.elements[e].symbol << " f'";
      EXPECT_NEAR(table.row(e)[1], ref.elements[e].fdp, 0.06) << ref.elements[e].symbol << " f''";
    }
    int compared = 0;
    for (unsigned long i = 0; i < p.refl().size(); i++) {
      const Reflection &r = *p.refl()[i];
      const int *row = r.equiv_.row(0);
      const auto it = ref.xray.find(Hkl{row[0], row[1], row[2]});
      if (it == ref.xray.end()) continue;
      const double F = std::hypot(it->second[0], it->second[1]);
      EXPECT_NEAR(std::sqrt(r.F2_), F, 0.005 * F + 0.3) << row[0] << " " << row[1] << " " << row[2];
      compared++;
    }
    EXPECT_GT(compared, 20);
  }
  progvar = savedFolder;
}

// A pure simulation is scaled to 100 with its maximum at the strongest
// reflection; the difference stays empty.
TEST(PowderSimulation, PureSimulationScaledTo100) {
  Powder p("Si");
  p.Run();
  const ObsDataPowder &obs = p.obs();
  ASSERT_EQ(obs.calc_.size(), 11900u);
  EXPECT_EQ(obs.iScale_, 100.0);
  EXPECT_TRUE(obs.diff_.empty());
  size_t top = 0;
  for (size_t i = 0; i < obs.calc_.size(); i++)
    if (obs.calc_[i] > obs.calc_[top]) top = i;
  EXPECT_NEAR(obs.calc_[top], 100.0, 1e-12);
  EXPECT_NEAR(obs.x_[top], 28.442, 0.01);  // Si 111, K-alpha1
  EXPECT_GT(obs.iMaxRefl_, 0.0);
  // Far from every reflection the pattern is at the tails' level.
  EXPECT_LT(obs.calc_[obs.FindIndex(10.0)], 0.1);

  // The cut profiles lose nothing that matters: at every hundredth point the
  // pattern is the full sum of every reflection's peak over the whole range
  // (same scale), to 0.2 % of the strongest peak (near 1 degree the cut
  // tails of all reflections add up to 0.12 %).
  const ProfileFuncTCH &f = *static_cast<ProfileFuncTCH *>(p.cond().profile_.get());
  const PhaseParamTCH &w = *static_cast<PhaseParamTCH *>(p.set->phaseData_[0]->params_[0]);
  std::vector<double> full(obs.x_.size(), 0.0);
  for (unsigned long k = 0; k < p.refl().size(); k++) {
    const ReflectionPowder &r = *static_cast<ReflectionPowder *>(p.refl()[k]);
    if (!std::isfinite(r.twoTheta_)) continue;
    double H, eta;
    f.CalcHkEta(w, r, H, eta);
    for (size_t i = 0; i < full.size(); i += 100)
      full[i] += r.equiv_.rows() * r.F2_ * r.weight_ * obs.corr_[i] *
                 ProfileFuncTCH::PseudoVoigt(obs.x_[i] - r.twoTheta_, H, eta);
  }
  // The scale of the pattern: its value at the strongest point over the
  // full sum there.
  double scale = 0.0;
  {
    double s = 0.0;
    for (unsigned long k = 0; k < p.refl().size(); k++) {
      const ReflectionPowder &r = *static_cast<ReflectionPowder *>(p.refl()[k]);
      if (!std::isfinite(r.twoTheta_)) continue;
      double H, eta;
      f.CalcHkEta(w, r, H, eta);
      s += r.equiv_.rows() * r.F2_ * r.weight_ * obs.corr_[top] *
           ProfileFuncTCH::PseudoVoigt(obs.x_[top] - r.twoTheta_, H, eta);
    }
    scale = obs.calc_[top] / s;
  }
  for (size_t i = 0; i < full.size(); i += 100)
    EXPECT_NEAR(obs.calc_[i], scale * full[i], 0.2) << obs.x_[i];

  // A second simulation without a preparation gives the same pattern.
  const std::vector<double> first = obs.calc_;
  {
    Quiet q;
    p.set->Simulate(p.phases, p.elements);
  }
  for (size_t i = 0; i < first.size(); i += 50) ASSERT_NEAR(obs.calc_[i], first[i], 1e-9);
}

// Sampling in parallel gives the same pattern, bit for bit, on any number
// of threads.
TEST(PowderSimulation, SameOnOneAndManyThreads) {
  const int saved = omp_get_max_threads();
  std::vector<double> one, many;
  for (int threads : {1, 4}) {
    omp_set_num_threads(threads);
    Powder p("NaCl");
    p.cond().xStep_ = 0.005;
    p.Run();
    (threads == 1 ? one : many) = p.obs().calc_;
  }
  omp_set_num_threads(saved);
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(one, many);
}

// With an observed pattern the points are the observed ones, the
// calculated pattern is scaled to the largest observed intensity before the
// background is added, and the difference is formed.
TEST(PowderSimulation, ScaledToTheObservedPattern) {
  Powder p("NaCl");
  ObsDataPowder &obs = p.obs();
  for (int i = 0; i < 3000; i++) {
    obs.x_.push_back(20.0 + 0.01 * i);
    obs.obs_.push_back(10.0 + (i == 1170 ? 2500.0 : 0.0));
  }
  obs.bkg_.assign(3000, 5.0);
  obs.iScale_ = 2510.0;
  p.Run();
  ASSERT_EQ(obs.x_.size(), 3000u);
  ASSERT_EQ(obs.calc_.size(), 3000u);
  ASSERT_EQ(obs.diff_.size(), 3000u);
  double top = 0;
  for (double v : obs.calc_) top = std::max(top, v);
  EXPECT_NEAR(top, 2510.0 + 5.0, 1e-9);
  for (size_t i = 0; i < 3000; i += 100) EXPECT_DOUBLE_EQ(obs.diff_[i], obs.obs_[i] - obs.calc_[i]);
}

// Binding makes records with the profile's parameters; the first
// preparation sizes the pattern.
TEST(PowderSimulation, RecordsFromTheConditions) {
  Powder p("Si");
  PhaseData &r = *p.set->phaseData_[0];
  EXPECT_EQ(r.scale_, 1.0);
  ASSERT_EQ(r.params_.size(), 2u);
  EXPECT_NE(dynamic_cast<PhaseParamTCH *>(r.params_[0]), nullptr);
  EXPECT_NE(dynamic_cast<PhaseParamPrMD *>(r.params_[1]), nullptr);
  // A clone of the data set shares the conditions: a change of the
  // wavelengths through it shows here.
  DataSet *c = p.set->Clone(0);
  c->AddRef();
  EXPECT_EQ(c->obsData_.get(), p.set->obsData_.get());
  static_cast<ExpCond *>(c->expCond_.get())->wavelengths_[0] = 1.2;
  EXPECT_EQ(p.cond().wavelengths_[0], 1.2);
  Object::Release(c);
}
