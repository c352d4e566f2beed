// FFTW buffers on a phase's grid and the coefficient layout shared by the
// Fourier synthesis and the model density. Internal to diffraction/.
//
// A grid of n_x x n_y x n_z intervals is transformed at exactly that size
// (no padding to faster sizes). Coefficients sit in FFTW's half-complex
// layout: (h, k, l) with 0 <= h <= n_x/2 at
// ((k mod n_y) + n_y (l mod n_z)) (n_x/2 + 1) + h. FFTW's complex-to-real
// transform sums c(h) e^(+2 pi i h.x); storing conj(F(h)) gives the
// crystallographic rho(x) = (1/V) sum F(h) e^(-2 pi i h.x).
#pragma once

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <cstdlib>

#include "core/diffraction/StructureFactor.h"
#include "core/model/Crystal.h"
#include "core/util/IO.h"

namespace fouriergrid {

// One FFTW buffer used in place: nz x ny rows of (nx/2 + 1) complex values,
// read as real rows of 2 (nx/2 + 1) doubles.
class FftBuffer {
 public:
  FftBuffer(int nx, int ny, int nz) : nx_(nx), ny_(ny), nz_(nz), half_(nx / 2 + 1) {
    const size_t count = (size_t)nz * ny * half_;
    data_ = fftw_alloc_complex(count);
    if (data_) std::memset(data_, 0, count * sizeof(fftw_complex));
  }
  ~FftBuffer() {
    if (data_) fftw_free(data_);
  }
  FftBuffer(const FftBuffer &) = delete;
  FftBuffer &operator=(const FftBuffer &) = delete;

  bool ok() const { return data_ != nullptr; }
  fftw_complex *complex() { return data_; }
  double *real() { return reinterpret_cast<double *>(data_); }
  size_t ComplexIndex(int h, int k, int l) const {
    return ((size_t)((k + ny_) % ny_) + (size_t)ny_ * (size_t)((l + nz_) % nz_)) * half_ +
           (size_t)h;
  }
  size_t RealIndex(int i, int j, int k) const {
    return (size_t)i + 2 * half_ * ((size_t)j + (size_t)ny_ * (size_t)k);
  }
  // Complex-to-real in place; false when FFTW cannot plan it.
  bool Inverse() {
    fftw_plan p = fftw_plan_dft_c2r_3d(nz_, ny_, nx_, data_, real(), FFTW_ESTIMATE);
    if (!p) return false;
    fftw_execute(p);
    fftw_destroy_plan(p);
    return true;
  }
  bool Forward() {
    fftw_plan p = fftw_plan_dft_r2c_3d(nz_, ny_, nx_, real(), data_, FFTW_ESTIMATE);
    if (!p) return false;
    fftw_execute(p);
    fftw_destroy_plan(p);
    return true;
  }

  const int nx_, ny_, nz_;
  const size_t half_;

 private:
  fftw_complex *data_;
};

// Grid numbers that FFTW and the grid's index arithmetic can take.
inline bool UsableGrid(const VolData &vol) {
  for (int i = 0; i < 3; i++)
    if (vol.n_[i] <= 0 || vol.n_[i] > (1 << 20)) return false;
  const double points = (double)(vol.n_[0] + 1) * (vol.n_[1] + 1) * (vol.n_[2] + 1);
  return points < 4.0e9;
}

// The periodic grid from the real rows of the buffer, times `scale`. The
// syntheses divide by the cell volume in cubic angstrom, so the values are
// per cubic angstrom whatever the grid held before.
inline void WriteGrid(VolData &vol, FftBuffer &buf, double scale) {
  const int nx = vol.n_[0], ny = vol.n_[1], nz = vol.n_[2];
  vol.data_.resize(vol.ExpectedSize());
  vol.valueUnit_ = VolData::kPerCubicAngstrom;
  const double *real = buf.real();
  for (int k = 0; k <= nz; k++)
    for (int j = 0; j <= ny; j++)
      for (int i = 0; i <= nx; i++)
        vol.data_[vol.Index(i, j, k)] =
            (float)(real[buf.RealIndex(i % nx, j % ny, k % nz)] * scale);
}

// The grid's distinct points (the repeated last planes left out) times
// `scale` into the real rows of the buffer.
inline void ReadGrid(const VolData &vol, FftBuffer &buf, double scale) {
  double *real = buf.real();
  for (int k = 0; k < vol.n_[2]; k++)
    for (int j = 0; j < vol.n_[1]; j++)
      for (int i = 0; i < vol.n_[0]; i++)
        real[buf.RealIndex(i, j, k)] = vol.data_[vol.Index(i, j, k)] * scale;
}

inline VolData &GridOf(Crystal &phase) {
  if (!phase.volData_.get()) phase.volData_ = new VolData;
  return *phase.volData_;
}


// Stores the coefficients of one record at its equivalents (and, with the
// Friedel mark, at their negatives) inside |h| <= n/2 - 1, first index not
// negative. kind 0: conj(F(h')), kind 1: |F|^2, kind 2: q conj(F(h')),
// kind 3: q, with q = |F|^order / D; other kinds store nothing.
inline void StoreCoefficients(FftBuffer &buf, const StructureFactor &sf, int kind, double order,
                              double D) {
  const int hx = buf.nx_ / 2 - 1, hy = buf.ny_ / 2 - 1, hz = buf.nz_ / 2 - 1;
  const unsigned long rows = sf.equiv_.rows();
  if (rows == 0 || sf.equiv_.width_ != 3 || sf.phase_.rows() < rows) return;
  fftw_complex *c = buf.complex();
  const std::complex<double> F(sf.F_[0], sf.F_[1]);
  const double F2 = std::norm(F);
  const std::complex<double> u0(sf.phase_.row(0)[0], sf.phase_.row(0)[1]);
  const double q = (kind == 2 || kind == 3) ? std::pow(F2, order / 2.0) / D : 0.0;
  const int signs = (sf.flags_ & StructureFactor::FRIEDEL) ? 2 : 1;
  for (int si = 0; si < signs; si++) {
    const int s = si == 0 ? 1 : -1;
    for (unsigned long e = 0; e < rows; e++) {
      const int *h = sf.equiv_.row(e);
      const int th = s * h[0], tk = s * h[1], tl = s * h[2];
      if (th < 0 || th > hx || std::abs(tk) > hy || std::abs(tl) > hz) continue;
      const std::complex<double> uk(sf.phase_.row(e)[0], sf.phase_.row(e)[1]);
      const std::complex<double> Fw = F * u0 * std::conj(uk);
      double *dst = c[buf.ComplexIndex(th, tk, tl)];
      switch (kind) {
        case 0:
          dst[0] = Fw.real();
          dst[1] = -s * Fw.imag();
          break;
        case 1:
          dst[0] = F2;
          break;
        case 2:
          dst[0] = q * Fw.real();
          dst[1] = -s * q * Fw.imag();
          break;
        case 3:
          dst[0] = q;
          break;
        default:
          break;
      }
    }
  }
}

// The coefficients of a list that gives F(h) and F(-h) each (structure
// factors computed with anomalous scattering, where F(-h) is not
// conj F(h)). The map is the real part of (1/V) sum over the whole sphere
// of C(h) e^(-2 pi i h.x), C being what the kind makes of F (F, |F|^2,
// q F or q, as in StoreCoefficients). Pairing h with -h, that is the
// Hermitian synthesis of G(h) = (C(h) + conj C(-h)) / 2, so the one
// complex-to-real transform serves: the slot of h (first index not
// negative) receives conj G(h) = (conj C(h) + C(-h)) / 2. The buffer
// collects conj C(h) from the equivalents h' = h, a second array C(-h)
// from the equivalents h' = -h; where the list gives only one of the two,
// that one stands alone, which is Friedel's law for that pair. Every
// equivalent is written as itself: the Friedel mark adds nothing here.
// Each slot is assigned, not summed, as in StoreCoefficients.
class BothSides {
 public:
  explicit BothSides(FftBuffer &buf)
      : buf_(buf), count_((size_t)buf.nz_ * buf.ny_ * buf.half_) {
    minus_ = fftw_alloc_complex(count_);
    seen_ = static_cast<unsigned char *>(std::calloc(count_, 1));
  }
  ~BothSides() {
    if (minus_) fftw_free(minus_);
    std::free(seen_);
  }
  BothSides(const BothSides &) = delete;
  BothSides &operator=(const BothSides &) = delete;

  bool ok() const { return minus_ && seen_; }

  void Store(const StructureFactor &sf, int kind, double order, double D) {
    const int hx = buf_.nx_ / 2 - 1, hy = buf_.ny_ / 2 - 1, hz = buf_.nz_ / 2 - 1;
    const unsigned long rows = sf.equiv_.rows();
    if (rows == 0 || sf.equiv_.width_ != 3 || sf.phase_.rows() < rows) return;
    if (kind < 0 || kind > 3) return;
    fftw_complex *c = buf_.complex();
    const std::complex<double> F(sf.F_[0], sf.F_[1]);
    const double F2 = std::norm(F);
    const std::complex<double> u0(sf.phase_.row(0)[0], sf.phase_.row(0)[1]);
    const double q = (kind == 2 || kind == 3) ? std::pow(F2, order / 2.0) / D : 0.0;
    for (unsigned long e = 0; e < rows; e++) {
      const int *h = sf.equiv_.row(e);
      if (std::abs(h[0]) > hx || std::abs(h[1]) > hy || std::abs(h[2]) > hz) continue;
      const std::complex<double> uk(sf.phase_.row(e)[0], sf.phase_.row(e)[1]);
      const std::complex<double> Fw = F * u0 * std::conj(uk);
      const std::complex<double> C = kind == 0   ? Fw
                                     : kind == 1 ? std::complex<double>(F2, 0.0)
                                     : kind == 2 ? q * Fw
                                                 : std::complex<double>(q, 0.0);
      if (h[0] >= 0) {
        const size_t at = buf_.ComplexIndex(h[0], h[1], h[2]);
        c[at][0] = C.real();
        c[at][1] = -C.imag();
        seen_[at] |= kPlus;
      }
      if (h[0] <= 0) {
        const size_t at = buf_.ComplexIndex(-h[0], -h[1], -h[2]);
        minus_[at][0] = C.real();
        minus_[at][1] = C.imag();
        seen_[at] |= kMinus;
      }
    }
  }

  // Puts conj G into the buffer wherever the list gave the minus side.
  void Merge() {
    fftw_complex *c = buf_.complex();
    for (size_t i = 0; i < count_; i++) {
      if (!(seen_[i] & kMinus)) continue;
      if (seen_[i] & kPlus) {
        c[i][0] = 0.5 * (c[i][0] + minus_[i][0]);
        c[i][1] = 0.5 * (c[i][1] + minus_[i][1]);
      } else {
        c[i][0] = minus_[i][0];
        c[i][1] = minus_[i][1];
      }
    }
  }

 private:
  enum : unsigned char { kPlus = 1, kMinus = 2 };
  FftBuffer &buf_;
  const size_t count_;
  fftw_complex *minus_ = nullptr;
  unsigned char *seen_ = nullptr;
};

// Asks for the order n of a sharpened map through the input hook (kind 2:
// default 1, kind 3: default 2) and returns the divisor: f000^n for kind 2,
// f000^(n-1) for kind 3, 1 for the other kinds.
inline double AskOrder(int kind, double f000, double &order) {
  if (kind == 2) {
    order = 1.0;
    IO::scanf("Order n of |F|^n * F", "%lf", &order);
    return std::pow(f000, order);
  }
  if (kind == 3) {
    order = 2.0;
    IO::scanf("Order n of |F|^n", "%lf", &order);
    return std::pow(f000, order - 1.0);
  }
  return 1.0;
}

}  // namespace fouriergrid
