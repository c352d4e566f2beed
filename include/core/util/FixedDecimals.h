// A number with a given count of decimals, as the writers print values:
// the very text of printf's "%.*f" and of std::to_chars in its fixed form
// with a precision (the exact value of the double rounded to that many
// decimals, a tie to the even digit; a minus sign for a negative value,
// also when it rounds to zero, and for -0.0), without their cost: the
// numbers of a row in a large file take a few integer operations each.
#pragma once

#include <charconv>

// Writes v with `decimals` decimals (0 or more) into [first, last), no
// terminating null byte; returns what std::to_chars returns (the end of
// the text, or last and std::errc::value_too_large when it does not fit).
std::to_chars_result FixedDecimalsTo(char *first, char *last, double v, int decimals);
