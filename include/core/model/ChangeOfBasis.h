// What a change of basis does to a cell, judged from its matrix before it is
// carried out on a structure.
#pragma once

class MatrixD;

// |det| below this is a singular change of cell; real changes scale the
// volume by simple fractions or integers.
constexpr double kSingularChangeOfBasis = 1e-6;

struct ChangeOfBasisCheck {
  double determinant = 0.0;
  bool singular = false;       // |det| below the limit, or not finite
  bool leftHanded = false;     // det < 0: right- to left-handed axes
  bool changesVolume = false;  // |det| differs from 1
};

// Judges the change of basis `D` by its determinant (for an affine 4 x 4
// matrix, that of its rotation block). A singular change has no other
// property set.
ChangeOfBasisCheck CheckChangeOfBasis(const MatrixD &D);
