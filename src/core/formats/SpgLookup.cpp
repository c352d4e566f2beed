#include "core/formats/SpgLookup.h"

#include <cstdio>
#include <string>

#include "core/formats/SpgSymbol.h"
#include "core/model/UnitCell.h"

int LookUpSpaceGroup(UnitCell &cell, const char *symbol, bool originTwo) {
  // Copied first: `symbol` may be the cell's own field, which a lookup
  // rewrites.
  const std::string read(symbol ? symbol : "");
  for (const std::string &name : SpgSymbolCandidates(read.c_str(), cell.cellParam_ + 3)) {
    const int r = originTwo ? cell.setSpgNameStandard(name.c_str()) : cell.setStandardName(name.c_str(), 1);
    if (r >= 1) return r;
  }
  std::snprintf(cell.spgName_, sizeof cell.spgName_, "%s", read.c_str());
  return 0;
}
