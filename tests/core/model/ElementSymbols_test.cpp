// The list of element symbols by atomic number, against gemmi and ase
// (tests/data/model/element_symbols.txt, made by
// tools/fixtures/make_element_symbol_fixture.py) and the shipped element
// table, which lists the same symbols for the numbers it holds (with a row
// of its own for deuterium).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/model/Element.h"
#include "core/model/ElementSymbols.h"
#include "support/ShippedElements.h"

namespace {

TEST(ElementSymbols, EveryNumberHasTheSymbolGemmiAndAseGive) {
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "model/element_symbols.txt");
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    int z = 0;
    std::string gemmi, ase;
    ASSERT_TRUE(ls >> z >> gemmi >> ase) << line;
    ASSERT_EQ(gemmi, ase) << line;
    EXPECT_EQ(ElementSymbol(z), gemmi) << z;
    rows++;
  }
  EXPECT_EQ(rows, kLastElement);
  for (int z : {-1, 0, kLastElement + 1}) EXPECT_STREQ(ElementSymbol(z), kUnknownElementSymbol) << z;
}

TEST(ElementSymbols, TheShippedElementTableListsTheSameSymbols) {
  ASSERT_TRUE(LoadShippedElements());
  int compared = 0;
  for (unsigned long i = 0; i < Element::dPar.size(); i++) {
    const ElementData &row = *Element::dPar[i];
    if (row.number_ == 0) continue;  // the row for any other element
    if (std::string(row.symbol_) == "D") continue;  // deuterium, a second row of 1
    EXPECT_STREQ(row.symbol_, ElementSymbol(row.number_)) << row.number_;
    compared++;
  }
  EXPECT_GE(compared, 100);
}

}  // namespace
