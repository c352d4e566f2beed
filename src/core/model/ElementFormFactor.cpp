// X-ray form-factor coefficients and neutron scattering lengths from the
// coefficient file "asfdc".
//
// The file is a sequence of four-line records, one per species:
//   1  species (element symbol with an optional charge, "Fe3+"), a real
//      number kept in extra_, the atomic number
//   2  a1 a2 a3 a4 c b1 b2 b3 b4 bc   four-Gaussian fit and the coherent
//                                     neutron scattering length (fm)
//   3  a1 a2 a3 a4 a5 c b1 b2 b3 b4 b5  five-Gaussian fit
//   4  not read
// with f(s) = sum a_i exp(-b_i s^2) + c, s = sin(theta)/lambda (1/angstrom).
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "core/model/Element.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"

namespace {

const int kLine = 120;  // line buffer of the coefficient file

// The number of leading values of `line` that scanf reads as finite
// numbers, at most 11, stored into v.
int ReadNumbers(const char *line, double *v, int max) {
  int n = std::sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &v[0],
                      &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8],
                      &v[9], &v[10]);
  if (n < 0) n = 0;
  if (n > max) n = max;
  for (int i = 0; i < n; i++)
    if (!std::isfinite(v[i])) return i;
  return n;
}

// The element part of a species: its first two characters, or the first
// alone when the second is not a letter ("O2-" -> "O", "Fe3+" -> "Fe").
void ElementPart(const char *species, char *part) {
  part[0] = species[0];
  part[1] = std::isalpha(static_cast<unsigned char>(species[1])) ? species[1] : '\0';
  part[2] = '\0';
}

}  // namespace

int Element::SetFormFactor(FILE *file) {
  // Coefficients in the order of the file's lines; ab_ holds them in pairs.
  double a[5] = {0, 0, 0, 0, 0}, b[5] = {0, 0, 0, 0, 0};
  double c = 0.0, bc = 0.0;
  char applied[6] = "";  // species of the record in effect
  bool exact = false;

  // symbol_ is written by more than this class; read it as a terminated
  // copy.
  char symbol[sizeof symbol_ + 1];
  std::memcpy(symbol, symbol_, sizeof symbol_);
  symbol[sizeof symbol_] = '\0';

  std::rewind(file);
  char line1[kLine], line2[kLine], line3[kLine], line4[kLine];
  while (!exact && more_lines(file)) {
    get_line(line1, kLine, file);
    get_line(line2, kLine, file);
    get_line(line3, kLine, file);
    get_line(line4, kLine, file);

    char word[kLine];
    double extra;
    int z;
    if (std::sscanf(line1, "%119s %lf %d", word, &extra, &z) != 3) continue;
    char species[6];  // at most five characters are used
    size_t len = std::strlen(word);
    if (len > 5) len = 5;
    std::memcpy(species, word, len);
    species[len] = '\0';
    char part[3];
    ElementPart(species, part);
    if (z != number_ || !std::strstr(symbol, part)) continue;

    // A record applies only when its four-term line is complete.
    double v2[11];
    if (ReadNumbers(line2, v2, 10) < 10 || !std::isfinite(extra)) continue;
    for (int i = 0; i < 4; i++) {
      a[i] = v2[i];
      b[i] = v2[5 + i];
    }
    c = v2[4];
    bc = v2[9];
    a[4] = b[4] = 0.0;

    // The five-term line replaces these values one by one in the order
    // a1..a5, c, b1..b5 as far as it yields numbers. A line that falls
    // short of b4 is no five-term fit: a1 goes back to the four-term value
    // and b5 to 0. Without b5 the fifth Gaussian would be a stray constant,
    // so b5 is 0 whenever line 3 does not give all eleven values.
    double v3[11];
    int n = ReadNumbers(line3, v3, 11);
    double *order[11] = {&a[0], &a[1], &a[2], &a[3], &a[4], &c,
                         &b[0], &b[1], &b[2], &b[3], &b[4]};
    for (int i = 0; i < n; i++) *order[i] = v3[i];
    if (n < 10) a[0] = v2[0];
    if (n < 11) b[4] = 0.0;

    extra_ = extra;
    std::memcpy(applied, species, sizeof applied);
    exact = std::strcmp(species, symbol) == 0;
  }

  for (int i = 0; i < 5; i++) {
    ab_[2 * i] = a[i];
    ab_[2 * i + 1] = b[i];
  }
  c_ = c;
  bc_ = bc;

  const char *shown = applied[0] ? applied : symbol;
  IO::Printf("%4s:%10.6f %10.6f %10.6f %10.6f %10.6f %10.6f\n", shown, a[0], a[1],
             a[2], a[3], a[4], c);
  IO::Printf("%4s %10.6f %10.6f %10.6f %10.6f %10.6f %10.6f\n", " ", b[0], b[1], b[2],
             b[3], b[4], bc);
  return (applied[0] && !exact) ? 1 : 0;
}

int Element::GetFormFactor(ObjVector<Element> &elements) {
  std::string path = progvar + "asfdc";
  FILE *file = std::fopen(path.c_str(), "r");
  if (!file) {
    IO::PrintError("Failed to open (%s).\n", "asfdc");
    return -static_cast<int>(elements.size());
  }
  IO::Printf("%8s %-10s %-10s %-10s %-10s %-10s %-10s\n", " ", "a1", "a2", "a3", "a4",
             "a5", "c");
  IO::Printf("%8s %-10s %-10s %-10s %-10s %-10s %-10s\n", " ", "b1", "b2", "b3", "b4",
             "b5", "bc");
  for (unsigned long i = 0; i < elements.size(); i++) elements[i]->SetFormFactor(file);
  IO::Printf("\n");
  std::fclose(file);
  return 0;
}
