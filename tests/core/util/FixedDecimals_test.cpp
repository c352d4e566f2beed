// Numbers with a count of decimals as the writers print them: byte for
// byte the text of "%.*f" and of to_chars in its fixed form.
#include "core/util/FixedDecimals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Fixed(double v, int decimals) {
  char buf[400];
  const std::to_chars_result r = FixedDecimalsTo(buf, buf + sizeof buf, v, decimals);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

std::string Printf(double v, int decimals) {
  char buf[400];
  const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return std::string(buf, static_cast<size_t>(n));
}

std::string ToChars(double v, int decimals) {
  char buf[400];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

}  // namespace

// Rounding edges (ties go to the even digit, on the exact binary value),
// the signs of zero, and values from denormal to beyond 10^19.
TEST(FixedDecimals, TextsOfPrintfAtTheEdges) {
  const double values[] = {
      0.0, -0.0, 0.5, 1.5, 2.5, -0.5, -2.5, 0.125, 0.375, -0.125, 0.99995, 0.999995, 0.9999995, 0.00005,
      -0.00004, 0.45, 1.005, 2.675, 1e-7, 5e-8, -5e-8, 4.9999999e-8, 0.1, 0.2, 0.3, 1.0 / 3.0, 2.0 / 3.0,
      9.5, 10.5, 99.5, 0.05, 0.15, 0.25, 0.35, 123456.7890125, 1e15, 1e16 + 2, 9007199254740993.0,
      1e17, 1e18, 9.999999999999999e18, 1e19, 1.8446744073709552e19, 1e22, 1e300, -1e300, DBL_MAX,
      DBL_MIN, -DBL_MIN, 4.9406564584124654e-324, 1e-310, FLT_MAX, FLT_MIN, 1.4e-45,
      static_cast<double>(0.1f), static_cast<double>(0.99995f), static_cast<double>(-0.00005f),
      static_cast<double>(282.0f), static_cast<double>(1.0f / 3.0f), 1024.0, 2048.5, 4503599627370495.5,
  };
  for (double v : values)
    for (int d = 0; d <= 20; d++) {
      SCOPED_TRACE(Printf(v, 17) + " with " + std::to_string(d));
      EXPECT_EQ(Fixed(v, d), Printf(v, d));
      EXPECT_EQ(Fixed(v, d), ToChars(v, d));
    }
  for (double v : {HUGE_VAL, -HUGE_VAL}) EXPECT_EQ(Fixed(v, 3), ToChars(v, 3));
  EXPECT_EQ(Fixed(-0.0, 2), "-0.00");
  // The double's exact value decides: 0.99995 lies above the half, 2.675
  // below it.
  EXPECT_EQ(Fixed(0.99995, 4), "1.0000");
  EXPECT_EQ(Fixed(2.675, 2), "2.67");
  EXPECT_EQ(Fixed(0.125, 2), "0.12");
  EXPECT_EQ(Fixed(0.375, 2), "0.38");
}

// Random floats and doubles of every size, with the decimals writers use.
TEST(FixedDecimals, TextsOfPrintfForRandomValues) {
  std::mt19937_64 rng(20261226);
  int mismatches = 0;
  for (int k = 0; k < 300000 && mismatches < 10; k++) {
    uint64_t bits = rng();
    double v;
    if (k % 3 == 0) {
      // A float, as sites keep their values.
      const uint32_t fbits = static_cast<uint32_t>(bits);
      float f;
      std::memcpy(&f, &fbits, sizeof f);
      v = f;
    } else if (k % 3 == 1) {
      std::memcpy(&v, &bits, sizeof v);
    } else {
      // A value of the usual size: below 10^4, a few decimals off a tie.
      v = static_cast<double>(static_cast<int64_t>(bits % 2000000001) - 1000000000) / 100000.0;
      if (rng() % 2) v += (rng() % 2 ? 1 : -1) * 1e-12;
    }
    if (!std::isfinite(v)) continue;
    const int d = static_cast<int>(rng() % 12);
    const std::string expected = Printf(v, d);
    if (Fixed(v, d) != expected) {
      ADD_FAILURE() << Printf(v, 20) << " with " << d << ": " << Fixed(v, d) << ", printf " << expected;
      mismatches++;
    }
  }
}

// A text that does not fit is refused as to_chars refuses it.
TEST(FixedDecimals, TooSmallABuffer) {
  char buf[6];
  EXPECT_EQ(FixedDecimalsTo(buf, buf + 6, -1.25, 3).ec, std::errc());
  EXPECT_EQ(std::string(buf, 6), "-1.250");
  EXPECT_EQ(FixedDecimalsTo(buf, buf + 5, -1.25, 3).ec, std::errc::value_too_large);
  EXPECT_EQ(FixedDecimalsTo(buf, buf + 5, 1e300, 3).ec, std::errc::value_too_large);
}
