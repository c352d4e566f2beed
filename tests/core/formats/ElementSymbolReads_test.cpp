// The readers' element look-ups take the symbols from the one list of
// element symbols: every symbol of it (and D) names an element, and an
// atomic number in a file gives the list's symbol, also past the end of the
// element table (Rf .. Og), and the stand-in X for a number of no element.
#include <gtest/gtest.h>

#include <string>

#include "core/formats/CubeRead.h"
#include "core/formats/ElementFromLabel.h"
#include "core/formats/ScatFile.h"
#include "core/formats/SimTestUtil.h"
#include "core/model/Crystal.h"
#include "core/model/ElementSymbols.h"

namespace {

using simtest::SceneHolder;

class ElementSymbolReads : public simtest::SimTest {};

TEST_F(ElementSymbolReads, EverySymbolOfTheListIsAnElement) {
  for (int z = 1; z <= kLastElement; z++) EXPECT_TRUE(IsElementSymbol(ElementSymbol(z))) << z;
  EXPECT_TRUE(IsElementSymbol("D"));
  for (const char *no : {"Xq", "J", "Q", "Uuo", "h", "He2", kUnknownElementSymbol})
    EXPECT_FALSE(IsElementSymbol(no)) << no;
}

TEST_F(ElementSymbolReads, AtomicNumbersGiveTheListsSymbolEvenPastTheElementTable) {
  // The shipped table ends at Lr (103): the numbers after it, and numbers of
  // no element, must not take the table's row for an unlisted element.
  const struct Case {
    int z;
    const char *symbol;
  } cases[] = {{26, "Fe"}, {103, "Lr"}, {104, "Rf"}, {106, "Sg"}, {118, "Og"},
               {0, "X"}, {119, "X"}, {250, "X"}};
  std::string f01 = "numbers\n";
  for (const Case &c : cases) f01 += "  " + std::to_string(c.z) + "  1   1.0   2.0   3.0\n";
  f01 += "---------------\nsome line\n  1   Unit of length\n";
  SceneHolder scat(kFormatScat);
  ASSERT_EQ(readSCATfile(dir_.Write("f01", f01), *scat.scene), 0);
  ASSERT_EQ(scat.phase().sites_.size(), sizeof cases / sizeof cases[0]);
  for (unsigned long i = 0; i < scat.phase().sites_.size(); i++)
    EXPECT_STREQ(scat.site(i).symbol_, cases[i].symbol) << "SCAT Z " << cases[i].z;

  // A cube file refuses a number of no element and names the others.
  for (const Case &c : cases) {
    if (c.z < 1 || c.z > kLastElement) continue;
    SCOPED_TRACE("cube Z " + std::to_string(c.z));
    const std::string cube = "title\ncomment\n1 0.0 0.0 0.0\n 1 1.0 0 0\n 1 0 1.0 0\n 1 0 0 1.0\n " +
                             std::to_string(c.z) + " 0.0 0.5 0.5 0.5\n 1.0\n";
    SceneHolder h(kFormatCube);
    ASSERT_EQ(readCUBEfile(dir_.Write("a.cube", cube), *h.scene), 0);
    ASSERT_EQ(h.phases(), 2u);
    ASSERT_EQ(h.phase(1).sites_.size(), 1u);
    EXPECT_STREQ(h.phase(1).sites_[0]->symbol_, c.symbol);
  }
}

}  // namespace
