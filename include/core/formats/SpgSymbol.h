// Space-group symbols as other programs write them, turned into the
// blank-separated Hermann-Mauguin form that the space-group tables use
// ("P 21/c", "F d -3 m", "P 63/m m c").
//
// Needs only the C library; check_extra_symbols also reads the UnitCell.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class UnitCell;

// Size of the symbol field of a UnitCell (23 characters and the end).
constexpr std::size_t kSpgSymbolSize = 24;

// A compact symbol without blanks ("Fd-3m", "P4_2/mnm", "P4(2)/mnm",
// "P12_1/c1", "R3(-)m") to the form "L p1 p2 p3": the lattice letter and up
// to three axis parts, empty parts leaving trailing blanks. `compact` is
// rewritten in place (parentheses and stars removed); `out` receives at most
// outSize - 1 characters. Returns 0.
int get_space_group_for_AMC(char *compact, char *out, std::size_t outSize = kSpgSymbolSize);

// A symbol as a CIF value gives it, quoted or not, with or without blanks
// ("'P 1 21/c 1'", "P21/c", "P 63/m m c"): quotes are removed and the case
// normalised in place (first letter upper case, the rest lower case); a
// single word is read as a compact symbol (a screw axis without its
// underscore, "P21/c" or "P212121", is recognised when the tables name
// only that reading), and the redundant "1" axes of a
// full monoclinic symbol are dropped ("P 1 21/c 1" gives "P 21/c  "). At
// most four words of 14 characters each are read. Returns 0.
int get_space_group_for_CIF(char *text, char *symbol, std::size_t symbolSize = kSpgSymbolSize);

// The unique axis ('a', 'b' or 'c') that a full monoclinic symbol writes
// out as the file gives it, quoted or not, with or without blanks: the one
// axis part that is not "1" of "P 1 21/c 1", "P121/c1", "P 1 1 21/b" or
// "P 2/m 1 1". 0 for a short symbol ("P 21/c"), and for any other text.
char MonoclinicAxisOfSymbol(const std::string &text);

// The table names a symbol may stand for: the symbol itself, and for a
// short monoclinic symbol ("P 21/c") the full ones that the tables use
// ("P 1 21/c 1", "P 1 1 21/c", "P 21/c 1 1"), the unique axis that the
// cell angles (alpha, beta, gamma in degrees; may be null) point to first.
// `axis` ('a', 'b' or 'c', from MonoclinicAxisOfSymbol) is the unique axis
// the file wrote the symbol with, where it wrote it in full before it was
// shortened: only that axis is tried, so that a cell whose angles make
// another axis unique contradicts it instead of choosing the other one.
std::vector<std::string> SpgSymbolCandidates(const char *symbol, const float *angles, char axis = 0);
// The number of the first table setting named by one of the candidates;
// -1 when none is (or the tables are not loaded).
int SpgNumberFromSymbol(const char *symbol, const float *angles);

// Interprets the setting markers that database files write after a symbol
// ("R -3 H", "R -3 R", "P 1 1 21/b", "P 1 21/c 1", "F d -3 m Z"): rewrites the
// cell's symbol and setting; sets originFlag to 1 for an origin-choice-2
// marker on an orthorhombic group (16 to 74).
void check_extra_symbols(UnitCell &cell, int &originFlag);
