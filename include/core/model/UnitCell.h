// The unit cell of a phase with its space group and setting.
//
// A UnitCell is the lattice and symmetry record of one phase: the six lattice
// parameters and their standard uncertainties, the matrices between
// fractional and Cartesian coordinates, the space group as a setting of the
// process-wide table (spaceGroup, SpaceGroup.h), the change of basis from that
// table setting to the phase's own cell, and the phase's operator lists. Every
// Crystal holds one by value.
//
// Conventions:
//  - a, b, c in angstrom, alpha, beta, gamma in degrees;
//  - Cartesian = c2o_ * fractional, with a along x and b in the xy plane;
//  - operators are 4 x 4 matrices in fractional coordinates of the phase's
//    cell acting on columns (x, y, z, 1), the translation in column 3 and the
//    time-reversal sign of a magnetic operator in the corner element;
//  - fromStd_ = F is the change of basis from the table setting's cell to the
//    phase's cell: its columns are the phase's basis vectors in the setting's
//    basis, column 3 the origin shift. A table operator W acts in the phase's
//    cell as F^-1 W F.
//
// The operator lists (ops_, ptgOps_) are derived data: after any change of
// space group, setting, magnetic flag or fromStd_, createSymmetryOP() rebuilds
// them before use (every scene build does so).
//
// The naming and lattice operations live in UnitCell.cpp, the operator lists
// and the identification of a setting from operators in UnitCellSymmetry.cpp.
#pragma once

#include <string>

#include "base/MatrixD.h"
#include "base/Vector.h"

class Matrix3D;
class Matrix4D;
class XSite;
class _SpaceGroup;

class UnitCell {
 public:
  // Bit of flags_ that marks a magnetic structure.
  enum { kMagnetic = 0x20 };

  // A new cell, already initialised for three dimensions (see Initialize).
  UnitCell();
  // Member-wise: the four operator lists share their elements with the
  // source, the four matrices get storage of their own.
  UnitCell(const UnitCell &src);
  // Copies the scalar fields and names, shares the source's list elements
  // (releasing the old ones) and copies the matrices element by element into
  // the existing ones (the overlapping block when shapes differ).
  UnitCell &operator=(const UnitCell &src);
  virtual ~UnitCell();

  // ---- record and lattice (UnitCell.cpp)

  // Shapes c2o_ and o2c_ as n x n identities and fromStd_, toParent_ as
  // (n+1) x (n+1) identities; cell 1, 1, 1, 90, 90, 90 with zero
  // uncertainties; "P 1", number 1, setting 1, Bravais id 1, one lattice
  // point, no inversion flag, no flags, no parent; the layer placement to its
  // defaults. The operator lists are left as they are.
  void Initialize(int n);

  // p: a, b, c, alpha, beta, gamma. Fills c2o_ (columns: the lattice vectors
  // in Cartesian coordinates); stores neither p nor o2c_. A cell whose angles
  // admit no real lattice gets a NaN in c2o_(2, 2).
  void SetC2Ortho(const float *p);
  // The one setter of the lattice: stores p in cellParam_ (p may be
  // cellParam_ itself) and makes c2o_ from it (as SetC2Ortho) and o2c_ its
  // inverse, so the parameters and both matrices agree.
  void SetCellParameters(const float *p);
  // The same after cellParam_ was changed in place.
  void UpdateMatrices() { SetCellParameters(cellParam_); }
  // cellParam_ from c2o_ (through the metric tensor).
  void Matrix2Cell();
  // Ties the uncertainties to the lattice: equal axes share the uncertainty
  // of a, angles fixed by symmetry get none.
  void checkESD();
  // Bravais-lattice id from spgNumber_: 0 none (number <= 0), 1 triclinic,
  // 2 monoclinic, 3 orthorhombic, 4 tetragonal, 5 trigonal on hexagonal
  // axes, 6 hexagonal, 7 cubic, 8 rhombohedral (146, 148, 155, 160, 161, 166,
  // 167).
  int getBravaisLatticeID() const;

  // Selects setting `setting` of `number` in the table (name, number and
  // setting), only when the current number and setting are both positive and
  // the pair names a setting of the table; then updates latticeId_ (or
  // names a molecule's symmetry "Custom"). Returns spgNumber_.
  int setSpgNumber(int number, int setting);
  // Takes the symbol (cleaned: an R symbol cut at its 'h', old cubic symbols
  // such as 'F m 3 m' written 'F m -3 m', trailing blanks removed) and finds
  // the table setting of that name; `setting` 1 accepts any setting of the
  // name, another value only that one. Monoclinic settings must agree with
  // the cell angles on the unique axis: a cell with three right angles is
  // accepted for 3, 4, 6, 10 and 11, and for none of the groups with three
  // cell choices (5, 7, 8, 9, 12 to 15), whose choice is read from the
  // oblique angle. An R symbol on a cell with a = b = c and
  // an identity fromStd_ asks for setting 2 (rhombohedral axes). Falls back
  // to the older symbols of 39, 41, 64, 67 and 68 ('C m c a'), under the same
  // rule for `setting`. Returns the number, 0 when no setting matches (the
  // number is then unchanged).
  int setStandardName(const char *name, int setting);
  int setSpgName(const char *name, int setting) { return setStandardName(name, setting); }
  // setStandardName(name, 1), moved on to origin choice 2 for the numbers
  // listed in spgr_orig_choice.
  int setSpgNameStandard(const char *name);
  // The number of the first table setting (numbers 1 to 230, each list from
  // its start) whose symbol equals the cleaned text; -1 when none does. The
  // caller's text is not changed.
  static int getSpgNumberFromName(const char *name);
  // The cleaned form of a symbol, as setStandardName stores it.
  static std::string CleanSpgName(const char *name);
  // The older symbol without the e glide for settings of 39, 41, 64, 67 and 68
  // named with one ('C m c e' gives 'C m c a'); otherwise spgName_.
  const char *getSpgrOldName() const;
  // Writes "%c %s": the lattice letter and the Laue-class symbol ("P -3 m 1",
  // "F m -3 m"); returns the number of characters written. `out` must hold
  // 16 characters.
  // Used by the tests only: the Patterson symmetry of the cell interface, which no report shows
  // yet.
  int getPattersonSymmetry(char *out) const;

  // Bit 0x20 of flags_: the phase carries a magnetic space group, whose
  // operators hold the time-reversal sign in their corner element.
  void setMagnetic(bool on) { flags_ = on ? (flags_ | kMagnetic) : (flags_ & ~kMagnetic); }
  bool isMagnetic() const { return (flags_ & kMagnetic) != 0; }

  // The six factors c_ij (order 11, 22, 33, 12, 13, 23) with
  // beta_ij = c_ij U_ij: c_ij = 2 pi^2 a_i* a_j*.
  void get_U_Beta_trans_coefficients(double *c) const;
  // The equivalent isotropic value of six anisotropic ones (order 11, 22,
  // 33, 12, 13, 23) in this cell: U values, or beta values when anisoKind is
  // 1 (converted with coef6); the result is B = 8 pi^2 Ueq when isoIsB is 1.
  float get_Ueq_from_Uij(const float *u6, const double *coef6, int anisoKind,
                         int isoIsB) const;
  // Converts the symmetric tensor t in place with the factors c: beta to U
  // (divided) when toU is non-zero, U to beta (multiplied) when it is 0. The
  // off-diagonal values are read from the upper triangle and written to both.
  static void U_Beta_trans(int toU, const double *c, Matrix3D &t);

  // Grid numbers for a grid spacing (angstrom) into n[0..2]: about a_i /
  // spacing, each a multiple of the denominators (2 at least) of the constant
  // parts of the Wyckoff positions carried by the operators, so that the
  // grid holds every special position (UnitCellGrid.cpp).
  void CalcGridNo(int *n, float spacing) const;

  // ---- operator lists (UnitCellSymmetry.cpp)

  // Rebuilds ops_ and ptgOps_ from the table setting carried into the
  // phase's cell by fromStd_ (F^-1 W F, translations reduced), followed by
  // the copies W' E for each extra lattice translation E of extraTrans_, and
  // without repeats; copies latticePoints_, centro_ and flags_ from the
  // setting. In a cell that some rotation does not map onto itself the
  // copies E W' are added as well, so that no image is lost. A molecule (latticeId_ -1) gets the identity alone; a
  // custom symmetry (latticeId_ 0) keeps its operators. A number and setting
  // that name no table setting, or a singular fromStd_, leave the identity
  // alone as well.
  void createSymmetryOP();
  // ptgOps_ := the distinct rotation parts (3 x 3) of the operators, in the
  // order of their first appearance.
  void createPtgOP();
  // ops_ := the identity, then each generator times every operator found so
  // far, in passes over the generators until a pass adds nothing: the whole
  // group the generators make (translations are not reduced). A list that reaches kMaxGeneratedOps operators is not a
  // finite group: the closure stops there and false is returned. Generators
  // that are not (n+1) x (n+1) leave ops_ untouched and give false.
  // Used by the tests only: the closure of a set of generators, which no reader needs yet.
  bool genSymmetryOP(ObjVector<MatrixD> &generators);
  static constexpr unsigned long kMaxGeneratedOps = 4096;
  // With M a change of basis (old cell to new cell): toNew := the lattice
  // translations of the old cell that are not lattice translations of the
  // new one, in the new basis; toOld := those of the new cell that are not
  // lattice translations of the old one, in the old basis. Both lists are
  // emptied first. False (both lists empty) when M is singular or too large
  // to search.
  bool SearchCentering(MatrixD &M, ObjVector<MatrixD> &toNew, ObjVector<MatrixD> &toOld);
  // The search itself: every distinct non-zero fractional translation
  // Minv (u, v, w) for the integer vectors (u, v, w) of the box that holds M
  // applied to the unit cube, in order of discovery. False (out empty) when
  // that box would hold more than kMaxCenteringSearch points or M holds
  // non-finite values.
  bool SearchCentering(MatrixD &M, MatrixD &Minv, ObjVector<MatrixD> &out);
  static constexpr long kMaxCenteringSearch = 1L << 22;
  // Identifies the table setting from the phase's operators (in its own
  // basis, through fromStd_): returns the number, or 0 when no setting
  // matches, in which case the cell is "Custom" and ops_ holds the given
  // operators. Removes duplicates from the caller's list. On a match
  // extraTrans_ and extraTransStd_ hold the extra lattice translations of
  // fromStd_, so that createSymmetryOP() rebuilds the operators.
  int setSpgFromSymmetryOP(ObjVector<MatrixD> &ops);

  // ---- special positions and Wyckoff letters (SiteMultiplicity.cpp)

  // Cleans coordinates read with few decimals: the origin shift (column 3
  // of fromStd_) and the fractional part of every site coordinate within
  // 0.0003 of a multiple of 1/12 become that multiple exactly (the integer
  // part of a coordinate is kept). 0, 1/4, 1/2, 3/4 and 1 are snapped only
  // when includeQuarters is true. With operators in ops_, each site then
  // moves onto its exact special position (SiteSymmetry.h), and coordinates
  // that the site symmetry ties together are snapped together or not at
  // all, so a site on y = 2x keeps y = 2x. A snap stands only where it puts
  // the site on a special position, and a coordinate that position leaves
  // free (z of (0, 0, z), x of (x, 2x, z)) moves less than
  // kSpecialPositionTol: a site on a general position is never moved, and
  // a refined free coordinate near a twelfth (z = -0.08310(3)) stays.
  // With raiseSymmetry false a snap that would put a site on a position of
  // higher symmetry than its own (a site 3e-4 off a mirror, near which the
  // snap moves it) is not made: the site keeps the multiplicity that
  // FindSiteSymmetry gives its coordinates as they stand.
  void checkSpecialPosition(ObjVector<XSite> &sites, bool includeQuarters,
                            bool raiseSymmetry = true);
  // Moves each site that lies within kSpecialPositionTol of a special
  // position of ops_ exactly onto it; other sites are not touched.
  void placeOnSpecialPositions(ObjVector<XSite> &sites);
  // Each site's Wyckoff letter and site-symmetry text from the positions of
  // the table setting, matched through the site's multiplicity (which must
  // be set) and the current ops_, at the site's exact special position.
  // Custom symmetry and molecules give a blank letter and the text "-".
  void getWyckoffLetters(ObjVector<XSite> &sites);

  // ---- operator text (SymOpText.h)

  // "x,y,z" text to an operator: names x, y, z, three rows, lower case.
  static void convertXYZ2Matrix_Q4(const char *text, MatrixD &M);
  // "a,b,c;p" text (the new basis vectors in the old ones, then the origin
  // shift) to a change of cell: the new basis vectors become the columns of
  // the linear part of M, the shift its last column. M must be at least 4 x 4;
  // its elements (3, 0) to (3, 2) are not written.
  static void convertABC2Matrix_P4(const char *text, MatrixD &M);
  // Rows 0 to 2 as "x, y, z" text ("-y, x-y, z+1/3"); M has at most four
  // columns (three: a rotation alone).
  static void convertMatrix2String_xyz(const MatrixD &M, std::string &out);
  // Rows 0 to 2 in the three-index form "x1 x2 x3".
  // Used by the tests only: the three-index form, which no writer uses yet.
  static void convertMatrix2String_xxx(const MatrixD &M, std::string &out);
  // The xyz form; for a magnetic cell followed by the time-reversal sign and
  // the action on a magnetic moment, an axial vector: "-x, -y, -z, -1;  -mx,
  // -my, -mz". M must be at least 4 x 4 then.
  void convertMatrix2String_mxmymz(const MatrixD &M, std::string &out) const;

  // The five axis permutations of the orthorhombic settings, row by row; the
  // columns are the new basis vectors in the old ones: b a -c, c a b, -c b a,
  // b c a, a -c b.
  static const double Po[5][3][3];

  // The table setting `setting` (1-based) of `number`, or null when the pair
  // names none.
  static _SpaceGroup *tableSetting(int number, int setting);

  // ---- changes of cell (CellTransform.cpp)
  //
  // A change of cell is a 4 x 4 matrix (P, p): the new basis vectors are the
  // old ones times P (column j holds the j-th new vector on a, b, c) and the
  // new origin lies at p in old fractional coordinates. Coordinates change by
  // its inverse, Miller indices by P^T, beta tensors by P^-1 beta P^-T.

  // The setting matrices, row by row: each is the P of a change of cell from
  // the first setting of a group (Po, above, serves the orthorhombic axes).
  // Pc: the A, B, C, I, F and R (hexagonal axes) cells of the triclinic
  // lattice. Pm1, Pm2, Pm3: the next cell choice for unique axis b, c, a;
  // Pm1_2, Pm1_3: unique axis b to c, b to a; Pmb, Pmc, Pma: the flipped axes
  // of the monoclinic settings 10 to 18; Pr1: hexagonal to rhombohedral axes.
  static const double Pc[6][3][3];
  static const double Pm1[3][3];
  static const double Pm1_2[3][3];
  static const double Pm1_3[3][3];
  static const double Pm2[3][3];
  static const double Pm3[3][3];
  static const double Pmb[3][3];
  static const double Pmc[3][3];
  static const double Pma[3][3];
  static const double Pr1[3][3];

  // first := the change of cell from the first setting of the group to the
  // phase's cell (setting matrix of setting_ with its origin, times
  // fromStd_); second := the same for setting `setting`. The change from the
  // present cell to the cell in that setting is first^-1 * second. Groups
  // without settings (and numbers outside 1 to 230) give fromStd_ twice.
  void CalcTransformMatrix(Matrix4D &first, Matrix4D &second, int setting) const;
  // Re-expresses ops_ (translations reduced) and extraTrans_ in the cell
  // changed by the 4 x 4 P. An extra translation that becomes a lattice
  // vector of the new cell goes; the others are kept reduced into [0, 1).
  // extraTransStd_ is in the table's basis and does not change.
  void TransformSymOP(MatrixD &P);
  // Replaces the lattice parameters p (a, b, c in angstrom, angles in
  // degrees) and their uncertainties esd by those of the cell changed by the
  // 3 x 3 P (the leading 3 x 3 block of a larger matrix); the uncertainties
  // are propagated to first order with their correlations through the
  // metric. False, with nothing changed, for a singular or non-finite P.
  static bool transformLattice(float *p, float *esd, Matrix3D &P);
  static bool transformLattice(float *p, float *esd, MatrixD &P);
  // Turns the site's six anisotropic values with the leading 3 x 3 block R
  // of T (coordinates x' = R x): beta' = R beta R^T. With kind 0 the values
  // are U and are converted to beta with the factors cOld of the old cell
  // and back with cNew of the new one (get_U_Beta_trans_coefficients); any
  // other kind is transformed as beta.
  static void Transform_anisotropic_B(XSite &site, MatrixD &T, double *cOld, double *cNew,
                                      int kind);

  // ---- fields

  char centro_;         // the table setting lists its operators with -W implied
  int latticePoints_;   // lattice points per cell of the table setting
  char spgName_[24];    // Hermann-Mauguin (magnetic: BNS) symbol, or "Custom"
  int spgNumber_;       // 1..230 (the parent number of a magnetic group)
  char parentSpgName_[20];  // magnetic: symbol of the parent group
  int parentSpgNumber_;     // magnetic: number of the parent group; else -1
  int setting_;         // 1-based index in the list of spgNumber_
  // Bravais-lattice id (1..8) of a table setting; 0 for operators that match
  // no table setting (custom symmetry); -1 for a molecule without lattice.
  int latticeId_;
  ObjVector<MatrixD> ops_;            // all operators, 4 x 4, phase basis
  ObjVector<MatrixD> ptgOps_;         // distinct rotation parts, 3 x 3
  ObjVector<MatrixD> extraTrans_;     // setting-lattice translations, phase basis
  ObjVector<MatrixD> extraTransStd_;  // phase-lattice translations, setting basis
  float cellParam_[6];  // a, b, c (angstrom), alpha, beta, gamma (degrees)
  float cellEsd_[6];    // their standard uncertainties
  // The decimals each parameter was read with, -1 when not known: a
  // parameter without uncertainty is written with them again while it is
  // the value read (core/util/KeptDigits.h).
  signed char cellDecimals_[6] = {-1, -1, -1, -1, -1, -1};
  MatrixDD c2o_;        // fractional to Cartesian, n x n
  MatrixDD o2c_;        // Cartesian to fractional, n x n
  MatrixDD fromStd_;    // table setting's cell to the phase's cell, (n+1)^2
  MatrixDD toParent_;   // magnetic: to the parent group's cell, (n+1)^2
  // Placement of the phase as a layer of the drawing (see the view
  // orientation); carried along by copies.
  float layerPoint_[3];
  float layerTarget_[3];
  float layerAxis_[3];
  float layerRefAxis_[3];
  float layerUp_[3];
  float layerRefUp_[3];
  int layerTransRef_;
  int layerOrientRef_;
  int layerOrientFlags_;  // ORIENT_OWN_PLANE_FIRST, ORIENT_REF_PLANE_FIRST
  // Bits of layerOrientFlags_: this phase's orientation vectors, or the
  // reference's, are given as (plane normal, direction) instead of
  // (direction, plane normal). Bits 0x4 and 0x8 are kept in the file only.
  enum { ORIENT_OWN_PLANE_FIRST = 0x1, ORIENT_REF_PLANE_FIRST = 0x2 };
  int flags_;           // 0x20: magnetic
 private:
  void CopyArrays(const UnitCell &src);
  // Takes table setting `setting` (0-based) of `number` as this cell's
  // group, with the extra lattice translations of each basis; returns number.
  int Matched(int number, unsigned long setting, const _SpaceGroup &sg,
              const ObjVector<MatrixD> &toNew, const ObjVector<MatrixD> &toOld);
};
