/*
 * Checks how a Crystal is built, reset, copied, numbered and linked to its vectors and default
 * bonds. The copy tests start from the phase made by FilledPhase and read reference counts as
 * evidence: a child shared by source and copy stands at 2 while both live, a deeply copied one at
 * 1 on either side. The clone test walks the child lists through the kLists table, so one loop
 * covers lists of different element types. The bond tests replace the specifications in the global
 * defParam through DefaultSpecs, which must outlive the calls to AddDefaultBonds.
 */
#include "core/model/Crystal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/document/DefaultParam.h"
#include "ModelFixtures.h"

namespace {

TEST(Crystal, NewPhaseDefaults) {
  // The container takes the first reference, which is why the count below is 1; a bare new object
  // stands at 0 until someone holds it.
  ObjContainer<Crystal> hold(new Crystal(3));
  Crystal &c = *hold;
  EXPECT_EQ(c.refcount_, 1);
  EXPECT_EQ(c.title_, "New structure");
  EXPECT_EQ(c.phaseIndex_, -1);
  EXPECT_EQ(c.isoIsB_, 1);
  EXPECT_EQ(c.anisoPresent_, 0);
  EXPECT_EQ(c.anisoKind_, 0);
  EXPECT_EQ(c.densityResolution_, 1);
  EXPECT_EQ(c.displayMask_, 0x7FFu);
  EXPECT_EQ(c.contentFlags_, 0);
  const float range[6] = {0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 6; i++) EXPECT_EQ(c.range_[i], range[i]);
  // Compared with the current settings and not with literal numbers, so the test holds whatever
  // the default colour is.
  EXPECT_EQ(0, std::memcmp(c.formColour_, defParam.formColour_, 4));
  EXPECT_EQ(c.c2xyz_.Dim(0), 4);
  EXPECT_EQ(c.xyz2cShift_.Dim(1), 4);
  EXPECT_TRUE(c.c2xyz_.IsIdentityMatrix());
  EXPECT_TRUE(c.layerMatrix_.IsIdentityMatrix());
  ASSERT_NE(c.volData_.get(), nullptr);
  EXPECT_FALSE(c.volData_->HasData());
  EXPECT_EQ(c.connections_.width_, 2u);
  const float cell[6] = {1, 1, 1, 90, 90, 90};
  for (int i = 0; i < 6; i++) EXPECT_EQ(c.cell_.cellParam_[i], cell[i]);
  EXPECT_EQ(c.cell_.c2o_.Dim(0), 3);
  EXPECT_TRUE(c.cell_.c2o_.IsIdentityMatrix());
  EXPECT_TRUE(c.cell_.o2c_.IsIdentityMatrix());
  // These four compare addresses, not values: the getters must hand out the phase's own members,
  // so that a caller sees later changes.
  EXPECT_EQ(&c.GetMatrixC2O(), &c.cell_.c2o_);
  EXPECT_EQ(&c.GetMatrixXYZ2C(), &c.xyz2c_);
  EXPECT_EQ(c.GetCellParam(), c.cell_.cellParam_);
  EXPECT_EQ(&c.GetSymOp(), &c.cell_.ops_);

  // The six faces of the drawing range: -a, +a, -b, +b, -c, +c.
  ASSERT_EQ(c.boundarySections_.size(), 6u);
  for (int i = 0; i < 6; i++) {
    const Slice *s = c.boundarySections_[i];
    // i / 2 picks the axis and i % 2 the sign. Face 3 gives axis 1 and +1, so its hkl is (0, 1,
    // 0), the +b face.
    for (int k = 0; k < 3; k++) EXPECT_EQ(s->hkl_[k], k == i / 2 ? (i % 2 ? 1.0 : -1.0) : 0.0);
    EXPECT_EQ(s->colour_[0], 255);
    EXPECT_EQ(s->refcount_, 1);
  }

  // Initialize resets the values and keeps the lists.
  c.sites_.add(MakeSite("Na1", "Na", 0, 0, 0));
  c.title_ = "x";
  c.isoIsB_ = 0;
  c.anisoPresent_ = 1;
  c.range_[1] = 2;
  c.phaseIndex_ = 3;
  // Section 2 is the -b face, whose k index starts at -1. Initialize must put that value back in
  // the existing list entry.
  c.boundarySections_[2]->hkl_[1] = 5;
  c.Initialize();
  EXPECT_EQ(c.title_, "New structure");
  EXPECT_EQ(c.isoIsB_, 1);
  EXPECT_EQ(c.anisoPresent_, 0);
  EXPECT_EQ(c.range_[1], 1.0f);
  EXPECT_EQ(c.phaseIndex_, -1);
  EXPECT_EQ(c.boundarySections_[2]->hkl_[1], -1.0);
  // The site added before the reset is still there: Initialize does not empty the site list.
  EXPECT_EQ(c.sites_.size(), 1u);
}

// A form of a derived class: the deep copy must go through its own Clone.
struct MarkedForm : public Form {
  // Shared by all instances, so a test must set it to 0 before the Clone it wants to count.
  static int clones;
  // Without this override a clone would be made as a plain Form and lose its derived class, which
  // the dynamic_cast in the clone test would show.
  CloneableObj *Clone(unsigned) override {
    clones++;
    return new MarkedForm(*this);
  }
};
int MarkedForm::clones = 0;

// A phase with two entries in every child list.
Crystal *FilledPhase() {
  // Returned without a reference: the caller has to hold it, through ObjContainer or AddRef,
  // before releasing it.
  Crystal *c = new Crystal(3);
  c->title_ = "filled";
  c->sites_.add(MakeSite("Na1", "Na", 0, 0, 0));
  c->sites_.add(MakeSite("Cl1", "Cl", 0.5f, 0.5f, 0.5f));
  c->forms_.add(new Form);
  // The derived form sits at index 1 behind a plain one, so a deep copy of the list has to handle
  // both classes and calls MarkedForm::Clone exactly once.
  c->forms_.add(new MarkedForm);
  for (int i = 0; i < 2; i++) {
    AtomArrow *a = new AtomArrow;
    // Gives the two arrows different values, so that a copy can be checked for order as well as
    // content: arrow 1 must come back with 1.0.
    a->comp_[0] = (float)i;
    a->siteIds_.push_back(i + 1);
    c->arrows_.add(a);
    c->atoms_.add(new XAtom(i));
    c->bonds_.add(new Bond);
    c->bondSpecs_.add(MakeSpec("Na", "Cl", 3.0f));
    c->polyhedra_.add(new Polyhedron(0, i, i));
    c->planes_.add(new Slice);
    c->planesExpanded_.add(new Slice);
    c->cutPlanes_.add(new Slice);
    c->cutPlanesExpanded_.add(new Slice);
    const double plane[4] = {1, 0, 0, 1};
    // Refers to the first form, so the forms have to be in their list before this loop runs.
    c->faces_.add(new Face(i, plane, *c->forms_[0]));
    c->ellipsoids_.add(new Matrix4D);
  }
  const int conn[2] = {0, 1};
  c->connections_.add(conn);
  // A value off the identity matrix, so that a copy which merely starts from defaults is noticed.
  c->c2xyz_(0, 3) = 2.5;
  c->densityImports_.push_back("+ /a/b.grd");
  c->cell_.ops_.add(new Matrix4D);
  c->cell_.cellParam_[0] = 5.5f;
  return c;
}

// Each child list of the phase, by name, so that a table of cases can say
// which of them a Clone copies.
struct ListRef {
  const char *name;
  // A plain function pointer is enough because the lambdas in the table capture nothing. Returning
  // the base class lets one loop compare size, pointers and counts of any list.
  VectorBase &(*get)(Crystal &);
};
const ListRef kLists[] = {
    {"sites", [](Crystal &c) -> VectorBase & { return c.sites_; }},
    {"forms", [](Crystal &c) -> VectorBase & { return c.forms_; }},
    {"arrows", [](Crystal &c) -> VectorBase & { return c.arrows_; }},
    {"atoms", [](Crystal &c) -> VectorBase & { return c.atoms_; }},
    {"bonds", [](Crystal &c) -> VectorBase & { return c.bonds_; }},
    {"bondSpecs", [](Crystal &c) -> VectorBase & { return c.bondSpecs_; }},
    {"polyhedra", [](Crystal &c) -> VectorBase & { return c.polyhedra_; }},
    {"boundarySections", [](Crystal &c) -> VectorBase & { return c.boundarySections_; }},
    {"planes", [](Crystal &c) -> VectorBase & { return c.planes_; }},
    {"planesExpanded", [](Crystal &c) -> VectorBase & { return c.planesExpanded_; }},
    {"cutPlanes", [](Crystal &c) -> VectorBase & { return c.cutPlanes_; }},
    {"cutPlanesExpanded", [](Crystal &c) -> VectorBase & { return c.cutPlanesExpanded_; }},
    {"faces", [](Crystal &c) -> VectorBase & { return c.faces_; }},
    {"ellipsoids", [](Crystal &c) -> VectorBase & { return c.ellipsoids_; }},
};

TEST(Crystal, CloneFlagsChooseTheDeeplyCopiedLists) {
  ObjContainer<Crystal> src(FilledPhase());
  struct Case {
    // Three bits select a deep copy, of sites, forms or arrows. The other lists in kLists must
    // stay shared for any flags, even with all bits set.
    unsigned flags;
    bool sites, forms, arrows;  // deep-copied
  } cases[] = {
      {0, false, false, false},
      {Crystal::CLONE_SITES, true, false, false},
      {Crystal::CLONE_FORMS, false, true, false},
      {Crystal::CLONE_ARROWS, false, false, true},
      {Crystal::CLONE_SITES | Crystal::CLONE_ARROWS, true, false, true},
      // Bits that name lists of other objects do nothing to a phase.
      {0x1 | 0x2 | 0x4 | 0x8 | 0x20 | 0x80 | 0x100 | 0x800 | 0x2000, false, false, false},
      {~0u, true, true, true},
  };
  for (const auto &c : cases) {
    MarkedForm::clones = 0;
    ObjContainer<Crystal> copy(src->Clone(c.flags));
    ASSERT_EQ(copy->refcount_, 1);
    for (const ListRef &l : kLists) {
      VectorBase &a = l.get(*src), &b = l.get(*copy);
      // Must stop the test on a mismatch, since the loop below uses one index for both lists.
      ASSERT_EQ(a.size(), b.size()) << l.name;
      bool deep = (!std::strcmp(l.name, "sites") && c.sites) ||
                  (!std::strcmp(l.name, "forms") && c.forms) ||
                  (!std::strcmp(l.name, "arrows") && c.arrows);
      for (unsigned long i = 0; i < a.size(); i++) {
        // Equal pointers mean a shared child, so equality must be the opposite of deep.
        EXPECT_EQ(a[i] == b[i], !deep) << l.name << " flags " << std::hex << c.flags;
        // A shared child is held by source and copy, hence 2. The copy dies at the end of each
        // pass and gives its references back, so the next case starts from 1 again.
        EXPECT_EQ(a[i]->refcount_, deep ? 1 : 2) << l.name;
        EXPECT_EQ(b[i]->refcount_, deep ? 1 : 2) << l.name;
      }
    }
    // The volume data is shared for all flag values, including ~0u.
    EXPECT_EQ(copy->volData_.get(), src->volData_.get());
    EXPECT_EQ(src->volData_->refcount_, 2);
    // Derived entries keep their class through their own Clone.
    EXPECT_EQ(MarkedForm::clones, c.forms ? 1 : 0);
    EXPECT_NE(dynamic_cast<MarkedForm *>(copy->forms_[1]), nullptr);
    // Deep copies carry the values.
    EXPECT_STREQ(copy->sites_[1]->label_, "Cl1");
    EXPECT_EQ(copy->sites_[1]->xyz_[2], 0.5f);
    EXPECT_EQ(copy->sites_[1]->p_, copy->sites_[1]->xyz_);
    EXPECT_EQ(copy->arrows_[1]->comp_[0], 1.0f);
    EXPECT_EQ(copy->arrows_[1]->siteIds_.size(), 1u);
  }
  // Releasing the clones gave every shared child back.
  for (const ListRef &l : kLists) {
    VectorBase &a = l.get(*src);
    for (unsigned long i = 0; i < a.size(); i++) EXPECT_EQ(a[i]->refcount_, 1) << l.name;
  }
  EXPECT_EQ(src->volData_->refcount_, 1);
}

TEST(Crystal, CopyOwnsItsValuesAndSharesItsChildren) {
  Crystal *src = FilledPhase();
  // Takes the source from 0 to 1, so that the single Release further down deletes it.
  src->AddRef();
  Crystal *copy = new Crystal(*src);
  // The count belongs to the object and is not copied: the source stands at 1 here, the new copy
  // at 0.
  EXPECT_EQ(copy->refcount_, 0);
  EXPECT_EQ(copy->title_, "filled");
  // The matrices have storage of their own with the same values.
  EXPECT_NE(copy->c2xyz_.p_, src->c2xyz_.p_);
  EXPECT_EQ(copy->c2xyz_(0, 3), 2.5);
  EXPECT_NE(copy->layerMatrix_.p_, src->layerMatrix_.p_);
  EXPECT_EQ(copy->layerMatrix_.p_, copy->layerMatrix_.m);
  // Writing to the copy and reading the source proves that the two matrices do not share storage.
  copy->c2xyz_(0, 3) = 1;
  EXPECT_EQ(src->c2xyz_(0, 3), 2.5);
  EXPECT_NE(copy->cell_.c2o_.p_, src->cell_.c2o_.p_);
  EXPECT_EQ(copy->cell_.cellParam_[0], 5.5f);
  // The cell shares its operators.
  EXPECT_EQ(copy->cell_.ops_[0], src->cell_.ops_[0]);
  EXPECT_EQ(src->cell_.ops_[0]->refcount_, 2);
  EXPECT_EQ(copy->connections_.rows(), 1u);
  EXPECT_EQ(copy->densityImports_.size(), 1u);
  EXPECT_EQ(src->sites_[0]->refcount_, 2);
  EXPECT_EQ(src->boundarySections_[0]->refcount_, 2);

  // Whichever goes first, the other keeps its children.
  Object::Release(src);
  EXPECT_EQ(copy->sites_[0]->refcount_, 1);
  EXPECT_STREQ(copy->sites_[1]->label_, "Cl1");
  EXPECT_EQ(copy->volData_->refcount_, 1);
  Object::Release(copy);  // never held: a single release deletes it
}

TEST(Crystal, SetIdNumbersThePhaseAndItsSites) {
  Crystal c(3);
  for (int i = 0; i < 4; i++) c.sites_.add(MakeSite("X", "X", 0, 0, 0));
  // The expected ids fit (site * 10 + 2) * 100 + 5 with a zero-based site index. Site 3 gives (30
  // + 2) * 100 + 5 = 3205, and the phase has the same id as site 0, 205.
  c.SetId(2, 100, 10, 5);
  EXPECT_EQ(c.id_, 205);
  const int expect[4] = {205, 1205, 2205, 3205};
  for (int i = 0; i < 4; i++) EXPECT_EQ(c.sites_[i]->id_, expect[i]);
  EXPECT_EQ(c.GetParamCount(), 0);
  EXPECT_EQ(c.GetParamName(), nullptr);
}

TEST(Crystal, ArrowIdsOfSitesAndAtoms) {
  Crystal c(3);
  for (int i = 0; i < 3; i++) c.sites_.add(MakeSite("X", "X", 0, 0, 0));
  c.sites_[2]->arrowIds_ = {9};  // stale, must go
  // Site numbers count from 1, and so do the arrow ids written to the sites. With three sites, the
  // numbers 0, 4 and -1 of the second arrow match none and are passed over. The third arrow names
  // site 3 twice, and both entries are kept, so that site ends with {1, 3, 3}.
  struct Arrow {
    std::vector<int> sites;
  } arrows[] = {{{1, 3}}, {{0, 4, -1}}, {{3, 3}}};
  for (const auto &a : arrows) {
    AtomArrow *v = new AtomArrow;
    v->siteIds_ = a.sites;
    c.arrows_.add(v);
  }
  c.ResetArrowIDforSite();
  EXPECT_EQ(c.sites_[0]->arrowIds_, std::vector<int>({1}));
  EXPECT_TRUE(c.sites_[1]->arrowIds_.empty());
  EXPECT_EQ(c.sites_[2]->arrowIds_, std::vector<int>({1, 3, 3}));

  // Atoms: (site 0, op 1, trans 0 0 0) and (site 1, op 0, trans 1 0 -1).
  XAtom *a0 = new XAtom(0);
  a0->op_ = 1;
  XAtom *a1 = new XAtom(1);
  a1->trans_[0] = 1;
  a1->trans_[2] = -1;
  a1->arrowIds_ = {7};  // bins of a build, replaced
  c.atoms_.add(a0);
  c.atoms_.add(a1);
  // A row holds site and operator, both counted from 1, then the three translations. {1, 2, 0, 0,
  // 0} therefore means site 0 with operator 1, which is a0. Of the rows for the third arrow only
  // the first fits an atom, a1: the second differs in the last translation, the third names
  // operator 0 where a0 has 1. So a1 gets {1, 3} and a0 only {1}.
  const int rows0[][5] = {{1, 2, 0, 0, 0}, {2, 1, 1, 0, -1}};
  const int rows2[][5] = {{2, 1, 1, 0, -1}, {2, 1, 1, 0, 0}, {1, 1, 0, 0, 0}};
  for (const auto &r : rows0) c.arrows_[0]->atomRows_.add(r);
  for (const auto &r : rows2) c.arrows_[2]->atomRows_.add(r);
  c.ResetArrowIDforAtom();
  EXPECT_EQ(a0->arrowIds_, std::vector<int>({1}));
  EXPECT_EQ(a1->arrowIds_, std::vector<int>({1, 3}));
}

TEST(Crystal, ArrowScaleIsDefaultLengthOverLongestCartesianVector) {
  Crystal c(3);
  // Hexagonal cell a = b = 4, c = 6.5, gamma = 120.
  const double s3 = std::sqrt(3.0);
  // Row by row, with the cell axes as columns: b is (-2, 3.464, 0). For [1 1 0] this gives (2,
  // 3.464, 0) and a length of sqrt(4 + 12) = 4. Taking the components as Cartesian would give
  // 1.414.
  const double c2o[9] = {4, -2, 0, 0, 2 * s3, 0, 0, 0, 6.5};
  const double o2c[9] = {0.25, 0.25 / s3, 0, 0, 0.5 / s3, 0, 0, 0, 1 / 6.5};
  SetCellMatrices(c, c2o, o2c);
  EXPECT_EQ(c.CalcArrowScale(), 1.0);  // no vectors
  AtomArrow *zero = new AtomArrow;
  // Makes the vector zero in full. A longest length of 0 must give scale 1 and not a division by
  // zero.
  zero->comp_[2] = 0;
  c.arrows_.add(zero);
  EXPECT_EQ(c.CalcArrowScale(), 1.0);  // no vector of non-zero length
  const float comps[][3] = {{0, 0, 0.5f}, {1, 1, 0}, {1, 0, 0}};
  for (const auto &v : comps) {
    AtomArrow *a = new AtomArrow;
    std::memcpy(a->comp_, v, sizeof v);
    c.arrows_.add(a);
  }
  // [1 1 0] in this cell is 4 angstrom long; [0 0 0.5] 3.25; [1 0 0] 4.
  EXPECT_NEAR(c.CalcArrowScale(), defParam.vectorLength_ / 4.0, 1e-12);
  // Index 1 is the [0 0 0.5] vector, since the zero vector was added first. Doubling its c
  // component makes it the longest, 6.5 against 4, and the scale must shrink accordingly.
  c.arrows_[1]->comp_[2] = 1;  // 6.5 angstrom
  EXPECT_NEAR(c.CalcArrowScale(), defParam.vectorLength_ / 6.5, 1e-12);
}

// Default specifications live in the settings; each case starts from a
// fresh list and leaves it empty.
struct DefaultSpecs {
  // The settings' list takes over the raw pointers and holds the only reference to them, so a
  // pointer kept by a test is good only while the list is filled.
  explicit DefaultSpecs(std::initializer_list<BondSpec *> specs) {
    defParam.bondSpecs_.clear();
    for (BondSpec *s : specs) defParam.bondSpecs_.add(s);
  }
  // Runs also when a failed ASSERT leaves the test early, so the specifications do not leak into
  // the next one.
  ~DefaultSpecs() { defParam.bondSpecs_.clear(); }
};

struct ProvisionalSpec : public BondSpec {
  CloneableObj *Clone(unsigned) override { return new ProvisionalSpec(*this); }
};

TEST(Crystal, AddDefaultBondsTakesTheSpecificationsThatFitTheElements) {
  BondSpec *naCl = MakeSpec("Na", "Cl", 3.2f);
  naCl->boundaryMode_ = 0;
  // Both elements of a specification must occur in the phase. Na-O fails for want of O, and "na"
  // fails because case counts. Cl-Cl is taken although there is only one Cl site, as the test is
  // on elements and not on pairs of atoms.
  DefaultSpecs defaults{naCl, MakeSpec("Na", "O", 2.8f), MakeSpec("Cl", "Cl", 4.0f),
                        MakeSpec("na", "Cl", 3.0f)};
  Crystal c(3);
  c.sites_.add(MakeSite("Na1", "Na", 0, 0, 0));
  c.sites_.add(MakeSite("Cl1", "Cl", 0.5f, 0.5f, 0.5f));
  c.AddDefaultBonds();
  ASSERT_EQ(c.bondSpecs_.size(), 2u);
  EXPECT_STREQ(c.bondSpecs_[0]->a2_, "Cl");
  EXPECT_STREQ(c.bondSpecs_[1]->a1_, "Cl");
  EXPECT_NE(c.bondSpecs_[0], naCl);  // a copy, not the settings' own
  EXPECT_EQ(c.bondSpecs_[0]->maxLength_, 3.2f);
  // The copy keeps mode 0 here; the carbon case below is the one that changes it.
  EXPECT_EQ(c.bondSpecs_[0]->boundaryMode_, 0);
  EXPECT_EQ(naCl->refcount_, 1);

  // A phase that already has a specification, or explicit connections, gets
  // none.
  c.AddDefaultBonds();
  EXPECT_EQ(c.bondSpecs_.size(), 2u);
  Crystal m(3);
  m.sites_.add(MakeSite("Na1", "Na", 0, 0, 0));
  m.sites_.add(MakeSite("Cl1", "Cl", 0, 0, 0));
  const int conn[2] = {0, 1};
  // The elements of this phase fit the defaults just as before, so the connection alone is what
  // keeps the list empty.
  m.connections_.add(conn);
  m.AddDefaultBonds();
  EXPECT_TRUE(m.bondSpecs_.empty());
}

TEST(Crystal, AddDefaultBondsOpensCarbonFrameworksWithoutHydrogen) {
  BondSpec *cc = MakeSpec("C", "C", 1.7f);
  cc->boundaryMode_ = 0;
  // Built by hand because MakeSpec hands back a BondSpec, and the derived class is what this case
  // is about.
  ProvisionalSpec *ch = new ProvisionalSpec;
  BondSpec::SetName(ch->a1_, "C");
  BondSpec::SetName(ch->a2_, "H");
  DefaultSpecs defaults{cc, ch};

  Crystal organic(3);
  organic.sites_.add(MakeSite("C1", "C", 0, 0, 0));
  organic.sites_.add(MakeSite("H1", "H", 0, 0, 0.1f));
  organic.AddDefaultBonds();
  ASSERT_EQ(organic.bondSpecs_.size(), 2u);
  EXPECT_EQ(organic.bondSpecs_[0]->boundaryMode_, 0);
  EXPECT_EQ(organic.bondSpecs_[0]->flags_, BondSpec::ALWAYS);
  // A derived specification is copied through its own Clone.
  EXPECT_NE(dynamic_cast<ProvisionalSpec *>(organic.bondSpecs_[1]), nullptr);

  // Carbon with no hydrogen site: C-H drops out, and the copied C-C specification goes from mode 0
  // to 1 and gains SHOW_POLY. The organic phase above has the same C-C default but keeps mode 0
  // and plain ALWAYS because it contains H.
  Crystal diamond(3);
  diamond.sites_.add(MakeSite("C1", "C", 0, 0, 0));
  diamond.AddDefaultBonds();
  ASSERT_EQ(diamond.bondSpecs_.size(), 1u);
  EXPECT_EQ(diamond.bondSpecs_[0]->boundaryMode_, 1);
  EXPECT_EQ(diamond.bondSpecs_[0]->flags_, BondSpec::ALWAYS | BondSpec::SHOW_POLY);
  EXPECT_EQ(cc->boundaryMode_, 0);  // the settings keep theirs
}

}  // namespace
