// Structure factors of a 200-site structure to d = 0.8 A, on one thread and
// on all of them, and the generation of its reflection list.
//
// The structure is read from the file named by NORIX_SF_BENCH_INPUT when it
// is set (tools/speed/bench_sf_vs_cctbx.py writes one and times cctbx on the same
// structure); otherwise a built-in structure of the same size is used.
// File: "cell a b c al be ga", "ops n" + n lines of xyz text, "elements n" +
// lines "symbol Z a1..a5 b1..b5 c", "sites n" + lines "symbol x y z occ mult
// u_iso", "dmin d". When NORIX_SF_BENCH_HKL_OUT names a file, the indices of
// the reflection list are written there, one "h k l" line each, so that the
// comparison script can time cctbx on the very same reflections.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "core/diffraction/StructureFactor.h"
#include "core/math/Matrix4D.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroup.h"
#include "core/model/UnitCell.h"

namespace {

struct BenchModel {
  std::unique_ptr<Crystal> phase{new Crystal(3)};
  ObjVector<Element> elements;
  ArrVector<float> dispersion{3};
  ObjVector<StructureFactor> list;
  double dmin = 0.8;
};

void AddOp(Crystal &c, const std::string &xyz) {
  Matrix4D *m = new Matrix4D;
  UnitCell::convertXYZ2Matrix_Q4(xyz.c_str(), *m);
  ReduceTranslation(*m);
  c.cell_.ops_.add(m);
}

void SetCell(Crystal &c, const double *p) {
  for (int i = 0; i < 6; i++) c.cell_.cellParam_[i] = (float)p[i];
  c.cell_.SetC2Ortho(c.cell_.cellParam_);
  c.cell_.o2c_ = c.cell_.c2o_;
  c.cell_.o2c_.Inverse();
}

Element *NewElement(const std::string &symbol, int z, const double *a, const double *b,
                    double c0) {
  Element *e = new Element;
  std::snprintf(e->symbol_, sizeof e->symbol_, "%s", symbol.c_str());
  e->number_ = z;
  for (int k = 0; k < 5; k++) {
    e->ab_[2 * k] = a[k];
    e->ab_[2 * k + 1] = b[k];
  }
  e->c_ = c0;
  return e;
}

void AddSite(Crystal &c, int type, double x, double y, double z, double occ, int mult, double u) {
  XSite *s = new XSite;
  s->xyz_[0] = (float)x;
  s->xyz_[1] = (float)y;
  s->xyz_[2] = (float)z;
  s->occupancy_ = (float)occ;
  s->multiplicity_ = (unsigned short)mult;
  s->isoDisp_ = (float)u;
  s->atomType_ = type;
  c.sites_.add(s);
}

bool ReadModel(const char *path, BenchModel &m) {
  std::ifstream in(path);
  if (!in) return false;
  Crystal &c = *m.phase;
  std::string line, key;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    s >> key;
    int n = 0;
    if (key == "cell") {
      double p[6];
      for (double &v : p) s >> v;
      SetCell(c, p);
    } else if (key == "ops") {
      s >> n;
      c.cell_.ops_.clear();
      for (int i = 0; i < n && std::getline(in, line); i++) AddOp(c, line);
    } else if (key == "elements") {
      s >> n;
      for (int i = 0; i < n && std::getline(in, line); i++) {
        std::istringstream r(line);
        std::string symbol;
        int z;
        double a[5], b[5], c0;
        r >> symbol >> z;
        for (double &v : a) r >> v;
        for (double &v : b) r >> v;
        r >> c0;
        m.elements.add(NewElement(symbol, z, a, b, c0));
        const float zero[3] = {0, 0, 0};
        m.dispersion.add(zero);
      }
    } else if (key == "sites") {
      s >> n;
      for (int i = 0; i < n && std::getline(in, line); i++) {
        std::istringstream r(line);
        std::string symbol;
        double x, y, z, occ, u;
        int mult;
        r >> symbol >> x >> y >> z >> occ >> mult >> u;
        int type = 0;
        for (unsigned long e = 0; e < m.elements.size(); e++)
          if (symbol == m.elements[e]->symbol_) type = (int)e;
        AddSite(c, type, x, y, z, occ, mult, u);
      }
    } else if (key == "dmin") {
      s >> m.dmin;
    }
  }
  return true;
}

// 200 sites of C, N and O in general positions of P 21 21 21.
void BuiltInModel(BenchModel &m) {
  Crystal &c = *m.phase;
  const double cell[6] = {22.0, 25.0, 29.0, 90, 90, 90};
  SetCell(c, cell);
  c.cell_.ops_.clear();
  for (const char *op : {"x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2", "x+1/2,-y+1/2,-z"})
    AddOp(c, op);
  // Five-Gaussian coefficients of the neutral atoms (wk1995).
  const double a[3][5] = {{2.657506, 1.078079, 1.490909, -4.241070, 0.713791},
                          {11.893780, 3.277479, 1.858092, 0.858927, 0.912985},
                          {2.960427, 2.508818, 0.637853, 0.722838, 1.142756}};
  const double b[3][5] = {{14.780758, 0.776775, 42.086842, -0.000294, 0.239535},
                          {0.000158, 10.232723, 30.344690, 0.656065, 0.217287},
                          {14.182259, 5.936858, 0.112726, 34.958481, 0.390240}};
  const double c0[3] = {4.297983, -11.804902, 0.027014};
  const char *sym[3] = {"C", "N", "O"};
  const int z[3] = {6, 7, 8};
  for (int e = 0; e < 3; e++) {
    m.elements.add(NewElement(sym[e], z[e], a[e], b[e], c0[e]));
    const float zero[3] = {0, 0, 0};
    m.dispersion.add(zero);
  }
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int i = 0; i < 200; i++) AddSite(c, i % 3, u(rng), u(rng), u(rng), 1.0, 4, 0.02);
}

BenchModel &Model() {
  static BenchModel m;
  static bool ready = false;
  if (!ready) {
    const char *path = std::getenv("NORIX_SF_BENCH_INPUT");
    if (!path || !ReadModel(path, m)) BuiltInModel(m);
    m.phase->isoIsB_ = 0;
    m.phase->anisoKind_ = 0;
    m.phase->anisoPresent_ = 0;
    int hmax[3];
    for (int i = 0; i < 3; i++) hmax[i] = (int)(m.phase->cell_.cellParam_[i] / m.dmin) + 1;
    StructureFactor proto;
    StructureFactor::CreateReflectionList(m.list, proto, m.phase->GetSymOp(),
                                          m.phase->GetMatrixO2C(), hmax, m.dmin, 0.0, true, 3);
    if (const char *out = std::getenv("NORIX_SF_BENCH_HKL_OUT")) {
      std::ofstream f(out);
      for (unsigned long i = 0; i < m.list.size(); i++) {
        const int *h = m.list[i]->equiv_.row(0);
        f << h[0] << ' ' << h[1] << ' ' << h[2] << '\n';
      }
    }
    ready = true;
  }
  return m;
}

// range(0): threads, 0 for all of them.
void BM_StructureFactors(benchmark::State &state) {
  BenchModel &m = Model();
  const int saved = omp_get_max_threads();
  const int threads = state.range(0) > 0 ? (int)state.range(0) : omp_get_num_procs();
  omp_set_num_threads(threads);
  for (auto _ : state) {
    m.phase->CalcStructureFactors(m.list, m.elements, m.dispersion, 0);
    benchmark::DoNotOptimize(m.list[0]->F_);
  }
  omp_set_num_threads(saved);
  state.counters["reflections"] = (double)m.list.size();
  state.counters["threads"] = threads;
}
BENCHMARK(BM_StructureFactors)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReflectionList(benchmark::State &state) {
  BenchModel &m = Model();
  int hmax[3];
  for (int i = 0; i < 3; i++) hmax[i] = (int)(m.phase->cell_.cellParam_[i] / m.dmin) + 1;
  ObjVector<StructureFactor> list;
  for (auto _ : state) {
    StructureFactor proto;
    StructureFactor::CreateReflectionList(list, proto, m.phase->GetSymOp(),
                                          m.phase->GetMatrixO2C(), hmax, m.dmin, 0.0, true, 3);
    benchmark::DoNotOptimize(list.size());
  }
}
BENCHMARK(BM_ReflectionList)->Unit(benchmark::kMillisecond);

}  // namespace
