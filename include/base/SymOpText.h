// Symmetry operators, coordinate triplets and changes of basis as text in
// the crystallographic "x,y,z" notation, in both directions.
//
// A matrix row is one linear expression in named variables plus a constant
// ("-x+y+1/2"); the last column of the matrix holds the constants. Reading
// and writing follow fixed rules because files written here are read by
// other crystallographic programs and the other way round:
//  - on input a positive constant within 1e-4 of k/12 (k = 1..11) becomes
//    exactly k/12, so "0.3333" reads as 1/3;
//  - on output a value within 1e-6 of a multiple of 1/432 (= 2^4 3^3) is
//    printed as a reduced fraction, anything else with "%g"; constants are
//    printed reduced into [0, 1).
//
// Name lists give one name per matrix column. On input only the first
// (columns - 1) names are used (the last column is the constant); empty or
// null names never match. On output a non-empty name marks a variable
// column, an empty name the constant column, and a null entry leaves the
// column out. The caller's list must have an entry for every column used.
//
// The text is never changed: parsing works on a private copy, and output goes
// into std::string.
#pragma once

#include <string>

#include "base/MatrixD.h"

namespace SymOpText {

// Name lists used throughout the library.
extern const char *const kXYZQ[4];      // "x", "y", "z", "q": operators, triplets
extern const char *const kABCQ[4];      // "a", "b", "c", "q": changes of basis
extern const char *const kXYZ[4];       // "x", "y", "z", "": operators on output
extern const char *const kX123[4];      // "x1", "x2", "x3", "": three-index form
extern const char *const kMxMyMz[4];    // "mx", "my", "mz", null: moments

// Parses one whole operator into M. Unless keepCase is set the text is read
// in lower case. M is cleared (0 everywhere, 1 in its last element); the text
// is cut at ';' or '|' into at most two parts, and each part at blanks, tabs,
// commas and quotes into expressions for rows 0, 1, ... (at most nrows, and
// never more than M has). The second part only replaces what it names, which
// reads "a,b,c;1/2,0,0" as a linear part and an origin shift. With nrows 4 on
// a 4 x 4 matrix the fourth expression sets the time-reversal sign. Parsing
// never fails: unreadable terms are skipped.
void SetFromString(MatrixD &M, const char *text, const char *const *names, int nrows,
                   bool keepCase = false);
// Parses one expression into one row without clearing anything first: each
// term sets (replaces) the element of its variable or of the constant.
void SetRowFromString(MatrixD &M, int row, const char *text, const char *const *names);

// Appends the expression of one row ("0" when it is empty).
void Row2String(const MatrixD &M, int row, std::string &out, const char *const *names,
                double scale);
// Appends the expression of one column, names indexing the rows.
void Col2String(const MatrixD &M, int col, std::string &out, const char *const *names,
                double scale);
// out := rows 0 .. n-1 joined by sep.
void Convert2String(const MatrixD &M, int n, std::string &out, const char *const *names,
                    const char *sep, double scale);
// out := columns 0 .. n-2 joined by sep, then "; " and the translation (the
// last column without the scale), for a change of cell in the "P; p" form.
void ConvertCol2String(const MatrixD &M, int n, std::string &out, const char *const *names,
                       const char *sep, double scale);

// The text of one value in a column named `name` (empty: the constant
// column); empty when the value is zero within 2^-23.
std::string FormatTerm(double v, const char *name);

}  // namespace SymOpText
