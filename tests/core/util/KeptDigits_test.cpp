// The one digit rule of uncertainties (reports, dialogs, writers) and the
// forms in which numbers are written back as they were read.
#include "core/util/KeptDigits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

TEST(GetPrecision, RuleOf19) {
  struct Case {
    double su;
    int maxDecimals;
    int decimals, digits;
  } cases[] = {
      // The steps at 1.9 times a power of ten, six decimals at most
      // unless more are allowed.
      {0.0025, 6, 3, 3},    {0.00001, 4, 4, 0}, {2.5, 6, 0, 3},     {0.0019, 6, 3, 2},
      {0.0018, 6, 4, 18},   {0.0, 6, 6, 0},     {-0.5, 6, 6, 0},    {5e-8, 3, 3, 0},
      {1.2e-6, 6, 6, 2},    {1.5e-4, 6, 5, 15}, {0.19, 6, 1, 2},    {0.15, 6, 2, 15},
      {1.0, 6, 1, 10},      {1.9, 6, 0, 2},     {37.0, 6, 0, 37},   {0.05, 1, 1, 0},
      {0.05, 2, 2, 5},      {1e12, 6, 0, 2147483647},               {1.2e-6, 9, 7, 12},
      {NAN, 6, 6, 0},       {INFINITY, 6, 0, 2147483647},
      // Distances of the geometry reports (five decimals), angles (four).
      {(float)1.8e-5, 5, 5, 0}, {(float)5e-5, 5, 5, 5},   {(float)0.0023, 5, 3, 3},
      {(float)0.02, 5, 2, 2},   {(float)0.5, 5, 1, 5},    {(float)5e-5, 4, 4, 0},
      {(float)0.25, 4, 1, 3},
      // A float lies a little off the decimal it stands for: 0.0015f is
      // 15, not 16, and 0.0012f is 12.
      {(float)0.0015, 5, 4, 15}, {(float)0.0015, 4, 4, 15}, {(float)0.0012, 6, 4, 12},
      {(float)0.0019, 6, 3, 2},
  };
  for (const Case &c : cases) {
    int digits = -1;
    EXPECT_EQ(getPrecision(c.su, digits, c.maxDecimals), c.decimals) << c.su << " max " << c.maxDecimals;
    EXPECT_EQ(digits, c.digits) << c.su << " max " << c.maxDecimals;
  }
}

// A value as a file gave it keeps an uncertainty of two digits that the
// rule would round to one at a decimal less; a computed one does not.
TEST(GetPrecision, AsReadKeepsTwoDigits) {
  struct Case {
    double su;
    int decimals, digits;
  } cases[] = {
      {0.0035, 4, 35}, {(float)0.0035, 4, 35}, {0.0019, 4, 19}, {(float)0.0019, 4, 19},
      {0.002, 3, 2},   {0.0006, 4, 6},          {0.25, 2, 25},   {0.00293847, 3, 3},
      {0.0012, 4, 12},
  };
  for (const Case &c : cases) {
    int digits = -1;
    EXPECT_EQ(getPrecision(c.su, digits, 9, true), c.decimals) << c.su;
    EXPECT_EQ(digits, c.digits) << c.su;
  }
}

// A value that holds no more decimals than asked for is written as
// printf's "%.*f" writes the value rounded to the digits it holds: zeros
// follow the stored digits, not the digits of the binary form (0.3f is
// 0.300000012 and 100000.51f 100000.5078125, but they are written 0.30000000
// and 100000.500000). A value that rounds to zero is written without
// printf's sign ("-0.000000" is 0).
TEST(KeptDigits, ShortValuesAreTheTextsOfPrintf) {
  auto printfText = [](float v, int decimals) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, StoredValue(v));
    std::string text(buf);
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
  };
  struct Case {
    float v;
    int decimals;
    const char *text;
  } cases[] = {
      {0.3f, 8, "0.30000000"},       {0.3f, 7, "0.3000000"},        {0.3f, 6, "0.300000"},
      {100000.51f, 6, "100000.500000"}, {1.1f, 7, "1.1000000"},     {3.1f, 7, "3.1000000"},
      {49.05f, 6, "49.050000"},      {60.000004f, 5, "60.00000"},
      {-0.0f, 6, "0.000000"},        {0.0f, 0, "0"},                {-0.25f, 2, "-0.25"},
      {0.5f, 0, "0.5"},              {0.9999999f, 7, "0.9999999"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(KeptDecimals(c.v, c.decimals), c.text) << c.v << " " << c.decimals;
    // (0.5 at no decimals keeps its shortest text, which has one.)
    if (c.decimals > 0 || c.v == 0.0f) {
      EXPECT_EQ(c.text, printfText(c.v, c.decimals)) << c.v;
    }
  }
  // Values of a few decimals, as coordinates and occupancies are written,
  // and random floats below 1 and a little above.
  std::mt19937 random(11);
  for (int i = 0; i < 200000; i++) {
    const int shown = static_cast<int>(random() % 8);
    const float scale = i % 2 ? 1.0f : 16.0f;
    float v = static_cast<float>(static_cast<int>(random() % 2000001) - 1000000) / 1000000.0f * scale;
    if (i % 3 == 0) v = std::round(v * std::pow(10.0f, static_cast<float>(shown))) / std::pow(10.0f, static_cast<float>(shown));
    for (int decimals = 0; decimals <= 9; decimals++) {
      const std::string text = KeptDecimals(v, decimals);
      const char *dot = std::strchr(text.c_str(), '.');
      const int written = dot ? static_cast<int>(std::strlen(dot + 1)) : 0;
      if (written <= decimals) {
        ASSERT_EQ(written, decimals) << v;
        ASSERT_EQ(text, printfText(v, decimals)) << v << " " << decimals;
      }
    }
  }
}

TEST(KeptDigits, DecimalsOfText) {
  struct Case {
    const char *text;
    int decimals;
  } cases[] = {
      {"0.0123(4)", 4}, {"0.0123", 4}, {"  0.50 ", 2}, {"12", 0},     {"-1.250", 3},
      {".5", 1},        {"5.", 0},     {"1.2e-3", -1}, {"1/3", -1},  {"", -1},
      {"?", -1},        {"-", -1},
  };
  for (const Case &c : cases) EXPECT_EQ(DecimalsOf(c.text), c.decimals) << c.text;
}

// Values with an uncertainty follow the rule of the coordinates; values
// without one keep the decimals they were read with; a value changed since
// it was read is written as any other.
TEST(KeptDigits, ValuesKeepTheFormTheyWereReadIn) {
  struct Case {
    const char *read;
    float su;
    float value;  // the value written, the one read unless changed
    int minDecimals;
    const char *text;
  } cases[] = {
      {"0.0123(4)", 0.0004f, 0.0123f, 6, "0.0123(4)"},
      {"0.0123", 0.0f, 0.0123f, 6, "0.0123"},
      {"0.0120", 0.0f, 0.012f, 6, "0.0120"},
      {"0.512(13)", 0.013f, 0.512f, 4, "0.512(13)"},
      {"0.5", 0.0f, 0.5f, 4, "0.5"},
      {"0.01234(35)", 0.00035f, 0.01234f, 6, "0.01234(35)"},
      {"0.0123(40)", 0.004f, 0.0123f, 6, "0.012(4)"},
      // More digits than a float holds: none are made up (the float's
      // "%.8f" is 4.75914764).
      {"4.75914783", 0.0f, 4.75914783f, 5, "4.759148"},
      // Changed since: the rule of the value alone.
      {"0.0123(4)", 0.0004f, 0.0155f, 6, "0.015500"},
      {"0.0123", 0.0f, 0.012345678f, 6, "0.0123457"},
  };
  for (const Case &c : cases) {
    const float v = std::strtof(c.read, nullptr);
    const ReadForm form = ReadForm::Of(c.read, v);
    EXPECT_NEAR(form.Su(), c.su, 1e-9) << c.read;
    EXPECT_TRUE(IsAsRead(v, form)) << c.read;
    EXPECT_EQ(ValueText(c.value, form, c.minDecimals), c.text) << c.read;
  }
  // Without a known form: at least minDecimals, as many more as it takes.
  EXPECT_EQ(ValueText(0.0123f, ReadForm(), 6), "0.012300");
  EXPECT_EQ(ValueText(101.234f, 0.0, -1, 0), "101.234");
  EXPECT_EQ(ValueText(101.234f, 0.002, -1, 0), "101.234(2)");
}

// Values written without an uncertainty keep the digits a float holds
// (seven, counted from the units place below 1), but not those of its
// binary form nor of a computation's noise: a coordinate of 0 computed as
// -4.7e-18 or -2.1e-8 is 0.000000, and a value that rounds to zero has no
// sign.
TEST(KeptDigits, NoiseAndNegativeZeroAreNotWritten) {
  struct Case {
    float v;
    int minDecimals;
    const char *text;
  } cases[] = {
      {-4.6642167e-18f, 6, "0.000000"},  {9.877543e-18f, 6, "0.000000"},
      {1.7160249e-12f, 6, "0.000000"},   {-0.0f, 6, "0.000000"},
      {-1e-10f, 0, "0"},                 {-2e-7f, 6, "-0.0000002"},
      // Digits a float holds stay, up to the seventh decimal; those of
      // its binary form do not.
      {0.12345678f, 6, "0.1234568"},     {-0.0012345f, 6, "-0.0012345"},
      {0.012345679f, 6, "0.0123457"},    {1.0f / 3.0f, 6, "0.3333333"},
      {1.0f / 12.0f, 6, "0.0833333"},    {0.87499994f, 6, "0.8749999"},
      {-0.0050161476f, 6, "-0.0050161"}, {-3e-9f, 6, "0.000000"},
      {-2.1e-8f, 6, "0.000000"},         {4.9e-10f, 6, "0.000000"},
      {11.5649995804f, 0, "11.565"},     {60.000004f, 0, "60"},
      {1234567.8f, 2, "1234568.00"},     {-49.049999f, 1, "-49.05"},
      {0.25f, 6, "0.250000"},            {-0.5f, 4, "-0.5000"},
  };
  for (const Case &c : cases) EXPECT_EQ(KeptDecimals(c.v, c.minDecimals), c.text) << c.v;

  // Fixed decimals: a value that "%.*f" would write as a negative zero is 0;
  // others are left as they are.
  EXPECT_FALSE(std::signbit(NoNegativeZero(-4.7e-18, 6)));
  EXPECT_FALSE(std::signbit(NoNegativeZero(-0.0, 6)));
  EXPECT_FALSE(std::signbit(NoNegativeZero(-4.9e-7, 6)));
  EXPECT_EQ(NoNegativeZero(-5.1e-7, 6), -5.1e-7);
  EXPECT_EQ(NoNegativeZero(-4.9e-7, 7), -4.9e-7);
  EXPECT_EQ(NoNegativeZero(-2.5, 0), -2.5);
  EXPECT_TRUE(std::isnan(NoNegativeZero(-std::nan(""), 6)));
}

// Numbers printed in fixed columns take the digits the stored value holds:
// the digits of a float's binary form (11.5649995804, 0.874999969) and the
// noise about 0 (-2.1e-8) are not written, in columns of many decimals as in
// those of few, and no column shows a negative zero.
TEST(KeptDigits, FixedColumnsTakeTheStoredDigits) {
  struct Case {
    double v;
    int decimals;
    const char *text;
  } cases[] = {
      {11.5649995804, 10, "11.5650000000"}, {0.874999969, 9, "0.875000000"},
      {-2.1e-8, 9, "0.000000000"},          {1.0f / 12.0f, 9, "0.083333300"},
      {60.000004, 6, "60.000000"},          {49.049999, 6, "49.050000"},
      {-0.0004, 3, "0.000"},                {0.12345649f, 6, "0.123456"},
      {2.5e7, 2, "25000000.00"},            {-4.7e-18, 6, "0.000000"},
  };
  for (const Case &c : cases) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", c.decimals, StoredValue(c.v, c.decimals));
    EXPECT_STREQ(buf, c.text) << c.v << " " << c.decimals;
  }
  EXPECT_EQ(StoredDecimals(0.5), 7);
  EXPECT_EQ(StoredDecimals(-3.0), 6);
  EXPECT_EQ(StoredDecimals(99.9), 5);
  EXPECT_EQ(StoredDecimals(1e8), 0);
  EXPECT_TRUE(std::isnan(StoredValue(std::nan(""))));
  EXPECT_FALSE(std::signbit(StoredValue(-1e-9)));
}

// A value with its uncertainty is the text "%.*f(%d)" of printf gives, at
// the decimals and digits of the rule of 19: negative zero, rounding edges,
// large and tiny values, and random ones.
TEST(KeptDigits, UncertaintyFormsAreTheTextsOfPrintf) {
  const auto printfText = [](float v, double su, int maxDecimals) {
    int d = 0;
    const int p = getPrecision(su, d, maxDecimals, true);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*f(%d)", p, static_cast<double>(v), d);
    return std::string(buf);
  };
  std::vector<float> values = {0.0f,     -0.0f,    0.99995f, -0.99995f, 0.000049f, -0.000049f, 2.5f,
                               0.125f,   1e-30f,   -1e-30f,  1e7f,      3.4e38f,   -3.4e38f,   1.4e-45f,
                               123.4567f, 0.5f,    9.99995f, 1.0f / 3.0f};
  std::vector<double> sus = {0.0001, 0.00019, 0.0035, 0.05, 0.15, 2.5, 37.0, 1e-7, 1.2e-6, 0.0012f};
  std::mt19937 random(26);
  for (int i = 0; i < 20000; i++) {
    values.push_back(static_cast<float>(static_cast<int>(random() % 2000001) - 1000000) / 10000.0f);
    uint32_t bits = static_cast<uint32_t>(random());
    float any;
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) values.push_back(any);
  }
  int failed = 0;
  for (size_t i = 0; i < values.size() && failed < 10; i++)
    for (size_t j = i < 18 ? 0 : i % sus.size(); j < sus.size(); j += i < 18 ? 1 : sus.size())
      for (int maxDecimals : {9, 12}) {
        const std::string expected = printfText(values[i], sus[j], maxDecimals);
        const std::string text = ValueText(values[i], sus[j], -1, 4, maxDecimals);
        if (text != expected && ++failed <= 10)
          ADD_FAILURE() << values[i] << " su " << sus[j] << ": " << text << " against " << expected;
      }
}
