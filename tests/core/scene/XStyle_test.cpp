// Copying display styles: whole copies share the isosurface levels, the
// appearance and properties copies move only their own fields.
#include <gtest/gtest.h>

#include <cstring>

#include "core/document/DefaultParam.h"
#include "core/scene/XStyle.h"

namespace {

// Gives every field of the style a value derived from `seed`, so that two
// styles filled with different seeds differ in every field.
void Fill(XStyle &s, int seed) {
  // Calls in this function pass k up to 15, so seed 1 gives bytes 16 to 31 and seed 2 gives 32 to
  // 47, with no overlap.
  auto b = [seed](int k) { return (unsigned char)(seed * 16 + k); };
  // k stays below 100 (66 at most), so the fraction never reaches the next whole number: seed 1
  // stays under 2, where seed 2 begins.
  auto f = [seed](int k) { return (float)seed + 0.01f * (float)k; };
  // The whole-number fields are the seed plus an offset. Two different fields may agree across
  // seeds, so only the same field of two styles should be compared. flags_ and isoLevels_ are not
  // filled; tests that need them set them.
  s.cellMode_ = (short)seed;
  s.cellLineStyle_ = (short)(seed + 1);
  s.cellLineWidth_ = f(1);
  for (int k = 0; k < 4; k++) {
    s.cellColour_[k] = b(k);
    s.bondColour_[k] = b(k + 4);
    s.polyColour_[k] = b(k + 8);
    s.planeColour_[k] = b(k + 12);
    s.shapeEdgeColour_[k] = b(k + 1);
    s.background_[k] = b(k + 2);
    s.fogColour_[k] = b(k + 3);
  }
  s.compassMode_ = seed + 2;
  s.projectionVector_ = Vector3D(f(2), f(3), f(4));
  s.upwardVector_ = Vector3D(f(5), f(6), f(7));
  s.sphereStacks_ = seed + 3;
  s.sphereSlices_ = seed + 4;
  s.ellipsoidProbability_ = seed + 5;
  s.principalEllipses_ = seed + 6;
  s.outlineWidth_ = f(8);
  s.labelSize_ = f(9);
  s.labelOffsetZ_ = f(10);
  s.cylinderStacks_ = seed + 7;
  s.cylinderSlices_ = seed + 8;
  s.bondStyle_ = seed + 9;
  s.hbondSecond_ = seed + 10;
  s.hbondFirst_ = seed + 11;
  s.bondLineWidth_ = f(11);
  s.bondRadius_ = f(12);
  s.polyhedronStyle_ = seed + 12;
  s.polyEdgeMode_ = seed + 13;
  s.polyEdgeWidth_ = f(13);
  s.planeEdgeWidth_ = f(14);
  s.planeEdgeMode_ = seed + 14;
  s.vectorScale_ = f(15);
  for (int k = 0; k < 3; k++) s.sectionLevels_[k] = f(16 + k);
  for (int k = 0; k < 2; k++) s.textureLevels_[k] = f(19 + k);
  s.sectionMode_ = (signed char)(seed + 15);
  s.textureMode_ = (signed char)(seed + 16);
  s.sectionFlags_ = (short)(seed + 17);
  s.surfaceFlags_ = (short)(seed + 18);
  s.shapeMode_ = (short)(seed + 19);
  s.shapeEdgeMode_ = (short)(seed + 20);
  s.shapeEdgeWidth_ = f(21);
  XStyle::Material *materials[6] = {&s.atomMaterial_,    &s.bondMaterial_,  &s.polyMaterial_,
                                    &s.surfaceMaterial_, &s.shapeMaterial_, &s.planeMaterial_};
  for (int m = 0; m < 6; m++) {
    // Neighbouring materials are shifted by one: for seed 1 the first gets 16 to 19 and the second
    // 17 to 20. Copying into the wrong material would therefore show.
    for (int k = 0; k < 4; k++) materials[m]->specular_[k] = b(m + k);
    materials[m]->shininess_ = f(22 + m);
  }
  s.fogStart_ = f(28);
  s.fogEnd_ = f(29);
  s.perspectiveDepth_ = f(30);
  for (int l = 0; l < 4; l++) {
    // The light number is part of the offset, so the four lights differ from each other as well as
    // between seeds.
    for (int k = 0; k < 16; k++) s.lights_[l].matrix_[k] = f(31 + k + l);
    for (int k = 0; k < 3; k++) s.lights_[l].direction_[k] = f(50 + k + l);
    for (int k = 0; k < 4; k++) {
      s.lights_[l].position_[k] = f(60 + k + l);
      s.lights_[l].ambient_[k] = b(k + l);
      s.lights_[l].diffuse_[k] = b(k + l + 1);
      s.lights_[l].specular_[k] = b(k + l + 2);
    }
  }
  s.modelKind_ = seed + 21;
  s.radiiType_ = seed + 22;
}

bool SameMaterial(const XStyle::Material &a, const XStyle::Material &b) {
  return std::memcmp(a.specular_, b.specular_, 4) == 0 && a.shininess_ == b.shininess_;
}

// Compares stored bits over whole arrays, which suits copies made without any conversion: even the
// sign of a zero has to match.
bool SameLight(const Light &a, const Light &b) {
  return std::memcmp(a.matrix_, b.matrix_, sizeof a.matrix_) == 0 &&
         std::memcmp(a.direction_, b.direction_, sizeof a.direction_) == 0 &&
         std::memcmp(a.position_, b.position_, sizeof a.position_) == 0 &&
         std::memcmp(a.ambient_, b.ambient_, 4) == 0 &&
         std::memcmp(a.diffuse_, b.diffuse_, 4) == 0 &&
         std::memcmp(a.specular_, b.specular_, 4) == 0;
}

// The fields that neither copy operation moves.
void ExpectUntouchedByBoth(const XStyle &to, const XStyle &before) {
  // before is a copy of the target taken just ahead of the operation. One component of each vector
  // is enough, because Fill gives every component a different value for different seeds.
  EXPECT_EQ(to.projectionVector_.xyz_[0], before.projectionVector_.xyz_[0]);
  EXPECT_EQ(to.upwardVector_.xyz_[2], before.upwardVector_.xyz_[2]);
  EXPECT_EQ(to.planeEdgeWidth_, before.planeEdgeWidth_);
  EXPECT_EQ(to.planeEdgeMode_, before.planeEdgeMode_);
  EXPECT_EQ(0, std::memcmp(to.planeColour_, before.planeColour_, 4));
  EXPECT_EQ(to.vectorScale_, before.vectorScale_);
  EXPECT_EQ(to.sectionFlags_, before.sectionFlags_);
  EXPECT_EQ(to.surfaceFlags_, before.surfaceFlags_);
  EXPECT_EQ(to.shapeMode_, before.shapeMode_);
  EXPECT_EQ(to.shapeEdgeMode_, before.shapeEdgeMode_);
  EXPECT_EQ(to.shapeEdgeWidth_, before.shapeEdgeWidth_);
  EXPECT_EQ(0, std::memcmp(to.shapeEdgeColour_, before.shapeEdgeColour_, 4));
  EXPECT_EQ(to.modelKind_, before.modelKind_);
}

}  // namespace

TEST(XStyle, ConstructorSetsItsDefaults) {
  XStyle s;
  // The two default vectors are unit axes at right angles: projection along (0, 0, 1), upward
  // along (0, 1, 0).
  EXPECT_EQ(s.projectionVector_.xyz_[0], 0.0);
  EXPECT_EQ(s.projectionVector_.xyz_[1], 0.0);
  EXPECT_EQ(s.projectionVector_.xyz_[2], 1.0);
  EXPECT_EQ(s.upwardVector_.xyz_[0], 0.0);
  EXPECT_EQ(s.upwardVector_.xyz_[1], 1.0);
  EXPECT_EQ(s.upwardVector_.xyz_[2], 0.0);
  EXPECT_EQ(s.sectionFlags_, 96);
  EXPECT_EQ(s.surfaceFlags_, 0);
  EXPECT_TRUE(s.isoLevels_.empty());
  EXPECT_EQ(s.shapeMode_, 0);
  EXPECT_EQ(s.modelKind_, 0);
  EXPECT_EQ(s.radiiType_, 0);
  EXPECT_EQ(s.flags_, 0u);
}

// Follows the reference count of one level through copy construction, assignment, self-assignment
// and the end of the styles' lives.
TEST(XStyle, CopiesShareLevelsAndReleaseThem) {
  IsoLevel *level = new IsoLevel;
  // Without this hold the level would be gone when the styles are destroyed, and its count could
  // not be read after the block.
  level->AddRef();  // the test's own hold
  {
    XStyle a;
    Fill(a, 1);
    a.isoLevels_.add(level);
    XStyle b(a);
    EXPECT_EQ(b.isoLevels_[0], level);
    // Three holds: the test's, a's list and b's list. The copy shares the pointer and adds a hold,
    // rather than cloning the level.
    EXPECT_EQ(level->GetRefCount(), 3);
    EXPECT_EQ(b.bondRadius_, a.bondRadius_);
    EXPECT_TRUE(SameLight(b.lights_[3], a.lights_[3]));
    // The vectors are copied by value: the copy's storage is its own.
    b.projectionVector_.xyz_[0] = 42.0;
    EXPECT_NE(a.projectionVector_.xyz_[0], 42.0);
    // p_ points at the vector's own array. A plain memberwise copy would leave it pointing into a,
    // and writes through it would change the source.
    EXPECT_EQ(b.projectionVector_.p_, b.projectionVector_.xyz_);

    // Assignment lets go of the target's old levels and shares the new ones.
    IsoLevel *other = new IsoLevel;
    // Keeps the level alive after c lets go of it, so the count of 1 below can be read from a
    // living object.
    other->AddRef();
    XStyle c;
    c.isoLevels_.add(other);
    c = a;
    EXPECT_EQ(other->GetRefCount(), 1);
    EXPECT_EQ(c.isoLevels_[0], level);
    EXPECT_EQ(c.radiiType_, a.radiiType_);
    // Gives back the last hold, after which other must not be used.
    Object::Release(other);

    // Assigning a style to itself changes nothing.
    XStyle &self = c;
    // Assignment drops the old levels and takes the new ones, and here both are the same list. The
    // level must still be there, with four holds: the test, a, b and c. A lost or an extra hold
    // would change the count.
    c = self;
    EXPECT_EQ(c.isoLevels_[0], level);
    EXPECT_EQ(level->GetRefCount(), 4);
  }
  // The three styles have been destroyed and each returned its hold, so only the test's remains.
  EXPECT_EQ(level->GetRefCount(), 1);
  Object::Release(level);
}

// Each field is checked against from if it should move and against before if it should stay. Fill
// with seeds 1 and 2 makes the two outcomes distinguishable.
TEST(XStyle, CopyPropertiesMovesThePropertyPages) {
  XStyle from, to;
  Fill(from, 1);
  Fill(to, 2);
  from.flags_ = 0xFFFFFFFFu;
  to.flags_ = 0;
  // Taken after the fill and the flag change, just before the call; earlier it would not describe
  // the state that the call starts from.
  const XStyle before(to);
  from.CopyPropertiesTo(to);

  EXPECT_EQ(to.cellMode_, from.cellMode_);
  EXPECT_EQ(to.cellLineStyle_, from.cellLineStyle_);
  EXPECT_EQ(to.cellLineWidth_, from.cellLineWidth_);
  EXPECT_EQ(0, std::memcmp(to.cellColour_, from.cellColour_, 3));
  // The fourth byte of the cell colour stays behind: the target keeps 35 and does not take the
  // source's 19. The bond colour behaves the same way, keeping 39 against 23.
  EXPECT_EQ(to.cellColour_[3], before.cellColour_[3]);
  EXPECT_EQ(to.compassMode_, from.compassMode_);
  EXPECT_EQ(to.sphereStacks_, from.sphereStacks_);
  EXPECT_EQ(to.sphereSlices_, from.sphereSlices_);
  EXPECT_EQ(to.ellipsoidProbability_, from.ellipsoidProbability_);
  EXPECT_EQ(to.principalEllipses_, from.principalEllipses_);
  EXPECT_EQ(to.outlineWidth_, from.outlineWidth_);
  EXPECT_EQ(to.labelSize_, from.labelSize_);
  EXPECT_EQ(to.labelOffsetZ_, from.labelOffsetZ_);
  EXPECT_EQ(to.radiiType_, from.radiiType_);
  EXPECT_EQ(to.cylinderStacks_, from.cylinderStacks_);
  EXPECT_EQ(to.cylinderSlices_, from.cylinderSlices_);
  EXPECT_EQ(to.bondStyle_, from.bondStyle_);
  EXPECT_EQ(to.hbondSecond_, from.hbondSecond_);
  EXPECT_EQ(to.hbondFirst_, from.hbondFirst_);
  EXPECT_EQ(to.bondLineWidth_, from.bondLineWidth_);
  EXPECT_EQ(to.bondRadius_, from.bondRadius_);
  EXPECT_EQ(0, std::memcmp(to.bondColour_, from.bondColour_, 3));
  EXPECT_EQ(to.bondColour_[3], before.bondColour_[3]);
  EXPECT_EQ(0, std::memcmp(to.polyColour_, from.polyColour_, 4));  // opacity too
  EXPECT_EQ(to.polyhedronStyle_, from.polyhedronStyle_);
  EXPECT_EQ(to.polyEdgeMode_, from.polyEdgeMode_);
  EXPECT_EQ(to.polyEdgeWidth_, from.polyEdgeWidth_);
  EXPECT_EQ(to.sectionMode_, from.sectionMode_);
  EXPECT_EQ(to.textureMode_, from.textureMode_);
  EXPECT_EQ(0, std::memcmp(to.sectionLevels_, from.sectionLevels_, sizeof to.sectionLevels_));
  EXPECT_EQ(0, std::memcmp(to.textureLevels_, from.textureLevels_, sizeof to.textureLevels_));
  EXPECT_TRUE(SameMaterial(to.atomMaterial_, from.atomMaterial_));
  EXPECT_TRUE(SameMaterial(to.bondMaterial_, from.bondMaterial_));
  EXPECT_TRUE(SameMaterial(to.polyMaterial_, from.polyMaterial_));
  EXPECT_TRUE(SameMaterial(to.surfaceMaterial_, from.surfaceMaterial_));
  EXPECT_TRUE(SameMaterial(to.shapeMaterial_, from.shapeMaterial_));
  EXPECT_TRUE(SameMaterial(to.planeMaterial_, from.planeMaterial_));
  // The source has every bit set and the target none, so the result is exactly the set of bits the
  // call carries over. A bit too many would fail as surely as a missing one.
  EXPECT_EQ(to.flags_, 0x800u | 0x2000u | 0x20000u | 0x400000u | 0x2000000u);

  ExpectUntouchedByBoth(to, before);
  // The appearance page is not part of it.
  EXPECT_EQ(0, std::memcmp(to.background_, before.background_, 4));
  EXPECT_EQ(0, std::memcmp(to.fogColour_, before.fogColour_, 4));
  EXPECT_EQ(to.fogStart_, before.fogStart_);
  EXPECT_EQ(to.fogEnd_, before.fogEnd_);
  EXPECT_EQ(to.perspectiveDepth_, before.perspectiveDepth_);
  for (int l = 0; l < 4; l++) EXPECT_TRUE(SameLight(to.lights_[l], before.lights_[l]));

  // Clearing bits works the same way: the five bits follow the source.
  from.flags_ = 0;
  // The reverse start: bits outside the five must remain set although the source has them clear.
  to.flags_ = 0xFFFFFFFFu;
  from.CopyPropertiesTo(to);
  EXPECT_EQ(to.flags_, ~(0x800u | 0x2000u | 0x20000u | 0x400000u | 0x2000000u));
}

// Unlike the copy constructor and assignment, which share levels, this operation clones them. The
// pointers must therefore differ while the values agree.
TEST(XStyle, CopyPropertiesGivesTheTargetLevelsOfItsOwn) {
  XStyle from, to;
  IsoLevel *kept = new IsoLevel;
  kept->level_ = 0.5f;
  to.isoLevels_.add(kept);

  // A source without levels leaves the target's levels alone.
  from.CopyPropertiesTo(to);
  ASSERT_EQ(to.isoLevels_.size(), 1u);
  // The same object, not an equal one: with an empty source the target's list is not rebuilt.
  EXPECT_EQ(to.isoLevels_[0], kept);

  IsoLevel *a = new IsoLevel;
  a->level_ = 1.5f;
  a->sides_ = 2;
  a->colour_[0] = 10;
  a->opacity1_ = 11;
  a->opacity2_ = 12;
  IsoLevel *b = new IsoLevel;
  b->level_ = -2.0f;
  from.isoLevels_.add(a);
  from.isoLevels_.add(b);
  // A second hold, so that the count can still be read after the target has dropped the level.
  kept->AddRef();
  from.CopyPropertiesTo(to);
  EXPECT_EQ(kept->GetRefCount(), 1);  // released by the target
  Object::Release(kept);
  ASSERT_EQ(to.isoLevels_.size(), 2u);
  EXPECT_NE(to.isoLevels_[0], a);
  EXPECT_NE(to.isoLevels_[1], b);
  EXPECT_EQ(to.isoLevels_[0]->level_, 1.5f);
  EXPECT_EQ(to.isoLevels_[0]->sides_, 2);
  EXPECT_EQ(to.isoLevels_[0]->colour_[0], 10);
  EXPECT_EQ(to.isoLevels_[0]->opacity1_, 11);
  EXPECT_EQ(to.isoLevels_[0]->opacity2_, 12);
  EXPECT_EQ(to.isoLevels_[1]->level_, -2.0f);
  // Only from's list holds the source level; the target took no share in it.
  EXPECT_EQ(a->GetRefCount(), 1);

  // Later edits of one style's levels do not show in the other.
  a->level_ = 9.0f;
  EXPECT_EQ(to.isoLevels_[0]->level_, 1.5f);

  // Copying a style's properties onto itself keeps usable levels.
  from.CopyPropertiesTo(from);
  // Source and target are one list here, so emptying the target before the source was cloned would
  // lose both levels. The values are read through the list, not through a and b, because the copy
  // may have replaced those objects.
  ASSERT_EQ(from.isoLevels_.size(), 2u);
  EXPECT_EQ(from.isoLevels_[0]->level_, 9.0f);
}

// The counterpart of the properties test, with the same seeds and the same before snapshot. The
// two flag bits expected here are separate from the five that CopyPropertiesTo moves.
TEST(XStyle, CopyAppearanceMovesOnlyTheAppearancePage) {
  XStyle from, to;
  Fill(from, 1);
  Fill(to, 2);
  from.flags_ = 0xFFFFFFFFu;
  to.flags_ = 0;
  const XStyle before(to);
  from.CopyAppearanceTo(to);

  // All four bytes of both colours move, unlike the cell and bond colours in CopyPropertiesTo,
  // where the fourth stays.
  EXPECT_EQ(0, std::memcmp(to.background_, from.background_, 4));
  EXPECT_EQ(0, std::memcmp(to.fogColour_, from.fogColour_, 4));
  EXPECT_EQ(to.fogStart_, from.fogStart_);
  EXPECT_EQ(to.fogEnd_, from.fogEnd_);
  EXPECT_EQ(to.perspectiveDepth_, from.perspectiveDepth_);
  for (int l = 0; l < 4; l++) EXPECT_TRUE(SameLight(to.lights_[l], from.lights_[l]));
  EXPECT_EQ(to.flags_, 0x1000u | 0x200000u);

  ExpectUntouchedByBoth(to, before);
  // Nothing of the properties pages moves either.
  EXPECT_EQ(to.bondRadius_, before.bondRadius_);
  EXPECT_EQ(to.radiiType_, before.radiiType_);
  EXPECT_EQ(0, std::memcmp(to.polyColour_, before.polyColour_, 4));
  EXPECT_TRUE(SameMaterial(to.atomMaterial_, before.atomMaterial_));

  from.flags_ = 0;
  // Only the flags are of interest in this second call; the other appearance fields already match
  // the source.
  to.flags_ = 0xFFFFFFFFu;
  from.CopyAppearanceTo(to);
  EXPECT_EQ(to.flags_, ~(0x1000u | 0x200000u));
}

// The defaults are a style: the values new atom types and bond rules read
// live in the style part, and copying the defaults copies the style.
TEST(XStyle, DefaultsAreAStyle) {
  // This binding compiles only while the type of defParam derives accessibly from XStyle.
  XStyle &style = defParam;
  // Equal addresses show that there is a single radiiType_. A member of the same name in the
  // derived type would hide the style's, and the two could drift apart.
  EXPECT_EQ(&style.radiiType_, &defParam.radiiType_);
  EXPECT_EQ(defParam.polyColour_[3], 255);
  EXPECT_EQ(defParam.bondStyle_, 1);
  XStyle copy;
  // Assigns just the style part of the defaults. defParam is shared by the whole program, so the
  // test only reads it.
  copy = defParam;
  EXPECT_EQ(copy.bondRadius_, defParam.bondRadius_);
  EXPECT_EQ(copy.bondLineWidth_, defParam.bondLineWidth_);
}
