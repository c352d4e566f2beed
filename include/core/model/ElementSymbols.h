// The symbols of the chemical elements by atomic number, H (1) to Og (118),
// written "Xx". The element table (elements.ini) lists the same symbols for
// the numbers it holds; this list needs no file and reaches past its end.
#pragma once

constexpr int kLastElement = 118;  // Og

// The symbol of atomic number z (1 .. kLastElement), else null.
const char *ElementSymbol(int z);
