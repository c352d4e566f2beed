// The structure readers of this folder, installed into the read dispatcher
// (core/document/ReadFile.h) when the library is loaded: one line per
// format code.
#include "core/document/ReadFile.h"
#include "core/formats/CifRead.h"
#include "core/formats/KelmorList.h"
#include "core/formats/KelmorRead.h"
#include "core/formats/ShelxRead.h"

namespace {

// The result list is always read whole (mode 0).
int ReadKelmorList(const std::string &path, int, Scene &scene) {
  return readLSTfile(path, scene, 0);
}

const bool kInstalled = [] {
  SetStructureReader(3, readCIFfile);  // CIF; also "POSCARS" files with CIF tags
  SetStructureReader(4, readCIFfile);  // magnetic CIF
  SetStructureReader(18, readINS_SHELX);  // SHELX; also ".ins" files with TITL or ZERR
  SetPhaseStructureReader(40, readINS_KELMOR);  // DORFA grids; the other ".ins" files
  SetPhaseStructureReader(29, ReadKelmorList);
  return true;
}();

}  // namespace
