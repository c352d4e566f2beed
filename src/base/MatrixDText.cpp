// The operator-text members of MatrixD, served by the text parser and
// formatters of the symmetry code.
#include "base/MatrixD.h"
#include "base/SymOpText.h"

// Clears the matrix to zeros with 1 in the last corner, then reads up to two parts split at ';' or
// '|'. Each part starts again at row 0, so "x,y,z;1/2,0,0" adds 1/2 to the last column of row 0.
void MatrixD::SetFromString(const char *text, const char *const *names, int nrows,
                            bool keepCase) {
  SymOpText::SetFromString(*this, text, names, nrows, keepCase);
}

// Overwrites just the coefficients the text names; the rest of the row keeps its values.
void MatrixD::SetRowFromString(int row, const char *text, const char *const *names) {
  SymOpText::SetRowFromString(*this, row, text, names);
}

// Appends to out, unlike Convert2String, which empties it first.
void MatrixD::Row2String(int row, std::string &out, const char *const *names,
                         double scale) const {
  SymOpText::Row2String(*this, row, out, names, scale);
}

void MatrixD::Col2String(int col, std::string &out, const char *const *names,
                         double scale) const {
  SymOpText::Col2String(*this, col, out, names, scale);
}

void MatrixD::Convert2String(int n, std::string &out, const char *const *names,
                             const char *sep, double scale) const {
  SymOpText::Convert2String(*this, n, out, names, sep, scale);
}

// n counts the translation column, which is written last and without scale.
void MatrixD::ConvertCol2String(int n, std::string &out, const char *const *names,
                                const char *sep, double scale) const {
  SymOpText::ConvertCol2String(*this, n, out, names, sep, scale);
}
