// Words that stand where a number belongs, as the text readers meet them:
// decimal numbers in every form files write (each with its value), and
// words that only the C conversions take for numbers, which every reader
// refuses. Each reader's tests run the whole table through it.
#pragma once

struct NumberWordCase {
  const char *word;
  bool number;   // a decimal number, to be read
  double value;  // its value
};

inline constexpr NumberWordCase kNumberWordCases[] = {
    {"4", true, 4.0},
    {"0.25", true, 0.25},
    {"1.", true, 1.0},
    {".5", true, 0.5},
    {"+3", true, 3.0},
    {"-2.5", true, -2.5},
    {"1e-3", true, 0.001},
    {"2.5E+1", true, 25.0},
    {"007", true, 7.0},
    // Hexadecimal ("0x1p2" is 4 to strtod), infinities and NaN.
    {"0x1p2", false, 0.0},
    {"0X4", false, 0.0},
    {"0x1.8p1", false, 0.0},
    {"-0x2", false, 0.0},
    {"nan", false, 0.0},
    {"NAN", false, 0.0},
    {"nan(1)", false, 0.0},
    {"inf", false, 0.0},
    {"-Inf", false, 0.0},
    {"infinity", false, 0.0},
};
