// A molecule's Cartesian coordinates into a cubic box, and the formal charge
// from an ion label.
#include <gtest/gtest.h>

#include <cmath>

#include "ModelFixtures.h"
#include "core/model/XSite.h"

TEST(ConvertXYZ, TwoAtomsFillEightyPercentOfTheBox) {
  ObjVector<XSite> sites;
  XSite *a = MakeSite("C1", "C", 0, 0, 0);
  XSite *b = MakeSite("C2", "C", 8, 0, 0);
  a->occupancy_ = 0.5f;
  sites.add(a);
  sites.add(b);
  // Another list sharing the sites (an earlier state of the document).
  ObjVector<XSite> held(sites);
  float cell[6] = {0, 0, 0, 0, 0, 0};
  ConvertXYZ_to_FractionalCoordinate(sites, cell);
  const float want[6] = {10, 10, 10, 90, 90, 90};
  for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(cell[k], want[k]);
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_FLOAT_EQ(sites[0]->xyz_[0], 0.1f);
  EXPECT_FLOAT_EQ(sites[1]->xyz_[0], 0.9f);
  for (int i = 0; i < 2; i++) {
    EXPECT_FLOAT_EQ(sites[i]->xyz_[1], 0.5f);
    EXPECT_FLOAT_EQ(sites[i]->xyz_[2], 0.5f);
  }
  // Copies: the label and the rest come along, the old sites keep their
  // Cartesian coordinates.
  EXPECT_NE(sites[0], a);
  EXPECT_STREQ(sites[0]->label_, "C1");
  EXPECT_EQ(sites[0]->occupancy_, 0.5f);
  EXPECT_EQ(held[1]->xyz_[0], 8.0f);
}

TEST(ConvertXYZ, LargestExtentSetsTheEdgeForEveryAxis) {
  ObjVector<XSite> sites;
  sites.add(MakeSite("A", "C", -1, 2, 10));
  sites.add(MakeSite("B", "C", 1, 6, 14));
  sites.add(MakeSite("C", "C", 0, 4, 12));
  float cell[6];
  ConvertXYZ_to_FractionalCoordinate(sites, cell);
  EXPECT_FLOAT_EQ(cell[0], 5.0f);  // extent 4 along y and z
  EXPECT_FLOAT_EQ(sites[0]->xyz_[0], 0.3f);
  EXPECT_FLOAT_EQ(sites[0]->xyz_[1], 0.1f);
  EXPECT_FLOAT_EQ(sites[1]->xyz_[2], 0.9f);
  for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(sites[2]->xyz_[k], 0.5f);
}

// No extent to scale from: a fixed box with the atoms at its centre, never
// an infinite or NaN coordinate.
TEST(ConvertXYZ, OneAtomCoincidentAtomsAndNoAtomsGetAFixedBox) {
  for (int n = 0; n <= 3; n++) {
    ObjVector<XSite> sites;
    for (int i = 0; i < n; i++) sites.add(MakeSite("Na", "Na", 3.5f, -2, 7));
    float cell[6] = {-1, -1, -1, -1, -1, -1};
    ConvertXYZ_to_FractionalCoordinate(sites, cell);
    for (int k = 0; k < 3; k++) EXPECT_EQ(cell[k], kLoneAtomBoxEdge) << n;
    for (int k = 3; k < 6; k++) EXPECT_EQ(cell[k], 90.0f) << n;
    for (int i = 0; i < n; i++)
      for (int k = 0; k < 3; k++) EXPECT_EQ(sites[i]->xyz_[k], 0.5f) << n;
  }
}

TEST(SetChargeFromLabel, ReadsTheSignAndTheDigitBeforeIt) {
  struct Case {
    const char *label;
    float charge;
  } cases[] = {{"O2-", -2},  {"Na+", 1},  {"Cl-", -1}, {"Fe3+", 3},     {"Ti12+", 2},
               {"+", 1},     {"-", -1},   {"Fe", 7},   {"Mn2+-", 2},   {"Fe2+3+", 3},
               {"O-2", -1},  {"", 7},     {"S6+x", 6}};
  for (const Case &c : cases) {
    XSite s;
    s.charge_ = 7;  // a label without a sign leaves this
    set_charge_from_label(s, c.label);
    EXPECT_EQ(s.charge_, c.charge) << c.label;
  }
  XSite s;
  s.charge_ = 7;
  set_charge_from_label(s, nullptr);
  EXPECT_EQ(s.charge_, 7);
}
