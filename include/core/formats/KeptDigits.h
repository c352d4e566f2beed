// Numbers written so that they read back as they were: the digits a value
// was read with, and uncertainties in the crystallographic form.
#pragma once

#include <string>

// v with at least minDecimals decimals (the text of "%.*f"), and as many
// more as it takes for the text to read back as the same float: a value
// read as 0.12345678 is not cut to 0.123457.
std::string KeptDecimals(float v, int minDecimals);

// The same text written to out, which holds kKeptDecimalsSize characters
// (no terminating nul); returns the end of the text. The writers of large
// files use it to make no string per number.
constexpr int kKeptDecimalsSize = 128;
char *KeptDecimalsTo(char *out, float v, int minDecimals);

// The decimals p and the digits d of an uncertainty su > 0 written as
// value(d) with p decimals: one digit, or two when the leading one is 1
// (10 to 19), as crystallographic tables give them; an uncertainty that is
// two digits at one decimal more (0.0035 as 35) keeps both, so no decimal
// of the value is dropped. The digits are rounded up. p is at most
// maxDecimals; with p = 0 d may have any number of digits.
void UncertaintyPlaces(double su, int maxDecimals, int &p, int &d);
