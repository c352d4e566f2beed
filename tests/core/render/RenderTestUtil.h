// Scenes for the drawing tests: a display style with plain values, and
// rock salt built over a chosen range.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/ModelFixtures.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/BuildTestUtil.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneTestUtil.h"
#include "core/util/IO.h"

namespace rendertest {

// Light 0 alone, white diffuse from the viewer, no ambient or specular
// light: a surface facing the viewer shows colour * (1 + 0.2) (the light
// model's default ambient of 0.2 on a colour-material surface).
inline void PlainStyle(XStyle &s) {
  s.flags_ = XStyle::ShowModel | XStyle::ShowShape;
  s.modelKind_ = 0;
  s.sphereSlices_ = 24;
  s.sphereStacks_ = 24;
  s.cylinderSlices_ = 12;
  s.cylinderStacks_ = 1;
  s.bondStyle_ = 0;
  s.bondRadius_ = 0.3f;
  s.bondLineWidth_ = 1.0f;
  const unsigned char grey[4] = {128, 128, 128, 255};
  std::memcpy(s.bondColour_, grey, 4);
  s.cellMode_ = 1;
  s.cellLineWidth_ = 1.0f;
  const unsigned char black[4] = {0, 0, 0, 255};
  std::memcpy(s.cellColour_, black, 4);
  s.outlineWidth_ = 1.0f;
  s.labelSize_ = 20.0f;
  s.ellipsoidProbability_ = 50;
  s.polyhedronStyle_ = 1;
  s.polyEdgeWidth_ = 1.0f;
  s.compassMode_ = 0;
  const unsigned char white[4] = {255, 255, 255, 255};
  std::memcpy(s.background_, white, 4);
  for (XStyle::Material *m : {&s.atomMaterial_, &s.bondMaterial_, &s.polyMaterial_,
                              &s.planeMaterial_, &s.shapeMaterial_, &s.surfaceMaterial_}) {
    std::memset(m->specular_, 0, 4);
    m->shininess_ = 10.0f;
  }
  for (int k = 0; k < 4; k++) {
    Light &l = s.lights_[k];
    std::memset(l.ambient_, 0, 3);
    std::memset(l.specular_, 0, 3);
    std::memset(l.diffuse_, k == 0 ? 255 : 0, 3);
  }
}

// Rock salt (a = 5.64 angstrom, Fm-3m) over `range` (x min, x max, ...),
// Na-Cl bonds up to 3 angstrom, octahedra around Na; Na red
// (radius 1.0), Cl green (radius 1.6).
inline Crystal *RockSalt(const float *range, int boundaryMode = 1) {
  Crystal *phase = new Crystal(3);
  const float cell[6] = {5.64f, 5.64f, 5.64f, 90, 90, 90};
  buildtest::SetCellAndGroup(*phase, cell, 225);
  for (int k = 0; k < 6; k++) phase->range_[k] = range[k];
  XSite *na = MakeSite("Na1", "Na", 0, 0, 0);
  XSite *cl = MakeSite("Cl1", "Cl", 0.5f, 0.5f, 0.5f);
  const unsigned char red[4] = {200, 0, 0, 255}, green[4] = {0, 160, 0, 255};
  std::memcpy(na->colour_, red, 4);
  std::memcpy(cl->colour_, green, 4);
  const unsigned char poly[4] = {0, 0, 200, 128};
  std::memcpy(na->polyColour_, poly, 4);
  na->radius_ = 1.0f;
  cl->radius_ = 1.6f;
  na->flags_ |= XSite::FORMS_POLY;
  phase->sites_.add(na);
  phase->sites_.add(cl);
  // Boundary mode 1 adds the Cl partners of the Na atoms inside the range,
  // so that every Na is fully coordinated; mode 0 keeps to the range.
  phase->bondSpecs_.add(
      buildtest::Spec("Na", "Cl", 3.0f, 0, boundaryMode, BondSpec::SHOW_POLY));
  for (unsigned long s = 0; s < phase->bondSpecs_.size(); s++) {
    BondSpec &spec = *phase->bondSpecs_[s];
    spec.style_ = 0;
    spec.radius_ = 0.3f;
    spec.width_ = 1.0f;
    const unsigned char grey[4] = {128, 128, 128, 255};
    std::memcpy(spec.colour_, grey, 4);
  }
  return phase;
}

// Pixels of which some channel differs by more than `threshold`.
inline double FractionDifferent(const std::vector<unsigned char> &a,
                                const std::vector<unsigned char> &b, int threshold) {
  long n = 0, all = 0;
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4, all++)
    for (int c = 0; c < 3; c++)
      if (std::abs(a[i + c] - b[i + c]) > threshold) {
        n++;
        break;
      }
  return all ? static_cast<double>(n) / all : 0.0;
}

// The default style the program ships, ball-and-stick.
inline void ShippedStyle(XStyle &style) {
  FILE *f = std::fopen((std::string(NORIX_DATA_DIR) + "style.ini").c_str(), "r");
  ASSERT_NE(f, nullptr);
  style.read_style(f);
  std::fclose(f);
  style.flags_ |= XStyle::ShowModel;
  style.modelKind_ = 0;
}

}  // namespace rendertest
