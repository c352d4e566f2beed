// Fields of fixed-column text records (PDB, FDAT and the like): columns
// counted from 1, fields that reach past the end of a line are cut there.
#pragma once

#include <string>

#include "core/util/NumberWords.h"

namespace fixedcol {

// Columns first..last (counted from 1) of a line; empty past its end.
std::string Columns(const std::string &line, size_t first, size_t last);
// A field that holds one finite plain decimal number and nothing else but
// blanks; false (v unchanged) otherwise, also for a blank field. `form`
// says whether a Fortran "D" exponent counts (core/util/NumberWords.h).
bool WholeNumber(const std::string &field, double &v, NumberForm form = NumberForm::kDecimal);
// A decimal integer at the start of a field; false (v unchanged) when the
// field holds none or it does not fit into a long.
bool Integer(const std::string &field, long &v);

// v as a float: values beyond the float range become the largest float of
// their sign, NaN becomes 0 (a converted value never leaves the range).
float ClampToFloat(double v);

}  // namespace fixedcol
