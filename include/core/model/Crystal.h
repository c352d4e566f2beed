// One phase: a crystal structure (or a molecule) with everything built from
// it and attached to it.
#pragma once

#include <string>
#include <vector>

#include "base/MatrixD.h"
#include "base/Vector.h"
#include "core/math/Matrix4D.h"
#include "core/model/AtomArrow.h"
#include "core/model/Bond.h"
#include "core/model/BondRule.h"
#include "core/model/CrystalBase.h"
#include "core/model/Face.h"
#include "core/model/Form.h"
#include "core/model/Polyhedron.h"
#include "core/model/Slice.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/model/XAtom.h"
#include "core/model/XSite.h"

class Crystal : public CrystalBase {
 public:
  // An empty phase whose drawing-frame matrices are (n+1) x (n+1) and whose
  // cell has dimension n (always 3), with an empty volumetric data object
  // and the six faces of the drawing range.
  explicit Crystal(int n);
  // Copies every value, the matrices and the cell; shares every child list
  // and the volumetric data with the source.
  Crystal(const Crystal &src);
  Crystal &operator=(const Crystal &) = delete;
  ~Crystal() override;

  // Clone flags: the child lists copied deeply; every other list stays shared.
  enum {
    CLONE_SITES = 0x10,
    CLONE_FORMS = 0x40,
    CLONE_ARROWS = 0x1000,
  };
  // The copy constructor, then deep copies of the lists named by `flags`.
  Crystal *Clone(unsigned flags) override;
  // Back to the defaults of a new phase; lists, cell and matrices are kept.
  void Initialize();

  // ---- CrystalBase
  void CalcStructureFactors(ObjVector<StructureFactor> &list,
                            const ObjVector<Element> &elements,
                            const ArrVector<float> &dispersion, int source) override;
  float *GetCellParam() override { return cell_.cellParam_; }
  MatrixD &GetMatrixC2O() override { return cell_.c2o_; }
  MatrixD &GetMatrixO2C() override { return cell_.o2c_; }
  MatrixD &GetMatrixC2XYZ() override { return c2xyz_; }
  MatrixD &GetMatrixXYZ2C() override { return xyz2c_; }
  ObjVector<MatrixD> &GetSymOp() override { return cell_.ops_; }

  // ---- parameter interface. The phase is number d + a*b; site k gets
  // id_ + k*b*c. A phase has no parameters of its own.
  void SetId(unsigned long a, unsigned long b, unsigned long c, unsigned long d) override;
  long GetParamCount() override { return 0; }
  const char *const *GetParamName() override { return nullptr; }
  void GetAllParam(ParamList &) override {}
  void SetParam(ParamList &) override {}

  // Structure factors from the phase's volumetric data: F of each record
  // whose indices the grid holds (|h_i| <= n_i/2) becomes the Fourier
  // coefficient of the grid; the other arguments take no part.
  virtual void CalcStructureFactorsVol(ObjVector<StructureFactor> &list,
                                       const ObjVector<Element> &elements,
                                       const ArrVector<float> &dispersion, int source);

  // ---- F(000) and the densities on the phase's grid (Fourier synthesis,
  // Patterson map, model density) are free functions of the diffraction
  // layer, core/diffraction/PhaseDensity.h.

  // ---- vectors
  // Rebuilds the sites' arrowIds_ from the vectors' site numbers.
  void ResetArrowIDforSite();
  // Rebuilds the atoms' arrowIds_ from the vectors' atom rows.
  void ResetArrowIDforAtom();
  // The settings' default vector length divided by the longest Cartesian
  // vector of the phase; 1 when there is no vector of non-zero length.
  double CalcArrowScale();

  // ---- site-symmetry constraints (CrystalConstraint.cpp). Both checks read
  // each site's siteOps_ (current after a build) and only report through
  // IO::Printf; they never change coordinates, vectors or parameters.
  // One line per vector on a site that its site symmetry does not allow,
  // with the allowed form.
  void Check_Wyckoff_Constraint_Vector();
  // The anisotropic displacement values that break their site symmetry,
  // each with the value it must have, and a closing sentence; stores every
  // examined site's adpConstraint_.
  void Check_Wyckoff_Constraint_ADP();
  // The displacement check, then the vector check.
  // Used by the tests only: both site checks in one call; the summary and the dialogs call them one
  // by one.
  void Check_Wyckoff_Constraint();

  // ---- the text report of a phase is a free function of the scene layer,
  // core/scene/TextSummary.h.

  // The determinant of c2o_ in cubic angstrom; negative for a left-handed
  // cell.
  double CellVolume() const;

  // ---- bonds and polyhedra
  // Gives a phase without bond specifications and without explicit
  // connections the default specifications that fit its elements.
  void AddDefaultBonds();
  // Integrates the volumetric data over the coordination polyhedra and prints
  // the sums per site.
  void CountElectronInPoly();

  // ---- changes of cell (TransformStructure.cpp)
  // What TransformCell does with the centring translations that the new cell
  // gains (lattice vectors of the old cell that are fractional in the new).
  enum {
    TRANSFORM_ONLY = 0,              // nothing
    TRANSFORM_ADD_SITES = 1,         // each site gets a copy per translation
    TRANSFORM_ADD_TRANSLATIONS = 2,  // extraTrans_ recomputed from fromStd_
  };
  // Changes the phase's cell by U = A^-1 B (both (n+1) x (n+1) changes of
  // cell, A describing the present cell and B the new one): lattice and
  // uncertainties, toParent_, operators, site coordinates (reduced into
  // [0, 1) with `wrap`) and their uncertainties, displacement tensors (unless
  // anisoKind_ is 2), indices of forms and lattice planes, vector
  // components; then `mode` as above. spgNumber_, setting_ and fromStd_ stay.
  // False, with nothing changed, when A or U is singular or not finite, or
  // when with TRANSFORM_ADD_SITES the new cell is too large to search or
  // the sites with their copies would pass a million (2^20).
  bool TransformCell(MatrixD &A, MatrixD &B, bool wrap, int mode);
  // Moves the phase to setting `setting` of its space group, keeping the
  // structure in space: setting_ := setting, then TransformCell with the two
  // matrices of UnitCell::CalcTransformMatrix and mode TRANSFORM_ONLY. False,
  // with nothing changed, when the pair names no setting of the table or
  // TransformCell refuses the change (an unusable fromStd_).
  bool ChangeCellSetting(int setting, bool wrap);
  // M: the change of cell from dst's cell to src's; both hold the same sites
  // in the same order. Each site of dst has its displacement tensor turned by
  // the first operator of dst that carries it onto src's position for it
  // (when one does), then carried into src's cell; it takes src's
  // coordinates, and dst takes src's cell. False, with nothing changed, when
  // src has fewer sites than dst or M is singular.
  static bool Search_SymOP_and_Transform_B(Crystal &dst, Crystal &src, Matrix4D &M);

  // ---- structure conversions (StructureConversion.cpp)
  // Every site's six anisotropic values divided (beta to U) or multiplied
  // (U to beta) by the cell's get_U_Beta_trans_coefficients. anisoKind_ is
  // left to the caller.
  void Convert_beta2Uij();
  void Convert_Uij2beta();
  // Every site's isotropic value divided (B to U) or multiplied (U to B) by
  // 8 pi^2. isoIsB_ is left to the caller.
  void Convert_Beq2Ueq();
  void Convert_Ueq2Beq();
  // Merges sites of one element symbol that an operator of ops_ brings
  // closer than `threshold` angstrom: each remaining first site absorbs the
  // later ones and moves to the mean of the close images (its own included).
  // A site that no image comes close to (a threshold of 0 or less, no
  // operators) stays where it is. Coordinates are reduced into [0, 1) except
  // for a molecule (latticeId_ < 0).
  void removeDuplicateAtoms(float threshold);
  // Replaces the sites by all their distinct images under ops_ and the forms
  // by their images under ptgOps_, then names the cell P 1 (magnetic: the
  // first magnetic group of number 1) and rebuilds the operators. Lattice
  // planes, boundary planes and vectors stay as they are. Operator lists
  // that were never built are built first.
  void convertToP1();
  // This phase := src brought into the first setting of its space group
  // (origin choice 2 for the groups of spgr_orig_choice; a magnetic group
  // keeps its own table entry); `wrap` reduces coordinates into [0, 1).
  // Returns UnitCell::setSpgNumber's result, or 0 (with the plain copy of
  // src kept) when src's change of basis cannot be inverted.
  int setStandardStrucFrom(Crystal &src, bool wrap);
  // This phase := src expanded to P 1.
  void set_P1_Structure(Crystal &src);

  // ---- copying a structure model (CopyStructure.cpp)
  // Takes src's cell, layer matrix, displacement flags and sites (fresh
  // copies), and its bond specifications and vectors when it has any; every
  // other list of this phase stays. With `ask`, lattice parameters that
  // differ by more than 5e-4 are first put to the user through
  // IO::PrintDialog: Cancel returns 0 with nothing changed, Yes takes the
  // whole cell, any other answer keeps this phase's lattice and takes only
  // src's space-group name, number, setting and fromStd_. Returns 1 after
  // copying.
  int CopyStructure(Crystal &src, bool ask);

  // ---- display-property updates of a phase are free functions of the
  // scene layer, core/scene/PropertyUpdate.h.

  // Display bits of displayMask_.
  enum {
    SHOW_PHASE = 0x1,
    SHOW_ATOMS = 0x4,
    SHOW_BONDS = 0x8,
    SHOW_POLY = 0x10,
    SHOW_SHAPE = 0x200,
    SHOW_PLANES = 0x400,
    SHOW_ALL = 0x7FF,
  };
  // Drawing-frame position xyz to fractional coordinates through xyz2c_,
  // in double; components below 1e-6 in magnitude become exactly 0.
  void getFractionalCoodinate(Vector3F &xyz, Vector3F &out);

  // Content bits of contentFlags_.
  enum {
    HAS_SITES = 0x1,
    HAS_GRID = 0x2,
    HAS_TEXTURE = 0x4,
    HAS_FORMS = 0x8,
    HAS_CELL = 0x10,
  };

  std::string title_;
  // Drawing range in fractional coordinates: x min, x max, y min, y max,
  // z min, z max.
  float range_[6];
  float layerOrigin_[3];   // origin shift of the phase's layer
  Matrix4D layerMatrix_;   // placement of the phase in the scene frame
  MatrixDD c2xyz_;         // fractional to drawing frame, layer included
  MatrixDD xyz2c_;         // its inverse
  // xyz2c_ with the first three entries of its last column negated.
  MatrixDD xyz2cShift_;
  ObjVector<XSite> sites_;
  ObjVector<XAtom> atoms_;  // atoms of the drawing range, from the last build
  int anisoPresent_;        // 1 when anisotropic values are given
  int anisoKind_;           // 0 U, 1 beta
  int isoIsB_;              // 1 B, 0 U
  ObjVector<Bond> bonds_;
  ObjVector<BondSpec> bondSpecs_;
  // Explicit connections of a molecule: two atom indices a row.
  ArrVector<int> connections_;
  ObjVector<Polyhedron> polyhedra_;
  ObjVector<Slice> boundarySections_;  // the six faces of the drawing range
  ObjVector<Slice> planes_;            // lattice planes of the user
  ObjVector<Slice> planesExpanded_;    // ... expanded for drawing
  ObjVector<Slice> cutPlanes_;         // boundary planes of the user
  ObjVector<Slice> cutPlanesExpanded_; // ... expanded by symmetry
  ObjVector<AtomArrow> arrows_;
  ObjVector<Form> forms_;
  ObjVector<Face> faces_;
  unsigned char formColour_[4];  // default colour of new forms
  UnitCell cell_;  // lattice, space group and operators
  float axes_[3][3];        // the three short axis vectors drawn for the phase
  char axisLabels_[3][2];   // "a", "b", "c" or "x", "y", "z"
  int densityResolution_;   // refinement factor of the imported grid
  ObjContainer<VolData> volData_;
  std::string importPath_;  // absolute path of an imported structure file
  std::string orffePath_;   // path of an imported ORFFE result file
  // One entry per imported density (texture) file: an operation word, a
  // blank, the path.
  std::vector<std::string> densityImports_;
  std::vector<std::string> textureImports_;
  unsigned int displayMask_;
  unsigned char contentFlags_;
  int id_;                  // base number for the parameter interface
  ObjVector<Matrix4D> ellipsoids_;  // displacement-ellipsoid matrices for drawing
};

// Makes each site's isotropic value agree with its anisotropic values (or
// gives a zero isotropic value the default 1 when there are none).
void check_iso_uniso_parameters(ObjVector<Crystal> &phases);
