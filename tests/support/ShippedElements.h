// The element table shipped in data/, for tests that read or build real
// structures.
#pragma once

#include <string>

#include "core/model/Element.h"
#include "core/util/IO.h"

// Loads the shipped table unless the table holds it already (a test of the
// same program may have loaded a small hand-written one); the program folder
// is put back afterwards. False when the table cannot be read.
inline bool LoadShippedElements() {
  if (Element::dPar.size() >= 100) return true;
  const std::string saved = progvar;
  progvar = NORIX_DATA_DIR;
  Element::dPar.clear();
  const int ok = Element::loadDefPar();
  progvar = saved;
  return ok == 1;
}
