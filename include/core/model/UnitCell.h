// The unit cell of a phase with its space group and setting.
//
// For now this holds the cell's magnetic flag and the class functions that
// turn symmetry operators and changes of basis into text and back, and the
// axis permutations of the orthorhombic settings; the cell parameters, the
// setting and the operator lists of a phase join it here.
#pragma once

#include <string>

#include "base/MatrixD.h"
#include "base/Object.h"

class UnitCell : public Object {
 public:
  UnitCell() : flags_(0) {}
  ~UnitCell() override {}

  // Bit 0x20 of flags_: the phase carries a magnetic space group, whose
  // operators hold the time-reversal sign in their corner element.
  void setMagnetic(bool on) { flags_ = on ? (flags_ | 0x20) : (flags_ & ~0x20); }
  bool isMagnetic() const { return (flags_ & 0x20) != 0; }

  // "x,y,z" text to an operator: names x, y, z, three rows, lower case.
  static void convertXYZ2Matrix_Q4(const char *text, MatrixD &M);
  // "a,b,c;p" text (the new basis vectors in the old ones, then the origin
  // shift) to a change of cell: the new basis vectors become the columns of
  // the linear part of M, the shift its last column. M must be at least 4 x 4;
  // its elements (3, 0) to (3, 2) are not written.
  static void convertABC2Matrix_P4(const char *text, MatrixD &M);
  // Rows 0 to 2 as "x, y, z" text ("-y, x-y, z+1/3").
  static void convertMatrix2String_xyz(const MatrixD &M, std::string &out);
  // Rows 0 to 2 in the three-index form "x1 x2 x3".
  static void convertMatrix2String_xxx(const MatrixD &M, std::string &out);
  // The xyz form; for a magnetic cell followed by the time-reversal sign and
  // the action on a magnetic moment, an axial vector: "-x, -y, -z, -1;  -mx,
  // -my, -mz". M must be at least 4 x 4 then.
  void convertMatrix2String_mxmymz(const MatrixD &M, std::string &out) const;

  // The five axis permutations of the orthorhombic settings, row by row; the
  // columns are the new basis vectors in the old ones: b a -c, c a b, -c b a,
  // b c a, a -c b.
  static const double Po[5][3][3];

  int flags_;
};
