// The digits of numbers: the one rule for a value with a standard
// uncertainty (reports, dialogs and writers), and numbers written so that
// they read back as they were read.
#pragma once

#include <string>
#include <string_view>

// The crystallographic rule of 19: a value of standard uncertainty su is
// printed with the returned number of decimals p, its uncertainty as the
// integer `digits` in units of the last decimal, rounded up: 2 to 19 (one
// digit, or two when the leading one is 1). The steps lie at 1.9 times a
// power of ten: 0.0019 gives 3 decimals and 2, 0.0018 gives 4 and 18. An
// uncertainty stored as a float counts as the decimal it stands for
// (0.0012 is 12, not 13). Below 1.9e-5 the rule goes on while maxDecimals
// allows more than six decimals, and stops at six otherwise. When the
// uncertainty needs more than maxDecimals decimals, the result is
// maxDecimals and digits is 0 (it does not show); an uncertainty below
// 1e-7, negative or NaN gives min(6, maxDecimals) decimals and 0 digits.
// With `asRead`, for a value as a file gave it: an uncertainty that is a
// whole number of two digits at one decimal more (0.0035 as 35) keeps
// them, so no decimal of the value is dropped.
int getPrecision(double su, int &digits, int maxDecimals, bool asRead = false);

// The digits the model's single-precision values hold: seven significant
// digits, counted from the units place for values below 1 (a float about
// 1 tells values 6e-8 apart, and coordinates, occupancies and cell values
// lie about that size or above). So seven decimals below 1, six from 1 to
// 10, five from 10 to 100, and none from 10^7 on. Digits past these are
// those of the binary form (1/3 stored as 0.33333334, 60 computed as
// 60.000004) or the noise of a computation about 0 (-2.1e-8 for 0).
constexpr int kStoredDigits = 7;
int StoredDecimals(double v);

// v rounded to StoredDecimals(v) decimals (as a decimal number, then the
// double nearest to it): what a writer prints in a column of any width, so
// that 11.5649995804 is written 11.5650000000 and 0.874999969 0.875000000.
// A value that rounds to 0 is 0 without a sign; NaN and infinities are
// returned as they are.
double StoredValue(double v);
// The same for printing with "%.*f" and `decimals` decimals: v itself
// when the decimals are no more than those it holds (printf rounds it
// then), and a value that those decimals would write as a negative zero
// is 0.
double StoredValue(double v, int decimals);

// v with at least minDecimals decimals, and as many more as the stored
// value holds (StoredDecimals; trailing zeros dropped down to
// minDecimals): a value read as 0.12345678 is written 0.1234568, not cut to
// 0.123457, and 1/3 is 0.3333333, not the 0.33333334 of its binary form. A
// value below half a unit of the seventh decimal is the noise of a
// computation about 0: a coordinate of 0 computed as -4.7e-18 is written
// 0.000000. A value that rounds to zero is written without a sign.
std::string KeptDecimals(float v, int minDecimals);

// The same text written to out, which holds kKeptDecimalsSize characters
// (no terminating nul); returns the end of the text. The writers of large
// files use it to make no string per number.
constexpr int kKeptDecimalsSize = 128;
char *KeptDecimalsTo(char *out, float v, int minDecimals);

// v as "%.*f" with `decimals` decimals writes the value it stands for: a
// value that would be written as a negative zero ("-0.000000", float
// noise around 0) is 0. Other values are returned as they are.
double NoNegativeZero(double v, int decimals);

// The decimals of a number as a file wrote it ("0.0123(4)" and "0.0123"
// have 4, "12" has 0); -1 when the text is no plain decimal number (an
// exponent, a fraction, no digits).
int DecimalsOf(std::string_view text);

// The form a number had in the file it was read from: its decimals (-1
// when not known) and its standard uncertainty in units of the last
// decimal (0 when it had none): "0.0123(4)" has 4 decimals and 4. A writer
// writes the number in that form while it still is the value read; a value
// changed since (edited, converted, transformed) is written as any other.
// Four bytes, as sites carry eight of them: the decimals (up to 14) share a
// word with check bits of the value read, by which a changed value is told.
struct ReadForm {
  unsigned short suDigits = 0;
  unsigned short tag = kUnknown;  // decimals + 1 in the low 4 bits, 0 unknown
  static const unsigned short kUnknown = 0;
  int Decimals() const { return (tag & 0xF) - 1; }
  // Whether v has the check bits of the value read.
  bool Matches(float v) const;
  // The uncertainty, suDigits * 10^-decimals.
  double Su() const;
  // The form of `value`, read from `text`.
  static ReadForm Of(std::string_view text, float value);
  // The form of a value the file gave as unknown ("?"): the value is held
  // as 0 and stays unknown while it is 0 (see AnisoValueNotGiven). No
  // form read from a number has it: those have their decimals.
  static ReadForm NotGiven() {
    ReadForm form;
    form.suDigits = kNotGivenMark;
    return form;
  }
  bool IsNotGiven() const { return tag == kUnknown && suDigits == kNotGivenMark; }
  static const unsigned short kNotGivenMark = 0xFFFF;
};

// Whether v is still the number the form was read as, from a plain decimal
// text (its check bits, and its decimals give it back).
bool IsAsRead(float v, const ReadForm &form);

// v as a file gives it: with a standard uncertainty su > 0, "value(digits)"
// by getPrecision(asRead) (at most maxDecimals decimals); without one, with
// `decimals` decimals when decimals >= 0 and the float holds them all (its
// shortest text followed by zeros); otherwise KeptDecimals(v, minDecimals).
std::string ValueText(float v, double su, int decimals, int minDecimals, int maxDecimals = 9);
// The same for a value of a site with its read form: the form counts only
// while the value is as read (IsAsRead).
std::string ValueText(float v, const ReadForm &form, int minDecimals);
