// Reading the native structure file: the blocks of a phase's objects, its
// crystal shape, drawing range and cutoff planes, bond specifications,
// per-site looks, vectors, lattice planes and 2D sections.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "NativeCodes.h"
#include "NativeReader.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"

// ---------------------------------------------------------------- object blocks

void NativeReader::ReadShape() {
  Crystal &phase = Current();
  char line[kLineSize];
  const long start = std::ftell(f_);
  const char *what = "the crystal shape (SHAPE)";
  while (SectionLine(line, what, start) && Numbers(line, "nnnnnnnnnnn", what)) {
    int number = 1, flag = 0, c[4] = {0, 0, 0, 0}, label = 0;
    double h[4];
    int n = Row(line, what, true, number, h[0], h[1], h[2], h[3], flag, c[0], c[1], c[2], c[3],
                label);
    if (n < 0) return;
    if (n >= 1 && number == 0) {
      if (n >= 10)
        for (int k = 0; k < 4; k++) phase.formColour_[k] = Byte(c[k]);
      break;
    }
    // A form row gives its indices, distance, flag and colour, and may
    // give whether its label is shown: a row of fewer or more words is
    // damage, not a form without its looks (such a row was passed over).
    if (!RowWordCount(line, 10, 11, what, "the row of form " + std::to_string(number))) return;
    Form *form = new Form;
    for (int k = 0; k < 3; k++) form->hkl_[k] = h[k];
    form->dist_ = h[3];
    for (int k = 0; k < 4; k++) form->colour_[k] = Byte(c[k]);
    form->flags_ = (flag ? HKLPlane::EQUIVALENTS : 0) | (n >= 11 && label ? HKLPlane::LABEL_SHOWN : 0);
    phase.forms_.add(form);
  }
}

void NativeReader::ReadBound() {
  Crystal &phase = Current();
  char line[kLineSize];
  NextLine(line);
  if (!Numbers(line, "nnnnnn", "the drawing range (BOUND)") ||
      !RowWordCount(line, 6, 6, "the drawing range (BOUND)", "the row of the range"))
    return;
  float *r = phase.range_;
  if (Row(line, "the drawing range (BOUND)", true, r[0], r[1], r[2], r[3], r[4], r[5]) < 0) return;
  const long start = std::ftell(f_);
  while (SectionLine(line, "the cutoff planes (BOUND)", start) &&
         Numbers(line, "nnnnnn", "the cutoff planes (BOUND)")) {
    int number = 0, flag = 0;
    float h[4];
    int n = Row(line, "the cutoff planes (BOUND)", true, number, h[0], h[1], h[2], h[3], flag);
    if (n < 0) return;
    if (n < 1 || number == 0) break;
    // The indices and distance, and whether the plane is repeated by the
    // symmetry: a row cut before them ended the list, and the planes after
    // it were lost.
    if (!RowWordCount(line, 5, 6, "the cutoff planes (BOUND)", "the row of plane " + std::to_string(number))) return;
    Slice *plane = new Slice;
    for (int k = 0; k < 3; k++) plane->hkl_[k] = h[k];
    plane->w_ = h[3];
    // The file holds the plane's distance; the symmetry expansion places
    // the plane from it.
    plane->dist_ = h[3];
    plane->flags_ = (n >= 6 && flag) ? HKLPlane::EQUIVALENTS : 0;
    phase.cutPlanes_.add(plane);
  }
}

void NativeReader::ReadBondSpecs(BondSpec::LineForm form) {
  Crystal &phase = Current();
  char line[kLineSize];
  // The closing line (number 0) makes no specification.
  const long start = std::ftell(f_);
  const char *what = "the bond specifications (SBOND)";
  // The whole numbers of each form are whole words too: "1.5" is none.
  // (Files of the old form may hold rows of the current one, which the old
  // form reads as far as it goes: its fifth and eighth words may hold any
  // number.)
  const char *kinds = form == BondSpec::LineForm::BEFORE_2_10 ? "iwwnniini" : "iwwnniiiiinniii";
  // (a row of more words is named as such first: a name with a blank in
  // it moves every value after it)
  while (SectionLine(line, what, start) &&
         RowWords(line, 15, what,
                  "the row of specification " + std::to_string(phase.bondSpecs_.size() + 1)) &&
         Numbers(line, kinds, what)) {
    BondSpec *spec = BondSpec::FromLine(line, form);
    if (!spec) break;
    phase.bondSpecs_.add(spec);
  }
}

void NativeReader::ReadSiteLooks() {
  Crystal &phase = Current();
  char line[kLineSize];
  const long start = std::ftell(f_);
  const char *what = "the looks of the sites (SITET)";
  while (SectionLine(line, what, start) && Numbers(line, "nwnnnnnnnnn", what)) {
    int number = 0, c[7], label = 0;
    char name[kLineSize];
    float radius = 0.0f;
    int n = RowOfWords(line, what, true, 11,
                       [&] { return "the row of site " + std::to_string(number); }, number,
                       native::NameField{name, sizeof name}, radius, c[0], c[1], c[2], c[3], c[4],
                       c[5], c[6], label);
    if (n < 0) return;
    // (a row of fewer words ended the list, and the looks of the sites
    // after it were lost)
    if (n >= 1 && number != 0 &&
        !RowWordCount(line, 11, 11, what, "the row of site " + std::to_string(number)))
      return;
    if (n < 11 || number == 0) break;
    if (number < 1 || static_cast<unsigned long>(number) > phase.sites_.size()) continue;
    XSite &site = *phase.sites_[number - 1];
    site.radius_ = radius;
    for (int k = 0; k < 3; k++) site.colour_[k] = Byte(c[k]);
    for (int k = 0; k < 4; k++) site.polyColour_[k] = Byte(c[3 + k]);
    site.flags_ |= XSite::OWN_LOOK;
    if (label) site.flags_ |= XSite::LABEL_SHOWN;
  }
}

void NativeReader::ReadVectors() {
  Crystal &phase = Current();
  const float *abc = phase.cell_.cellParam_;
  char line[kLineSize];
  const long start = std::ftell(f_);
  const char *what = "the vectors (VECTR)";
  while (SectionLine(line, what, start) && Numbers(line, "nnnnn", what)) {
    int number = 0, polar = 0;
    float v[3];
    int n = Row(line, what, true, number, v[0], v[1], v[2], polar);
    if (n < 0) return;
    if (n < 1 || number == 0) break;
    if (!RowWordCount(line, 4, 5, what, "the row of vector " + std::to_string(number))) return;
    AtomArrow *arrow = new AtomArrow;
    for (int k = 0; k < 3 && k + 1 < n; k++) arrow->comp_[k] = abc[k] != 0.0f ? v[k] / abc[k] : v[k];
    if (n >= 5 && polar) arrow->flags_ |= AtomArrow::POLAR;
    phase.arrows_.add(arrow);
    bool blockOver = false;
    while (SectionLine(line, what, start) && Numbers(line, "nnnnn", what)) {
      int row[5];
      int m = Row(line, what, true, row[0], row[1], row[2], row[3], row[4]);
      if (m < 0) return;
      if (m < 1) {
        blockOver = true;
        break;
      }
      if (row[0] < 1) break;
      // (a row cut short ended the vector's rows, and the rest were read
      // as vectors)
      if (!RowWordCount(line, 5, 5, what, "an atom row of vector " + std::to_string(number))) return;
      if (row[1] == 0)
        arrow->siteIds_.push_back(row[0]);
      else
        arrow->atomRows_.add(row);
    }
    if (blockOver || failed_) break;
  }
}

void NativeReader::ReadVectorLooks() {
  Crystal &phase = Current();
  char line[kLineSize];
  const long start = std::ftell(f_);
  const char *what = "the looks of the vectors (VECTT)";
  while (SectionLine(line, what, start) && Numbers(line, "nnnnnn", what)) {
    int number = 0, c[3] = {0, 0, 0}, style = 0;
    float radius = 0.0f;
    int n = Row(line, what, true, number, radius, c[0], c[1], c[2], style);
    if (n < 0) return;
    if (n < 1 || number < 1) break;
    if (!RowWords(line, 6, what, "the row of vector " + std::to_string(number))) return;
    if (static_cast<unsigned long>(number) > phase.arrows_.size()) continue;
    AtomArrow &a = *phase.arrows_[number - 1];
    if (n >= 2) a.radius_ = radius;
    for (int k = 0; k < 3; k++)
      if (n >= 3 + k) a.colour_[k] = Byte(c[k]);
    a.colour_[3] = 255;
    if (n >= 6)
      a.flags_ = static_cast<unsigned short>((a.flags_ & ~native::kArrowPlacementBits) |
                                             (style & native::kArrowPlacementBits));
  }
}

void NativeReader::ReadLatticePlanes() {
  char line[kLineSize];
  const long start = std::ftell(f_);
  const char *what = "the lattice planes (SPLAN)";
  while (SectionLine(line, what, start) && Numbers(line, "nnnnnnnnnn", what)) {
    int number = 0, c[4] = {255, 255, 255, 255}, symmetry = 0;
    double h[4] = {1, 0, 0, 1};
    int n = Row(line, what, true, number, h[0], h[1], h[2], h[3], c[0], c[1], c[2], c[3],
                symmetry);
    if (n < 0) return;
    if (n < 1 || number == 0) break;
    if (!RowWordCount(line, 9, 10, what, "the row of plane " + std::to_string(number))) return;
    const unsigned char colour[4] = {Byte(c[0]), Byte(c[1]), Byte(c[2]), Byte(c[3])};
    AddPlane(h, colour);
    // A tenth value 1 repeats the plane by the symmetry operations.
    if (n == 10 && symmetry) Current().planes_.back()->flags_ = HKLPlane::EQUIVALENTS;
  }
}

void NativeReader::AddPlane(const double hkld[4], const unsigned char colour[4]) {
  Slice *plane = new Slice;
  for (int k = 0; k < 3; k++) plane->hkl_[k] = hkld[k];
  plane->w_ = hkld[3];
  // The file holds the plane's distance; the symmetry expansion places the
  // plane from it.
  plane->dist_ = hkld[3];
  for (int k = 0; k < 4; k++) plane->colour_[k] = colour[k];
  plane->flags_ = 0;
  Current().planes_.add(plane);
}

void NativeReader::ReadSections() {
  // The two-dimensional sections of the 2D window, each with its settings
  // for the phase being read. A section cut short makes the file
  // unreadable; one before any phase is read through and dropped.
  char line[kLineSize];
  const long start = std::ftell(f_);
  const char *const what = "the 2D sections (PLN2D)";
  while (SectionLine(line, what, start, current_ != nullptr) &&
         Numbers(line, "nnnnnnnnnn", what, current_ != nullptr)) {
    int number = 0;
    double hkl[3] = {1, 0, 0}, dist = 0, dist2 = 0;
    unsigned char colour[4] = {255, 255, 255, 255};
    const int n = Row(line, what, current_ != nullptr, number, hkl[0], hkl[1], hkl[2], dist, dist2,
                      colour[0], colour[1], colour[2], colour[3]);
    if (n < 0) return;
    if (n < 1 || number == 0) break;
    ObjContainer<SliceProp> p(new SliceProp);
    float g[6];
    double c[4];
    // The settings of the section follow, line breaks not counting.
    const bool own = current_ != nullptr;
    bool ok = StreamValues(what, own, p->displayFlags_, p->contourFlags_, p->mode_,
                           p->displayValues2_[1], p->displayValues2_[0]) &&
              StreamValues(what, own, p->contourStep_, p->contourMin_, p->contourMax_, p->factor_,
                           p->base_, p->decades_[0], p->decades_[1], p->levelsPerDecade_) &&
              StreamValues(what, own, p->displayValues3_[0], p->displayValues3_[1],
                           p->displayValues3_[2], p->displayValue_) &&
              StreamValues(what, own, g[0], g[1], g[2], g[3], g[4], g[5]);
    if (ok) std::copy(g, g + 6, p->boxOrVectors_);
    ok = ok && StreamValues(what, own, c[0], c[1], c[2], g[0]);
    if (ok) std::copy(c, c + 3, p->centre_);
    ok = ok && StreamValues(what, own, p->displayValues4_[1], p->displayValues4_[2],
                            p->displayValues4_[3], p->displayValues4_[0]);
    for (int k = 0; k < 4 && ok; k++)
      ok = StreamValues(what, own, p->colours_[3 * k], p->colours_[3 * k + 1], p->colours_[3 * k + 2]);
    double view[4][4];
    for (int r = 0; r < 4 && ok; r++)
      ok = StreamValues(what, own, view[r][0], view[r][1], view[r][2], view[r][3]);
    if (failed_) return;
    if (!ok) return SectionCut(what, start, own);
    // (blanks and line breaks after the settings pass over to the next row)
    int next;
    while ((next = std::fgetc(f_)) != EOF && std::isspace(next)) {
    }
    if (next != EOF) std::ungetc(next, f_);
    if (!current_) continue;
    for (int r = 0; r < 4; r++)
      for (int k = 0; k < 4; k++) p->view_(r, k) = view[r][k];
    p->phase_ = static_cast<int>(scene_.phases_.size()) - 1;
    p->distance2_ = dist2;
    Slice *s = new Slice;
    std::copy(hkl, hkl + 3, s->hkl_);
    s->dist_ = dist;
    std::copy(colour, colour + 4, s->colour_);
    s->props_.set(p.get());
    scene_.slices_.add(s);
    sectionNumbers_.push_back(number);
  }
}

void NativeReader::OrderSections() {
  // Only numbers that name distinct places of the list reorder it; a file
  // whose numbers do not keeps the order it lists the sections in.
  std::vector<Object *> &list = scene_.slices_.v;
  const size_t n = list.size();
  if (sectionNumbers_.size() != n) return;
  std::vector<Object *> ordered(n, nullptr);
  for (size_t i = 0; i < n; i++) {
    const long k = sectionNumbers_[i];
    if (k < 1 || static_cast<size_t>(k) > n || ordered[k - 1]) return;
    ordered[k - 1] = list[i];
  }
  list.swap(ordered);
}
