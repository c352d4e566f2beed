// Small builders shared by the model tests.
#pragma once

#include "core/model/BondRule.h"
#include "core/model/XSite.h"

inline XSite *MakeSite(const char *label, const char *symbol, float x, float y, float z) {
  XSite *s = new XSite;
  s->SetLabel(label);
  s->SetSymbol(symbol);
  s->xyz_[0] = x;
  s->xyz_[1] = y;
  s->xyz_[2] = z;
  return s;
}

inline BondSpec *MakeSpec(const char *a1, const char *a2, float maxLength) {
  BondSpec *s = new BondSpec;
  BondSpec::SetName(s->a1_, a1);
  BondSpec::SetName(s->a2_, a2);
  s->maxLength_ = maxLength;
  return s;
}

// Sets the cell matrices of a phase from row-major 3 x 3 arrays.
template <class Phase>
void SetCellMatrices(Phase &c, const double *c2o, const double *o2c) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      c.cell_.c2o_(i, j) = c2o[3 * i + j];
      c.cell_.o2c_(i, j) = o2c[3 * i + j];
    }
}
