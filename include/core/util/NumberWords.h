// What a number is in the text files the program reads, and whether the
// words of a line that stand where numbers belong are numbers.
//
// Every text reader takes numbers by one rule, defined here: a plain
// decimal number, that is an optional sign, digits with an optional decimal
// point (at least one digit: "1.", ".5" and "+3" are numbers) and an
// optional exponent, "e" or "E" with an optional sign and digits ("1e-3").
// The C conversions (strtod, atof, "%f" and "%lf" of sscanf) take more:
// hexadecimal numbers ("0x1p2" is 4), "inf", "infinity" and "nan" in any
// case. No file of a structure, a grid or a command writes such words for a
// number, so where one stands the file is damaged, never a value to keep.
//
// Files that Fortran programs write and read with formatted reads may give
// the exponent with "d" or "D" instead ("1.5D-02", "1d3"): a reader of such
// a format asks for the Fortran form of the rule, which takes that letter
// as well and reads the number as Fortran does ("1D-1" is 0.1). Anything
// else after the digits of a number, such as a second decimal point
// ("1.2.3"), makes the word no number in either form.
//
// Readers that scan a line with sscanf stop at the first word that is no
// number and leave that field and every one after it as they were: a line
// whose value is damaged text reads as a line that lacks values. The checks
// below tell the two apart.
#pragma once

#include <cstddef>
#include <string>

// Which exponent letters a number may have: "e" and "E" only, or (in the
// files of Fortran programs) "d" and "D" as well.
enum class NumberForm { kDecimal, kFortran };

// The length of the decimal number at the start of the text from p (at
// most up to `end` when that is given, else up to the text's null byte);
// 0 when no decimal number starts there. An "e" without exponent digits is
// no part of the number ("1e" gives 1).
size_t DecimalNumberLength(const char *p, const char *end = nullptr, NumberForm form = NumberForm::kDecimal);
// Whether the word [p, p + n) is one decimal number and nothing more.
bool IsNumberWord(const char *p, size_t n, NumberForm form = NumberForm::kDecimal);
// Whether the C conversions would read a number from the start of the
// word [p, p + n) though it is no decimal number: hexadecimal ("0x1p0"),
// an infinity or NaN, or a number with more glued to it ("1.0abc"). Such a
// word is a damaged number, where a word that starts no number at all
// ("Si", "=") is text. In the Fortran form "1D-1" is a number, not damaged.
bool IsDamagedNumber(const char *p, size_t n, NumberForm form = NumberForm::kDecimal);
// Whether the C conversions would read a longer number than the decimal
// one at the start of the null-terminated text from p (blanks before it
// passed over): hexadecimal ("0x1p2", of which only "0" is decimal), an
// infinity or NaN. Text after a decimal number ("4a", "1.5(2)") is no part
// of it and does not count.
bool StartsDamagedNumber(const char *p);
// Reads the decimal number at the start of the text from p (bounded by
// `end` as above): `value` gets it as strtod converts it (a value beyond
// the range of a double is infinite, one below it 0 or denormal); returns
// its length, 0 (value unchanged) when none starts there. In the Fortran
// form a "d" or "D" exponent reads as "e" would.
size_t ReadDecimalNumber(const char *p, double &value, const char *end = nullptr,
                         NumberForm form = NumberForm::kDecimal);
// Reads the word [p, p + n) when it is one decimal number and nothing more
// (value unchanged otherwise).
bool ReadNumberWord(const char *p, size_t n, double &value, NumberForm form = NumberForm::kDecimal);
// The same for a float field: a finite number beyond the range of a float
// is no value of it.
bool ReadNumberWord(const char *p, size_t n, float &value, NumberForm form = NumberForm::kDecimal);

// `kinds` says, word by word from the start of `line`, what each word is:
// 'n' a decimal number (all of the word), 'i' a decimal integer (an
// optional sign and digits, all of the word), 'm' a word that begins with a
// decimal number (a count with a letter after it, "4a"), '*' (last) a
// number for this word and every one after it, any other character a word
// of any kind. Words that are missing, and words beyond `kinds`, are not
// checked. True when every checked word is what it should be; else false,
// with the first word that is not in `bad` (cut to 40 characters).
bool WordsAreNumbers(const char *line, const char *kinds, std::string *bad = nullptr);

// Whether the word [p, p + n) is one decimal integer: an optional sign and
// digits ("010" is ten; "0x8", "8.0" and "8abc" are none).
bool IsIntegerWord(const char *p, size_t n);
// Reads the word [p, p + n) when it is one decimal integer of at most 12
// characters, a size no count or index of a file reaches (value unchanged
// otherwise): a longer one would not fit the types counts are kept in.
bool ReadIntegerWord(const char *p, size_t n, long &value);
// The same for an int field, within the range of an int.
bool ReadIntegerWord(const char *p, size_t n, int &value);

// Whether the word [p, p + n) is one value as result files write them: a
// decimal number, perhaps with its standard uncertainty in parentheses
// ("0.2624(12)") or over a denominator ("1/8"), and nothing more
// ("0.26x", "0.1.2", "1(2)x" are none).
bool IsValueWord(const char *p, size_t n);

// The same for a whole text.
bool IsNumberWord(const std::string &word, NumberForm form = NumberForm::kDecimal);
