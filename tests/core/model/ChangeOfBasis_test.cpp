// The checks a change of basis passes before it is carried out on a
// structure: singular, left-handed, volume-changing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/math/Matrix4D.h"
#include "core/model/ChangeOfBasis.h"

namespace {

TEST(ChangeOfBasis, JudgesSingularHandednessAndVolume) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    // The determinant explains the expected flags: "F to P" has 0.25, so the volume changes but
    // the hand does not; "doubled and reversed" has -2, so both are reported.
    const char *what;
    double m[3][3];
    // A singular matrix is expected to leave the other two flags false, even for "flat", whose
    // determinant 0 is far from 1. The limits are pinned from both sides: a determinant of 1e-7
    // already counts as singular, while 1 + 1e-7 still counts as an unchanged volume.
    bool singular, leftHanded, changesVolume;
  } cases[] = {
      {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false, false, false},
      {"axes swapped with c reversed", {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, false, false, false},
      {"a reversed", {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false, true, false},
      {"doubled a", {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false, false, true},
      {"F to P", {{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}}, false, false, true},
      {"doubled and reversed", {{-2, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false, true, true},
      {"flat", {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, true, false, false},
      {"nearly flat", {{1e-7, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true, false, false},
      {"not a number", {{nan, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true, false, false},
      {"volume within the limit of 1", {{1 + 1e-7, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false, false,
       false},
  };
  for (const auto &c : cases) {
    // Names the row in a failure message, since the expectations below print just the flag values.
    SCOPED_TRACE(c.what);
    Matrix4D D;
    D.Initialize(c.m);
    D(0, 3) = 0.25;  // a shift of origin changes none of it
    const ChangeOfBasisCheck check = CheckChangeOfBasis(D);
    EXPECT_EQ(check.singular, c.singular);
    EXPECT_EQ(check.leftHanded, c.leftHanded);
    EXPECT_EQ(check.changesVolume, c.changesVolume);
  }
}

}  // namespace
