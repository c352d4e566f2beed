// The lattice translations of the centring letters of space-group symbols,
// one table for the Hall-symbol parser and the space-group settings.
#pragma once

// The translations (fractional) that a centring letter adds to the origin:
// none for P; A, B, C, I one each; F three; R the two of the obverse setting
// on hexagonal axes; S and T (Hall symbols only) the two of the rhombohedral
// centrings on the other hexagonal axes.
struct LatticeCentring {
  char letter;
  int count;
  double t[3][3];
};

// The centring of the upper-case `letter`, or nullptr for a letter that
// names none.
const LatticeCentring *FindLatticeCentring(char letter);
