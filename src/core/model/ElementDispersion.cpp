// Anomalous-dispersion corrections from the per-element tables
// "elements/NN.txt" (NN: atomic number, at least two digits).
//
// A table is a header followed by rows of eight numbers: photon energy
// (keV), f1, f2 and five further columns of which the sixth is the total
// mass attenuation coefficient mu/rho (cm^2/g). f1 = Z + f' without the
// relativistic correction frel and the nuclear Thomson term fNT, which the
// header gives in the lines
//   "... Relativistic correction estimate frel ... = <x>, <frel>"
//   "... Nuclear Thomson correction fNT ... = <fNT>"
// followed by two more header lines.
#include <cmath>
#include <cstring>
#include <string>

#include "core/model/Element.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"

namespace {

const int kLine = 120;
const double kHcKeVNm = 1.23984244;  // photon energy (keV) x wavelength (nm)

struct Row {
  double e, f1, f2, mu;
};

// A table row: eight finite numbers. Other lines are passed over.
bool ReadRow(const char *line, Row &row) {
  double v[8];
  if (std::sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3],
                  &v[4], &v[5], &v[6], &v[7]) != 8)
    return false;
  for (double x : v)
    if (!std::isfinite(x)) return false;
  row = Row{v[0], v[1], v[2], v[5]};
  return true;
}

}  // namespace

int Element::GetXrayDispersionCoefficient(float *out, float lambda) const {
  char symbol[sizeof symbol_ + 1];
  std::memcpy(symbol, symbol_, sizeof symbol_);
  symbol[sizeof symbol_] = '\0';

  out[0] = out[1] = out[2] = 0.0f;
  std::string path;
  IO::Sprintf(path, "%selements/%02d.txt", progvar.c_str(), number_);
  const double energy = kHcKeVNm / lambda;
  FILE *file = (lambda > 0.0f && std::isfinite(energy)) ? std::fopen(path.c_str(), "r")
                                                        : nullptr;
  if (!file) {
    IO::Printf("%4s:%12.5E, %12.5E, %12.5E\n", symbol, 0.0, 0.0, 0.0);
    return 0;
  }

  // Header: the two corrections, then two more lines.
  char line[kLine];
  double frel = 0.0, fNT = 0.0;
  while (more_lines(file)) {
    get_line(line, kLine, file);
    const char *eq = std::strchr(line, '=');
    if (std::strstr(line, "Relativistic correction estimate frel") && eq) {
      double first, second;
      if (std::sscanf(eq + 1, "%lf,%lf", &first, &second) == 2 && std::isfinite(second))
        frel = second;
    } else if (std::strstr(line, "Nuclear Thomson correction fNT") && eq) {
      double v;
      if (std::sscanf(eq + 1, "%lf", &v) == 1 && std::isfinite(v)) fNT = v;
      get_line(line, kLine, file);
      get_line(line, kLine, file);
      break;
    }
  }

  // The last row below the energy and the first at or above it. The rows are
  // expected in increasing energy; whatever their order, lower.e < energy <=
  // upper.e holds for the pair found, so the interpolation never divides by
  // zero.
  Row lower{}, upper{}, row{};
  bool haveLower = false, haveUpper = false;
  while (more_lines(file)) {
    get_line(line, kLine, file);
    if (!ReadRow(line, row)) continue;
    if (row.e < energy) {
      lower = row;
      haveLower = true;
    } else {
      upper = row;
      haveUpper = true;
      break;
    }
  }
  std::fclose(file);

  if (!haveLower && !haveUpper) {  // a table without rows
    IO::Printf("%4s:%12.5E, %12.5E, %12.5E\n", symbol, 0.0, 0.0, 0.0);
    return 0;
  }

  // Outside the table's range there is no second row to interpolate with:
  // the nearest row is used as it is, and the output says so.
  double f1, f2, mu;
  const char *clamped = nullptr;
  double edgeEnergy = 0.0;
  if (haveLower && haveUpper) {
    double t = (energy - lower.e) / (upper.e - lower.e);
    f1 = lower.f1 + t * (upper.f1 - lower.f1);
    f2 = lower.f2 + t * (upper.f2 - lower.f2);
    mu = lower.mu + t * (upper.mu - lower.mu);
  } else {
    const Row &only = haveLower ? lower : upper;
    f1 = only.f1;
    f2 = only.f2;
    mu = only.mu;
    // The wavelength comes as a float: an energy within its precision of
    // the end row is on the row, not outside the table.
    if (std::fabs(only.e - energy) > 1e-6 * std::fabs(only.e)) {
      clamped = haveLower ? "above" : "below";
      edgeEnergy = only.e;
    }
  }
  const double fp = f1 + (frel - number_);

  IO::Printf("%4s:%13.5E, %13.5E, %13.5E, %13.5E\n", symbol, fp, f2, fNT, mu);
  if (clamped)
    IO::Printf("%4s  (%g keV is %s the range of the table: the values at %g keV are used)\n",
               " ", energy, clamped, edgeEnergy);
  out[0] = static_cast<float>(fp + fNT);
  out[1] = static_cast<float>(f2);
  out[2] = static_cast<float>(mu);
  return 1;
}

int Element::GetXrayDispersionCoefficient(float *, FILE *, int) const { return 0; }

int Element::GetXrayDispersionCoefficient(const ObjVector<Element> &elements,
                                          ArrVector<float> &table, float lambda,
                                          int first) {
  NX_ASSERT(first >= 0 && table.width_ >= 3);
  const unsigned long n = elements.size();
  const unsigned long need = static_cast<unsigned long>(first) + n;
  if (table.rows() < need) table.data_.resize(need * table.width_, 0.0f);

  if (lambda == 0.0f) {
    for (unsigned long i = 0; i < n; i++) {
      float *row = table.row(first + i);
      row[0] = row[1] = row[2] = 0.0f;
    }
    return 0;
  }
  IO::Printf("X-ray dispersion coefficients for λ = %f nm\n", lambda);
  IO::Printf("%4s   %-13s  %-13s  %-13s  %-13s\n", " ", "f'", "f''", "f_NT",
             "μ/ρ (cm^2/g)");
  for (unsigned long i = 0; i < n; i++)
    elements[i]->GetXrayDispersionCoefficient(table.row(first + i), lambda);
  IO::Printf("\n");
  return 0;
}
