// Fourier and Patterson maps against numpy's FFT of the same coefficients
// (tools/fixtures/make_fourier_fixture.py), structure factors back from a grid, and
// the edges of the synthesis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <fstream>
#include <sstream>

#include "DiffractionTestUtil.h"
#include "core/diffraction/PhaseDensity.h"
#include "core/util/IO.h"

using namespace difftest;

namespace {

struct FourierRef {
  double cell[6];
  int grid[3];
  std::vector<std::string> ops;
  double f000 = 0;
  std::vector<std::pair<Hkl, std::array<double, 2>>> refl;
  std::map<std::string, std::vector<double>> maps;
};

FourierRef ReadFourier() {
  std::ifstream in(Path("fourier_numpy.txt"));
  FourierRef r;
  std::string line, key;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    s >> key;
    int n = 0;
    if (key == "cell") {
      for (double &v : r.cell) s >> v;
    } else if (key == "grid") {
      s >> r.grid[0] >> r.grid[1] >> r.grid[2];
    } else if (key == "ops") {
      s >> n;
      for (int i = 0; i < n && std::getline(in, line); i++) r.ops.push_back(line);
    } else if (key == "f000") {
      s >> r.f000;
    } else if (key == "refl") {
      s >> n;
      for (int i = 0; i < n && std::getline(in, line); i++) {
        std::istringstream t(line);
        Hkl h;
        std::array<double, 2> F;
        t >> h[0] >> h[1] >> h[2] >> F[0] >> F[1];
        r.refl.push_back({h, F});
      }
    } else {
      s >> n;
      std::vector<double> &m = r.maps[key];
      for (int i = 0; i < n && std::getline(in, line); i++) m.push_back(std::stod(line));
    }
  }
  return r;
}

// The phase of the fixture with its grid numbers, and the reflection list
// read as a file would give it, expanded with Friedel marks.
struct FourierCase {
  FourierRef ref = ReadFourier();
  Crystal phase{3};
  ObjVector<StructureFactor> list;
  FourierCase() {
    SetCell(phase, ref.cell);
    SetOps(phase, ref.ops);
    for (int i = 0; i < 3; i++) phase.volData_->n_[i] = ref.grid[i];
    for (const auto &hf : ref.refl) {
      StructureFactor *sf = new StructureFactor;
      const int row[3] = {hf.first[0], hf.first[1], hf.first[2]};
      sf->equiv_.add(row);
      sf->F_[0] = hf.second[0];
      sf->F_[1] = hf.second[1];
      list.add(sf);
    }
    ObjVector<StructureFactor> extinct;
    StructureFactor::ExpandReflectionList(list, extinct, phase.GetSymOp(), phase.GetMatrixO2C(),
                                          3, 1);
  }
  const std::vector<float> &grid() const { return phase.volData_->data_; }
};

void ExpectMap(const std::vector<float> &got, const std::vector<double> &want) {
  ASSERT_EQ(got.size(), want.size());
  double peak = 0;
  for (double v : want) peak = std::max(peak, std::fabs(v));
  for (size_t i = 0; i < got.size(); i++)
    ASSERT_NEAR(got[i], want[i], 2e-6 * peak) << "point " << i;
}

double gOrder = 1.5;
int OrderHook(const char *, const char *, ...) {
  va_list args;
  va_start(args, nullptr);
  *va_arg(args, double *) = gOrder;
  va_end(args);
  return 1;
}
int LeaveDefault(const char *, const char *, ...) { return 0; }

struct ScanHook {
  explicit ScanHook(IO::ScanFunc f) : saved(IO::scanf) { IO::scanf = f; }
  ~ScanHook() { IO::scanf = saved; }
  IO::ScanFunc saved;
};

TEST(FourierSynthesis, MapsAgreeWithNumpy) {
  FourierCase c;
  ASSERT_EQ(c.ref.refl.size(), 192u);
  FourierSynthesis(c.phase, c.ref.f000, c.list, 0);
  ExpectMap(c.grid(), c.ref.maps["rho"]);
  FourierSynthesis(c.phase, c.ref.f000 * c.ref.f000, c.list, 2);  // Patterson of F
  ExpectMap(c.grid(), c.ref.maps["patt"]);
  ScanHook hook(OrderHook);
  FourierSynthesis(c.phase, c.ref.f000, c.list, 4);  // |F|^1.5 F / F000^1.5
  ExpectMap(c.grid(), c.ref.maps["sharp"]);
}

TEST(FourierSynthesis, PattersonOfTheGridAgreesWithNumpy) {
  FourierCase c;
  FourierSynthesis(c.phase, c.ref.f000, c.list, 0);
  CalcPattersonDensity(c.phase);
  const std::vector<double> &want = c.ref.maps["gridpatt"];
  ExpectMap(c.grid(), want);
  // Maximum at the origin, and P(u) = P(-u).
  const VolData &v = *c.phase.volData_;
  const float origin = v.data_[0];
  for (float x : v.data_) EXPECT_LE(x, origin);
  for (int k = 0; k <= v.n_[2]; k++)
    for (int j = 0; j <= v.n_[1]; j++)
      for (int i = 0; i <= v.n_[0]; i++)
        ASSERT_NEAR(v.data_[v.Index(i, j, k)],
                    v.data_[v.Index(v.n_[0] - i, v.n_[1] - j, v.n_[2] - k)], 1e-5 * origin);
}

TEST(FourierSynthesis, StructureFactorsBackFromTheGrid) {
  FourierCase c;
  FourierSynthesis(c.phase, c.ref.f000, c.list, 0);
  ObjVector<Element> elements;
  ArrVector<float> table(3);
  ObjVector<StructureFactor> back;
  for (const auto &hf : c.ref.refl) {
    StructureFactor *sf = new StructureFactor;
    const int row[3] = {-hf.first[0], -hf.first[1], -hf.first[2]};  // h < 0 reads (-h)
    sf->equiv_.add(row);
    back.add(sf);
  }
  c.phase.CalcStructureFactorsVol(back, elements, table, 0);
  for (size_t i = 0; i < back.size(); i++) {
    // F(-h) = conj(F(h)) for the real map.
    EXPECT_NEAR(back[i]->F_[0], c.ref.refl[i].second[0], 2e-5 * c.ref.f000);
    EXPECT_NEAR(back[i]->F_[1], -c.ref.refl[i].second[1], 2e-5 * c.ref.f000);
  }
  for (size_t i = 0; i < c.list.size(); i++) c.list[i]->F_[0] = c.list[i]->F_[1] = 0;
  c.phase.CalcStructureFactorsVol(c.list, elements, table, 0);
  for (size_t i = 0; i < c.list.size(); i++) {
    EXPECT_NEAR(c.list[i]->F_[0], c.ref.refl[i].second[0], 2e-5 * c.ref.f000);
    EXPECT_NEAR(c.list[i]->F_[1], c.ref.refl[i].second[1], 2e-5 * c.ref.f000);
  }
}

// A single record on the edges: (h = n/2 - 1) is written, (n/2) is not, but
// the analysis reads up to n/2.
TEST(FourierSynthesis, NyquistEdgeIsLeftOutOfTheSynthesisOnly) {
  Crystal phase(3);
  const double cell[6] = {4, 4, 4, 90, 90, 90};
  SetCell(phase, cell);
  SetOps(phase, {"x,y,z"});
  for (int i = 0; i < 3; i++) phase.volData_->n_[i] = 8;
  const double V = 64.0;
  auto one = [](int h, int k, int l, unsigned flags) {
    StructureFactor *sf = new StructureFactor;
    const int row[3] = {h, k, l};
    const double u[2] = {1.0, 0.0};
    sf->equiv_.add(row);
    sf->phase_.add(u);
    sf->F_[0] = 10.0;
    sf->flags_ = flags;
    return sf;
  };
  ObjVector<StructureFactor> list;
  // Empty list: the constant f000 / V everywhere.
  FourierSynthesis(phase, 32.0, list, 0);
  ASSERT_EQ(phase.volData_->data_.size(), 729u);
  for (float v : phase.volData_->data_) ASSERT_NEAR(v, 0.5, 1e-6);

  list.add(one(4, 0, 0, 0));
  FourierSynthesis(phase, 32.0, list, 0);
  for (float v : phase.volData_->data_) ASSERT_NEAR(v, 0.5, 1e-6);

  // (3 0 0) without its mate: FFTW's half-complex input stands for the
  // Hermitian whole, so the map is 1/V (f000 + 2 F cos 2 pi 3x).
  list.clear();
  list.add(one(3, 0, 0, 0));
  FourierSynthesis(phase, 32.0, list, 0);
  const VolData &v = *phase.volData_;
  for (int i = 0; i <= 8; i++)
    EXPECT_NEAR(v.data_[v.Index(i, 2, 5)], (32.0 + 20.0 * std::cos(2 * M_PI * 3 * i / 8.0)) / V,
                1e-6);
  // Negative first index: skipped, unless the Friedel mark writes -h.
  list.clear();
  list.add(one(-3, 0, 0, 0));
  FourierSynthesis(phase, 32.0, list, 0);
  for (float x : v.data_) ASSERT_NEAR(x, 0.5, 1e-6);
  list[0]->flags_ = StructureFactor::FRIEDEL;
  FourierSynthesis(phase, 32.0, list, 0);
  EXPECT_NEAR(v.data_[v.Index(0, 0, 0)], (32.0 + 20.0) / V, 1e-6);

  // The analysis reads h = n/2.
  phase.volData_->data_.assign(729, 0.0f);
  for (int k = 0; k <= 8; k++)
    for (int j = 0; j <= 8; j++)
      for (int i = 0; i <= 8; i++) phase.volData_->data_[v.Index(i, j, k)] = (i % 2) ? -1.0f : 1.0f;
  ObjVector<StructureFactor> edge;
  edge.add(one(4, 0, 0, 0));
  edge.add(one(5, 0, 0, 0));
  ObjVector<Element> elements;
  ArrVector<float> table(3);
  phase.CalcStructureFactorsVol(edge, elements, table, 0);
  EXPECT_NEAR(edge[0]->F_[0], V, 1e-9);  // (V/N) sum (-1)^i e^(-i pi i) = V
  EXPECT_EQ(edge[1]->F_[0], 10.0);       // outside the grid: unchanged
}

TEST(FourierSynthesis, SharpenedMapsAskForTheirOrder) {
  FourierCase c;
  ScanHook hook(LeaveDefault);
  // Kind 3 with the default order 2: |F|^2 / F000 at every coefficient.
  FourierSynthesis(c.phase, c.ref.f000, c.list, 6);
  const std::vector<float> kind3 = c.grid();
  // Kind 3 scales the Patterson coefficients by 1/F000 but keeps f000.
  const double V = c.phase.cell_.c2o_.Determinant();
  const std::vector<double> &patt = c.ref.maps["patt"];
  const double f2 = c.ref.f000 * c.ref.f000;
  for (size_t i = 0; i < kind3.size(); i++) {
    const double want = (patt[i] - f2 / V) / c.ref.f000 + c.ref.f000 / V;
    ASSERT_NEAR(kind3[i], want, 2e-6 * c.ref.f000);
  }
}

}  // namespace
