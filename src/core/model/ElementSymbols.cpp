/*
 * Turns an atomic number into its chemical symbol by a lookup in a fixed table, with a fallback
 * string for numbers the table does not cover.
 */
#include "core/model/ElementSymbols.h"

namespace {

// Index z - 1 holds the symbol of atomic number z.
const char *const kSymbols[kLastElement] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",
    "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge",
    "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd",
    "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd",
    "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg",
    "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu", "Am", "Cm",
    "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn",
    "Nh", "Fl", "Mc", "Lv", "Ts", "Og"};

}  // namespace

const char *ElementSymbol(int z) {
  // The range test must come before the index: z = 6 reads entry 5, "C", while zero, a negative z
  // or one above kLastElement yields kUnknownElementSymbol.
  return z >= 1 && z <= kLastElement ? kSymbols[z - 1] : kUnknownElementSymbol;
}
