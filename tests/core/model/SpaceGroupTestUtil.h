// The shipped space-group tables for the unit-cell tests, and small helpers
// for building and comparing operators.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/math/Matrix4D.h"
#include "core/model/SpaceGroup.h"
#include "core/model/UnitCell.h"
#include "core/util/IO.h"

namespace sgtest {

// Loads data/spgro.dat, spgra.dat, wyckoff.dat and mspgr.dat unless the table
// already holds them (other tests of this program load small fixture tables).
inline bool LoadShippedTables() {
  static const _SpaceGroup *marker = nullptr;
  if (marker && !spaceGroup[0].empty() && spaceGroup[0][0] == marker &&
      spaceGroup[229].size() > 1)
    return true;
  const std::string saved = progvar;
  progvar = NORIX_DATA_DIR;
  _SpaceGroup::ClearTables();
  const bool ok = _SpaceGroup::LoadSpaceGroupStd();
  progvar = saved;
  marker = ok && !spaceGroup[0].empty() ? spaceGroup[0][0] : nullptr;
  return ok;
}

class WithTables : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(LoadShippedTables()); }
};

// A new 4 x 4 operator from "x,y,z" text, translation reduced.
inline Matrix4D *Op(const char *xyz) {
  Matrix4D *m = new Matrix4D;
  UnitCell::convertXYZ2Matrix_Q4(xyz, *m);
  ReduceTranslation(*m);
  return m;
}

// The xyz text of an operator, for messages.
inline std::string Text(const MatrixD &m) {
  std::string s;
  UnitCell::convertMatrix2String_xyz(m, s);
  return s;
}

// True when both lists hold the same operators (each element of one is
// equal to an element of the other, and the lengths agree).
inline bool SameSet(const ObjVector<MatrixD> &a, const ObjVector<MatrixD> &b) {
  if (a.size() != b.size()) return false;
  for (unsigned long i = 0; i < a.size(); i++) {
    bool found = false;
    for (unsigned long j = 0; j < b.size() && !found; j++) found = a[i]->IsEqualTo(*b[j]);
    if (!found) return false;
  }
  for (unsigned long j = 0; j < b.size(); j++) {
    bool found = false;
    for (unsigned long i = 0; i < a.size() && !found; i++) found = a[i]->IsEqualTo(*b[j]);
    if (!found) return false;
  }
  return true;
}

}  // namespace sgtest
