// The STYLE block: a style written and read back is the same style, and the
// reading rules for bits, colours, levels and lights.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/scene/Light.h"
#include "core/scene/StyleLines.h"
#include "core/scene/XStyle.h"

namespace {

// A memory stream holding `text`, for the readers.
struct TextStream {
  // The stream reads straight out of buf, so buf is filled first and stays unchanged while file is
  // open. The size leaves out the terminating zero, so the stream ends right after the last
  // character of the text.
  explicit TextStream(const std::string &text) : buf(text) {
    file = fmemopen(&buf[0], buf.size(), "r");
  }
  ~TextStream() {
    // fclose needs a valid stream, and file is null if fmemopen failed.
    if (file) std::fclose(file);
  }
  std::string buf;
  FILE *file;
};

// Runs write_style against a growing memory stream and returns what it wrote. ReadInto is the
// opposite direction; together they make the round trip.
std::string Written(const XStyle &s) {
  char *data = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&data, &size);
  s.write_style(f);
  // The close has to come before data and size are used: open_memstream brings the two up to date
  // only on a flush or a close. The buffer then belongs to the caller, hence the free once it is
  // copied.
  std::fclose(f);
  std::string text(data, size);
  std::free(data);
  return text;
}

// Reads the text into a style that may already hold values, so tests can check what a block leaves
// alone. A nonzero result is expected for each text passed here, even an empty or a cut one. The
// expectation is not fatal, so the caller's own checks still run.
void ReadInto(XStyle &s, const std::string &text) {
  TextStream in(text);
  EXPECT_NE(s.read_style(in.file), 0);
}

// Every value the block carries, each different, and each exact in the
// number of decimals its line keeps.
void FillCarried(XStyle &s) {
  // An assignment, not an |=, so the result does not depend on what the style held before. These
  // are the same fourteen bits that the round trip test lists as carried; ReverseSurfaceOrder is
  // not among them.
  s.flags_ = XStyle::ShowModel | XStyle::DotSurface | XStyle::ShowIsosurfaces |
             XStyle::ShowSections | XStyle::ShowShape | XStyle::HideNonBonding |
             XStyle::DepthCueing | XStyle::ShowEllipsoids | XStyle::Perspective |
             XStyle::LabelSiteNames | XStyle::MarkEnantiomorphs | XStyle::LightingOff |
             XStyle::ScaleIsotropicByUiso | XStyle::ColourBySecondGrid;
  s.modelKind_ = 3;
  s.surfaceFlags_ = 2;
  s.sectionFlags_ = 24;
  s.shapeMode_ = 1;
  s.radiiType_ = 2;
  s.bondStyle_ = 4;
  s.polyhedronStyle_ = 5;
  s.vectorScale_ = 1.5f;
  s.shapeEdgeMode_ = 1;
  s.shapeEdgeWidth_ = 2.5f;
  const unsigned char shape[3] = {11, 12, 13};
  // Three bytes only: the FORMP line has no place for a fourth. ExpectSameCarried therefore wants
  // 255 in the fourth byte of the style that was read, not a copy of the source's.
  std::memcpy(s.shapeEdgeColour_, shape, 3);
  s.sphereStacks_ = 31;
  s.sphereSlices_ = 32;
  s.principalEllipses_ = 1;
  s.ellipsoidProbability_ = 90;
  s.outlineWidth_ = 1.5f;
  s.cylinderStacks_ = 3;
  s.cylinderSlices_ = 16;
  s.bondRadius_ = 0.125f;
  s.bondLineWidth_ = 2.25f;
  const unsigned char bond[3] = {21, 22, 23};
  std::memcpy(s.bondColour_, bond, 3);
  const unsigned char poly[4] = {31, 32, 33, 34};
  // Here the fourth byte does travel, and it comes first on its line: POLYP starts with 34 and
  // ends with 31 32 33. planeColour_ below is laid out the same way on HKLPP.
  std::memcpy(s.polyColour_, poly, 4);
  s.polyEdgeMode_ = 1;
  s.polyEdgeWidth_ = 0.75f;
  // Levels already in the style would be written too and would shift the indices that the
  // comparison relies on.
  s.isoLevels_.clear();
  for (int i = 0; i < 2; i++) {
    IsoLevel *l = new IsoLevel;
    l->sides_ = i + 1;
    // One level needs an exponent and the other a minus sign, so both spellings have to survive
    // the trip through text.
    l->level_ = i ? -0.03125f : 2.5e-05f;
    l->colour_[0] = 41 + i;
    l->colour_[1] = 42 + i;
    l->colour_[2] = 43 + i;
    l->opacity1_ = 44 + i;
    l->opacity2_ = 45 + i;
    // The list's hold is the only one on the new level, so nothing is released here.
    s.isoLevels_.add(l);
  }
  s.textureMode_ = -1;
  s.textureLevels_[0] = 0.25f;
  s.textureLevels_[1] = 0.875f;
  s.sectionMode_ = 2;
  // The SECTP line does not keep the array order: entries 1 and 2 come first and entry 0 last,
  // giving 0.0625, 0.9375, 0.5.
  s.sectionLevels_[0] = 0.5f;  // cutoff
  s.sectionLevels_[1] = 0.0625f;
  s.sectionLevels_[2] = 0.9375f;
  const unsigned char plane[4] = {51, 52, 53, 54};
  std::memcpy(s.planeColour_, plane, 4);
  s.planeEdgeMode_ = 1;
  s.planeEdgeWidth_ = 1.25f;
  s.cellLineStyle_ = 2;
  s.cellMode_ = 1;
  s.cellLineWidth_ = 1.75f;
  const unsigned char cell[3] = {61, 62, 63};
  std::memcpy(s.cellColour_, cell, 3);
  s.compassMode_ = 2;
  s.labelSize_ = 14;
  s.labelOffsetZ_ = 0.375f;
  s.perspectiveDepth_ = 0.875f;
  const unsigned char bg[3] = {71, 72, 73};
  std::memcpy(s.background_, bg, 3);
  s.fogStart_ = 0.125f;
  s.fogEnd_ = 0.8125f;
  for (int i = 0; i < 4; i++) {
    Light &l = s.lights_[i];
    // Multiples of 1/32, which six decimals hold exactly. Light 1 gets 0.0625 * (k + 1), so its
    // elements 0, 4, 8 and 12 are 0.0625, 0.3125, 0.5625 and 0.8125: the first row that the layout
    // test looks for.
    for (int k = 0; k < 16; k++) l.matrix_[k] = 0.03125f * (k + 1) * (i + 1);
    // For k = 0 in light 0 this is -0.5f * 0, a negative zero. The lights are compared with
    // memcmp, so the sign of that zero must come back as well.
    for (int k = 0; k < 3; k++) l.direction_[k] = -0.5f * (k + i);
    for (int k = 0; k < 4; k++) {
      l.position_[k] = 0.25f * (k - i);
      // The three colours use separate ranges over the four lights, 100 to 133, 140 to 173 and 180
      // to 213. A mix-up of colours or lights would show, and each value fits a byte.
      l.ambient_[k] = 100 + 10 * i + k;
      l.diffuse_[k] = 140 + 10 * i + k;
      l.specular_[k] = 180 + 10 * i + k;
    }
  }
  XStyle::Material *m[6] = {&s.atomMaterial_,    &s.bondMaterial_,  &s.polyMaterial_,
                            &s.surfaceMaterial_, &s.shapeMaterial_, &s.planeMaterial_};
  for (int i = 0; i < 6; i++) {
    // The largest value is 200 + 8 * 5 + 3 = 243, still within a byte. The last material is the
    // plane's: 240 to 243 with shininess 15.5, the HKLPM text in the layout test.
    for (int k = 0; k < 4; k++) m[i]->specular_[k] = 200 + 8 * i + k;
    m[i]->shininess_ = 10.5f + i;
  }
}

// Takes the written style first and the one read back second. The order matters, because some
// checks look at b alone. Floats are compared exactly, which works because FillCarried picks
// values that their printed decimals can hold.
void ExpectSameCarried(const XStyle &a, const XStyle &b) {
  // Bits without a keyword of their own do not travel.
  const unsigned travel = ~static_cast<unsigned>(XStyle::ReverseSurfaceOrder);
  EXPECT_EQ(a.flags_ & travel, b.flags_ & travel);
  EXPECT_EQ(a.modelKind_, b.modelKind_);
  EXPECT_EQ(a.surfaceFlags_, b.surfaceFlags_);
  EXPECT_EQ(a.sectionFlags_, b.sectionFlags_);
  EXPECT_EQ(a.shapeMode_, b.shapeMode_);
  EXPECT_EQ(a.radiiType_, b.radiiType_);
  EXPECT_EQ(a.bondStyle_, b.bondStyle_);
  EXPECT_EQ(a.polyhedronStyle_, b.polyhedronStyle_);
  EXPECT_EQ(a.vectorScale_, b.vectorScale_);
  EXPECT_EQ(a.shapeEdgeMode_, b.shapeEdgeMode_);
  EXPECT_EQ(a.shapeEdgeWidth_, b.shapeEdgeWidth_);
  EXPECT_EQ(0, std::memcmp(a.shapeEdgeColour_, b.shapeEdgeColour_, 3));
  EXPECT_EQ(b.shapeEdgeColour_[3], 255);
  EXPECT_EQ(a.sphereStacks_, b.sphereStacks_);
  EXPECT_EQ(a.sphereSlices_, b.sphereSlices_);
  EXPECT_EQ(a.principalEllipses_, b.principalEllipses_);
  EXPECT_EQ(a.ellipsoidProbability_, b.ellipsoidProbability_);
  EXPECT_EQ(a.outlineWidth_, b.outlineWidth_);
  EXPECT_EQ(a.cylinderStacks_, b.cylinderStacks_);
  EXPECT_EQ(a.cylinderSlices_, b.cylinderSlices_);
  EXPECT_EQ(a.bondRadius_, b.bondRadius_);
  EXPECT_EQ(a.bondLineWidth_, b.bondLineWidth_);
  EXPECT_EQ(0, std::memcmp(a.bondColour_, b.bondColour_, 3));
  EXPECT_EQ(0, std::memcmp(a.polyColour_, b.polyColour_, 4));
  EXPECT_EQ(a.polyEdgeMode_, b.polyEdgeMode_);
  EXPECT_EQ(a.polyEdgeWidth_, b.polyEdgeWidth_);
  // Fatal, since the loop indexes both lists by the size of the first. It leaves only this helper:
  // the calling test goes on, but the checks further down are skipped.
  ASSERT_EQ(a.isoLevels_.size(), b.isoLevels_.size());
  for (unsigned long i = 0; i < a.isoLevels_.size(); i++) {
    const IsoLevel &x = *a.isoLevels_[i], &y = *b.isoLevels_[i];
    EXPECT_EQ(x.sides_, y.sides_);
    EXPECT_EQ(x.level_, y.level_);
    EXPECT_EQ(0, std::memcmp(x.colour_, y.colour_, 3));
    EXPECT_EQ(x.opacity1_, y.opacity1_);
    EXPECT_EQ(x.opacity2_, y.opacity2_);
  }
  EXPECT_EQ(a.textureMode_, b.textureMode_);
  EXPECT_EQ(a.textureLevels_[0], b.textureLevels_[0]);
  EXPECT_EQ(a.textureLevels_[1], b.textureLevels_[1]);
  EXPECT_EQ(a.sectionMode_, b.sectionMode_);
  for (int k = 0; k < 3; k++) EXPECT_EQ(a.sectionLevels_[k], b.sectionLevels_[k]) << k;
  EXPECT_EQ(0, std::memcmp(a.planeColour_, b.planeColour_, 4));
  EXPECT_EQ(a.planeEdgeMode_, b.planeEdgeMode_);
  EXPECT_EQ(a.planeEdgeWidth_, b.planeEdgeWidth_);
  EXPECT_EQ(a.cellLineStyle_, b.cellLineStyle_);
  EXPECT_EQ(a.cellMode_, b.cellMode_);
  EXPECT_EQ(a.cellLineWidth_, b.cellLineWidth_);
  EXPECT_EQ(0, std::memcmp(a.cellColour_, b.cellColour_, 3));
  EXPECT_EQ(a.compassMode_, b.compassMode_);
  EXPECT_EQ(a.labelSize_, b.labelSize_);
  EXPECT_EQ(a.labelOffsetZ_, b.labelOffsetZ_);
  EXPECT_EQ(a.perspectiveDepth_, b.perspectiveDepth_);
  EXPECT_EQ(0, std::memcmp(a.background_, b.background_, 3));
  // Compared within b, because FillCarried never sets a fog colour in a. All four bytes must
  // match.
  EXPECT_EQ(0, std::memcmp(b.fogColour_, b.background_, 4));  // fog fades to the background
  EXPECT_EQ(a.fogStart_, b.fogStart_);
  EXPECT_EQ(a.fogEnd_, b.fogEnd_);
  for (int i = 0; i < 4; i++) {
    const Light &x = a.lights_[i], &y = b.lights_[i];
    // A comparison of bits rather than values, so 0.0 and -0.0 count as different.
    EXPECT_EQ(0, std::memcmp(x.matrix_, y.matrix_, sizeof x.matrix_)) << i;
    EXPECT_EQ(0, std::memcmp(x.direction_, y.direction_, sizeof x.direction_)) << i;
    EXPECT_EQ(0, std::memcmp(x.position_, y.position_, sizeof x.position_)) << i;
    EXPECT_EQ(0, std::memcmp(x.ambient_, y.ambient_, 4)) << i;
    EXPECT_EQ(0, std::memcmp(x.diffuse_, y.diffuse_, 4)) << i;
    EXPECT_EQ(0, std::memcmp(x.specular_, y.specular_, 4)) << i;
  }
  const XStyle::Material *ma[6] = {&a.atomMaterial_,    &a.bondMaterial_,  &a.polyMaterial_,
                                   &a.surfaceMaterial_, &a.shapeMaterial_, &a.planeMaterial_};
  const XStyle::Material *mb[6] = {&b.atomMaterial_,    &b.bondMaterial_,  &b.polyMaterial_,
                                   &b.surfaceMaterial_, &b.shapeMaterial_, &b.planeMaterial_};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(0, std::memcmp(ma[i]->specular_, mb[i]->specular_, 4)) << i;
    EXPECT_EQ(ma[i]->shininess_, mb[i]->shininess_) << i;
  }
}

TEST(StyleBlock, WrittenAndReadBackIsTheSameStyle) {
  XStyle a;
  FillCarried(a);
  XStyle b;  // a fresh style: every carried value must come from the block
  ReadInto(b, Written(a));
  ExpectSameCarried(a, b);

  // And every bit off: each keyword clears what it carries; bits that no
  // keyword carries stay as they were.
  const unsigned carried = XStyle::ShowModel | XStyle::DotSurface | XStyle::ShowIsosurfaces |
                           XStyle::ShowSections | XStyle::ShowShape | XStyle::HideNonBonding |
                           XStyle::DepthCueing | XStyle::ShowEllipsoids | XStyle::Perspective |
                           XStyle::LabelSiteNames | XStyle::MarkEnantiomorphs |
                           XStyle::LightingOff | XStyle::ScaleIsotropicByUiso |
                           XStyle::ColourBySecondGrid;
  // The source has no bit set and the target has all of them, so a keyword that failed to clear
  // its bit would leave it standing. The expected result is every bit except the carried ones.
  a.flags_ = 0;
  XStyle c;
  c.flags_ = ~0u;
  ReadInto(c, Written(a));
  EXPECT_EQ(c.flags_, ~carried);
}

TEST(StyleBlock, LinesFollowTheLayout) {
  XStyle a;
  FillCarried(a);
  const std::string text = Written(a);
  // Exact pieces of the text, spacing included. They are searched for anywhere in the block, so
  // their order is not tested. LIGHT0 shows 0 because FillCarried sets LightingOff: the switch on
  // the line is the reverse of the bit.
  const char *lines[] = {
      "MODEL   3  1  1\n",  "SURFS   2  1  1\n",  "SECTS  24  1\n", "FORMS   1  1\n",
      "ATOMS   2  1  1\n",  "BONDS   4\n",        "POLYS   5\n",    "VECTS 1.500000\n",
      "FORMP\n  1  2.5  11  12  13\n", "ATOMP\n 31  32   1  90  1.5   1\n",
      "BONDP\n  3  16  0.125  2.250  21  22  23\n", "POLYP\n  34 1  0.750  31  32  33\n",
      "ISURF\n  1   1    2.5e-05  41  42  43  44  45\n  2   2   -0.03125  42  43  44  45  46\n"
      "  0   0   0   0\nTEX3P\n -1  2.50000E-01  8.75000E-01\n",
      "SECTP\n  2  6.25000E-02  9.37500E-01  5.00000E-01\n",
      "HKLPP\n  54 1  1.250  51  52  53\n", "UCOLP\n   2   1  1.750  61  62  63\n",
      "COMPS 2\n", "LABEL 1    14  0.375 1\n", "PROJT 1  0.875\n", "BKGRC\n  71  72  73\n",
      "DPTHQ 1  0.1250  0.8125\n", "LIGHT0 0\n", "LIGHT3\n", "HKLPM\n 240 241 242 243\n  15.500\n"};
  for (const char *l : lines) EXPECT_NE(text.find(l), std::string::npos) << l;
  EXPECT_EQ(text.compare(0, 6, "DISPF "), 0);
  // The light matrix is held by columns and written by rows.
  EXPECT_NE(text.find("LIGHT1\n 0.062500  0.312500  0.562500  0.812500\n"), std::string::npos);
}

TEST(StyleBlock, ReadingRules) {
  struct Case {
    const char *body;
    // Bits that must be on and bits that must be off after reading. A mask of 0 demands nothing.
    unsigned setBits, clearBits;
  } cases[] = {
      // LABEL sets bit 22 only for exactly 1, bit 23 only with four values.
      {"LABEL 1 12 1.000 0\n", XStyle::LabelSiteNames, XStyle::MarkEnantiomorphs},
      {"LABEL 2 12 1.000 1\n", XStyle::MarkEnantiomorphs, XStyle::LabelSiteNames},
      {"LABEL 1 12 1.000\n", XStyle::LabelSiteNames, XStyle::MarkEnantiomorphs},
      {"LABEL\n", 0, XStyle::LabelSiteNames | XStyle::MarkEnantiomorphs},
      // A bit whose value is missing is cleared.
      {"MODEL 2\n", 0, XStyle::ShowModel | XStyle::DotSurface},
      {"SURFS 0 5\n", XStyle::ShowIsosurfaces, XStyle::ColourBySecondGrid},
      // Light 0's switch: 0 turns the lights off, a missing one keeps them on.
      {"LIGHT0 0\n", XStyle::LightingOff, 0},
      {"LIGHT0\n", 0, XStyle::LightingOff},
      {"LIGHT0 1\n", 0, XStyle::LightingOff},
      // DISPF is not read back.
      {"DISPF 0\n", XStyle::ShowModel, 0},
  };
  // Each body is read into a fresh style, so no case depends on the one before.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.body);
    XStyle s;
    // The starting bits make the cases tell something: most bits to be cleared begin set, while
    // ShowIsosurfaces begins clear, so the value 5 on the SURFS line has to switch it on.
    s.flags_ = XStyle::ShowModel | XStyle::DotSurface | XStyle::ColourBySecondGrid |
               XStyle::LabelSiteNames | XStyle::MarkEnantiomorphs | XStyle::LightingOff;
    ReadInto(s, c.body);
    // Comparing with the whole mask asks for all its bits; a plain nonzero test would accept just
    // one of them.
    EXPECT_EQ(s.flags_ & c.setBits, c.setBits);
    EXPECT_EQ(s.flags_ & c.clearBits, 0u);
  }
}

TEST(StyleBlock, IsosurfaceLevelList) {
  XStyle s;
  // One style goes through all three reads below, so each expected size builds on the read before
  // it.
  s.isoLevels_.add(new IsoLevel);
  // No ISURF line: the levels stay.
  ReadInto(s, "MODEL 0 1 0\n");
  EXPECT_EQ(s.isoLevels_.size(), 1u);
  // An empty list replaces them.
  ReadInto(s, "ISURF\n  0   0   0   0\nBONDS 2\n");
  EXPECT_EQ(s.isoLevels_.size(), 0u);
  // The BONDS line follows the closing zeros, so this shows that reading goes on with the next
  // keyword after the list.
  EXPECT_EQ(s.bondStyle_, 2);
  // Lines short of values are passed over; the list ends at number 0 or at
  // the end of the file.
  ReadInto(s, "ISURF\n  1 0 0.5 1 2 3 4 5\n  2 0 0.5\nnothing\n  3 1 -1 300 2 3 4 5\n");
  // The entries numbered 1 and 3 are kept. The one numbered 2 has three values and the next line
  // has none. The entry numbered 3 lands at index 1, so the written number is not an index.
  ASSERT_EQ(s.isoLevels_.size(), 2u);
  EXPECT_EQ(s.isoLevels_[1]->level_, -1.0f);
  EXPECT_EQ(s.isoLevels_[1]->colour_[0], 44);  // 300 keeps its low eight bits
}

TEST(StyleBlock, ColoursKeepTheirLowEightBits) {
  XStyle s;
  ReadInto(s, "ATOMM\n256 257 -1 511\n 2.5\nBKGRC\n 300 -2 255\n");
  // The results are the values modulo 256: 256 gives 0, 257 gives 1, and both -1 and 511 give 255.
  // In the background, 300 gives 44 and -2 gives 254.
  EXPECT_EQ(s.atomMaterial_.specular_[0], 0);
  EXPECT_EQ(s.atomMaterial_.specular_[1], 1);
  EXPECT_EQ(s.atomMaterial_.specular_[2], 255);
  EXPECT_EQ(s.atomMaterial_.specular_[3], 255);
  EXPECT_EQ(s.atomMaterial_.shininess_, 2.5f);
  EXPECT_EQ(s.background_[0], 44);
  EXPECT_EQ(s.background_[1], 254);
}

TEST(StyleBlock, LightNumbersOutsideTheFourFillLightZero) {
  XStyle s;
  Light bright;
  for (unsigned char &c : bright.ambient_) c = 77;
  char *data = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&data, &size);
  // write_data puts out the light without its keyword line, so the loop below can place any head
  // before the same data.
  bright.write_data(f);
  std::fclose(f);
  const std::string lines(data, size);
  std::free(data);
  for (const char *head : {"LIGHT7\n", "LIGHT-2\n"}) {
    XStyle t;
    ReadInto(t, head + lines);
    EXPECT_EQ(t.lights_[0].ambient_[0], 77) << head;
    // s is never read into and serves as the reference for lights 1 to 3.
    for (int i = 1; i < 4; i++) EXPECT_EQ(t.lights_[i].ambient_[0], s.lights_[i].ambient_[0]);
  }
  // A light read across other line breaks still fills in order.
  Light l;
  TextStream in("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n0 0 1 0 0 0 -1 1 2 3 4 5 6 7 8 9 10 11 12\n");
  // The first line fills the 16 matrix entries. The other 19 numbers are what direction_ (3),
  // position_ (4) and the three colours (4 each) take, so the final 12 ends up in specular_[3].
  EXPECT_EQ(l.read_data(in.file), 4);
  EXPECT_EQ(l.matrix_[4], 2.0f);  // row 0, column 1
  EXPECT_EQ(l.specular_[3], 12);
}

TEST(StyleBlock, ColourLineReaders) {
  unsigned char c[4] = {9, 9, 9, 9};
  {
    TextStream in("300 1 2 3\n");
    // The result counts the numbers found on the line, 4 here, not the 2 that were copied.
    EXPECT_EQ(read_colori(in.file, c, 2), 4);
  }
  EXPECT_EQ(c[0], 44);
  EXPECT_EQ(c[1], 1);
  EXPECT_EQ(c[2], 9);  // beyond n nothing is copied
  {
    TextStream in("5\n");
    // Only c[0] changes; c[1] still holds the 1 from the block above, so missing numbers leave
    // their bytes as they were.
    read_colori(in.file, c, 4);  // fewer numbers than asked for
  }
  EXPECT_EQ(c[0], 5);
  EXPECT_EQ(c[1], 1);
  float v[2] = {-1, -1};
  {
    TextStream in("0.5 0.25 7 8\n");
    read_colorf(in.file, v, 0);  // n 0 copies nothing
  }
  EXPECT_EQ(v[0], -1.0f);
}

TEST(StyleBlock, TruncatedOrGarbageBlocksEndWithoutHarm) {
  XStyle a;
  FillCarried(a);
  const std::string full = Written(a);
  // Steps of 7 characters make the cuts fall inside keywords, numbers and line ends alike. The
  // first prefix is empty. Only the nonzero result in ReadInto is checked, as the values depend on
  // the cut.
  for (size_t cut = 0; cut < full.size(); cut += 7) {
    XStyle s;
    ReadInto(s, full.substr(0, cut));
  }
  XStyle s;
  ReadInto(s, std::string("FORMP"));  // keyword at the end of the file
  // A line far longer than any keyword, a valid line, a line of words, and a keyword whose data
  // lines are absent.
  ReadInto(s, std::string(400, 'X') + "\nLIGHT0 1\nnot a number\nATOMM\n");
  ReadInto(s, "ISURF\n");
  EXPECT_EQ(s.isoLevels_.size(), 0u);
}

}  // namespace
