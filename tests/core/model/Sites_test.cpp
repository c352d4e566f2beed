#include "core/model/XSite.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/model/AtomArrow.h"
#include "core/model/Bond.h"
#include "core/document/DefaultParam.h"
#include "core/model/XAtom.h"
#include "ModelFixtures.h"

namespace {

TEST(Sites, CopyPointsAtItsOwnCoordinates) {
  XSite s;
  EXPECT_EQ(s.flags_, 0x201);
  EXPECT_EQ(s.occupancy_, 1.0f);
  EXPECT_EQ(s.isoDisp_, 1.0f);
  EXPECT_EQ(s.radius_, 1.0f);
  EXPECT_EQ(s.wyckoff_, ' ');
  EXPECT_EQ(s.multiplicity_, 0);
  EXPECT_EQ(s.Dim(), 3);
  s.xyz_[1] = 0.25f;
  s.xyzEsd_[1] = 0.001f;
  s.arrowIds_ = {1, 3};
  s.SetLabel("VeryLongLabel123");
  EXPECT_STREQ(s.label_, "VeryLongLa");
  s.SetSymbol("Fe3+xx");
  EXPECT_STREQ(s.symbol_, "Fe3+x");
  XSite *c = s.Clone(~0u);
  EXPECT_EQ(c->p_, c->xyz_);
  EXPECT_EQ(c->esd_, c->xyzEsd_);
  EXPECT_EQ((*c)[1], 0.25f);
  EXPECT_EQ(c->esd_[1], 0.001f);
  EXPECT_EQ(c->arrowIds_.size(), 2u);
  EXPECT_STREQ(c->label_, "VeryLongLa");
  EXPECT_EQ(c->at(5), c);
  EXPECT_FALSE(c->HasChildren());
  EXPECT_EQ(c->GetParamCount(), 10);
  EXPECT_STREQ(c->GetParamName()[0], "x");
  EXPECT_STREQ(c->GetParamName()[9], "beta23");
  Object::Release(c);

  XAtom a(4);
  EXPECT_EQ(a.site_, 4);
  EXPECT_EQ(a.count_, 0);
  a.bonded_ = {1, 2};
  a.trans_[2] = -1;
  XAtom *ac = a.Clone(0);
  EXPECT_EQ(ac->p_, ac->xyz_);
  EXPECT_EQ(ac->bonded_.size(), 2u);
  EXPECT_EQ(ac->trans_[2], -1);
  Object::Release(ac);

  AtomArrow arrow;
  EXPECT_EQ(arrow.flags_, AtomArrow::THROUGH_CENTRE);
  EXPECT_EQ(arrow.comp_[2], 1.0f);
  EXPECT_EQ(arrow.radius_, defParam.vectorRadius_);
  EXPECT_EQ(arrow.atomRows_.width_, 5u);
}

// A large cell holds hundreds of thousands of sites and bonds: the
// displacement-constraint block, which only a site-symmetry check fills, is
// held apart and made on its first write; the copies of a site own their
// values. Sites and bonds stay within the allocation steps they have now
// (a 6 x 6 block inline made a site 376 bytes).
TEST(Sites, ConstraintBlockIsMadeOnWriteAndCopiedByValue) {
  XSite s;
  EXPECT_FALSE(s.adpConstraint_.Made());
  const XSite &read = s;
  EXPECT_EQ(read.adpConstraint_[5][5], 0.0f);
  EXPECT_FALSE(s.adpConstraint_.Made());
  XSite *plain = s.Clone(0);
  EXPECT_FALSE(plain->adpConstraint_.Made());
  Object::Release(plain);

  s.adpConstraint_[1][2] = 0.5f;
  EXPECT_TRUE(s.adpConstraint_.Made());
  XSite *c = s.Clone(0);
  ASSERT_TRUE(c->adpConstraint_.Made());
  const float(*rows)[6] = c->adpConstraint_;
  EXPECT_EQ(rows[1][2], 0.5f);
  c->adpConstraint_[1][2] = 2.0f;
  EXPECT_EQ(s.adpConstraint_[1][2], 0.5f);
  XSite other;
  other.adpConstraint_ = c->adpConstraint_;
  EXPECT_EQ(other.adpConstraint_[1][2], 2.0f);
  other.adpConstraint_ = XSite().adpConstraint_;
  EXPECT_FALSE(other.adpConstraint_.Made());
  Object::Release(c);

  EXPECT_LE(sizeof(XSite), 208u);
  EXPECT_LE(sizeof(XAtom), 104u);
  // The bond list's array address lies where a leak checker looks for it.
  {
    XAtom *atom = new XAtom(0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&atom->bonded_) % alignof(void *), 0u);
    Object::Release(atom);
  }
  EXPECT_LE(sizeof(Bond), 56u);
}

// The read forms of the anisotropic values, which only a file with such
// values in U gives, are held apart too: a block is made only for six forms
// of which one is known, a site without one reads six unknown forms, and
// copies own their forms.
TEST(Sites, AnisotropicFormsAreMadeWhenKnownAndCopiedByValue) {
  XSite s;
  EXPECT_FALSE(s.anisoForm_.Made());
  for (int k = 0; k < 6; k++) {
    EXPECT_EQ(int{s.anisoForm_[k].tag}, int{ReadForm::kUnknown}) << k;
    EXPECT_EQ(s.anisoForm_[k].suDigits, 0) << k;
  }
  ReadForm forms[6];
  s.anisoForm_.Assign(forms);
  EXPECT_FALSE(s.anisoForm_.Made());
  s.anisoForm_.Assign(nullptr);
  EXPECT_FALSE(s.anisoForm_.Made());

  forms[2] = ReadForm::Of("0.0123(11)", 0.0123f);
  forms[5].suDigits = 3;  // an uncertainty alone is a known form too
  s.anisoForm_.Assign(forms);
  ASSERT_TRUE(s.anisoForm_.Made());
  EXPECT_NEAR(s.anisoForm_[2].Su(), 0.0011, 1e-12);
  EXPECT_EQ(s.anisoForm_[2].Decimals(), 4);
  EXPECT_EQ(s.anisoForm_[5].suDigits, 3);
  EXPECT_EQ(int{s.anisoForm_[0].tag}, int{ReadForm::kUnknown});

  XSite *c = s.Clone(0);
  ASSERT_TRUE(c->anisoForm_.Made());
  EXPECT_EQ(c->anisoForm_[2].tag, s.anisoForm_[2].tag);
  EXPECT_EQ(c->anisoForm_[5].suDigits, 3);
  XSite other;
  other.anisoForm_ = c->anisoForm_;
  EXPECT_EQ(other.anisoForm_[2].suDigits, c->anisoForm_[2].suDigits);
  const ReadForm unknown[6];
  c->anisoForm_.Assign(unknown);  // a reading without forms drops the block
  EXPECT_FALSE(c->anisoForm_.Made());
  EXPECT_EQ(int{c->anisoForm_[2].tag}, int{ReadForm::kUnknown});
  EXPECT_TRUE(other.anisoForm_.Made());
  other.anisoForm_ = c->anisoForm_;
  EXPECT_FALSE(other.anisoForm_.Made());
  Object::Release(c);
}

TEST(Sites, CopyOfCoordinatesOfAnotherDimensionIsFatal) {
  XSite s;
  s.dim_ = 2;
  EXPECT_DEATH(XSite copy(s), "dim_ == dim, file include/core/VectorF");
}

TEST(Sites, OxidationNumberFollowsTheSharedPositionChain) {
  ObjVector<XSite> sites;
  struct S {
    float charge, occupancy;
    long next;
  } table[] = {{2, 0.5f, 1}, {3, 0.5f, -1}, {-2, 1, -1}, {1, 1, 4}, {5, 1, 3}, {4, 1, 99}};
  for (const auto &t : table) {
    XSite *s = MakeSite("X", "X", 0, 0, 0);
    s->charge_ = t.charge;
    s->occupancy_ = t.occupancy;
    s->nextShared_ = t.next;
    sites.add(s);
  }
  EXPECT_FLOAT_EQ(calc_Oxidation_Number(sites, 0), 2.5f);
  EXPECT_FLOAT_EQ(calc_Oxidation_Number(sites, 1), 1.5f);
  EXPECT_FLOAT_EQ(calc_Oxidation_Number(sites, 2), -2.0f);
  // A chain that loops ends before it visits a site twice; an index outside
  // the list ends it too.
  EXPECT_FLOAT_EQ(calc_Oxidation_Number(sites, 3), 6.0f);
  EXPECT_FLOAT_EQ(calc_Oxidation_Number(sites, 5), 4.0f);
  EXPECT_EQ(calc_Oxidation_Number(sites, 17), 0.0f);
  EXPECT_EQ(calc_Oxidation_Number(sites, -1), 0.0f);
}

}  // namespace
