// Energy-density maps from an electron density: the stencil, the values
// against closed forms, and the file layout.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "DiffractionTestUtil.h"
#include "core/diffraction/EnergyDensity.h"
#include "core/volume/GridLaplacian.h"
#include "support/TempDir.h"

using namespace difftest;

namespace {

constexpr double kBohr = 0.5291772086;

void FillGrid(Crystal &c, int nx, int ny, int nz, double (*f)(double, double, double)) {
  VolData &v = *c.volData_;
  v.n_[0] = nx;
  v.n_[1] = ny;
  v.n_[2] = nz;
  v.data_.resize(v.ExpectedSize());
  for (int k = 0; k <= nz; k++)
    for (int j = 0; j <= ny; j++)
      for (int i = 0; i <= nx; i++)
        v.data_[v.Index(i, j, k)] = (float)f((double)(i % nx) / nx, (double)(j % ny) / ny,
                                             (double)(k % nz) / nz);
}

std::vector<std::string> Lines(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

std::vector<double> Values(const std::vector<std::string> &lines) {
  std::vector<double> out;
  for (size_t i = 3; i < lines.size(); i++) {
    std::istringstream s(lines[i]);
    double v;
    while (s >> v) out.push_back(v);
  }
  return out;
}

TEST(EnergyDensity, StencilSumsToZeroAndSkipsTheHexagonalDiagonal) {
  Crystal c(3);
  const double cubic[6] = {10, 10, 10, 90, 90, 90};
  SetCell(c, cubic);
  int n[3] = {20, 20, 20};
  double s[3][3][3];
  make_laplacian_grid(c.cell_, n, s, 1.0);
  double sum = 0;
  for (auto &a : s)
    for (auto &b : a)
      for (double v : b) sum += v;
  EXPECT_NEAR(sum, 0.0, 1e-9);
  // Face neighbours at 0.5 A: 6/26 / 0.25.
  EXPECT_NEAR(s[2][1][1], 6.0 / 26.0 / 0.25, 1e-12);
  const double hex[6] = {10, 10, 10, 90, 90, 120};
  SetCell(c, hex);
  make_laplacian_grid(c.cell_, n, s, 1.0);
  EXPECT_EQ(s[0][2][1], 0.0);
  EXPECT_EQ(s[2][0][0], 0.0);
  EXPECT_NEAR(s[2][2][1], 6.0 / 20.0 / 0.25, 1e-9);  // (1 1 0) is 0.5 A long
}

double Gaussian(double x, double y, double z) {
  const double dx = (x - 0.5) * 10, dy = (y - 0.5) * 10, dz = (z - 0.5) * 10;
  return 2.0 * std::exp(-0.8 * (dx * dx + dy * dy + dz * dz));
}

// A Gaussian in a 10 A cube: L against the analytic Laplacian
// rho (4 a^2 r^2 - 6 a), G with k1 S / rho against k1 4 a^2 r^2 rho.
TEST(EnergyDensity, GaussianAgainstClosedForms) {
  TempDir dir;
  Crystal c(3);
  const double cell[6] = {10, 10, 10, 90, 90, 90};
  SetCell(c, cell);
  FillGrid(c, 64, 64, 64, Gaussian);
  std::string names[5];
  bool sel[5] = {true, true, true, true, true};
  for (int o = 0; o < 5; o++) names[o] = dir / ("out" + std::to_string(o));
  ASSERT_EQ(_calc_electronic_energy(c, names, sel, kBohr, 0), 0);
  std::vector<std::vector<double>> v;
  for (int o = 0; o < 5; o++) v.push_back(Values(Lines(names[o])));
  ASSERT_EQ(v[0].size(), 65u * 65u * 65u);
  const double a = 0.8;
  for (int i : {28, 32, 36}) {
    const int j = 32, k = 30;
    const size_t idx = ((size_t)i * 65 + j) * 65 + k;  // x outer, z inner
    const double x = (i - 32) * 10.0 / 64, y = 0.0, z = (k - 32) * 10.0 / 64;
    const double r2 = x * x + y * y + z * z;
    const double rho = 2.0 * std::exp(-a * r2);
    // In bohr: L_bohr = L_A * kBohr^2.
    const double L = rho * (4 * a * a * r2 - 6 * a) * kBohr * kBohr;
    EXPECT_NEAR(v[0][idx], L, 0.03 * std::fabs(L) + 1e-3);
    const double G = 2.871234000188191 * std::pow(rho, 5.0 / 3.0) +
                     (4 * a * a * r2 * rho * rho) * kBohr * kBohr / 72.0 / rho + L / 12.0;
    EXPECT_NEAR(v[1][idx], G, 0.02 * G);
    const double V = v[0][idx] / 4 - 2 * v[1][idx];
    EXPECT_NEAR(v[2][idx], -V, 1e-5 * std::fabs(V) + 1e-5);
    EXPECT_NEAR(v[3][idx], v[1][idx] + V, 1e-5 * std::fabs(V) + 1e-5);
    EXPECT_NEAR(v[4][idx], std::log(rho), 1e-5);
  }
}

// Layout, modes and units on a small grid: nz + 1 = 12 values a row give two
// full lines and an empty one; mode 2 keeps only the Thomas-Fermi term; the
// unit factor scales outputs 1 to 3 by (bohr / u)^5.
TEST(EnergyDensity, LayoutModesAndUnits) {
  TempDir dir;
  Crystal c(3);
  c.title_ = "grid";
  const double cell[6] = {4, 5, 6, 90, 90, 90};
  SetCell(c, cell);
  FillGrid(c, 2, 3, 11, [](double x, double y, double z) {
    return 1.0 + 0.3 * std::cos(2 * M_PI * x) * std::sin(2 * M_PI * z) + 0.1 * y;
  });
  std::string names[5];
  bool sel[5] = {false, true, false, false, false};
  names[1] = dir / "g.txt";
  ASSERT_EQ(_calc_electronic_energy(c, names, sel, kBohr, 2), 0);
  const std::vector<std::string> lines = Lines(names[1]);
  ASSERT_EQ(lines.size(), 3u + 3 * 4 * 3);
  EXPECT_EQ(lines[0], "grid");
  EXPECT_EQ(lines[1], "   4.00000    5.00000    6.00000   90.00000   90.00000   90.00000");
  EXPECT_EQ(lines[2], "    3     4    12");
  EXPECT_EQ(lines[3].size(), 6u * 15u);
  EXPECT_EQ(lines[5], "");
  const std::vector<double> tf = Values(lines);
  const float first = c.volData_->data_[0];
  EXPECT_NEAR(tf[0], 2.871234000188191 * std::pow((double)first, 5.0 / 3.0), 1e-5 * tf[0]);

  bool sel2[5] = {false, true, false, false, false};
  ASSERT_EQ(_calc_electronic_energy(c, names, sel2, 2 * kBohr, 2), 0);
  const std::vector<double> half = Values(Lines(names[1]));
  for (size_t i = 0; i < tf.size(); i++) EXPECT_NEAR(half[i], tf[i] / 32.0, 1e-6 * tf[i]);

  // Nothing selected: nothing created.
  bool none[5] = {false, false, false, false, false};
  names[0] = dir / "none.txt";
  EXPECT_EQ(_calc_electronic_energy(c, names, none, kBohr, 0), 0);
  EXPECT_FALSE(std::ifstream(names[0]).good());
  // A file that cannot be created fails the run, and no file is left half
  // written (the first once kept its three header lines alone).
  bool two[5] = {true, true, false, false, false};
  names[0] = dir / "first.txt";
  names[1] = dir / "no/such/dir.txt";
  EXPECT_EQ(_calc_electronic_energy(c, names, two, kBohr, 0), -1);
  EXPECT_FALSE(std::ifstream(names[0]).good());
}

TEST(EnergyDensity, ZeroDensityWritesFiniteValues) {
  TempDir dir;
  Crystal c(3);
  const double cell[6] = {4, 4, 4, 90, 90, 90};
  SetCell(c, cell);
  FillGrid(c, 4, 4, 4, [](double x, double, double) { return x < 0.3 ? 0.0 : 1.0; });
  std::string names[5];
  bool sel[5] = {true, true, true, true, true};
  for (int o = 0; o < 5; o++) names[o] = dir / ("z" + std::to_string(o));
  ASSERT_EQ(_calc_electronic_energy(c, names, sel, 1.0, 0), 0);
  for (int o = 0; o < 5; o++)
    for (double v : Values(Lines(names[o]))) ASSERT_TRUE(std::isfinite(v)) << o;
}

}  // namespace
