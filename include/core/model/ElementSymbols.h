// The symbols of the chemical elements by atomic number, H (1) to Og (118),
// written "Xx": the one list of them. The element table (elements.ini) is
// made from it for the numbers it holds (tools/data/make_element_data.py);
// this list needs no file and reaches past the table's end.
#pragma once

constexpr int kLastElement = 118;  // Og

// The symbol of an atom of no known element: the element table's row for
// any element it does not list has it, and readers take it for a dummy atom.
constexpr const char *kUnknownElementSymbol = "X";

// The symbol of atomic number z (1 .. kLastElement); kUnknownElementSymbol
// for any other number, which names no element.
const char *ElementSymbol(int z);
