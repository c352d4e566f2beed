// Grid Laplacian, smoothing, peak search, Voronoi division and the cell
// integral.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/MatrixD.h"
#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/volume/GridLaplacian.h"
#include "core/volume/PeakSearch.h"
#include "support/OutputCapture.h"

namespace {

const double kPi = 3.14159265358979323846;

void SetCell(Crystal &phase, float a, float b, float c, float al, float be, float ga) {
  const float p[6] = {a, b, c, al, be, ga};
  for (int k = 0; k < 6; k++) phase.cell_.cellParam_[k] = p[k];
  phase.cell_.SetC2Ortho(phase.cell_.cellParam_);
}

// A stored grid (boundary repeated) filled from f(fractional x, y, z).
template <class F>
std::vector<float> MakeGrid(const int *n, F f) {
  std::vector<float> g((size_t)(n[0] + 1) * (n[1] + 1) * (n[2] + 1));
  for (int k = 0; k <= n[2]; k++)
    for (int j = 0; j <= n[1]; j++)
      for (int i = 0; i <= n[0]; i++)
        g[i + (n[0] + 1) * (j + (n[1] + 1) * k)] =
            (float)f((double)(i % n[0]) / n[0], (double)(j % n[1]) / n[1], (double)(k % n[2]) / n[2]);
  return g;
}

}  // namespace

// ---------------------------------------------------------------- Laplacian

TEST(GridLaplacian, CubicStencilWeighsFacesEdgesAndCornersByInverseSquareDistance) {
  Crystal phase(3);
  SetCell(phase, 8, 8, 8, 90, 90, 90);
  int n[3] = {16, 16, 16};
  double coef[3][3][3];
  const double h = 0.7, s = 0.5;  // grid step 8/16
  make_laplacian_grid(phase.cell_, n, coef, h);
  const double face = 6.0 / 26.0 * h * h / (s * s);
  EXPECT_NEAR(coef[0][1][1], face, 1e-12);
  EXPECT_NEAR(coef[1][2][1], face, 1e-12);
  EXPECT_NEAR(coef[2][2][1], face / 2, 1e-12);
  EXPECT_NEAR(coef[0][0][0], face / 3, 1e-12);
  double sum = 0;
  for (auto &p : coef)
    for (auto &q : p)
      for (double c : q) sum += c;
  EXPECT_NEAR(sum, 0.0, 1e-12);
}

TEST(GridLaplacian, HexagonalMeshLeavesOutTheLongDiagonals) {
  Crystal phase(3);
  SetCell(phase, 5, 5, 7, 90, 90, 120);
  int n[3] = {10, 10, 14};
  double coef[3][3][3];
  make_laplacian_grid(phase.cell_, n, coef, 1.0);
  for (int w = 0; w < 3; w++) {
    EXPECT_EQ(coef[0][2][w], 0.0);
    EXPECT_EQ(coef[2][0][w], 0.0);
    EXPECT_GT(coef[0][0][w], 0.0);  // the short diagonal stays
  }
  // The c step is 0.5 A and the factor 6/20 for 20 neighbours.
  EXPECT_NEAR(coef[1][1][0], 6.0 / 20.0 / 0.25, 1e-9);
}

TEST(GridLaplacian, ApproximatesTheLaplacianOfAPeriodicFunction) {
  // f = sin(2 pi x) + cos(4 pi y) cos(2 pi z) on a cube of edge L has
  // laplacian -(2 pi / L)^2 [sin(2 pi x) + 5 cos(4 pi y) cos(2 pi z)].
  Crystal phase(3);
  const double L = 6.0;
  SetCell(phase, (float)L, (float)L, (float)L, 90, 90, 90);
  int n[3] = {48, 48, 48};
  double coef[3][3][3];
  const double h = 1.0;
  make_laplacian_grid(phase.cell_, n, coef, h);
  const double k = 2 * kPi / L;
  double worst = 0;
  for (const double *p : {(const double[3]){0.1, 0.2, 0.3}, (const double[3]){0.5, 0.25, 0.75},
                          (const double[3]){0.875, 0.0625, 0.5}}) {
    double lap = 0;
    for (int u = 0; u < 3; u++)
      for (int v = 0; v < 3; v++)
        for (int w = 0; w < 3; w++) {
          const double x = p[0] + (u - 1.0) / n[0], y = p[1] + (v - 1.0) / n[1],
                       z = p[2] + (w - 1.0) / n[2];
          lap += coef[u][v][w] * (std::sin(2 * kPi * x) + std::cos(4 * kPi * y) * std::cos(2 * kPi * z));
        }
    const double exact = -k * k * h * h *
                         (std::sin(2 * kPi * p[0]) + 5 * std::cos(4 * kPi * p[1]) * std::cos(2 * kPi * p[2]));
    worst = std::max(worst, std::fabs(lap - exact));
  }
  EXPECT_LT(worst, 0.02 * 5 * k * k);  // second-order error at 48 points per period
}

// ---------------------------------------------------------------- smoothing

TEST(GridSmoothing, PrintsTheNormalisedFaceStencil) {
  Crystal phase(3);
  SetCell(phase, 4, 4, 4, 90, 90, 90);
  int n[3] = {4, 4, 4};
  std::vector<float> g = MakeGrid(n, [](double, double, double) { return 1.0; });
  testing::internal::CaptureStdout();
  VolData_Smoothing(phase.cell_, g, n);
  const std::string text = testing::internal::GetCapturedStdout();
  std::istringstream in(text);
  double c[27];
  for (double &x : c) in >> x;
  ASSERT_TRUE(in);
  for (int m = 0; m < 27; m++) {
    const int u = m / 9, v = (m / 3) % 3, w = m % 3;
    const int off = (u != 1) + (v != 1) + (w != 1);
    EXPECT_NEAR(c[m], off == 1 ? 1.0 / 6.0 : 0.0, 1e-6) << m;
  }
}

TEST(GridSmoothing, FlatAndLinearNeighbourhoodsKeepTheirValuesAndASpikeMovesHalfway) {
  Crystal phase(3);
  SetCell(phase, 6, 6, 9, 90, 90, 120);
  int n[3] = {6, 6, 9};
  std::vector<float> flat = MakeGrid(n, [](double, double, double) { return 2.5; });
  std::vector<float> g = flat;
  testing::internal::CaptureStdout();
  VolData_Smoothing(phase.cell_, g, n);
  EXPECT_EQ(g, flat);  // all curvatures zero: nothing divides by zero

  // A spike of 10 on a zero background: every face neighbour has value 0, so
  // the spike becomes (10 + 0) / 2. A neighbour along a curves only along a,
  // where its two neighbours average 5, so it becomes (0 + 5) / 2.
  std::vector<float> s = flat;
  for (float &x : s) x = 0;
  const int sx = n[0] + 1, sy = n[1] + 1;
  s[3 + sx * (3 + sy * 4)] = 10;
  VolData_Smoothing(phase.cell_, s, n);
  testing::internal::GetCapturedStdout();
  EXPECT_FLOAT_EQ(s[3 + sx * (3 + sy * 4)], 5.0f);
  EXPECT_FLOAT_EQ(s[4 + sx * (3 + sy * 4)], 2.5f);
  EXPECT_FLOAT_EQ(s[0], 0.0f);
}

// ---------------------------------------------------------------- peaks

namespace {

struct RefPeak {
  double x[3], height, integrated, volume;
};

struct GaussianCase {
  float cell[6];
  int n[3];
  double sigma, volume, positive;
  int ties;
  std::vector<RefPeak> peaks;
  std::vector<float> grid;
};

// Reads the fixture written by tools/fixtures/make_grid_analysis_fixture.py and
// rebuilds the same grid: Gaussians summed over the 27 nearest images.
GaussianCase LoadGaussians() {
  GaussianCase g;
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "volume/gaussian_peaks.txt");
  std::string line, key;
  int npeaks = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    s >> key;
    if (key == "cell")
      for (float &c : g.cell) s >> c;
    else if (key == "grid")
      s >> g.n[0] >> g.n[1] >> g.n[2];
    else if (key == "sigma")
      s >> g.sigma;
    else if (key == "volume")
      s >> g.volume;
    else if (key == "positive")
      s >> g.positive;
    else if (key == "ties")
      s >> g.ties;
    else if (key == "peaks") {
      s >> npeaks;
      for (int p = 0; p < npeaks && std::getline(in, line); p++) {
        std::istringstream r(line);
        RefPeak rp;
        r >> rp.x[0] >> rp.x[1] >> rp.x[2] >> rp.height >> rp.integrated >> rp.volume;
        g.peaks.push_back(rp);
      }
    }
  }
  return g;
}

void FillGaussians(GaussianCase &g, Crystal &phase) {
  SetCell(phase, g.cell[0], g.cell[1], g.cell[2], g.cell[3], g.cell[4], g.cell[5]);
  const MatrixD &M = phase.cell_.c2o_;
  g.grid = MakeGrid(g.n, [&](double x, double y, double z) {
    double sum = 0;
    for (const RefPeak &p : g.peaks) {
      double d[3] = {x - p.x[0], y - p.x[1], z - p.x[2]};
      for (double &t : d) t -= std::nearbyint(t);
      for (int a = -1; a <= 1; a++)
        for (int b = -1; b <= 1; b++)
          for (int c = -1; c <= 1; c++) {
            const double t[3] = {d[0] + a, d[1] + b, d[2] + c};
            double r2 = 0;
            for (int i = 0; i < 3; i++) {
              const double ri = M(i, 0) * t[0] + M(i, 1) * t[1] + M(i, 2) * t[2];
              r2 += ri * ri;
            }
            sum += p.height * std::exp(-r2 / (2 * g.sigma * g.sigma));
          }
    }
    return sum;
  });
}

}  // namespace

TEST(PeakSearch, FindsTheGaussiansOfBothOrbitsAndDividesTheCellAsBruteForceDoes) {
  GaussianCase g = LoadGaussians();
  ASSERT_EQ(g.peaks.size(), 6u);
  Crystal phase(3);
  FillGaussians(g, phase);

  double total[2];
  Integrate_Data(phase, g.n, g.grid.data(), total);
  EXPECT_NEAR(total[0], g.positive, 1e-6 * g.positive);
  EXPECT_EQ(total[1], 0.0);

  OutputCapture cap;
  Search_Peak_from_3Ddata(phase, g.n, g.grid.data(), 0, false);
  std::istringstream out(cap.out());
  std::string line;
  std::getline(out, line);
  EXPECT_EQ(line, "Number of peaks in the volumetric data = 6");
  std::getline(out, line);
  EXPECT_EQ(line.rfind("Number of voxels at Voronoi boundaries = ", 0), 0u);
  std::getline(out, line);
  EXPECT_EQ(line, "            x         y         z     Peak value     Integrated         Volume");
  std::getline(out, line);
  EXPECT_EQ(line, std::string(39, ' ') + "(per A^3)    (electrons)          (A^3)");

  const double voxel = g.volume / ((double)g.n[0] * g.n[1] * g.n[2]);
  double sumVolume = 0, sumAmount = 0, lastHeight = 1e30;
  for (int p = 0; p < 6; p++) {
    ASSERT_TRUE(std::getline(out, line));
    int num;
    double x[3], value, amount, volume;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %lf %lf %lf %lf %lf %lf", &num, &x[0], &x[1], &x[2],
                          &value, &amount, &volume),
              7)
        << line;
    EXPECT_EQ(num, p + 1);
    EXPECT_LE(value, lastHeight);  // largest first
    lastHeight = value;
    const RefPeak *ref = nullptr;
    for (const RefPeak &r : g.peaks)
      if (std::fabs(r.x[0] - x[0]) < 1e-5 && std::fabs(r.x[1] - x[1]) < 1e-5 &&
          std::fabs(r.x[2] - x[2]) < 1e-5)
        ref = &r;
    ASSERT_NE(ref, nullptr) << line;
    EXPECT_NEAR(value, ref->height, 0.01 * ref->height);
    // Split boundary voxels and equidistant points move a few voxels' worth.
    EXPECT_NEAR(volume, ref->volume, (g.ties + 12) * voxel) << line;
    // Shared sub-points integrate the boundary more finely than whole voxels.
    EXPECT_NEAR(amount, ref->integrated, 3e-3 * ref->integrated) << line;
    sumVolume += volume;
    sumAmount += amount;
  }
  // The table prints six significant digits.
  EXPECT_NEAR(sumVolume, g.volume, 1e-5 * g.volume);
  EXPECT_NEAR(sumAmount, total[0] + total[1], 1e-5 * total[0]);
  std::getline(out, line);
  EXPECT_EQ(line, std::string(74, '='));
}

TEST(PeakSearch, WithoutSubdivisionEveryPointGoesToItsNearestPeak) {
  GaussianCase g = LoadGaussians();
  Crystal phase(3);
  FillGaussians(g, phase);
  aryVector<double *> peaks;
  for (const RefPeak &r : g.peaks) {
    double *rec = new double[kPeakRecordSize]{r.x[0], r.x[1], r.x[2], r.height, 0, 0, 1.0, 0.0};
    peaks.add(rec);
  }
  OutputCapture cap;
  VoronoiIntegration(phase.cell_.c2o_, g.n, g.grid.data(), peaks, 6, 1, 0);
  const double voxel = g.volume / ((double)g.n[0] * g.n[1] * g.n[2]);
  for (int p = 0; p < 6; p++) {
    // Only the equidistant points may fall to another peak than numpy's.
    EXPECT_NEAR(peaks[p][kPeakVolume], g.peaks[p].volume, (g.ties + 0.5) * voxel) << p;
    EXPECT_NEAR(peaks[p][kPeakIntegrated], g.peaks[p].integrated, 1e-4 * g.peaks[p].integrated);
  }
  EXPECT_EQ(cap.out(), "");
}

TEST(PeakSearch, SingleMaximumOwnsTheWholeCell) {
  Crystal phase(3);
  SetCell(phase, 5, 6, 7, 80, 95, 105);
  int n[3] = {10, 12, 14};
  std::vector<float> g = MakeGrid(n, [](double x, double y, double z) {
    return std::cos(2 * kPi * x) + std::cos(2 * kPi * y) + std::cos(2 * kPi * z) + 0.5;
  });
  double total[2];
  Integrate_Data(phase, n, g.data(), total);
  OutputCapture cap;
  Search_Peak_from_3Ddata(phase, n, g.data(), 0, false);
  double value, amount, volume;
  const size_t row = cap.out().find("\n  1 ");
  ASSERT_NE(row, std::string::npos) << cap.out();
  ASSERT_EQ(std::sscanf(cap.out().c_str() + row, "\n  1 %*f %*f %*f %lf %lf %lf", &value, &amount,
                        &volume),
            3);
  EXPECT_NEAR(amount, total[0] + total[1], 1e-4 * std::fabs(total[0]));
  EXPECT_NEAR(volume, phase.cell_.c2o_.Determinant(), 1e-3);
  EXPECT_NE(cap.out().find("Number of peaks in the volumetric data = 1\n"), std::string::npos);
}

// Values per cubic bohr (densities of the formats in atomic units): the
// integrated amounts are electrons, the value-times-volume sums divided by
// one cubic bohr in cubic angstrom; volumes stay in cubic angstrom.
TEST(PeakSearch, AmountsOfAGridPerCubicBohrAreElectrons) {
  Crystal phase(3);
  SetCell(phase, 5, 6, 7, 80, 95, 105);
  int n[3] = {10, 12, 14};
  std::vector<float> g = MakeGrid(n, [](double x, double y, double z) {
    return std::cos(2 * kPi * x) + std::cos(2 * kPi * y) + std::cos(2 * kPi * z) + 3.5;
  });
  phase.volData_->n_[0] = n[0];
  phase.volData_->n_[1] = n[1];
  phase.volData_->n_[2] = n[2];
  phase.volData_->data_ = g;
  const double cellVolume = phase.cell_.c2o_.Determinant();
  const double bohr3 = 0.14818471670150757;
  EXPECT_EQ(GridAmountFactor(phase), 1.0);
  phase.volData_->valueUnit_ = VolData::kPerCubicBohr;
  EXPECT_DOUBLE_EQ(GridAmountFactor(phase), 1.0 / bohr3);

  OutputCapture cap;
  Search_Peak_from_3Ddata(phase, n, phase.volData_->data_.data(), 0, false);
  EXPECT_NE(cap.out().find("(per bohr^3)    (electrons)          (A^3)\n"), std::string::npos)
      << cap.out();
  double amount, volume;
  const size_t row = cap.out().find("\n  1 ");
  ASSERT_NE(row, std::string::npos) << cap.out();
  ASSERT_EQ(std::sscanf(cap.out().c_str() + row, "\n  1 %*f %*f %*f %*f %lf %lf", &amount, &volume),
            2);
  // The mean value is 3.5 per cubic bohr over the whole cell.
  EXPECT_NEAR(amount, 3.5 * cellVolume / bohr3, 1e-4 * amount);
  EXPECT_NEAR(volume, cellVolume, 1e-3);
}

TEST(PeakSearch, TiesMinimaLimitsAndEmptyGrids) {
  Crystal phase(3);
  SetCell(phase, 4, 4, 4, 90, 90, 90);
  int n[3] = {8, 8, 8};
  const int sx = 9, sy = 9;
  auto at = [&](std::vector<float> &g, int i, int j, int k) -> float & {
    return g[i + sx * (j + sy * k)];
  };
  {
    // Two equal neighbouring maxima: only one of the pair can be a peak.
    std::vector<float> g(9 * 9 * 9, 0.0f);
    at(g, 2, 2, 2) = at(g, 3, 2, 2) = 1.0f;
    OutputCapture cap;
    Search_Peak_from_3Ddata(phase, n, g.data(), 0, false);
    EXPECT_NE(cap.out().find("= 1\n"), std::string::npos) << cap.out();
  }
  {
    // A flat negative region: with minima every point of it is a minimum;
    // without, nothing at all is printed.
    std::vector<float> g(9 * 9 * 9, -1.0f);
    OutputCapture cap;
    Search_Peak_from_3Ddata(phase, n, g.data(), 0, false);
    EXPECT_EQ(cap.out(), "");
    Search_Peak_from_3Ddata(phase, n, g.data(), 2, true);
    EXPECT_NE(cap.out().find("Number of peaks in the volumetric data = 512\n"), std::string::npos);
  }
  {
    // Ten separate maxima, three integrated and listed.
    std::vector<float> g(9 * 9 * 9, 0.0f);
    int k = 0;
    for (int i = 0; i < 8; i += 2)
      for (int j = 0; j < 8 && k < 10; j += 3, k++) at(g, i, j, (i + j) % 8) = 1.0f + k;
    OutputCapture cap;
    Search_Peak_from_3Ddata(phase, n, g.data(), 3, false);
    EXPECT_NE(cap.out().find("Number of peaks in the volumetric data = 10\n"), std::string::npos);
    EXPECT_NE(cap.out().find("\n  3 "), std::string::npos);
    EXPECT_EQ(cap.out().find("\n  4 "), std::string::npos);
  }
  {
    // A grid of no points divides nothing.
    int zero[3] = {0, 8, 8};
    float one = 1.0f;
    double total[2] = {7, 7};
    OutputCapture cap;
    Integrate_Data(phase, zero, &one, total);
    Search_Peak_from_3Ddata(phase, zero, &one, 0, true);
    EXPECT_EQ(total[0], 0.0);
    EXPECT_EQ(cap.out(), "");
  }
}

TEST(PeakSearch, SubPointHalfwayBetweenTwoPeaksIsShared) {
  // Two peaks on a line along a, 4 grid steps apart on an 8-step axis: the
  // points midway belong to both, and with sub-points shared equally the two
  // cells come out the same size.
  Crystal phase(3);
  SetCell(phase, 8, 3, 3, 90, 90, 90);
  int n[3] = {8, 2, 2};
  std::vector<float> g(9 * 3 * 3, 1.0f);
  aryVector<double *> peaks;
  peaks.add(new double[kPeakRecordSize]{0.0, 0.0, 0.0, 1, 0, 0, 1.0, 0.0});
  peaks.add(new double[kPeakRecordSize]{0.5, 0.0, 0.0, 1, 0, 0, 1.0, 0.0});
  OutputCapture cap;
  VoronoiIntegration(phase.cell_.c2o_, n, g.data(), peaks, 2, 2, 3);
  EXPECT_NEAR(peaks[0][kPeakVolume], 36.0, 1e-9);
  EXPECT_NEAR(peaks[1][kPeakVolume], 36.0, 1e-9);
  EXPECT_NEAR(peaks[0][kPeakIntegrated], 36.0, 1e-9);
}
