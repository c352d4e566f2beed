/*
 * Lists the centring translations that belong to each lattice letter and finds an entry by its
 * letter.
 */
#include "core/model/LatticeCentring.h"

namespace {

// The zero translation is left out of every entry, so a cell holds count + 1 lattice points.
const LatticeCentring kCentrings[] = {
    {'P', 0, {}},
    {'A', 1, {{0, 0.5, 0.5}}},
    {'B', 1, {{0.5, 0, 0.5}}},
    {'C', 1, {{0.5, 0.5, 0}}},
    {'I', 1, {{0.5, 0.5, 0.5}}},
    {'R', 2, {{2.0 / 3, 1.0 / 3, 1.0 / 3}, {1.0 / 3, 2.0 / 3, 2.0 / 3}}},
    {'S', 2, {{1.0 / 3, 1.0 / 3, 2.0 / 3}, {2.0 / 3, 2.0 / 3, 1.0 / 3}}},
    {'T', 2, {{1.0 / 3, 2.0 / 3, 1.0 / 3}, {2.0 / 3, 1.0 / 3, 2.0 / 3}}},
    {'F', 3, {{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}}},
};

}  // namespace

// Capitals only; a lower-case letter returns null.
const LatticeCentring *FindLatticeCentring(char letter) {
  for (const LatticeCentring &c : kCentrings)
    if (c.letter == letter) return &c;
  return nullptr;
}
