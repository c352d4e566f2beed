// The readers' element look-ups take the symbols from the one list of
// element symbols: every symbol of it (and D) names an element, and every
// atomic number 1 .. 118 gives its symbol, also past the end of the element
// table and without it.
#include <gtest/gtest.h>

#include <string>

#include "core/formats/ElementFromLabel.h"
#include "core/formats/StructureText.h"
#include "core/model/Element.h"
#include "core/model/ElementSymbols.h"
#include "support/ShippedElements.h"

namespace {

TEST(ElementSymbolReads, EverySymbolOfTheListIsAnElementAndANumber) {
  for (int withTable = 0; withTable < 2; withTable++) {
    if (withTable) {
      ASSERT_TRUE(LoadShippedElements());
    } else {
      Element::dPar.clear();
    }
    for (int z = 1; z <= kLastElement; z++) {
      const std::string symbol = ElementSymbol(z);
      EXPECT_TRUE(IsElementSymbol(symbol.c_str())) << symbol;
      EXPECT_EQ(structtext::SymbolOfAtomicNumber(z), symbol) << z << " table " << withTable;
    }
  }
  EXPECT_TRUE(IsElementSymbol("D"));
  for (const char *no : {"Xq", "J", "Q", "Uuo", "h", "He2"}) EXPECT_FALSE(IsElementSymbol(no)) << no;
  for (int z : {0, kLastElement + 1}) EXPECT_STREQ(structtext::SymbolOfAtomicNumber(z), "") << z;
}

}  // namespace
