// Export of a line profile through the main grid.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/volume/GridFileTestUtil.h"
#include "core/volume/LineProfile.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

// Exports samples along a line between two points of a phase's grid and reads the text file back.
// The tests check the four heading lines, the distance and value of each sample, the smallest
// sample counts, and the two failures. The exporter returns 1 on success and 0 on failure.
TEST(LineProfile, ThreeSamplesAlongA) {
  TempDir dir;
  Crystal phase(3);
  const int n[3] = {4, 3, 2};
  gridtest::MakePhase(phase, 1, n);  // a = 5
  // Two points in fractions of the cell edges: the line covers one whole edge of length 5, so
  // three samples lie at 0, 2.5 and 5.
  float ends[6] = {0, 0, 0, 1, 0, 0};
  const std::string path = dir / "p.txt";
  ASSERT_EQ(exportLineProfile(path, phase, 3, ends), 1);
  std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "grid test");
  EXPECT_EQ(lines[1], "Point 1:  0.00000  0.00000  0.00000");
  EXPECT_EQ(lines[2], "Point 2:  1.00000  0.00000  0.00000");
  EXPECT_EQ(lines[3], "3");
  double d[3], v[3];
  for (int i = 0; i < 3; i++) {
    std::istringstream s(lines[4 + i]);
    s >> d[i] >> v[i];
  }
  EXPECT_DOUBLE_EQ(d[0], 0.0);
  EXPECT_NEAR(d[1], 2.5, 1e-6);
  EXPECT_NEAR(d[2], 5.0, 1e-6);
  const VolData &vol = *phase.volData_;
  EXPECT_NEAR(v[0], vol.data_[0], 1e-5 * std::fabs(vol.data_[0]));
  // Cutting off the first 15 characters leaves out the distances, which differ (0 and 5).
  EXPECT_EQ(lines[4].substr(15), lines[6].substr(15));  // periodic: the same value
  // Half of 4 intervals is grid point 2, so the stored value is expected without blending
  // neighbours.
  EXPECT_NEAR(v[1], vol.data_[vol.Index(2, 0, 0)], 1e-5 * std::fabs(v[1]) + 1e-6);
}

// With one sample the step fraction would be 0 / 0: the sample lies at the
// first point.
TEST(LineProfile, OneSampleOrNoneIsWrittenWithoutNotANumber) {
  TempDir dir;
  Crystal phase(3);
  const int n[3] = {2, 2, 2};
  gridtest::MakePhase(phase, 1, n);
  float ends[6] = {0.5f, 0, 0, 1, 0, 0};
  const std::string path = dir / "one.txt";
  ASSERT_EQ(exportLineProfile(path, phase, 1, ends), 1);
  std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4].find("nan"), std::string::npos);
  EXPECT_EQ(lines[4].find("NAN"), std::string::npos);
  // Zero samples still succeed; four lines in the same path show that the earlier export was
  // replaced, not appended to.
  ASSERT_EQ(exportLineProfile(path, phase, 0, ends), 1);
  EXPECT_EQ(ReadLines(path).size(), 4u);
}

TEST(LineProfile, UnwritableFileOrNoGridFails) {
  OutputCapture out;
  Crystal phase(3);
  const int n[3] = {2, 2, 2};
  gridtest::MakePhase(phase, 1, n);
  float ends[6] = {0, 0, 0, 1, 1, 1};
  EXPECT_EQ(exportLineProfile("/nonexistent-folder/p.txt", phase, 5, ends), 0);
  EXPECT_NE(
      out.err().find("Failed to write /nonexistent-folder/p.txt\n\nNo such file or directory.\n"),
      std::string::npos);
  // The path is writable here, so the missing grid is what makes the export fail.
  Crystal empty(3);
  TempDir dir;
  EXPECT_EQ(exportLineProfile(dir / "e.txt", empty, 5, ends), 0);
}
