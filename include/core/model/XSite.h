// One site of the asymmetric unit.
#pragma once

#include <cstddef>

#include "core/model/ScatteringObj.h"

class MatrixD;

class XSite : public ScatteringObj {
 public:
  XSite();
  XSite(const XSite &src);
  ~XSite() override {}
  // A new copy; the flags have no effect on a site.
  XSite *Clone(unsigned flags) override;
  // Sites are many: they come from blocks of a pool (base/BlockPool.h).
  static void *operator new(std::size_t size);
  static void operator delete(void *p, std::size_t size);

  void CalcPatrialStructureFactorE(StructureFactor &sf, const ObjVector<Element> &elements,
                                   const ArrVector<float> &dispersion, int nOps,
                                   int rowOffset) override;
  void CalcPatrialStructureFactorN(StructureFactor &sf, const ObjVector<Element> &elements,
                                   int nOps) override;
  bool HasChildren() override { return false; }
  XSite *at(unsigned long) override { return this; }

  // Parameter numbering: id_ = d + a*b (c has no effect on a site).
  void SetId(unsigned long a, unsigned long b, unsigned long c, unsigned long d) override;
  long GetParamCount() override { return PARAM_COUNT; }
  const char *const *GetParamName() override { return paramName; }
  void GetAllParam(ParamList &) override {}
  void SetParam(ParamList &) override {}

  // Copies a text into symbol_ or label_, cut to fit between two UTF-8
  // characters; a label that was cut marks the site LABEL_CUT.
  void SetSymbol(const char *symbol);
  void SetLabel(const char *label);

  enum { PARAM_COUNT = 10, SITE_SYMMETRY_LEN = 10 };
  static const char *const paramName[PARAM_COUNT];

  float xyz_[3];     // fractional coordinates; the VectorF part points here
  float xyzEsd_[3];  // their standard uncertainties; esd_ points here
  float charge_;     // formal charge (oxidation number)
  float radius_;     // drawing radius in angstrom
  // ints, as the atoms' site numbers and partner counts are: a site takes
  // 224 bytes.
  int nextShared_;       // next site at the same position; -1 ends the chain
  int maxCoordination_;  // largest coordination count of the last bond search
  unsigned short multiplicity_;  // distinct positions in one cell; 0 before a build
  char siteSymmetry_[SITE_SYMMETRY_LEN + 1];
  char wyckoff_;     // Wyckoff letter; blank when unknown
  unsigned char colour_[4];
  unsigned char polyColour_[4];
  int atomType_;     // index into the scene's atom types
  int id_;           // number for the parameter interface
};

// Oxidation number of the position of site i: charge times occupancy summed
// over site i and the sites chained to it by nextShared_. An index outside
// the list ends the chain, and so does a chain that comes back on itself.
float calc_Oxidation_Number(ObjVector<XSite> &sites, long i);

// Sets each site's multiplicity to the number of distinct copies of its
// exact special position under the operators (FindSiteSymmetry: a site
// within 1.01e-4 of a special position in every fractional coordinate counts
// as on it) and multiplies its occupancy by |ops| / multiplicity, so that an
// occupancy given per operator becomes one per position. An empty list
// counts as the identity.
void multSiteMultiplicity(ObjVector<XSite> &sites, ObjVector<MatrixD> &ops);

// Treats the sites' coordinates as Cartesian (angstrom) and replaces each
// site by a copy in fractional coordinates of a cubic box whose edge is the
// largest extent of the molecule divided by 0.8, centred at (1/2, 1/2, 1/2);
// other lists sharing the old sites keep them. cell := (edge, edge, edge, 90,
// 90, 90). One atom, atoms all at one point or an empty list get a box of
// kLoneAtomBoxEdge (angstrom), wide enough to draw the atom in.
constexpr float kLoneAtomBoxEdge = 10.0f;
void ConvertXYZ_to_FractionalCoordinate(ObjVector<XSite> &sites, float *cell);

// Sets the site's formal charge from an ion label: the last '+' (else the
// last '-') gives the sign, the digit just before it the magnitude (1 when
// there is none), so "Fe3+" gives 3 and "O2-" -2. A label without a sign
// leaves the charge as it is.
void set_charge_from_label(XSite &site, const char *label);
