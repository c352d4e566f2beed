// The scene's atom types: built from the site symbols of all phases with the
// shipped element table, and given their atomic numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/scene/Scene.h"
#include "core/scene/SceneTestUtil.h"

using scenetest::AddPhase;
using scenetest::SceneTest;

namespace {

std::vector<std::string> TypeSymbols(const Scene &s) {
  std::vector<std::string> out;
  for (unsigned long i = 0; i < s.atomTypes_.size(); i++) out.push_back(s.atomTypes_[i]->symbol_);
  return out;
}

// Every site points at a type of its own symbol.
void ExpectLinked(const Scene &s) {
  for (unsigned long p = 0; p < s.phases_.size(); p++) {
    const ObjVector<XSite> &sites = s.phases_[p]->sites_;
    for (unsigned long k = 0; k < sites.size(); k++) {
      SCOPED_TRACE(sites[k]->label_);
      ASSERT_GE(sites[k]->atomType_, 0);
      ASSERT_LT((unsigned long)sites[k]->atomType_, s.atomTypes_.size());
      EXPECT_STREQ(s.atomTypes_[(unsigned long)sites[k]->atomType_]->symbol_, sites[k]->symbol_);
    }
  }
}

}  // namespace

TEST_F(SceneTest, SymbolsAreNormalisedBeforeTheyAreMatched) {
  ObjContainer<Scene> s(new Scene(0));
  Crystal *a = AddPhase(*s, {"Fe", "o"});
  Crystal *b = AddPhase(*s, {"fe", "FE", "O"});
  s->update_atom_type(false);
  EXPECT_EQ(TypeSymbols(*s), (std::vector<std::string>{"Fe", "O"}));
  EXPECT_STREQ(b->sites_[0]->symbol_, "Fe");
  EXPECT_STREQ(b->sites_[1]->symbol_, "Fe");
  EXPECT_STREQ(a->sites_[1]->symbol_, "O");
  EXPECT_EQ(b->sites_[1]->atomType_, 0);
  EXPECT_EQ(b->sites_[2]->atomType_, 1);
  EXPECT_EQ(s->atomTypes_[0]->number_, 26);
  ExpectLinked(*s);
}

// New types take the radius kind and the polyhedron opacity of the scene's
// own style, not of the defaults.
TEST_F(SceneTest, NewTypesFollowTheScenesStyle) {
  struct Case {
    int radiiType;
    float radius;  // of Fe in data/elements.ini
  };
  for (Case c : {Case{0, 1.40f}, Case{1, 0.92f}, Case{2, 2.04f}}) {
    SCOPED_TRACE(c.radiiType);
    ObjContainer<Scene> s(new Scene(0));
    defParam.radiiType_ = 0;
    defParam.polyColour_[3] = 255;
    s->style_.radiiType_ = c.radiiType;
    s->style_.polyColour_[3] = 77;
    Crystal *phase = AddPhase(*s, {"Fe"});
    XSite *site = phase->sites_[0];
    site->colour_[3] = 9;
    s->update_atom_type(false);
    const Element *type = s->atomTypes_[0];
    EXPECT_FLOAT_EQ(type->radius_, c.radius);
    EXPECT_EQ(type->polyColour_[3], 77);
    EXPECT_EQ(type->flags_, 0x201);
    EXPECT_FLOAT_EQ(site->radius_, c.radius);
    EXPECT_EQ(0, std::memcmp(site->colour_, type->colour_, 3));
    EXPECT_EQ(site->colour_[3], 255);
    EXPECT_EQ(0, std::memcmp(site->polyColour_, type->polyColour_, 4));
  }
}

TEST_F(SceneTest, SitesWithTheirOwnLookKeepIt) {
  ObjContainer<Scene> s(new Scene(0));
  Crystal *phase = AddPhase(*s, {"Fe", "Fe", "Fe"});
  XSite *own = phase->sites_[0];
  own->flags_ = XSite::OWN_LOOK;
  own->radius_ = 9.5f;
  const unsigned char colour[4] = {1, 2, 3, 4}, poly[4] = {5, 6, 7, 8};
  std::memcpy(own->colour_, colour, 4);
  std::memcpy(own->polyColour_, poly, 4);
  phase->sites_[1]->flags_ = 0;
  phase->sites_[2]->flags_ = 0;

  s->update_atom_type(false);
  EXPECT_EQ(own->radius_, 9.5f);
  EXPECT_EQ(0, std::memcmp(own->colour_, colour, 3));
  EXPECT_EQ(own->colour_[3], 255);  // the alpha is always made opaque
  EXPECT_EQ(0, std::memcmp(own->polyColour_, poly, 4));
  EXPECT_EQ(own->flags_, XSite::OWN_LOOK);
  EXPECT_EQ(own->atomType_, 0);
  // The site that made nothing new marks its look as its own; the type was
  // made by the first site, so no show bits are added here.
  EXPECT_EQ(phase->sites_[1]->flags_, XSite::OWN_LOOK);
  EXPECT_FLOAT_EQ(phase->sites_[1]->radius_, 1.40f);

  // A site added later takes its type's look, and a site that makes a new
  // type is shown with its polyhedron.
  phase->sites_.add(MakeSite("B1", "O", 0, 0, 0));
  phase->sites_[3]->flags_ = 0;
  phase->sites_[3]->radius_ = 5.0f;
  s->update_atom_type(false);
  EXPECT_FLOAT_EQ(phase->sites_[3]->radius_, 0.60f);
  EXPECT_EQ(phase->sites_[3]->flags_, XSite::OWN_LOOK | XSite::POLY_SHOWN | XSite::SHOWN);
  EXPECT_EQ(phase->sites_[3]->atomType_, 1);
}

TEST_F(SceneTest, UnusedTypesAreDroppedAndIndicesCloseTheGap) {
  ObjContainer<Scene> s(new Scene(0));
  Crystal *a = AddPhase(*s, {"Fe", "O"});
  Crystal *b = AddPhase(*s, {"Si", "O"});
  s->update_atom_type(false);
  ASSERT_EQ(TypeSymbols(*s), (std::vector<std::string>{"Fe", "O", "Si"}));
  const Element *si = s->atomTypes_[2];
  EXPECT_EQ(b->sites_[0]->atomType_, 2);

  a->sites_.remove(1);
  b->sites_.remove(1);
  s->update_atom_type(false);
  EXPECT_EQ(TypeSymbols(*s), (std::vector<std::string>{"Fe", "Si"}));
  EXPECT_EQ(s->atomTypes_[1], si);  // the same type object, moved down
  EXPECT_EQ(b->sites_[0]->atomType_, 1);
  ExpectLinked(*s);

  // A scene without sites has no types.
  a->sites_.clear();
  b->sites_.clear();
  s->update_atom_type(false);
  EXPECT_TRUE(s->atomTypes_.empty());
}

// Ion symbols: the type carries the whole symbol, so every site keeps a
// type of its own symbol (a type cut to "Fe" would be dropped by the second
// pass while the sites still pointed at it).
TEST_F(SceneTest, IonSymbolsKeepValidTypes) {
  ObjContainer<Scene> s(new Scene(0));
  AddPhase(*s, {"Fe3+", "FE3+", "O2-", "Fe"});
  s->update_atom_type(false);
  EXPECT_EQ(TypeSymbols(*s), (std::vector<std::string>{"Fe3+", "O2-", "Fe"}));
  EXPECT_EQ(s->atomTypes_[0]->number_, 26);  // the table row of its element
  EXPECT_FLOAT_EQ(s->atomTypes_[0]->radius_, 1.40f);
  ExpectLinked(*s);
  s->update_atom_type(false);
  EXPECT_EQ(s->atomTypes_.size(), 3u);
  ExpectLinked(*s);
}

// An undo entry made before the update shares the sites; it keeps them as
// they were, while the current scene's changed sites become its own.
TEST_F(SceneTest, UpdateLeavesTheUndoEntrysSitesAlone) {
  ObjContainer<Scene> s(new Scene(0));
  Crystal *phase = AddPhase(*s, {"fe", "O"});
  s->update_atom_type(false);
  XSite *settled = phase->sites_[1];

  phase->sites_.add(MakeSite("C1", "si", 0, 0, 0));
  XSite *fresh = phase->sites_[2];
  fresh->colour_[3] = 0;
  fresh->atomType_ = 7;
  fresh->flags_ = 0;
  ObjContainer<Scene> entry(s->Clone(2));

  s->update_atom_type(false);
  EXPECT_NE(phase->sites_[2], fresh);
  EXPECT_STREQ(phase->sites_[2]->symbol_, "Si");
  EXPECT_EQ(phase->sites_[2]->atomType_, 2);
  // The entry's site is untouched.
  const XSite *old = entry->phases_[0]->sites_[2];
  EXPECT_EQ(old, fresh);
  EXPECT_STREQ(old->symbol_, "si");
  EXPECT_EQ(old->colour_[3], 0);
  EXPECT_EQ(old->atomType_, 7);
  EXPECT_EQ(old->flags_, 0);
  // A site that needed no change is not copied.
  EXPECT_EQ(phase->sites_[1], settled);

  // Dropping a type renumbers the current sites only.
  phase->sites_.remove(0);
  XSite *o = phase->sites_[0];
  s->update_atom_type(false);
  EXPECT_EQ(phase->sites_[0]->atomType_, 0);
  EXPECT_NE(phase->sites_[0], o);
  EXPECT_EQ(o->atomType_, 1);
  EXPECT_EQ(entry->phases_[0]->sites_[1], o);
  ExpectLinked(*s);
}

TEST_F(SceneTest, CheckElementNoFillsMissingNumbers) {
  ObjContainer<Scene> s(new Scene(0));
  auto addType = [&](const char *symbol, int number) {
    Element *e = new Element;
    std::strcpy(e->symbol_, symbol);
    e->number_ = number;
    s->atomTypes_.add(e);
  };
  addType("Fe", 0);
  addType("Qq", 0);   // not in the table
  addType("O", 5);    // a number already given stays
  addType("D", 0);    // deuterium: its own row, number 1
  s->CheckElementNo();
  EXPECT_EQ(s->atomTypes_[0]->number_, 26);
  EXPECT_EQ(s->atomTypes_[1]->number_, 0);
  EXPECT_EQ(s->atomTypes_[2]->number_, 5);
  EXPECT_EQ(s->atomTypes_[3]->number_, 1);

  // All rows are looked at: of two rows with one symbol the last decides.
  ElementData *extra = new ElementData;
  std::strcpy(extra->symbol_, "Qq");
  extra->number_ = 120;
  Element::dPar.add(extra);
  ElementData *later = new ElementData;
  std::strcpy(later->symbol_, "Qq");
  later->number_ = 121;
  Element::dPar.add(later);
  s->CheckElementNo();
  EXPECT_EQ(s->atomTypes_[1]->number_, 121);
}

TEST_F(SceneTest, CheckElementNoLeavesTheUndoEntrysTypesAlone) {
  ObjContainer<Scene> s(new Scene(0));
  Element *e = new Element;
  std::strcpy(e->symbol_, "Fe");
  s->atomTypes_.add(e);
  ObjContainer<Scene> entry(s->Clone(2));
  s->CheckElementNo();
  EXPECT_EQ(s->atomTypes_[0]->number_, 26);
  EXPECT_EQ(entry->atomTypes_[0], e);
  EXPECT_EQ(e->number_, 0);
}
