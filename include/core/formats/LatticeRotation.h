// Whether the rotation of a symmetry operator read from a file is one that
// a crystal can have; the readers of operator cards refuse any other.
#pragma once

class MatrixD;

// True when the rotation of an operator (in lattice coordinates) is one of
// a crystal's: whole numbers, a determinant of +1 or -1, and a power of it
// of order 1, 2, 3, 4 or 6 is the identity.
bool IsLatticeRotation(const MatrixD &op);
