// The cell texts of the reflection tables: the format of every column, for
// records written by hand and for a list the library computes (rock salt,
// whose structure factors are checked against cctbx's numbers in
// tests/data/diffraction, written by tools/fixtures/make_sf_fixtures.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/diffraction/DiffractionTestUtil.h"
#include "core/diffraction/Reflection.h"
#include "core/diffraction/ReflectionPowder.h"
#include "gui/tables/ReflectionTableText.h"

namespace {

std::string Text(StructureFactor &record, ReflectionTableOwner *owner, unsigned row,
                 unsigned column) {
  wxVariant v;
  ReflectionTableGetValue(&record, owner, v, row, column);
  return std::string(v.GetString().utf8_str());
}

// A reflection (h k l) with `m` equivalents (the own indices first).
void SetIndices(StructureFactor &r, int h, int k, int l, int m) {
  r.equiv_.clear();
  for (int i = 0; i < m; i++) {
    const int row[3] = {i == 0 ? h : h + 10 * i, k, l};
    r.equiv_.add(row);
  }
}

TEST(ReflectionTableText, ColumnsOfAReflection) {
  ReflectionPowder r;
  SetIndices(r, 1, -2, 3, 6);
  r.g_ = 0.5;
  r.F_[0] = 1e-13;
  r.F_[1] = 3.5;
  r.F2_ = 4.0;
  r.correction_ = 2.0;
  r.weight_ = 1.0;
  r.twoTheta_ = 12.25;
  r.phaseIndex_ = 0;
  r.wavelengthIndex_ = 1;
  ReflectionTableOwner owner;
  owner.intensityScale_ = 0.5;
  const struct {
    unsigned row, column;
    const char *text;
  } cases[] = {
      {0, 0, "1"},         {41, 0, "42"},   {0, 1, "1"},    {0, 2, "-2"},
      {0, 3, "3"},         {0, 4, "2.00000"}, {0, 5, " 0"}, {0, 6, "3.5"},
      {0, 7, "3.5"},       {0, 8, "12.25"},  {0, 9, " 24.0000"}, {0, 10, "6"},
      {0, 11, "2"},        {0, 12, "1"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Text(r, &owner, c.row, c.column), c.text) << "column " << c.column;

  // Only parts of F below 1e-12 count as zero, and |F| has no threshold.
  r.F_[0] = -2e-12;
  r.F_[1] = 1e-13;
  EXPECT_EQ(Text(r, &owner, 0, 5), "-2e-12");
  EXPECT_EQ(Text(r, &owner, 0, 6), " 0");
  EXPECT_EQ(Text(r, &owner, 0, 7), "2.0025e-12");

  // Not computed: no position, no intensity.
  r.twoTheta_ = std::numeric_limits<double>::quiet_NaN();
  r.correction_ = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Text(r, &owner, 0, 8), "-");
  EXPECT_EQ(Text(r, &owner, 0, 9), "-");
  // Without an owner the scale is 1.
  r.correction_ = 2.0;
  EXPECT_EQ(Text(r, nullptr, 0, 9), " 48.0000");

  // Columns past the last leave the value alone.
  for (unsigned column : {13u, 20u}) {
    wxVariant v("untouched");
    ReflectionTableGetValue(&r, &owner, v, 0, column);
    EXPECT_EQ(v.GetString(), "untouched");
  }
}

TEST(ReflectionTableText, APlainStructureFactorHasNoPowderColumns) {
  // The structure-factor dialogs list plain records: the powder values are
  // not there to read.
  StructureFactor sf;
  SetIndices(sf, 2, 0, 0, 3);
  sf.g_ = 0.25;
  sf.F_[0] = -12.5;
  sf.F_[1] = 0.0;
  EXPECT_EQ(Text(sf, nullptr, 0, 1), "2");
  EXPECT_EQ(Text(sf, nullptr, 0, 4), "4.00000");
  EXPECT_EQ(Text(sf, nullptr, 0, 5), "-12.5");
  EXPECT_EQ(Text(sf, nullptr, 0, 6), " 0");
  EXPECT_EQ(Text(sf, nullptr, 0, 7), "12.5");
  EXPECT_EQ(Text(sf, nullptr, 0, 10), "3");
  for (unsigned column : {8u, 9u, 11u, 12u}) EXPECT_EQ(Text(sf, nullptr, 0, column), "");
  // A record without index rows shows no indices and multiplicity 0.
  sf.equiv_.clear();
  EXPECT_EQ(Text(sf, nullptr, 0, 1), "");
  EXPECT_EQ(Text(sf, nullptr, 0, 10), "0");
}

TEST(ReflectionTableText, ComputedRockSaltList) {
  using namespace difftest;
  RefStructure ref;
  for (const RefStructure &r : ReadStructures())
    if (r.name == "NaCl") ref = r;
  ASSERT_EQ(ref.name, "NaCl");
  Model m;
  BuildModel(ref, m);
  ObjVector<StructureFactor> list;
  int hmax[3];
  for (int k = 0; k < 3; k++) hmax[k] = static_cast<int>(ref.cell[k] / ref.dmin) + 1;
  Reflection proto;
  StructureFactor::CreateReflectionList(list, proto, m.phase->GetSymOp(),
                                        m.phase->GetMatrixO2C(), hmax, ref.dmin, 0.0, true, 3);
  ASSERT_GE(list.size(), 5u);
  m.phase->CalcStructureFactors(list, m.elements, m.dispersion, 0);

  // The first reflection of a face-centred cell is (1 1 1) with its eight
  // equivalents; its spacing is a / sqrt(3).
  EXPECT_EQ(Text(*list[0], nullptr, 0, 0), "1");
  const std::string hkl = Text(*list[0], nullptr, 0, 1) + Text(*list[0], nullptr, 0, 2) +
                          Text(*list[0], nullptr, 0, 3);
  EXPECT_TRUE(hkl == "111" || hkl == "1-11" || hkl == "11-1" || hkl == "1-1-1") << hkl;
  EXPECT_EQ(Text(*list[0], nullptr, 0, 4), wxString::Format("%.5f", ref.cell[0] / std::sqrt(3.0)));
  EXPECT_EQ(Text(*list[0], nullptr, 0, 10), "8");

  for (unsigned long i = 0; i < list.size(); i++) {
    StructureFactor &r = *list[i];
    SCOPED_TRACE(i);
    int h[3];
    for (int k = 0; k < 3; k++) {
      h[k] = std::stoi(Text(r, nullptr, static_cast<unsigned>(i), 1 + k));
      EXPECT_EQ(h[k], r.equiv_.row(0)[k]);
    }
    EXPECT_EQ(Text(r, nullptr, static_cast<unsigned>(i), 0), std::to_string(i + 1));
    const std::string d = Text(r, nullptr, static_cast<unsigned>(i), 4);
    EXPECT_EQ(d.size() - d.find('.') - 1, 5u) << d;  // five decimals
    // F as cctbx has it, within the library's agreement with cctbx (1e-4
    // of |F| or 2e-5 F(000)) and the six digits of "%g".
    const auto it = ref.xray.find({h[0], h[1], h[2]});
    ASSERT_NE(it, ref.xray.end());
    const double re = it->second[0], abs = std::hypot(re, it->second[1]);
    const double tol = std::max(1e-4 * abs, 2e-5 * ref.f000) + 1e-5 * abs;
    EXPECT_NEAR(std::stod(Text(r, nullptr, 0, 7)), abs, tol);
    const std::string reText = Text(r, nullptr, 0, 5);
    if (std::fabs(r.F_[0]) < 1e-12) {
      EXPECT_EQ(reText, " 0");
    } else {
      EXPECT_NEAR(std::stod(reText), re, tol);
    }
    // Nothing computed for a powder yet: intensity 0 in eight characters.
    EXPECT_EQ(Text(r, nullptr, 0, 9), "  0.0000");
    EXPECT_EQ(Text(r, nullptr, 0, 11), "1");
    EXPECT_EQ(Text(r, nullptr, 0, 12), "1");
  }
}

}  // namespace
