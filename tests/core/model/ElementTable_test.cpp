// The element table "elements.ini", look-ups in it, and element types made
// from it.
#include <cstring>

#include "ElementTestUtil.h"
#include "core/document/DefaultParam.h"
#include "core/model/Element.h"

using elementtest::ElementTest;
using elementtest::Err;
using elementtest::FixtureFolder;

namespace {

class ElementTable : public ElementTest {};

TEST_F(ElementTable, ReadsValidRowsAndPassesOverTheRest) {
  LoadTable(FixtureFolder());
  // H, Fe, O, Si(xyz), the second Fe and X; the comment, the text line, the
  // short Na row, the blank line and the Cl row with a NaN radius are not
  // rows.
  ASSERT_EQ(Element::dPar.size(), 6u);
  const char *symbols[] = {"H", "Fe", "O", "Si", "Fe", "X"};
  for (unsigned long i = 0; i < 6; i++) EXPECT_STREQ(Element::dPar[i]->symbol_, symbols[i]);

  const ElementData *fe = Element::dPar[1];
  EXPECT_EQ(fe->number_, 26);
  EXPECT_FLOAT_EQ(fe->rAtomic_, 1.40f);
  EXPECT_FLOAT_EQ(fe->rVdw_, 2.04f);
  EXPECT_FLOAT_EQ(fe->rIonic_, 0.92f);
  // Components are truncated: 0.878 x 255 = 223.89, 0.4 x 255 = 102.0.
  EXPECT_EQ(fe->colour_[0], 223);
  EXPECT_EQ(fe->colour_[1], 102);
  EXPECT_EQ(fe->colour_[2], 51);
  EXPECT_EQ(fe->colour_[3], 255);
  // Components outside 0..1 (and NaN) are held at the ends of the range.
  const ElementData *o = Element::dPar[2];
  EXPECT_EQ(o->colour_[0], 255);
  EXPECT_EQ(o->colour_[1], 0);
  EXPECT_EQ(o->colour_[2], 0);
}

TEST_F(ElementTable, MissingFileIsReportedAndLeavesTheTableEmpty) {
  UseFolder("/nonexistent-norix-folder/");
  EXPECT_EQ(Element::loadDefPar(), 0);
  EXPECT_TRUE(Element::dPar.empty());
  EXPECT_EQ(Err(), "The file (/nonexistent-norix-folder/elements.ini) was not opened.\n");
  EXPECT_EQ(Element::GetData(26), nullptr);
}

TEST_F(ElementTable, GetDataFindsTheFirstRowOfANumberOrFallsBack) {
  LoadTable(FixtureFolder());
  EXPECT_EQ(Element::GetData(26), Element::dPar[1]);  // not the second Fe row
  EXPECT_EQ(Element::GetData(0), Element::dPar.back());
  EXPECT_EQ(Element::GetData(11), Element::dPar.back());  // its row was broken
  EXPECT_EQ(Element::GetData(-5), Element::dPar.back());
}

TEST_F(ElementTable, SetPropertyTakesSymbolNumberRadiusAndColours) {
  LoadTable(FixtureFolder());
  Element e;
  e.SetProperty("fe", 0, 128);
  EXPECT_STREQ(e.symbol_, "Fe");
  EXPECT_EQ(e.number_, 26);
  EXPECT_FLOAT_EQ(e.radius_, 1.40f);
  EXPECT_EQ(e.colour_[0], 223);
  EXPECT_EQ(e.polyColour_[0], 223);
  EXPECT_EQ(e.polyColour_[1], 102);
  EXPECT_EQ(e.polyColour_[3], 128);
}

TEST_F(ElementTable, RadiiTypeChoosesTheRadiusColumn) {
  LoadTable(FixtureFolder());
  struct Case {
    int type;
    float radius;
  } cases[] = {
      {0, 1.40f},  // atomic: first radius column
      {1, 0.92f},  // ionic: third column
      {2, 2.04f},  // van der Waals: second column
      {7, 1.00f},  // unknown type: the atomic radius of the fallback row
  };
  for (const Case &c : cases) {
    Element e;
    e.SetProperty("FE", c.type, 255);
    EXPECT_FLOAT_EQ(e.radius_, c.radius) << "radii type " << c.type;
    EXPECT_EQ(e.number_, 26);
  }
}

TEST_F(ElementTable, UnknownSymbolTakesTheFallbackRowAndKeepsItsNumber) {
  LoadTable(FixtureFolder());
  Element e;
  e.number_ = 42;
  e.SetProperty("Qq", 2, 10);
  EXPECT_STREQ(e.symbol_, "Qq");
  EXPECT_EQ(e.number_, 42);
  EXPECT_FLOAT_EQ(e.radius_, 1.00f);  // atomic radius of the last row
  EXPECT_EQ(e.colour_[0], 255);
  EXPECT_EQ(e.colour_[1], 19);  // 0.078 x 255 = 19.89
  EXPECT_EQ(e.colour_[2], 146);
  EXPECT_EQ(e.polyColour_[3], 10);
}

TEST_F(ElementTable, SymbolsAreCutToTwoLettersAndNormalised) {
  LoadTable(FixtureFolder());
  struct Case {
    const char *in, *symbol;
    int number;
  } cases[] = {
      {"sIlicon", "Si", 14}, {"h", "H", 1}, {"O2-", "O2", 0}, {"", "", 0}, {nullptr, "", 0},
  };
  for (const Case &c : cases) {
    Element e;
    e.SetProperty(c.in, 0, 255);
    EXPECT_STREQ(e.symbol_, c.symbol) << (c.in ? c.in : "(null)");
    EXPECT_EQ(e.number_, c.number) << (c.in ? c.in : "(null)");
  }
}

TEST_F(ElementTable, EmptyTableLeavesValuesAlone) {
  Element e;
  e.radius_ = 3.0f;
  e.SetProperty("Fe", 0, 99);
  EXPECT_STREQ(e.symbol_, "Fe");
  EXPECT_EQ(e.number_, 0);
  EXPECT_FLOAT_EQ(e.radius_, 3.0f);
  EXPECT_EQ(e.polyColour_[3], 99);
}

TEST_F(ElementTable, NewTypeUsesTheDefaultStyle) {
  LoadTable(FixtureFolder());
  DefaultParam saved = defParam;
  defParam.radiiType_ = 2;
  defParam.polyColour_[3] = 77;
  Element e("o");
  defParam = saved;
  EXPECT_STREQ(e.symbol_, "O");
  EXPECT_EQ(e.number_, 8);
  EXPECT_FLOAT_EQ(e.radius_, 1.52f);
  EXPECT_EQ(e.polyColour_[3], 77);
  EXPECT_EQ(e.flags_, 0x201);

  Element blank;
  EXPECT_EQ(blank.number_, 0);
  EXPECT_EQ(blank.flags_, 0x201);
  EXPECT_STREQ(blank.symbol_, "");
}

TEST_F(ElementTable, CloneCopiesEveryField) {
  LoadTable(FixtureFolder());
  ObjVector<Element> holder;  // a held source: the copy must start unheld
  Element *e = new Element("Fe");
  holder.add(e);
  for (int i = 0; i < 10; i++) e->ab_[i] = i + 0.5;
  e->c_ = 1.25;
  e->bc_ = 9.45;
  e->extra_ = 55.845;
  e->colour_[3] = 7;
  e->flags_ = 0x1234;
  Element *copy = e->Clone(0xffffffffu);
  EXPECT_EQ(copy->refcount_, 0);
  EXPECT_EQ(copy->number_, 26);
  EXPECT_STREQ(copy->symbol_, "Fe");
  EXPECT_EQ(copy->radius_, e->radius_);
  EXPECT_EQ(std::memcmp(copy->ab_, e->ab_, sizeof e->ab_), 0);
  EXPECT_EQ(copy->c_, 1.25);
  EXPECT_EQ(copy->bc_, 9.45);
  EXPECT_EQ(copy->extra_, 55.845);
  EXPECT_EQ(std::memcmp(copy->colour_, e->colour_, 4), 0);
  EXPECT_EQ(std::memcmp(copy->polyColour_, e->polyColour_, 4), 0);
  EXPECT_EQ(copy->flags_, 0x1234);
  Object::Release(copy);
}

// The shipped table, as the program reads it from its folder.
TEST_F(ElementTable, ShippedTableHoldsElementsAndEndsWithTheFallback) {
  LoadTable(NORIX_DATA_DIR);
  ASSERT_EQ(Element::dPar.size(), 105u);  // H, D, He .. Lr, X

  const ElementData *fe = Element::GetData(26);
  ASSERT_NE(fe, nullptr);
  EXPECT_STREQ(fe->symbol_, "Fe");
  EXPECT_FLOAT_EQ(fe->rAtomic_, 1.40f);
  EXPECT_FLOAT_EQ(fe->rVdw_, 2.04f);
  EXPECT_FLOAT_EQ(fe->rIonic_, 0.92f);

  EXPECT_STREQ(Element::GetData(1)->symbol_, "H");  // not D
  EXPECT_STREQ(Element::GetData(103)->symbol_, "Lr");
  const ElementData *last = Element::dPar.back();
  EXPECT_STREQ(last->symbol_, "X");
  EXPECT_EQ(last->number_, 0);
  EXPECT_EQ(Element::GetData(104), last);

  struct Case {
    const char *symbol;
    int number;
  } cases[] = {{"d", 1}, {"O", 8}, {"cl", 17}, {"U", 92}, {"Lr", 103}, {"X", 0}};
  for (const Case &c : cases) {
    Element e(c.symbol);
    EXPECT_EQ(e.number_, c.number) << c.symbol;
  }
  // Every element 1 .. 103 appears, with radii that can be drawn.
  for (int z = 1; z <= 103; z++) {
    const ElementData *row = Element::GetData(z);
    EXPECT_EQ(row->number_, z);
    EXPECT_GT(row->rAtomic_, 0.0f) << z;
    EXPECT_GT(row->rVdw_, 0.0f) << z;
    EXPECT_GT(row->rIonic_, 0.0f) << z;
  }
}

}  // namespace
