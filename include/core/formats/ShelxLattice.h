// The lattice types of the LATT instruction of SHELX files, for the reader
// and the writer alike: type n (1 to 7, negative for a lattice without the
// inversion) is the centring letter kShelxLatticeLetters[n - 1], whose
// translations FindLatticeCentring (core/model/LatticeCentring.h) gives.
#pragma once

constexpr int kShelxLatticeTypes = 7;
constexpr char kShelxLatticeLetters[kShelxLatticeTypes + 1] = "PIRFABC";
