// A simulated powder pattern of a 200-site structure (C, N and O in general
// positions of P 21 21 21, 800 atoms in the cell) over 10000 points, 10 to
// 110 degrees at the copper K-alpha doublet: the preparation (reflection
// lists to the reach of the peak tails) and the simulation (structure
// factors, intensities, peak profiles in parallel, their sum), on one thread
// and on all of them.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <random>

#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCondPowder.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/math/Matrix4D.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroup.h"
#include "core/model/UnitCell.h"
#include "core/util/IO.h"

namespace {

// Builds one synthetic crystal with its elements and a powder data set, then times the pattern
// calculation on it. Both benchmarks share the single model that Model() returns, and both set the
// OpenMP thread count before calculating and restore it afterwards. The first repeats PrepareCalc
// and Simulate together; the second prepares once and repeats only Simulate. Report then adds the
// problem size and thread count to the results.
struct PowderModel {
  PowderModel() {
    Crystal *c = new Crystal(3);
    const double p[6] = {22.0, 25.0, 29.0, 90, 90, 90};
    for (int i = 0; i < 6; i++) c->cell_.cellParam_[i] = (float)p[i];
    c->cell_.SetC2Ortho(c->cell_.cellParam_);
    // The inverse is taken in place on a copy, so c2o_ keeps the forward matrix.
    c->cell_.o2c_ = c->cell_.c2o_;
    c->cell_.o2c_.Inverse();
    c->cell_.ops_.clear();
    for (const char *op : {"x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2", "x+1/2,-y+1/2,-z"}) {
      Matrix4D *m = new Matrix4D;
      UnitCell::convertXYZ2Matrix_Q4(op, *m);
      ReduceTranslation(*m);
      c->cell_.ops_.add(m);
    }
    c->isoIsB_ = 0;
    c->anisoKind_ = 0;
    c->anisoPresent_ = 0;
    // Five-Gaussian coefficients of the neutral atoms (wk1995).
    const double a[3][5] = {{2.657506, 1.078079, 1.490909, -4.241070, 0.713791},
                            {11.893780, 3.277479, 1.858092, 0.858927, 0.912985},
                            {2.960427, 2.508818, 0.637853, 0.722838, 1.142756}};
    const double b[3][5] = {{14.780758, 0.776775, 42.086842, -0.000294, 0.239535},
                            {0.000158, 10.232723, 30.344690, 0.656065, 0.217287},
                            {14.182259, 5.936858, 0.112726, 34.958481, 0.390240}};
    const double c0[3] = {4.297983, -11.804902, 0.027014};
    const char *sym[3] = {"C", "N", "O"};
    for (int e = 0; e < 3; e++) {
      Element *el = new Element;
      std::snprintf(el->symbol_, sizeof el->symbol_, "%s", sym[e]);
      // The atomic numbers 6, 7 and 8 follow the order of sym, and so must the rows of a, b and
      // c0.
      el->number_ = 6 + e;
      for (int k = 0; k < 5; k++) {
        // Coefficients are stored as interleaved pairs: a at even places, b at odd ones, so the
        // fifth pair lands in ab_[8] and ab_[9].
        el->ab_[2 * k] = a[e][k];
        el->ab_[2 * k + 1] = b[e][k];
      }
      el->c_ = c0[e];
      elements.add(el);
    }
    // The fixed seed gives the same sites in every run, which keeps timings comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < 200; i++) {
      XSite *s = new XSite;
      for (int k = 0; k < 3; k++) s->xyz_[k] = (float)u(rng);
      s->occupancy_ = 1.0f;
      // This equals the number of operators added above, as for a general position: 200 sites
      // times 4 give the 800 atoms.
      s->multiplicity_ = 4;
      s->isoDisp_ = 0.02f;
      // An index into elements, so the order in which they were added matters. The 200 sites split
      // into 67 C, 67 N and 66 O.
      s->atomType_ = i % 3;
      c->sites_.add(s);
    }
    phases.add(c);
    set = new DataSet;
    set->AddRef();
    set->CreateExpCond(0);
    set->CreateObsData(0);
    // The cast is unchecked and relies on CreateExpCond(0) having made powder conditions.
    ExpCondPowder &cond = *static_cast<ExpCondPowder *>(set->expCond_.get());
    cond.xMin_ = 10.0;
    cond.xMax_ = 110.0;
    cond.xStep_ = 0.01;
    set->UpdatePhases(phases);
    c->phaseIndex_ = 0;
  }
  // Gives up the reference taken in the constructor. The body runs before the members are
  // destroyed, so phases and elements still exist at this point.
  ~PowderModel() { Object::Release(set); }
  ObjVector<CrystalBase> phases;
  ObjVector<Element> elements;
  DataSet *set;
};

// Built on the first call and kept until the program ends. The benchmarks call it ahead of their
// loops, so construction is not timed.
PowderModel &Model() {
  static PowderModel m;
  return m;
}

// Called after the calculation, because the reflection count comes from the prepared lists.
void Report(benchmark::State &state, PowderModel &m, int threads) {
  state.counters["points"] = (double)m.set->GetNumObs();
  state.counters["reflections"] = (double)m.set->phaseData_[0]->reflections_.size();
  state.counters["threads"] = threads;
}

// range(0): threads, 0 for all of them.
void BM_PowderPrepareAndSimulate(benchmark::State &state) {
  PowderModel &m = Model();
  IO::Printf = NoPrint;
  const int saved = omp_get_max_threads();
  const int threads = state.range(0) > 0 ? (int)state.range(0) : omp_get_num_procs();
  omp_set_num_threads(threads);
  for (auto _ : state) {
    m.set->PrepareCalc(m.phases, m.elements);
    m.set->Simulate(m.phases, m.elements);
    benchmark::DoNotOptimize(m.set->obsData_->iScale_);
  }
  omp_set_num_threads(saved);
  Report(state, m, threads);
}
// Wall-clock time is needed here: the default, the CPU time of the main thread, would not count
// the work of the other threads.
BENCHMARK(BM_PowderPrepareAndSimulate)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

// The simulation alone over prepared reflection lists.
void BM_PowderSimulate(benchmark::State &state) {
  PowderModel &m = Model();
  IO::Printf = NoPrint;
  const int saved = omp_get_max_threads();
  const int threads = state.range(0) > 0 ? (int)state.range(0) : omp_get_num_procs();
  omp_set_num_threads(threads);
  // Runs once, outside the loop, so that the reflection lists are ready and their cost stays out
  // of the result.
  m.set->PrepareCalc(m.phases, m.elements);
  ObsDataPowder &obs = *static_cast<ObsDataPowder *>(m.set->obsData_.get());
  for (auto _ : state) {
    // Clears the values the previous pass left in the calculated pattern; this small cost is part
    // of the timing.
    std::fill(obs.calc_.begin(), obs.calc_.end(), 0.0);
    m.set->Simulate(m.phases, m.elements);
    benchmark::DoNotOptimize(obs.iScale_);
  }
  omp_set_num_threads(saved);
  Report(state, m, threads);
}
BENCHMARK(BM_PowderSimulate)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
