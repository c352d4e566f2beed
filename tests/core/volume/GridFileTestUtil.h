// Builders shared by the tests of the grid files: phases with a space group
// and a grid, grids that carry the group's symmetry, and hand-made binary
// files.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/volume/GridFile.h"

namespace gridtest {

// Little-endian words and floats appended to a byte string.
struct Bytes {
  std::string s;
  Bytes &I(int32_t v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int k = 0; k < 4; k++) s.push_back((char)(u >> (8 * k)));
    return *this;
  }
  Bytes &F(float v) {
    int32_t i;
    std::memcpy(&i, &v, 4);
    return I(i);
  }
  Bytes &Text(const std::string &t, size_t width) {
    std::string field(width, '\0');
    field.replace(0, t.size(), t);
    s += field.substr(0, width);
    return *this;
  }
};

// What a grid reader gave: its result, the title, the values and the
// interval counts of the grid, and the cell.
struct ReadBack {
  int status = 0;
  std::string title;
  std::vector<float> values;
  int n[3] = {0, 0, 0};
  UnitCell cell;
  // The value at grid point (x, y, z) of the periodic grid.
  float at(int x, int y, int z) const {
    return values[(size_t)(x + (n[0] + 1) * (y + (n[1] + 1) * z))];
  }
};

inline int32_t WordAt(const std::string &bytes, size_t at) {
  uint32_t u = 0;
  for (int k = 0; k < 4; k++) u |= (uint32_t)(unsigned char)bytes[at + k] << (8 * k);
  int32_t v;
  std::memcpy(&v, &u, 4);
  return v;
}

// Deterministic values that differ from point to point.
inline float Noise(unsigned long k) {
  unsigned long h = k * 2654435761ul + 12345;
  h ^= h >> 13;
  return (float)(h % 100003) / 1000.0f - 20.0f;
}

// A phase of table setting (number, 1) with a cubic-ish cell and a grid of
// n intervals whose values are Noise of the point index (not symmetric).
inline void MakePhase(Crystal &phase, int number, const int *n) {
  ASSERT_TRUE(sgtest::LoadShippedTables());
  ASSERT_EQ(phase.cell_.setSpgNumber(number, 1), number);
  phase.cell_.createSymmetryOP();
  const float p[6] = {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f};
  for (int k = 0; k < 6; k++) phase.cell_.cellParam_[k] = p[k];
  phase.cell_.SetC2Ortho(phase.cell_.cellParam_);
  phase.title_ = "grid test";
  VolData &vol = *phase.volData_;
  for (int k = 0; k < 3; k++) vol.n_[k] = n[k];
  vol.data_.assign(vol.ExpectedSize(), 0.0f);
  for (int z = 0; z <= n[2]; z++)
    for (int y = 0; y <= n[1]; y++)
      for (int x = 0; x <= n[0]; x++)
        vol.data_[vol.Index(x, y, z)] =
            Noise((unsigned long)(x % n[0] + n[0] * (y % n[1] + n[1] * (z % n[2]))));
}

// Gives every point the value of the first point of its orbit under the
// phase's operators, so that the grid carries the group's symmetry.
inline void Symmetrize(Crystal &phase) {
  VolData &vol = *phase.volData_;
  const int *n = vol.n_;
  const std::vector<long long> ops = GridOperators(n, phase.cell_);
  std::vector<int> points;
  ASSERT_TRUE(AsymmetricUnit(n, ops, points, nullptr));
  std::vector<float> out(vol.data_.size(), 0.0f);
  for (size_t i = 0; i < points.size(); i += 3) {
    const float w = vol.data_[vol.Index(points[i], points[i + 1], points[i + 2])];
    for (size_t o = 0; o < ops.size(); o += 12) {
      long long q[3];
      for (int k = 0; k < 3; k++) {
        long long v = ops[o + k] * points[i] + ops[o + 3 + k] * points[i + 1] +
                      ops[o + 6 + k] * points[i + 2] + ops[o + 9 + k];
        q[k] = ((v % n[k]) + n[k]) % n[k];
      }
      out[vol.Index((int)q[0], (int)q[1], (int)q[2])] = w;
    }
  }
  vol.data_.swap(out);
  for (int z = 0; z <= n[2]; z++)
    for (int y = 0; y <= n[1]; y++)
      for (int x = 0; x <= n[0]; x++)
        vol.data_[vol.Index(x, y, z)] = vol.data_[vol.Index(x % n[0], y % n[1], z % n[2])];
}

inline void ExpectSameGrid(const std::vector<float> &got, const int *gotN, const VolData &want) {
  ASSERT_EQ(gotN[0], want.n_[0]);
  ASSERT_EQ(gotN[1], want.n_[1]);
  ASSERT_EQ(gotN[2], want.n_[2]);
  ASSERT_EQ(got.size(), want.data_.size());
  size_t bad = 0;
  for (size_t i = 0; i < got.size(); i++)
    if (got[i] != want.data_[i] && bad++ < 5) ADD_FAILURE() << "value " << i << ": " << got[i]
                                                            << " != " << want.data_[i];
  EXPECT_EQ(bad, 0u);
}

}  // namespace gridtest
