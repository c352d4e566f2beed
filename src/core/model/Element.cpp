// Element types and the element table "elements.ini".
#include "core/model/Element.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "core/model/ModelDefaults.h"
#include "core/model/XSite.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"

ObjVector<ElementData> Element::dPar;

Element::Element()
    : number_(0), symbol_{}, radius_(0.0f), ab_{}, c_(0.0), bc_(0.0),
      extra_(0.0), colour_{}, polyColour_{}, flags_(XSite::SHOWN | XSite::POLY_SHOWN) {}

Element::Element(const char *symbol) : Element() {
  SetProperty(symbol, ModelDefaults::RadiiType(), ModelDefaults::PolyhedronOpacity());
}

Element *Element::Clone(unsigned) { return new Element(*this); }

void Element::SetProperty(const char *symbol, int radiiType, unsigned char alpha) {
  // Element symbols are one or two letters, "Fe" style, whatever the case
  // of the text they came from.
  std::memset(symbol_, 0, sizeof symbol_);
  if (symbol && symbol[0]) {
    symbol_[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[0])));
    symbol_[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[1])));
  }
  polyColour_[3] = alpha;
  if (dPar.empty()) return;  // no table loaded: nothing to take values from

  const ElementData *fallback = dPar.back();
  radius_ = fallback->rAtomic_;
  std::memcpy(colour_, fallback->colour_, 3);
  std::memcpy(polyColour_, fallback->colour_, 3);

  for (unsigned long i = 0; i < dPar.size(); i++) {
    const ElementData *row = dPar[i];
    if (std::strcmp(row->symbol_, symbol_) != 0) continue;
    number_ = row->number_;
    std::memcpy(colour_, row->colour_, 3);
    std::memcpy(polyColour_, row->colour_, 3);
    switch (radiiType) {
      case 0: radius_ = row->rAtomic_; break;
      case 1: radius_ = row->rIonic_; break;
      case 2: radius_ = row->rVdw_; break;
      default: break;  // an unknown radii type keeps the fallback radius
    }
    return;
  }
}

ElementData *Element::GetData(int number) {
  if (dPar.empty()) return nullptr;
  for (unsigned long i = 0; i < dPar.size(); i++)
    if (dPar[i]->number_ == number) return dPar[i];
  return dPar.back();
}

// A colour component given as a fraction 0..1, stored as a byte by
// truncating component x 255. Values outside 0..1 are held at the ends.
static unsigned char ColourByte(float x) {
  if (!(x > 0.0f)) return 0;  // also NaN
  if (x >= 1.0f) return 255;
  return static_cast<unsigned char>(x * 255.0f);
}

int Element::loadDefPar() {
  std::string path = progvar + "elements.ini";
  FILE *file = std::fopen(path.c_str(), "r");
  if (!file) {
    IO::PrintError("The file (%s) was not opened.\n", path.c_str());
    return 0;
  }
  // Each line: Z, symbol, atomic, van der Waals and ionic radius (angstrom),
  // red, green, blue (0..1). Anything else (comments, blank lines, broken
  // rows) does not give all eight values and is passed over.
  char line[128];
  char word[128];
  while (more_lines(file)) {
    get_line(line, sizeof line, file);
    int z;
    float ra, rv, ri, rgb[3];
    if (std::sscanf(line, "%d %127s %f %f %f %f %f %f", &z, word, &ra, &rv, &ri,
                    &rgb[0], &rgb[1], &rgb[2]) != 8)
      continue;
    if (!std::isfinite(ra) || !std::isfinite(rv) || !std::isfinite(ri)) continue;
    ElementData *row = new ElementData;
    row->number_ = z;
    row->rAtomic_ = ra;
    row->rVdw_ = rv;
    row->rIonic_ = ri;
    for (int k = 0; k < 3; k++) row->colour_[k] = ColourByte(rgb[k]);
    row->colour_[3] = 255;
    size_t n = std::strlen(word);  // at most two letters are kept
    std::memcpy(row->symbol_, word, n < 2 ? n : 2);
    row->symbol_[n < 2 ? n : 2] = '\0';
    dPar.add(row);
  }
  std::fclose(file);
  return 1;
}
