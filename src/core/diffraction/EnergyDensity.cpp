/*
 * Derives local energy quantities from a phase's density grid and writes up to five text grids of
 * them. The selected files are opened and given their headers first. One sweep over the grid then
 * takes the Laplacian and squared gradient at each point from a 27-point stencil and prints one
 * value to each open file. The files are committed last, so an early return commits none.
 */
#include "core/diffraction/EnergyDensity.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/model/Crystal.h"
#include "core/util/AtomicWrite.h"
#include "core/util/Units.h"
#include "core/volume/GridLaplacian.h"

namespace {

constexpr double kThomasFermi = 2.871234000188191;  // (3/10) (3 pi^2)^(2/3)

// The second modulo brings negative indices into range: Wrap(-1, 8) is (-1 + 8) % 8 = 7, and
// Wrap(8, 8) is 0. n must be positive.
inline int Wrap(int i, int n) { return ((i % n) + n) % n; }

}  // namespace

int _calc_electronic_energy(Crystal &phase, std::string *names, bool *selected, double u,
                            int mode) {
  double c[3][3][3];
  VolData *vol = phase.volData_.get();
  int n[3] = {0, 0, 0};
  if (vol) for (int i = 0; i < 3; i++) n[i] = vol->n_[i];
  make_laplacian_grid(phase.cell_, n, c, u);

  // Each file replaces an existing one only when all of it was written. The
  // buffers outlive the files that use them.
  std::vector<std::vector<char>> buffers(5);
  std::unique_ptr<AtomicWrite> outs[5];
  FILE *files[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  bool any = false;
  for (int o = 0; o < 5; o++) {
    if (!selected[o]) continue;
    outs[o].reset(new AtomicWrite(names[o]));
    files[o] = outs[o]->file();
    if (!files[o]) return -1;
    buffers[o].resize(1 << 20);
    std::setvbuf(files[o], buffers[o].data(), _IOFBF, buffers[o].size());
    const float *p = phase.cell_.cellParam_;
    std::fprintf(files[o], "%s\n", phase.title_.c_str());
    std::fprintf(files[o], "%10.5f %10.5f %10.5f %10.5f %10.5f %10.5f\n", p[0], p[1], p[2], p[3],
                 p[4], p[5]);
    std::fprintf(files[o], "%5i %5i %5i\n", n[0] + 1, n[1] + 1, n[2] + 1);
    any = true;
  }

  // The size test keeps at() inside data_; when it fails, the files hold only their headers.
  const bool usable = vol && n[0] > 0 && n[1] > 0 && n[2] > 0 &&
                      vol->data_.size() >= vol->ExpectedSize();
  if (any && usable) {
    const double k1 = (mode == 0 || mode == 1) ? 1.0 / 72.0 : 0.0;
    const double k2 = mode == 0 ? 1.0 / 12.0 : mode == 1 ? 1.0 / 24.0 : 0.0;
    const double q = units::kBohr / u;
    const double f = q * (q * q) * (q * q);
    const std::vector<float> &rho = vol->data_;
    auto at = [&](int i, int j, int k) {
      return rho[vol->Index(Wrap(i, n[0]), Wrap(j, n[1]), Wrap(k, n[2]))];
    };
    for (int i = 0; i <= n[0]; i++)
      for (int j = 0; j <= n[1]; j++) {
        int onLine = 0;
        for (int k = 0; k <= n[2]; k++) {
          const float r = at(i, j, k);
          double L = 0.0, S = 0.0;
          for (int a = -1; a <= 1; a++)
            for (int b = -1; b <= 1; b++)
              for (int d = -1; d <= 1; d++) {
                const double cd = c[a + 1][b + 1][d + 1];
                L += cd * at(i + a, j + b, k + d);
                if (a == 0 && b == 0 && d == 0) continue;
                // The difference spans both neighbours: 2hg for slope g and spacing h. Along one
                // axis with weight 1/h^2, each of the two directions adds 4h^2g^2 / (8h^2) =
                // g^2/2, so S sums to g^2.
                const float diff = at(i + a, j + b, k + d) - at(i - a, j - b, k - d);
                const float sq = diff * diff;
                S += cd * sq / 8.0;
              }
          const double gradient = r != 0.0f ? k1 * S / r : 0.0;
          const double G = kThomasFermi * std::pow(std::fabs((double)r), 5.0 / 3.0) + gradient +
                           k2 * L;
          // With r = 1 and L = S = 0, G is 2.8712 and V is -5.7425, so the five values are 0,
          // 2.8712 f, 5.7425 f, -2.8712 f and 0.
          const double V = L / 4.0 - 2.0 * G;
          const double out[5] = {L, G * f, -V * f, (G + V) * f,
                                 r != 0.0f ? std::log(std::fabs((double)r)) : std::log(FLT_MIN)};
          onLine++;
          for (int o = 0; o < 5; o++) {
            if (!files[o]) continue;
            std::fprintf(files[o], "%14.6E ", out[o]);
            // A row that fills its last line ends with an empty line.
            if (onLine == 6) std::fputc('\n', files[o]);
            if (k == n[2]) std::fputc('\n', files[o]);
          }
          // Reset only after the file loop, since the files share this count.
          if (onLine == 6) onLine = 0;
        }
      }
  }
  int result = 0;
  for (int o = 0; o < 5; o++)
    if (outs[o] && !outs[o]->Commit()) result = -1;
  return result;
}
