// The Bohr radius and its cube: the length and volume units of the
// electronic-structure files and grids, named once for every reader, writer
// and dialog. Each value is kept at the precision its users have always
// computed with, so results stay the same to the bit.
#pragma once

namespace units {

// One Bohr in angstrom.
constexpr double kBohr = 0.5291772086;
// The same in single precision, as the cube-file atoms and DVXa grids use it.
constexpr float kBohrSingle = 0.5291772f;
// The six-digit value of the WIEN2k structure and ASSE readers, in single
// precision.
constexpr float kBohrShortSingle = 0.529177f;

// One cubic Bohr in cubic angstrom: the cube of kBohr.
constexpr double kBohr3 = 0.14818471670150757;
// The factors between values per cubic angstrom and per cubic Bohr, in
// single precision (bit patterns 0x3E17BDBC and 0x40D7F25B): a value per
// cubic angstrom times kPerAngstrom3ToPerBohr3 is the value per cubic Bohr.
constexpr float kPerAngstrom3ToPerBohr3 = 0.148184717f;
constexpr float kPerBohr3ToPerAngstrom3 = 6.74833441f;

}  // namespace units
