// The vectors that span the plane of a slice: the test a pair must pass, and
// the pair proposed for any indices, which must pass that test and the
// slice frame's own checks as the slice dialog hands them over (in float,
// and again after its fields' "%g" texts are read back).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../support/OutputCapture.h"
#include "core/model/Crystal.h"
#include "core/model/Slice.h"
#include "core/volume/Slice2D.h"
#include "core/volume/SliceVectors.h"

namespace {

struct Hkl {
  double h, k, l;
};

std::string Text(const Hkl &p) {
  char s[96];
  std::snprintf(s, sizeof s, "(%.10g %.10g %.10g)", p.h, p.k, p.l);
  return s;
}

// What the dialog keeps of a value: a float, or the float its field's text
// reads back as.
double AsKept(double v, bool throughText) {
  const float f = static_cast<float>(v);
  if (!throughText) return f;
  char s[32];
  std::snprintf(s, sizeof s, "%g", f);
  return static_cast<float>(std::strtod(s, nullptr));
}

bool Whole(double v) { return v == std::round(v); }

std::vector<Hkl> ManyIndices() {
  std::vector<Hkl> all;
  for (int h = -6; h <= 6; h++)
    for (int k = -6; k <= 6; k++)
      for (int l = -6; l <= 6; l++)
        if (h || k || l) all.push_back({double(h), double(k), double(l)});
  const Hkl more[] = {
      {0, 0, 12},       {12, 0, 0},        {-40, 0, 0},       {0, 0, -50},
      {100, 37, 1},     {997, 991, 0},     {1000, 999, 1},    {-12345, 0, 678},
      {99991, 99989, 2}, {1000000, 1, 0},  {1000000, 999999, 3}, {2, 4, 6},
      {-3, 9, 27},      {0, 15, -10},      {0.5, 1, 0},       {1, 1.5, 2.25},
      {0.25, -0.75, 1}, {0.333333, 1, 0},  {1, 0.1234567, -0.7654321},
      {1e-3, 0, 1},     {-0.57735, 0.57735, 0.57735},         {150.5, -3.25, 7.125},
      {2000000, 1, 3},  {123.456, 7.89, -0.5},
  };
  all.insert(all.end(), std::begin(more), std::end(more));
  return all;
}

// A triclinic cell, so that the frame is not the axes themselves.
struct TriclinicPhase {
  Crystal phase{3};
  TriclinicPhase() {
    const float p[6] = {5.1f, 6.3f, 7.7f, 81.0f, 97.0f, 112.0f};
    phase.cell_.SetCellParameters(p);
  }
};

}  // namespace

TEST(SliceVectors, TheTestNamesTheFirstFault) {
  const double hkl[3] = {0, 0, 1};
  struct Case {
    double v1[3], v2[3];
    SpanFault expected;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, SpanFault::kNone},
      {{0, 1, 0}, {1, 0, 1}, SpanFault::kV2NotInPlane},
      {{0, 1, 1}, {1, 0, 1}, SpanFault::kV1NotInPlane},
      {{1, 0, 0}, {-2, 0, 0}, SpanFault::kParallel},
      {{1, 0, 0}, {0, 0, 0}, SpanFault::kParallel},
      // Within the tolerance of 1e-5 along [hkl].
      {{1, 0, 9e-6}, {0, 1, -9e-6}, SpanFault::kNone},
      {{1, 0, 2e-5}, {0, 1, 0}, SpanFault::kV1NotInPlane},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CheckSpanningVectors(hkl, c.v1, c.v2), c.expected)
        << c.v1[0] << c.v1[1] << c.v1[2] << " " << c.v2[0] << c.v2[1] << c.v2[2];
}

TEST(SliceVectors, ProposalsForTheAxesAndTheDiagonal) {
  struct Case {
    Hkl hkl;
    double v1[3], v2[3];
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, 5}, {1, 0, 0}, {0, 1, 0}},
      {{1, 1, 1}, {1, -1, 0}, {0, 1, -1}},
      {{-2, -2, -2}, {1, -1, 0}, {0, -1, 1}},
  };
  for (const Case &c : cases) {
    const double hkl[3] = {c.hkl.h, c.hkl.k, c.hkl.l};
    double v1[3], v2[3];
    ASSERT_TRUE(ProposeSpanningVectors(hkl, v1, v2));
    for (int i = 0; i < 3; i++) {
      // No "-0" shows in a field.
      EXPECT_FALSE(std::signbit(v1[i]) && v1[i] == 0) << Text(c.hkl);
      EXPECT_FALSE(std::signbit(v2[i]) && v2[i] == 0) << Text(c.hkl);
      EXPECT_EQ(v1[i], c.v1[i]) << Text(c.hkl) << " V1 " << i;
      EXPECT_EQ(v2[i], c.v2[i]) << Text(c.hkl) << " V2 " << i;
    }
  }
  // Large indices: the shortest lattice vector of the plane comes first.
  const double large[3] = {1000, 999, 1};
  double s1[3], s2[3];
  ASSERT_TRUE(ProposeSpanningVectors(large, s1, s2));
  EXPECT_EQ(s1[0], 1);
  EXPECT_EQ(s1[1], -1);
  EXPECT_EQ(s1[2], -1);
  const double none[3] = {0, 0, 0};
  double v1[3] = {7, 7, 7}, v2[3] = {7, 7, 7};
  EXPECT_FALSE(ProposeSpanningVectors(none, v1, v2));
  const double notANumber[3] = {1, std::nan(""), 0}, endless[3] = {0, 0, HUGE_VAL};
  EXPECT_FALSE(ProposeSpanningVectors(notANumber, v1, v2));
  EXPECT_FALSE(ProposeSpanningVectors(endless, v1, v2));
  EXPECT_EQ(v1[0], 7);
  EXPECT_EQ(v2[2], 7);
}

// Every proposal passes the test as the dialog keeps it, is accepted by the
// slice frame in both modes that use vectors without a message, and turns
// to the side of [hkl]. Whole indices give whole vectors that are a basis
// of the plane's lattice vectors: their cross product is the indices
// divided by their common factor, so no smaller cell of the plane exists.
TEST(SliceVectors, EveryProposalPassesTheSliceChecks) {
  TriclinicPhase t;
  for (const Hkl &p : ManyIndices()) {
    double hkl[3] = {p.h, p.k, p.l};
    double v1[3], v2[3];
    ASSERT_TRUE(ProposeSpanningVectors(hkl, v1, v2)) << Text(p);
    double c[3] = {v1[1] * v2[2] - v1[2] * v2[1], v1[2] * v2[0] - v1[0] * v2[2],
                   v1[0] * v2[1] - v1[1] * v2[0]};
    EXPECT_GT(c[0] * hkl[0] + c[1] * hkl[1] + c[2] * hkl[2], 0) << Text(p);
    const bool whole = Whole(p.h) && Whole(p.k) && Whole(p.l) &&
                       std::fabs(p.h) <= 1e6 && std::fabs(p.k) <= 1e6 && std::fabs(p.l) <= 1e6;
    if (whole) {
      long long g = 0;
      for (double x : hkl) {
        long long a = std::llabs(static_cast<long long>(x)), b = g;
        while (b) { const long long r = a % b; a = b; b = r; }
        g = a;
      }
      for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(Whole(v1[i]) && Whole(v2[i])) << Text(p);
        EXPECT_EQ(c[i], hkl[i] / g) << Text(p) << " cross " << i;
      }
    }
    // The texts are read back only where they hold the value; the dialog
    // proposes again when what it read back no longer fits.
    for (bool throughText : {false, true}) {
      if (throughText && !whole) continue;
      float kept[6];
      double k1[3], k2[3];
      for (int i = 0; i < 3; i++) {
        k1[i] = kept[i] = static_cast<float>(AsKept(v1[i], throughText));
        k2[i] = kept[3 + i] = static_cast<float>(AsKept(v2[i], throughText));
      }
      if (throughText && (std::fabs(v1[0]) + std::fabs(v1[1]) + std::fabs(v1[2]) +
                          std::fabs(v2[0]) + std::fabs(v2[1]) + std::fabs(v2[2])) > 999999)
        continue;
      EXPECT_EQ(CheckSpanningVectors(hkl, k1, k2), SpanFault::kNone)
          << Text(p) << (throughText ? " after the texts" : "") << " V1 " << k1[0] << " "
          << k1[1] << " " << k1[2] << " V2 " << k2[0] << " " << k2[1] << " " << k2[2];
      for (unsigned char mode : {SliceProp::SPANNED, SliceProp::PROJECTION}) {
        OutputCapture out;
        double base[16];
        EXPECT_EQ(Set_Base_Matrix(hkl, kept, base, t.phase, mode), 1) << Text(p) << " " << int(mode);
        EXPECT_EQ(OutputCapture::err(), "") << Text(p);
      }
    }
  }
}
