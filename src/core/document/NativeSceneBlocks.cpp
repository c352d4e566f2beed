// Reading the native structure file: the blocks of the scene, its atom
// types, the source of the powder pattern and the view.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "NativeReader.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCond.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

// ---------------------------------------------------------------- scene blocks

void NativeReader::ReadAtomTypes() {
  char line[kLineSize];
  const long start = std::ftell(f_);
  const char *what = "the atom types (ATOMT)";
  atomTypesLine_ = LastLine();
  int expected = 1;
  while (SectionLine(line, what, start, false) && Numbers(line, "nwnnnnnnnn", what, false)) {
    int number = 0, c[7] = {0, 0, 0, 0, 0, 0, 0};
    char word[kLineSize] = "", symbol[sizeof(Element::symbol_)] = "";
    float radius = 0.0f;
    int n = std::sscanf(line, "%d %255s %f %d %d %d %d %d %d %d", &number, word, &radius, &c[0],
                        &c[1], &c[2], &c[3], &c[4], &c[5], &c[6]);
    if (n < 1 || number == 0) break;
    if (!RowWords(line, 10, what, "the row of type " + std::to_string(number), false)) return;
    // The writer numbers the types from 1 in their order: a number out of
    // that order is a row lost or moved.
    if (number != expected) {
      IO::SetLineProblem(LastLine(), "in %s, type %d stands where type %d belongs: a row is "
                         "missing or out of place.", what, number, expected);
      failed_ = true;
      return;
    }
    expected++;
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

void NativeReader::ReportMissingAtomTypes() const {
  if (atomTypesLine_ <= 0) return;
  // The writer lists the type of every symbol its sites have; a site whose
  // symbol has none gets a type with the element table's look.
  std::vector<std::string> missing;
  std::string first;
  for (unsigned long p = 0; p < scene_.phases_.size(); p++) {
    const Crystal &phase = *scene_.phases_[p];
    for (unsigned long i = 0; i < phase.sites_.size(); i++) {
      // Types carry the symbol as the build writes it: "Xx".
      char symbol[sizeof(Element::symbol_)] = "";
      CopyName(symbol, sizeof symbol, phase.sites_[i]->symbol_);
      if (!symbol[0]) continue;
      symbol[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[0])));
      symbol[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[1])));
      bool known = false;
      for (unsigned long t = 0; t < scene_.atomTypes_.size() && !known; t++)
        known = std::strcmp(scene_.atomTypes_[t]->symbol_, symbol) == 0;
      if (known || std::find(missing.begin(), missing.end(), symbol) != missing.end()) continue;
      if (missing.empty())
        IO::Sprintf(first, " (site %s of phase %lu)", phase.sites_[i]->label_, p + 1);
      missing.push_back(symbol);
    }
  }
  if (missing.empty()) return;
  std::string list = missing[0];
  for (size_t k = 1; k < missing.size(); k++) list += ", " + missing[k];
  IO::Printf("Line %ld: the atom types (ATOMT) hold no type for %s%s; the element table's look is "
             "taken for it.\n", atomTypesLine_, list.c_str(), first.c_str());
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
