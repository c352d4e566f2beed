// An object that scatters: the coordinates (held by the VectorF part) with
// the occupancy, displacement parameters, names and flags of a site.
#pragma once

#include <memory>
#include <vector>

#include "base/IntList.h"
#include "base/Vector.h"
#include "core/math/VectorF.h"
#include "core/model/Refinable.h"
#include "core/util/KeptDigits.h"

class Element;
class MatrixD;
class StructureFactor;

// The site-symmetry constraint coefficients of the six displacement values,
// a 6 x 6 block. Only a check of the displacement values ever fills one, so
// most sites never have a block: it is made on the first write and a block
// never written reads as zeros. Copies copy the values.
class AdpConstraint {
 public:
  using Row = float[6];
  AdpConstraint() = default;
  AdpConstraint(const AdpConstraint &src) { *this = src; }
  AdpConstraint &operator=(const AdpConstraint &src);

  // Row k for writing (the block is made when there is none yet). The
  // index is a template so that any integer picks this and not the
  // built-in subscript of the conversion below.
  template <class Index>
  float *operator[](Index k) {
    return Rows()[k];
  }
  template <class Index>
  const float *operator[](Index k) const {
    return Read()[k];
  }
  operator const Row *() const { return Read(); }
  // True once a value was written.
  // Used by the tests only: whether a table was written, to check when it is made.
  bool Made() const { return rows_ != nullptr; }

 private:
  Row *Rows();
  const Row *Read() const;
  std::unique_ptr<Row[]> rows_;
};

// The forms in which the file gave the six anisotropic values. Only a file
// with anisotropic values in U fills them, so most sites never have a
// block: it is made when a known form is stored, and a site without one
// reads six unknown forms. Copies copy the forms.
class AnisoForms {
 public:
  AnisoForms() = default;
  AnisoForms(const AnisoForms &src) { *this = src; }
  AnisoForms &operator=(const AnisoForms &src);
  // The form of value k (0 .. 5).
  const ReadForm &operator[](int k) const;
  // The six forms become forms[0] .. forms[5]; six unknown forms leave no
  // block.
  void Assign(const ReadForm *forms);
  // Used by the tests only: whether a block was made, to check when it is made.
  bool Made() const { return forms_ != nullptr; }

 private:
  std::unique_ptr<ReadForm[]> forms_;
};

class ScatteringObj : public VectorF, public Refinable {
 public:
  ScatteringObj();
  ScatteringObj(const ScatteringObj &src);
  ScatteringObj &operator=(const ScatteringObj &) = delete;
  ~ScatteringObj() override {}

  // X-ray contribution (form factors with dispersion) and neutron
  // contribution of the object to one structure factor.
  // Used by the tests only, as are CalcPatrialStructureFactorN and HasChildren: the structure
  // factors sum the sites directly.
  virtual void CalcPatrialStructureFactorE(StructureFactor &sf,
                                           const ObjVector<Element> &elements,
                                           const ArrVector<float> &dispersion, int nOps,
                                           int rowOffset) = 0;
  virtual void CalcPatrialStructureFactorN(StructureFactor &sf,
                                           const ObjVector<Element> &elements, int nOps) = 0;
  virtual bool HasChildren() = 0;
  virtual ScatteringObj *at(unsigned long i) = 0;

  // ---- change of cell (ScatteringObj.cpp)
  // Coordinates x' = T x (T homogeneous, one column more than there are
  // coordinates); the uncertainties go through M (normally the linear part
  // of T) as independent errors: sigma'_i^2 = sum_j M_ij^2 sigma_j^2. With
  // `wrap` each coordinate is reduced into [0, 1), a value within 2^-23 of 0
  // or 1 becoming 0.
  void TransformCoord(MatrixD &T, MatrixD &M, bool wrap);

  // Site flags. Atoms copy the bits of ATOM_BITS from their site.
  enum {
    SHOWN = 0x1,
    SELECTED = 0x2,
    BOND_RESULT_1 = 0x4,     // written by the bond search
    ANISO_IN_USE = 0x8,
    FORMS_POLY = 0x10,       // the site is the centre of polyhedra
    BOND_RESULT_2 = 0x20,    // written by the bond search
    LABEL_SHOWN = 0x100,
    POLY_SHOWN = 0x200,      // copied into each of its polyhedra
    POLY_SELECTED = 0x400,
    OWN_LOOK = 0x800,        // own radius and colours instead of its atom type's
    OWN_ATOMS = 0x1000,      // generates its own atoms
    // SetLabel cut the label it was given to LABEL_LEN bytes; the read
    // dispatcher says so once per file and clears it.
    LABEL_CUT = 0x4000,
    ATOM_BITS = SHOWN | SELECTED | LABEL_SHOWN,
    // What the bond search writes, cleared when a build begins.
    BOND_BITS = BOND_RESULT_1 | FORMS_POLY | BOND_RESULT_2,
  };
  enum { SYMBOL_LEN = 5, LABEL_LEN = 10 };

  float occupancy_;
  float isoDisp_;    // B or U, as the phase's isoIsB_ says
  // 11, 22, 33, 12, 13, 23; U or beta, as the phase's anisoKind_ says.
  float aniso_[6];
  // Standard uncertainties of the coordinates, as many as the coordinates;
  // points into the owning class.
  float *esd_;
  char symbol_[SYMBOL_LEN + 1];  // element or ion symbol
  char label_[LABEL_LEN + 1];    // site label
  unsigned short flags_;
  IntList arrowIds_;  // 1-based numbers of the phase's vectors on this site
  IntList siteOps_;   // operators that map the site onto itself
  // Site-symmetry constraint coefficients of the six displacement values.
  AdpConstraint adpConstraint_;
  // The forms in which the file gave the occupancy, the isotropic value and
  // the six anisotropic values (uncertainty and decimals), which writers
  // keep while the values are as read.
  ReadForm occupancyForm_, isoForm_;
  AnisoForms anisoForm_;
};
