// Conversions of single sites and site lists: a molecule's Cartesian
// coordinates into a cubic box, and the formal charge from an ion label.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <typeinfo>

#include "core/model/XSite.h"

void ConvertXYZ_to_FractionalCoordinate(ObjVector<XSite> &sites, float *cell) {
  float lo[3], hi[3];
  for (int k = 0; k < 3; k++) {
    lo[k] = std::numeric_limits<float>::max();
    hi[k] = -std::numeric_limits<float>::max();
  }
  for (unsigned long i = 0; i < sites.size(); i++)
    for (int k = 0; k < 3; k++) {
      const float x = sites[i]->xyz_[k];
      if (x < lo[k]) lo[k] = x;
      if (x > hi[k]) hi[k] = x;
    }
  float extent = 0.0f;
  for (int k = 0; k < 3; k++)
    if (hi[k] - lo[k] > extent) extent = hi[k] - lo[k];
  // The molecule fills 80 % of the box edge. A lone atom (or atoms all at
  // one point) has no extent to scale from and gets a fixed box.
  float edge = extent / 0.8f;
  if (!(edge > 0.0f) || !std::isfinite(edge)) edge = kLoneAtomBoxEdge;

  for (unsigned long i = 0; i < sites.size(); i++) {
    XSite *s = sites[i];
    // A copy, so that lists sharing the old site (earlier states of the
    // document) keep its Cartesian coordinates.
    XSite *c = typeid(*s) == typeid(XSite) ? new XSite(*s) : s->Clone(~0u);
    for (int k = 0; k < 3; k++) c->xyz_[k] = (s->xyz_[k] - (hi[k] + lo[k]) / 2.0f) / edge + 0.5f;
    sites.replace(i, c);
  }
  for (int k = 0; k < 3; k++) {
    cell[k] = edge;
    cell[k + 3] = 90.0f;
  }
}

void set_charge_from_label(XSite &site, const char *label) {
  if (!label) return;
  const char *p = std::strrchr(label, '+');
  if (!p) p = std::strrchr(label, '-');
  if (!p) return;
  // Only the digit right before the sign is read: "Fe3+" gives 3.
  // (The one digit itself, as "%f" from it would read it: the sign after it
  // ends the number.)
  float charge = 1.0f;
  if (p != label && std::isdigit(static_cast<unsigned char>(p[-1]))) charge = static_cast<float>(p[-1] - '0');
  if (*p == '-') charge = -charge;
  site.charge_ = charge;
}
