// The table of file types: name rules, kinds, readers and filter rows.
#include "core/document/FileTypes.h"

#include "core/document/NativeFile.h"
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
#include "core/formats/ElkGeometry.h"
#include "core/formats/FdatRead.h"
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

// The KELMOR result list is always read whole (mode 0), whatever phase is
// asked for.
int ReadKelmorList(const std::string &path, int, Scene &scene) {
  return readLSTfile(path, scene, 0);
}

using K = FileKind;
using M = NameMatch;
constexpr StructureReader kNoReader = nullptr;
constexpr PhaseStructureReader kNoPhaseReader = nullptr;

// The rows stand in the order in which their name rules are tried, which
// decides where an extension holds the texts of two rows: "mcif" before
// "cif", "inp", "ins" and "min" before "in", "POSCARS" before "POSCAR" and
// the grid names, "GEOMETRY.OUT" before ".out".
const FileType kFileTypes[] = {
    {kFormatScript, K::Script, "command script", {{"nrxt", M::Extension}}, {"nrxt"},
     kNoReader, kNoPhaseReader, kNoReader, false},
    {kFormatDorfa, K::Structure, "DORFA", {{"dor", M::Extension}}, {"dor"}, kNoReader,
     readINS_KELMOR, kNoReader, false},
    {kFormatDen, K::Volumetric, "TOLM/DORFA text grid", {{"den", M::Extension}}, {"den"},
     kNoReader, kNoPhaseReader, kNoReader, false},
    {kFormatScatGrid, K::Volumetric, "SCAT grid", {{"sca", M::Extension}}, {"sca"}, kNoReader,
     kNoPhaseReader, kNoReader, false},
    {kFormat3ed, K::Volumetric, "general text grid", {{"ed", M::ExtensionPastFirst}},
     {"3ed", "lned"}, kNoReader, kNoPhaseReader, kNoReader, false},
    {kFormatWien2kGrid, K::Volumetric, "WIEN2k grid", {{"rho", M::Extension}}, {"rho"},
     kNoReader, kNoPhaseReader, kNoReader, false},
    {kFormatEnergyBand, K::Volumetric, "energy band", {{"eb", M::Extension}}, {"eb"}, kNoReader,
     kNoPhaseReader, kNoReader, false},
    {kFormatGrd, K::Volumetric, "periodic text grid", {{"grd", M::Extension}}, {"grd"},
     kNoReader, kNoPhaseReader, kNoReader, false},
    {kFormatFourier, K::Volumetric, "WinGX Fourier", {{"fou", M::Extension}}, {"fou"}, kNoReader,
     kNoPhaseReader, kNoReader, false},
    {kFormatXplor, K::Volumetric, "X-PLOR", {{"xplor", M::Extension}}, {"xplor"}, kNoReader,
     kNoPhaseReader, kNoReader, false},
    {kFormatM3d, K::Volumetric, "m3d grid", {{"m3d", M::Extension}}, {"m3d"}, kNoReader,
     kNoPhaseReader, kNoReader, false},
    {kFormatNative, K::Native, "NORIX", {{"tqs", M::Extension}, {"norix", M::Extension}},
     {"norix", "tqs"}, readNativeFile, kNoPhaseReader, kNoReader, false},
    {kFormatAmc, K::Structure, "AMC", {{"amc", M::Extension}}, {"amc"}, readAMCfile,
     kNoPhaseReader, kNoReader, false},
    {kFormatCastepCell, K::Structure, "CASTEP cell", {{"cell", M::Extension}}, {"cell"},
     readCASTEPcellfile, kNoPhaseReader, kNoReader, false},
    {kFormatCastepDensity, K::Structure, "CASTEP density", {{"charg_frm", M::Extension}},
     {"charg_frm"}, readCASTEPcellfile, kNoPhaseReader, kNoReader, false},
    {kFormatChem3d, K::Structure, "Chem3D", {{"cc1", M::Extension}}, {"cc1"}, readChem3Dfile,
     kNoPhaseReader, kNoReader, false},
    {kFormatMagneticCif, K::Structure, "magnetic CIF", {{"mcif", M::Extension}}, {"mcif"},
     readCIFfile, kNoPhaseReader, kNoReader, false},
    {kFormatCif, K::Structure, "CIF", {{"cif", M::Extension}}, {"cif"}, readCIFfile,
     kNoPhaseReader, kNoReader, false},
    {kFormatCrystalMaker, K::Structure, "CrystalMaker text", {{"cmt", M::Extension}},
     {"cmt", "cmtx"}, readCMfile, kNoPhaseReader, kNoReader, false},
    {kFormatCrystin, K::Structure, "CRYSTIN", {{"cry", M::Extension}}, {"cry"}, readCRYfile,
     kNoPhaseReader, kNoReader, false},
    {kFormatCssr, K::Structure, "CSSR", {{"css", M::Extension}}, {"cssr"}, readCSSRfile,
     kNoPhaseReader, kNoReader, false},
    {kFormatGsasExp, K::Structure, "GSAS", {{"exp", M::Extension}}, {"exp"}, readEXPfile,
     kNoPhaseReader, kNoReader, false},
    {kFormatFdat, K::Structure, "FDAT/CSD", {{"fdt", M::Extension}, {"csd", M::Extension}},
     {"fdt", "csd"}, readFDATfile, kNoPhaseReader, kNoReader, false},
    // ".inp" is GAMESS input unless the name says FEFF.
    {kFormatGamess, K::Structure, "GAMESS", {{"mmp", M::Extension}, {"inp", M::ExtensionNotFeff}},
     {"mmp", "inp"}, readGAMESSfile, kNoPhaseReader, kNoReader, false},
    {kFormatFeff, K::Structure, "FEFF", {{"inp", M::ExtensionOfFeff}}, {}, readFEFFfile,
     kNoPhaseReader, kNoReader, true},
    {kFormatCube, K::Structure, "Gaussian cube", {{"cub", M::Extension}}, {"cub", "cube"},
     readCUBEfile, kNoPhaseReader, kNoReader, false},
    {kFormatIcsd, K::Structure, "ICSD", {{"ics", M::Extension}}, {"ics"}, readICSDfile,
     kNoPhaseReader, kNoReader, false},
    {kFormatMdlMol, K::Structure, "MDL MOL", {{"mol", M::Extension}}, {"mol"}, readMDLfile,
     kNoPhaseReader, kNoReader, false},
    {kFormatMincryst, K::Structure, "MINCRYST", {{"min", M::Extension}}, {"min"},
     readMINCRYSTfile, kNoPhaseReader, kNoReader, false},
    {kFormatMolda, K::Structure, "MOLDA", {{"mld", M::Extension}}, {"mld"}, readMOLDAfile,
     kNoPhaseReader, kNoReader, false},
    {kFormatPdb, K::Structure, "PDB",
     {{"brk", M::Extension}, {"ent", M::Extension}, {"pdb", M::Extension}}, {"brk", "ent", "pdb"},
     readPDBfile, kNoPhaseReader, kNoReader, false},
    // SHELX when a line begins with TITL or ZERR, else KELMOR input: the
    // readers of the SHELX and DORFA rows.
    {kFormatIns, K::Structure, "SHELX or KELMOR input", {{"ins", M::Extension}}, {"ins"},
     kNoReader, kNoPhaseReader, kNoReader, false},
    {kFormatShelx, K::Structure, "SHELX", {{"res", M::Extension}}, {"res"}, readINS_SHELX,
     kNoPhaseReader, kNoReader, false},
    {kFormatAimsGeometry, K::Structure, "FHI-aims geometry", {{"in", M::Extension}}, {"in"},
     readGEOMETRYINfile, kNoPhaseReader, kNoReader, true},
    {kFormatScat, K::Structure, "SCAT", {{"f01", M::BareName}, {"F01", M::BareName}}, {},
     readSCATfile, kNoPhaseReader, kNoReader, false},
    // POSCARS files with CIF tags go to the CIF reader (see the dispatch).
    {kFormatPoscars, K::Structure, "USPEX", {{"POSCARS", M::Role}}, {}, readVASPfile,
     kNoPhaseReader, kNoReader, false},
    {kFormatPoscar, K::Structure, "VASP structure", {{"POSCAR", M::Role}, {"CONTCAR", M::Role}},
     {}, readVASPfile, kNoPhaseReader, kNoReader, true},
    {kFormatVasp, K::Structure, "VASP",
     {{"vas", M::Extension}, {"allk", M::Extension}, {"CHGCAR", M::Role}, {"PARCHG", M::Role},
      {"LOCPOT", M::Role}, {"ELFCAR", M::Role}, {"AECCAR", M::Role}, {"CHG", M::RoleWord}},
     {"vasp", "allk"}, readVASPfile, kNoPhaseReader, kNoReader, true},
    {kFormatWien2k, K::Structure, "WIEN2k", {{"str", M::Extension}}, {"struct"}, readWIEN2kfile,
     kNoPhaseReader, kNoReader, false},
    {kFormatXsf, K::Structure, "XCrySDen", {{"xsf", M::Extension}}, {"xsf"}, readXSFfile,
     kNoPhaseReader, kNoReader, false},
    {kFormatXyz, K::Structure, "XYZ", {{"xyz", M::Extension}}, {"xyz"}, readXYZfile,
     kNoPhaseReader, kNoReader, false},
    {kFormatAsse, K::Structure, "asse", {{"ass", M::Extension}}, {"ass"}, readASSEfile,
     kNoPhaseReader, kNoReader, true},
    {kFormatMxdorto, K::Structure, "MXDORTO", {{"dat", M::Extension}}, {"dat"}, readMDAVEfile,
     kNoPhaseReader, readHTENSORfile, true},
    {kFormatXtl, K::Structure, "XTL", {{"xtl", M::Extension}}, {"xtl"}, readXTLfile,
     kNoPhaseReader, kNoReader, false},
    {kFormatKelmorList, K::Structure, "KELMOR list", {{"lst", M::Extension}}, {"lst"},
     kNoReader, ReadKelmorList, kNoReader, false},
    {kFormatDlpolyConfig, K::Structure, "DL_POLY CONFIG",
     {{"config", M::Extension}, {"CONFIG", M::BareName}, {"REVCON", M::BareName}}, {},
     readCONFIGfile, kNoPhaseReader, kNoReader, true},
    {kFormatElkGeometry, K::Structure, "Elk geometry",
     {{"GEOMETRY.OUT", M::Name}, {"geometry.out", M::Name}}, {}, readGEOMETRYOUTfile,
     kNoPhaseReader, kNoReader, true},
    {kFormatOut, K::NameOnly, "output", {{"out", M::Extension}}, {"out"}, kNoReader,
     kNoPhaseReader, kNoReader, false},
    {kFormatTidy, K::Structure, "STRUCTURE TIDY", {{"sto", M::Extension}}, {"sto"}, kNoReader,
     readTIDYfile, kNoReader, false},
    {kFormatXr, K::NameOnly, "xr", {{"xr", M::Extension}}, {}, kNoReader, kNoPhaseReader,
     kNoReader, false},
    {kFormatGeneralGrid, K::Volumetric, "general binary grid", {{"ggrid", M::Extension}},
     {"ggrid"}, kNoReader, kNoPhaseReader, kNoReader, false},
    {kFormatPeriodicGrid, K::Volumetric, "periodic binary grid", {{"pgrid", M::Extension}},
     {"pgrid"}, kNoReader, kNoPhaseReader, kNoReader, false},
};

// The rows of the file dialogs' filters, in the order shown. A row carries
// the label and patterns of the combined filter and says in which of the
// other two it stands; where a filter shows the row with other words, they
// are given here next to the row they vary, so a change to a row is made
// once and its variants stay in sight.
enum : unsigned { kAll = 1, kStructure = 2, kVolumetric = 4 };

struct FilterRow {
  unsigned filters;
  const char *label;
  const char *patterns;
  const char *structureLabel;      // null: the label above
  const char *volumetricLabel;     // null: the label above
  const char *volumetricPatterns;  // null: the patterns above
};

const FilterRow kFilterRows[] = {
    {kAll, "All Supported Files (*.*)",
     "f01;CONFIG;REVCON;*CAR;LOCPOT;PARCHG;*POSCARS;*.norix;*.tqs;*.dor;*.den;*.ggrid;*.pgrid;"
     "*.scat;*.?ed;*.lned;*.rho;*.eb;*.grd;*.fou;*.xplor;*.charg_frm;*.cell;*.amc;*.cc1;*.cif;"
     "*.mcif;*.cmtx;*.cmt;*.cry;*.cssr;*.fdt;*.csd;*.in;*.inp;*.cube;*.EXP;*.ics;*.mol;*.min;"
     "*.mld;*.brk;*.ent;*.pdb;*.ins;*.lst;*.res;*.vasp;*.allk;*.struct;*.xsf;*.xyz;*.asse;*.dat;"
     "*.xtl;*.out;*.sto;*.exp;*.rho3d;*.dorf;*.ass;*.css;*.cub;*.sca;*.str;*.vas;*.m3d",
     nullptr, nullptr, nullptr},
    {kStructure, "All supported files (*.*)",
     "f01;CONFIG;REVCON;*POSCARS;POSCAR;CONTCAR;*.norix;*.tqs;*.amc;*.cc1;*.cif;*.mcif;*.cmtx;"
     "*.cmt;*.cry;*.cssr;*.fdt;*.csd;*.in;*.inp;*.cube;*.EXP;*.ics;*.mol;*.min;*.mld;*.ent;*.brk;"
     "*.pdb;*.ins;*.lst;*.res;*.vasp;*.allk;*.struct;*.xsf;*.xyz;*.asse;*.dat;*.xtl;*.out;*.ass;"
     "*.css;*.exp;*.str;",
     nullptr, nullptr, nullptr},
    {kVolumetric, "All Supported Files (*.*)",
     "CHG;CHGCAR;PARCHG;LOCPOT;ELFCAR;*.dor;*.dorf;*.den;*.ggrid;*.pgrid;*.cube;*.cub;*.scat;"
     "*.sca;*.vasp;*.vas;*.allk;*.?ed;*.lned;*.rho3d;*.rho;*.xsf;*.eb;*.grd;*.fou;*.xplor;"
     "charg_frm;*.m3d",
     nullptr, nullptr, nullptr},
    {kAll | kStructure, "NORIX Files (*.norix)", "*.norix", nullptr, nullptr, nullptr},
    {kAll | kStructure, "TQS Files (*.tqs)", "*.tqs", nullptr, nullptr, nullptr},
    {kAll | kStructure, "American Mineralogist Crystal Structure Database (*.amc)", "*.amc",
     nullptr, nullptr, nullptr},
    {kAll | kStructure, "asse Files (*.asse)", "*.asse", "Asse Files (*.asse)", nullptr, nullptr},
    {kAll, "CASTEP Files (*.cell; *.charg_frm;)", "*.cell;*.charg_frm;", nullptr, nullptr,
     nullptr},
    {kAll | kStructure, "Chem3D Files (*.cc1)", "*.cc1", nullptr, nullptr, nullptr},
    {kAll | kStructure, "Crystallographic Information File (*.cif; *.mcif)", "*.cif;*.mcif",
     nullptr, nullptr, nullptr},
    {kAll | kStructure, "Crystal Maker Text Files (*.cmtx; *.cmt)", "*.cmtx;*.cmt",
     "Crystal Maker Text File (*.cmtx; *.cmt)", nullptr, nullptr},
    {kAll | kStructure, "CRYSTIN Files (*.cry)", "*.cry", nullptr, nullptr, nullptr},
    {kAll | kStructure, "CSSR Files (*.cssr; *.css)", "*.cssr;*.css", nullptr, nullptr, nullptr},
    {kAll | kStructure, "DL_POLY CONFIG Files ", "CONFIG;REVCON;*.config", "DL_POLY CONFIG",
     nullptr, nullptr},
    {kAll | kStructure, "FDAT/CSD Files (*.fdt; *.csd)", "*.fdt;*.csd", nullptr, nullptr,
     nullptr},
    {kAll | kStructure, "FEFF Input Files (*.inp)", "*.inp", "FEFF Input File (*.inp)", nullptr,
     nullptr},
    {kAll | kStructure, "FHI-AIMS Structure Data (*.in)", "*.in", nullptr, nullptr, nullptr},
    {kAll | kStructure, "GEOMETRY.OUT", "GEOMETRY.OUT", nullptr, nullptr, nullptr},
    {kAll | kStructure, "GSAS Files (*.EXP)", "*.exp;*.EXP", nullptr, nullptr, nullptr},
    {kAll | kStructure, "ICSD Files (*.ics)", "*.ics", nullptr, nullptr, nullptr},
    {kAll | kStructure, "MDL MOL Files (*.mol)", "*.mol", nullptr, nullptr, nullptr},
    {kAll | kStructure, "MINCRYST Files (*.min)", "*.min", nullptr, nullptr, nullptr},
    {kAll | kStructure, "MOLDA Files (*.mld)", "*.mld", nullptr, nullptr, nullptr},
    {kAll | kStructure, "MXDORTO (*.dat)", "file06.dat;file07.dat", "MXDORTO Files (*.dat)",
     nullptr, nullptr},
    {kAll | kStructure, "Protain Data Bank (*.pdb; *.ent; *.brk)", "*.pdb;*.ent;*.brk", nullptr,
     nullptr, nullptr},
    {kAll | kStructure, "KELMOR-FP (*.ins; *.lst)", "*.ins;*.lst", nullptr, nullptr, nullptr},
    {kAll | kStructure, "SHELXL (*.ins; *.res)", "*.ins;*.res", nullptr, nullptr, nullptr},
    {kAll | kStructure, "SCAT f01", "f01", nullptr, nullptr, nullptr},
    // The structure filter shows the USPEX row here, the combined one among
    // the grids below.
    {kStructure, "USPEX structure data", "*POSCARS", nullptr, nullptr, nullptr},
    {kAll, "STRUCTURE TIDY", "*.sto", nullptr, nullptr, nullptr},
    {kAll | kStructure, "WIEN2k Structure Data (*.struct; *.str)", "*.struct;*.str",
     "WIEN2k Files (*.struct; *.str)", nullptr, nullptr},
    {kAll | kStructure, "XMol XYZ Files (*.xyz)", "*.xyz", nullptr, nullptr, nullptr},
    {kAll | kStructure, "XTL Files (*.xtl)", "*.xtl", nullptr, nullptr, nullptr},
    {kAll | kVolumetric, "DORFA (*.dor; *.dorf)", "*.dor;*.dorf", nullptr, nullptr, nullptr},
    {kAll | kVolumetric, "TOLM/DORFA Text Data (*.den)", "*.den", nullptr, nullptr, nullptr},
    {kAll | kVolumetric, "Energy Band (*.eb)", "*.eb", nullptr, nullptr, nullptr},
    // The volumetric filter names ".lned" beside ".?ed", which does not
    // match it; the combined filter leaves it to its first row.
    {kAll | kVolumetric, "General Volumetric Data (text) (*.?ed)", "*.?ed", nullptr,
     "General Volumetric Data (text) (*.?ed;*.lned)", "*.?ed;*.lned"},
    {kAll | kVolumetric, "Periodic Volumetric Data (text) (*.grd)", "*.grd", nullptr, nullptr,
     nullptr},
    {kAll | kVolumetric, "General Volumetric Data (binary) (*.ggrid)", "*.ggrid", nullptr,
     nullptr, nullptr},
    {kAll | kVolumetric, "Periodic Volumetric Data (binary) (*.pgrid)", "*.pgrid", nullptr,
     nullptr, nullptr},
    {kAll | kVolumetric, "SCAT (*.sca, *.scat)", "*.sca;*.scat", nullptr, nullptr, nullptr},
    {kAll | kVolumetric, "WIEN2k Volumetric Data (*.rho3d; *.rho)", "*.rho3d;*.rho", nullptr,
     nullptr, nullptr},
    {kAll | kVolumetric, "WinGX 3D Fourier (*.fou)", "*.fou", nullptr, nullptr, nullptr},
    {kAll | kVolumetric, "X-PLOR/CNS Files (*.xplor)", "*.xplor", nullptr, nullptr, nullptr},
    {kAll | kVolumetric, "GAMESS Files (*.inp)", "*.inp", nullptr, nullptr, nullptr},
    {kAll | kVolumetric, "Gaussian Cube Files(*.cube; *.cub)", "*.cube;*.cub", nullptr, nullptr,
     nullptr},
    {kAll, "USPEX structure data", "*POSCARS", nullptr, nullptr, nullptr},
    {kAll | kVolumetric, "VASP Files (*.vasp; *.vas)",
     "*.vasp;*.vas;*.allk;CHG;CHGCAR;PARCHG;LOCPOT;ELFCAR;POSCAR;CONTCAR", nullptr, nullptr,
     nullptr},
    {kAll | kVolumetric, "XCrySDen files (*.xsf)", "*.xsf", nullptr, nullptr, nullptr},
};

}  // namespace

const FileType *FileTypesBegin() { return kFileTypes; }

const FileType *FileTypesEnd() { return kFileTypes + sizeof kFileTypes / sizeof kFileTypes[0]; }

const FileType *FindFileType(int code) {
  for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t)
    if (t->code == code) return t;
  return nullptr;
}

std::string FileFilterText(FileFilter filter) {
  const unsigned bit = filter == FileFilter::All         ? kAll
                       : filter == FileFilter::Structure ? kStructure
                                                         : kVolumetric;
  std::string text;
  for (const FilterRow &row : kFilterRows) {
    if (!(row.filters & bit)) continue;
    const char *label = row.label;
    const char *patterns = row.patterns;
    if (bit == kStructure && row.structureLabel) label = row.structureLabel;
    if (bit == kVolumetric && row.volumetricLabel) label = row.volumetricLabel;
    if (bit == kVolumetric && row.volumetricPatterns) patterns = row.volumetricPatterns;
    if (!text.empty()) text += "|";
    text += label;
    text += "|";
    text += patterns;
  }
  return text;
}
