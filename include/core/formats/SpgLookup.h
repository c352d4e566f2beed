// Space groups from the symbols that database files give.
#pragma once

class UnitCell;

// Looks the symbol up in the space-group tables the way the tables write
// it: a short monoclinic symbol ("P 21/c") is tried as each full one, the
// unique axis the cell angles point to first. With originTwo the groups
// with two origin choices take the second (setSpgNameStandard), otherwise
// any setting of the name is accepted (setStandardName(name, 1)). Returns
// the space-group number, or 0 when no table setting matches (the cell's
// symbol is then left as given).
int LookUpSpaceGroup(UnitCell &cell, const char *symbol, bool originTwo);
