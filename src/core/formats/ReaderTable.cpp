// The structure readers of this folder, installed into the read dispatcher
// (core/document/ReadFile.h) when the library is loaded: one line per
// format code.
#include "core/document/ReadFile.h"
#include "core/formats/CifRead.h"

namespace {

const bool kInstalled = [] {
  SetStructureReader(3, readCIFfile);  // CIF; also "POSCARS" files with CIF tags
  SetStructureReader(4, readCIFfile);  // magnetic CIF
  return true;
}();

}  // namespace
