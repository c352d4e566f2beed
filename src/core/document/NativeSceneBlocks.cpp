// Reading the native structure file: the blocks of the scene, its atom
// types, the source of the powder pattern and the view.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "NativeReader.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCond.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"

// ---------------------------------------------------------------- scene blocks

void NativeReader::ReadAtomTypes() {
  char line[kLineSize];
  const long start = std::ftell(f_);
  const char *what = "the atom types (ATOMT)";
  while (SectionLine(line, what, start, false) && Numbers(line, "nwnnnnnnnn", what, false)) {
    int number = 0, c[7] = {0, 0, 0, 0, 0, 0, 0};
    char word[kLineSize] = "", symbol[sizeof(Element::symbol_)] = "";
    float radius = 0.0f;
    int n = std::sscanf(line, "%d %255s %f %d %d %d %d %d %d %d", &number, word, &radius, &c[0],
                        &c[1], &c[2], &c[3], &c[4], &c[5], &c[6]);
    if (n < 1 || number == 0) break;
    CopyName(symbol, sizeof symbol, word);
    Element *type = new Element(symbol);
    std::memset(type->symbol_, 0, sizeof type->symbol_);
    std::memcpy(type->symbol_, symbol, std::strlen(symbol));
    if (n >= 3) type->radius_ = radius;
    for (int k = 0; k < 3; k++)
      if (n >= 4 + k) type->colour_[k] = Byte(c[k]);
    for (int k = 0; k < 4; k++)
      if (n >= 7 + k) type->polyColour_[k] = Byte(c[3 + k]);
    scene_.atomTypes_.add(type);
  }
}

// "POWDW n", then n lines of a wavelength (angstrom) and its relative
// intensity: the powder pattern's source. The document gets a powder data set
// when it has none; a count outside 1 .. 256 or a line without two positive
// finite numbers leaves the source as it was.
void NativeReader::ReadPowderWavelengths(const char *keywordLine) {
  int count = 0;
  const char *what = "the powder source (POWDW)";
  if (!Numbers(keywordLine, "wn", what, false)) return;
  if (std::sscanf(keywordLine, "%*s %d", &count) != 1 || count < 1 || count > 256) return;
  std::vector<double> wavelengths, intensities;
  char line[kLineSize];
  for (int i = 0; i < count; i++) {
    double w = 0.0, r = 0.0;
    if (!NextLine(line) || !Numbers(line, "nn", what, false) ||
        std::sscanf(line, "%lf %lf", &w, &r) != 2)
      return;
    if (!std::isfinite(w) || !std::isfinite(r) || w <= 0.0 || r < 0.0) return;
    wavelengths.push_back(w);
    intensities.push_back(r);
  }
  if (scene_.dataSets_.empty()) {
    DataSet *set = new DataSet;
    set->CreateExpCond(0);
    set->CreateObsData(0);
    scene_.dataSets_.add(set);
  }
  DataSet &set = *scene_.dataSets_[0];
  if (!set.expCond_.get()) set.CreateExpCond(0);
  set.expCond_->wavelengths_ = wavelengths;
  set.expCond_->intensities_ = intensities;
}

void NativeReader::ReadView() {
  MatrixD &v = scene_.view_;
  const char *what = "the view (SCENE)";
  double x;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) {
      if (!StreamNumber(x, what, false)) return;
      v(r, c) = x;
    }
  float *rest[4] = {&scene_.translation_[0], &scene_.translation_[1], &scene_.viewSpare_,
                    &scene_.zoom_};
  for (float *value : rest) {
    if (!StreamNumber(x, what, false)) return;
    *value = static_cast<float>(x);
  }
}
