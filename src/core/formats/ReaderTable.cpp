// The structure readers of this folder, installed into the read dispatcher
// (core/document/ReadFile.h) when the library is loaded: one line per
// format code.
#include "core/document/ReadFile.h"
#include "core/formats/AimsGeometry.h"
#include "core/formats/AmcRead.h"
#include "core/formats/AsseFile.h"
#include "core/formats/CastepCell.h"
#include "core/formats/Chem3dFile.h"
#include "core/formats/CifRead.h"
#include "core/formats/CrystalMakerRead.h"
#include "core/formats/CryRead.h"
#include "core/formats/CssrRead.h"
#include "core/formats/CubeRead.h"
#include "core/formats/DlpolyConfig.h"
#include "core/formats/FdatRead.h"
#include "core/formats/ElkGeometry.h"
#include "core/formats/FeffRead.h"
#include "core/formats/GamessRead.h"
#include "core/formats/GsasExpRead.h"
#include "core/formats/IcsdRead.h"
#include "core/formats/KelmorList.h"
#include "core/formats/KelmorRead.h"
#include "core/formats/MincrystRead.h"
#include "core/formats/MoleculeTableRead.h"
#include "core/formats/MxdortoFiles.h"
#include "core/formats/PdbFile.h"
#include "core/formats/ScatFile.h"
#include "core/formats/ShelxRead.h"
#include "core/formats/TidyFiles.h"
#include "core/formats/VaspRead.h"
#include "core/formats/Wien2kStruct.h"
#include "core/formats/XsfRead.h"
#include "core/formats/XtlFile.h"
#include "core/formats/XyzFile.h"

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
  SetStructureReader(5, readCMfile);
  SetStructureReader(6, readCRYfile);
  SetStructureReader(7, readCSSRfile);
  SetStructureReader(8, readEXPfile);
  SetStructureReader(13, readMDLfile);
  SetStructureReader(14, readMINCRYSTfile);
  SetStructureReader(15, readMOLDAfile);
  SetStructureReader(1, readAMCfile);
  SetStructureReader(9, readFDATfile);  // FDAT and CSD
  SetStructureReader(12, readICSDfile);
  SetStructureReader(16, readPDBfile);
  // Simulation codes. The VASP, CASTEP and cube readers look at the scene's
  // format code (set by ReadFile) and load their own grids.
  SetStructureReader(10, readGAMESSfile);
  SetStructureReader(11, readCUBEfile);
  SetStructureReader(19, readGEOMETRYINfile);
  SetStructureReader(20, readVASPfile);  // POSCAR, CONTCAR, CHGCAR and the like
  SetStructureReader(36, readVASPfile);
  SetStructureReader(37, readVASPfile);  // collections of structures
  SetStructureReader(21, readWIEN2kfile);
  SetStructureReader(22, readXSFfile);
  SetStructureReader(27, readFEFFfile);
  SetStructureReader(30, readCONFIGfile);
  SetStructureReader(32, readGEOMETRYOUTfile);
  SetStructureReader(34, readCASTEPcellfile);
  SetStructureReader(35, readCASTEPcellfile);
  // Molecule and exchange files.
  SetStructureReader(2, readChem3Dfile);
  SetStructureReader(23, readXYZfile);
  SetStructureReader(24, readASSEfile);
  SetStructureReader(25, readSCATfile);
  SetStructureReader(26, readMDAVEfile);  // "06.dat"
  SetStructureReader(kHTensorReader, readHTENSORfile);  // "07.dat"
  SetStructureReader(28, readXTLfile);
  SetPhaseStructureReader(33, readTIDYfile);
  return true;
}();

}  // namespace
