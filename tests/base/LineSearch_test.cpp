// The one-dimensional search against roots that scipy's brentq found
// (tests/data/math/linalg.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/MatrixD.h"
#include "core/util/IO.h"
#include "support/Fixture.h"
#include "support/OutputCapture.h"

namespace {

const Fixture &Ref() {
  static Fixture f(NORIX_TEST_DATA_DIR "math/linalg.txt");
  return f;
}

// Wraps a plain function so that the search, which passes only a void pointer through to Call,
// leaves behind how often and where it evaluated.
struct Counted {
  double (*g)(double);
  int calls = 0;
  // NaN compares unequal to everything, so the check of x against this field cannot pass if the
  // function was not called.
  double last = std::nan("");
};

double Call(void *data, double x) {
  Counted *c = static_cast<Counted *>(data);
  c->calls++;
  c->last = x;
  return c->g(x);
}

class LineSearchTest : public ::testing::Test {
 protected:
  OutputCapture capture_;
};

TEST_F(LineSearchTest, StartAlreadyWithinToleranceEvaluatesOnce) {
  // 2 cubed minus 8 is exactly 0, so the first evaluation already meets the tolerance and x must
  // stay where it is.
  Counted c{[](double x) { return x * x * x - 8.0; }};
  double x = 2.0;
  EXPECT_EQ(LineSearch(Call, &c, x, 1e-10, 1.5), 2.0);
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(x, 2.0);
}

TEST_F(LineSearchTest, FindsTheRootsBrentqFinds) {
  struct Case {
    double (*g)(double);
    const char *ref;
    double start, ratio;
  } cases[] = {
      {[](double x) { return x * x * x - 2.0; }, "linesearch.cube", 1.0, 2.0},
      {[](double x) { return x * x * x - 2.0; }, "linesearch.cube", 5.0, 1.5},
      // Not finite below 1: the first step down lands there.
      {[](double x) { return std::log(x - 1.0) - 1.0; }, "linesearch.log", 1.9, 2.0},
      {[](double x) { return std::log(x - 1.0) - 1.0; }, "linesearch.log", 9.0, 1.3},
  };
  for (const Case &k : cases) {
    Counted c{k.g};
    double x = k.start;
    double r = LineSearch(Call, &c, x, 1e-12, k.ratio);
    // The roots are the cube root of 2, about 1.26, and 1 + e, about 3.72. Both are positive, so
    // the tolerance can be scaled by the root itself, and each is approached once from below and
    // once from above.
    double want = Ref()[k.ref][0];
    EXPECT_NEAR(r, want, 1e-9 * want) << k.ref << " from " << k.start;
    EXPECT_EQ(x, c.last);  // x holds the last position evaluated
    EXPECT_LT(c.calls, 100);
  }
  EXPECT_EQ(OutputCapture::out(), "");
}

TEST_F(LineSearchTest, FunctionsWithoutAnAnswerStillEnd) {
  double (*functions[])(double) = {
      [](double) { return std::numeric_limits<double>::quiet_NaN(); },
      [](double) { return std::numeric_limits<double>::infinity(); },
      [](double x) { return std::exp(x); },          // no root, ever smaller downwards
      [](double) { return 1.0; },                    // constant
      [](double x) { return x - 3.0; },              // collinear points: no parabola
      [](double x) { return x < 4 ? std::nan("") : x - 5.0; },
  };
  for (auto g : functions) {
    Counted c{g};
    double x = 1.0;
    // The result is ignored on purpose: these cases ask only that the search ends within a bounded
    // number of calls.
    LineSearch(Call, &c, x, 1e-12, 2.0);
    EXPECT_LE(c.calls, 600);
  }
}

}  // namespace
