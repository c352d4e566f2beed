// The table of file types: name rules, kinds, readers and filter rows.
#include "core/document/FileTypes.h"

#include <algorithm>
#include <utility>
#include <vector>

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
  // Fits readLSTfile to the PhaseStructureReader signature that the table needs: the scene moves
  // from last place to second, and the phase number is left unnamed because it is dropped. The
  // KELMOR list row is where this wrapper is used; the other phase readers in the table stand
  // there directly.
  return readLSTfile(path, scene, 0);
}

using K = FileKind;
using M = NameMatch;
// Fills a reader slot that a row leaves empty. It serves two of the three slots, the first and the
// third, since both hold a StructureReader; the third is filled in the MXDORTO row alone, with
// readHTENSORfile beside readMDAVEfile.
constexpr StructureReader kNoReader = nullptr;
// The same for the middle slot, whose readers also take a phase number. No row fills both the
// first and the middle slot: DORFA, KELMOR list and STRUCTURE TIDY have a phase reader and
// kNoReader before it. Rows with both empty, such as the grids, ".ins" and ".out", give no reader
// here, so code that takes a reader from a row has to test it for null first.
constexpr PhaseStructureReader kNoPhaseReader = nullptr;

// The rows stand in the order in which their name rules are tried, which
// decides where an extension holds the texts of two rows: "mcif" before
// "cif", "inp", "ins" and "min" before "in", "POSCARS" before "POSCAR" and
// the grid names, "GEOMETRY.OUT" before ".out". The last entry of a row
// gives its patterns in the combined filters with their places in the lists
// of File > Open, of the structure filter and of the volumetric filter: a
// pattern may offer the files of other rows too ("*.inp" the FEFF inputs,
// "*CAR" the CONTCAR files, "*.out" the Elk GEOMETRY.OUT files).
const FileType kFileTypes[] = {
    {kFormatScript, K::Script, "command script", {{"nrxt", M::Extension}}, {"nrxt"},
     kNoReader, kNoPhaseReader, kNoReader, false, false,
     {}},
    {kFormatDorfa, K::Structure, "DORFA", {{"dor", M::Extension}}, {"dor"}, kNoReader,
     readINS_KELMOR, kNoReader, false, false,
     {{"*.dor", 10, 0, 6}, {"*.dorf", 60, 0, 7}}},
    {kFormatDen, K::Volumetric, "TOLM/DORFA text grid", {{"den", M::Extension}}, {"den"},
     kNoReader, kNoPhaseReader, kNoReader, false, false,
     {{"*.den", 11, 0, 8}}},
    {kFormatScatGrid, K::Volumetric, "SCAT grid", {{"sca", M::Extension}}, {"sca"}, kNoReader,
     kNoPhaseReader, kNoReader, false, false,
     {{"*.scat", 14, 0, 13}, {"*.sca", 64, 0, 14}}},
    {kFormat3ed, K::Volumetric, "general text grid", {{"ed", M::ExtensionPastFirst}},
     {"3ed", "lned"}, kNoReader, kNoPhaseReader, kNoReader, false, false,
     {{"*.?ed", 15, 0, 18}, {"*.lned", 16, 0, 19}}},
    {kFormatWien2kGrid, K::Volumetric, "WIEN2k grid", {{"rho", M::Extension}}, {"rho"},
     kNoReader, kNoPhaseReader, kNoReader, false, false,
     {{"*.rho", 17, 0, 21}, {"*.rho3d", 59, 0, 20}}},
    {kFormatEnergyBand, K::Volumetric, "energy band", {{"eb", M::Extension}}, {"eb"}, kNoReader,
     kNoPhaseReader, kNoReader, false, false,
     {{"*.eb", 18, 0, 23}}},
    {kFormatGrd, K::Volumetric, "periodic text grid", {{"grd", M::Extension}}, {"grd"},
     kNoReader, kNoPhaseReader, kNoReader, false, false,
     {{"*.grd", 19, 0, 24}}},
    {kFormatFourier, K::Volumetric, "WinGX Fourier", {{"fou", M::Extension}}, {"fou"}, kNoReader,
     kNoPhaseReader, kNoReader, false, false,
     {{"*.fou", 20, 0, 25}}},
    {kFormatXplor, K::Volumetric, "X-PLOR", {{"xplor", M::Extension}}, {"xplor"}, kNoReader,
     kNoPhaseReader, kNoReader, false, false,
     {{"*.xplor", 21, 0, 26}}},
    {kFormatM3d, K::Volumetric, "m3d grid", {{"m3d", M::Extension}}, {"m3d"}, kNoReader,
     kNoPhaseReader, kNoReader, false, false,
     {{"*.m3d", 67, 0, 28}}},
    {kFormatNative, K::Native, "NORIX", {{"tqs", M::Extension}, {"norix", M::Extension}},
     {"norix", "tqs"}, readNativeFile, kNoPhaseReader, kNoReader, false, false,
     {{"*.norix", 8, 7, 0}, {"*.tqs", 9, 8, 0}}},
    {kFormatAmc, K::Structure, "AMC", {{"amc", M::Extension}}, {"amc"}, readAMCfile,
     kNoPhaseReader, kNoReader, false, false,
     {{"*.amc", 24, 9, 0}}},
    {kFormatCastepCell, K::Structure, "CASTEP cell", {{"cell", M::Extension}}, {"cell"},
     readCASTEPcellfile, kNoPhaseReader, kNoReader, false, true,
     {{"*.cell", 23, 0, 0}}},
    {kFormatCastepDensity, K::Structure, "CASTEP density", {{"charg_frm", M::Extension}},
     {"charg_frm"}, readCASTEPcellfile, kNoPhaseReader, kNoReader, false, true,
     {{"*.charg_frm", 22, 0, 0}, {"charg_frm", 0, 0, 27}}},
    {kFormatChem3d, K::Structure, "Chem3D", {{"cc1", M::Extension}}, {"cc1"}, readChem3Dfile,
     kNoPhaseReader, kNoReader, false, true,
     {{"*.cc1", 25, 10, 0}}},
    {kFormatMagneticCif, K::Structure, "magnetic CIF", {{"mcif", M::Extension}}, {"mcif"},
     readCIFfile, kNoPhaseReader, kNoReader, false, false,
     {{"*.mcif", 27, 12, 0}}},
    {kFormatCif, K::Structure, "CIF", {{"cif", M::Extension}}, {"cif"}, readCIFfile,
     kNoPhaseReader, kNoReader, false, false,
     {{"*.cif", 26, 11, 0}}},
    {kFormatCrystalMaker, K::Structure, "CrystalMaker text", {{"cmt", M::Extension}},
     {"cmt", "cmtx"}, readCMfile, kNoPhaseReader, kNoReader, false, true,
     {{"*.cmtx", 28, 13, 0}, {"*.cmt", 29, 14, 0}}},
    {kFormatCrystin, K::Structure, "CRYSTIN", {{"cry", M::Extension}}, {"cry"}, readCRYfile,
     kNoPhaseReader, kNoReader, false, false,
     {{"*.cry", 30, 15, 0}}},
    {kFormatCssr, K::Structure, "CSSR", {{"css", M::Extension}}, {"cssr"}, readCSSRfile,
     kNoPhaseReader, kNoReader, false, true,
     {{"*.cssr", 31, 16, 0}, {"*.css", 62, 43, 0}}},
    {kFormatGsasExp, K::Structure, "GSAS", {{"exp", M::Extension}}, {"exp"}, readEXPfile,
     kNoPhaseReader, kNoReader, false, false,
     {{"*.EXP", 37, 22, 0}, {"*.exp", 58, 44, 0}}},
    {kFormatFdat, K::Structure, "FDAT/CSD", {{"fdt", M::Extension}, {"csd", M::Extension}},
     {"fdt", "csd"}, readFDATfile, kNoPhaseReader, kNoReader, false, true,
     {{"*.fdt", 32, 17, 0}, {"*.csd", 33, 18, 0}}},
    // ".inp" is GAMESS input unless the name says FEFF.
    {kFormatGamess, K::Structure, "GAMESS", {{"mmp", M::Extension}, {"inp", M::ExtensionNotFeff}},
     {"mmp", "inp"}, readGAMESSfile, kNoPhaseReader, kNoReader, false, true,
     {{"*.inp", 35, 20, 0}}},
    {kFormatFeff, K::Structure, "FEFF", {{"inp", M::ExtensionOfFeff}}, {}, readFEFFfile,
     kNoPhaseReader, kNoReader, true, true,
     {}},
    {kFormatCube, K::Structure, "Gaussian cube", {{"cub", M::Extension}}, {"cub", "cube"},
     readCUBEfile, kNoPhaseReader, kNoReader, false, true,
     {{"*.cube", 36, 21, 11}, {"*.cub", 63, 0, 12}}},
    {kFormatIcsd, K::Structure, "ICSD", {{"ics", M::Extension}}, {"ics"}, readICSDfile,
     kNoPhaseReader, kNoReader, false, false,
     {{"*.ics", 38, 23, 0}}},
    {kFormatMdlMol, K::Structure, "MDL MOL", {{"mol", M::Extension}}, {"mol"}, readMDLfile,
     kNoPhaseReader, kNoReader, false, true,
     {{"*.mol", 39, 24, 0}}},
    {kFormatMincryst, K::Structure, "MINCRYST", {{"min", M::Extension}}, {"min"},
     readMINCRYSTfile, kNoPhaseReader, kNoReader, false, false,
     {{"*.min", 40, 25, 0}}},
    {kFormatMolda, K::Structure, "MOLDA", {{"mld", M::Extension}}, {"mld"}, readMOLDAfile,
     kNoPhaseReader, kNoReader, false, true,
     {{"*.mld", 41, 26, 0}}},
    {kFormatPdb, K::Structure, "PDB",
     {{"brk", M::Extension}, {"ent", M::Extension}, {"pdb", M::Extension}}, {"brk", "ent", "pdb"},
     readPDBfile, kNoPhaseReader, kNoReader, false, false,
     {{"*.brk", 42, 28, 0}, {"*.ent", 43, 27, 0}, {"*.pdb", 44, 29, 0}}},
    // SHELX when a line begins with TITL or ZERR, else KELMOR input: the
    // readers of the SHELX and DORFA rows.
    {kFormatIns, K::Structure, "SHELX or KELMOR input", {{"ins", M::Extension}}, {"ins"},
     kNoReader, kNoPhaseReader, kNoReader, false, false,
     {{"*.ins", 45, 30, 0}}},
    {kFormatShelx, K::Structure, "SHELX", {{"res", M::Extension}}, {"res"}, readINS_SHELX,
     kNoPhaseReader, kNoReader, false, false,
     {{"*.res", 47, 32, 0}}},
    {kFormatAimsGeometry, K::Structure, "FHI-aims geometry", {{"in", M::Extension}}, {"in"},
     readGEOMETRYINfile, kNoPhaseReader, kNoReader, true, true,
     {{"*.in", 34, 19, 0}}},
    {kFormatScat, K::Structure, "SCAT", {{"f01", M::BareName}, {"F01", M::BareName}}, {},
     readSCATfile, kNoPhaseReader, kNoReader, false, true,
     {{"f01", 1, 1, 0}}},
    // POSCARS files with CIF tags go to the CIF reader (see the dispatch).
    {kFormatPoscars, K::Structure, "USPEX", {{"POSCARS", M::Role}}, {}, readVASPfile,
     kNoPhaseReader, kNoReader, false, false,
     {{"*POSCARS", 7, 4, 0}}},
    {kFormatPoscar, K::Structure, "VASP structure", {{"POSCAR", M::Role}, {"CONTCAR", M::Role}},
     {}, readVASPfile, kNoPhaseReader, kNoReader, true, true,
     {{"POSCAR", 0, 5, 0}, {"CONTCAR", 0, 6, 0}}},
    {kFormatVasp, K::Structure, "VASP",
     {{"vas", M::Extension}, {"allk", M::Extension}, {"CHGCAR", M::Role}, {"PARCHG", M::Role},
      {"LOCPOT", M::Role}, {"ELFCAR", M::Role}, {"AECCAR", M::Role}, {"CHG", M::RoleWord}},
     {"vasp", "allk"}, readVASPfile, kNoPhaseReader, kNoReader, true, true,
     {{"*CAR", 4, 0, 0}, {"LOCPOT", 5, 0, 4}, {"PARCHG", 6, 0, 3}, {"*.vasp", 48, 33, 15},
      {"*.allk", 49, 34, 17}, {"*.vas", 66, 0, 16}, {"CHG", 0, 0, 1}, {"CHGCAR", 0, 0, 2},
      {"ELFCAR", 0, 0, 5}}},
    {kFormatWien2k, K::Structure, "WIEN2k", {{"str", M::Extension}}, {"struct"}, readWIEN2Kfile,
     kNoPhaseReader, kNoReader, false, true,
     {{"*.struct", 50, 35, 0}, {"*.str", 65, 45, 0}}},
    {kFormatXsf, K::Structure, "XCrySDen", {{"xsf", M::Extension}}, {"xsf"}, readXSFfile,
     kNoPhaseReader, kNoReader, false, true,
     {{"*.xsf", 51, 36, 22}}},
    {kFormatXyz, K::Structure, "XYZ", {{"xyz", M::Extension}}, {"xyz"}, readXYZfile,
     kNoPhaseReader, kNoReader, false, true,
     {{"*.xyz", 52, 37, 0}}},
    {kFormatAsse, K::Structure, "asse", {{"ass", M::Extension}}, {"ass"}, readASSEfile,
     kNoPhaseReader, kNoReader, true, true,
     {{"*.asse", 53, 38, 0}, {"*.ass", 61, 42, 0}}},
    {kFormatMxdorto, K::Structure, "MXDORTO", {{"dat", M::Extension}}, {"dat"}, readMDAVEfile,
     kNoPhaseReader, readHTENSORfile, true, true,
     {{"*.dat", 54, 39, 0}}},
    {kFormatXtl, K::Structure, "XTL", {{"xtl", M::Extension}}, {"xtl"}, readXTLfile,
     kNoPhaseReader, kNoReader, false, true,
     {{"*.xtl", 55, 40, 0}}},
    {kFormatKelmorList, K::Structure, "KELMOR list", {{"lst", M::Extension}}, {"lst"},
     kNoReader, ReadKelmorList, kNoReader, false, false,
     {{"*.lst", 46, 31, 0}}},
    {kFormatDlpolyConfig, K::Structure, "DL_POLY CONFIG",
     {{"config", M::Extension}, {"CONFIG", M::BareName}, {"REVCON", M::BareName}}, {},
     readCONFIGfile, kNoPhaseReader, kNoReader, true, true,
     {{"CONFIG", 2, 2, 0}, {"REVCON", 3, 3, 0}}},
    {kFormatElkGeometry, K::Structure, "Elk geometry",
     {{"GEOMETRY.OUT", M::Name}, {"geometry.out", M::Name}}, {}, readGEOMETRYOUTfile,
     kNoPhaseReader, kNoReader, true, true,
     {}},
    {kFormatOut, K::NameOnly, "output", {{"out", M::Extension}}, {"out"}, kNoReader,
     kNoPhaseReader, kNoReader, false, false,
     {{"*.out", 56, 41, 0}}},
    {kFormatTidy, K::Structure, "STRUCTURE TIDY", {{"sto", M::Extension}}, {"sto"}, kNoReader,
     readTIDYfile, kNoReader, false, true,
     {{"*.sto", 57, 0, 0}}},
    {kFormatXr, K::NameOnly, "xr", {{"xr", M::Extension}}, {}, kNoReader, kNoPhaseReader,
     kNoReader, false, false,
     {}},
    {kFormatGeneralGrid, K::Volumetric, "general binary grid", {{"ggrid", M::Extension}},
     {"ggrid"}, kNoReader, kNoPhaseReader, kNoReader, false, false,
     {{"*.ggrid", 12, 0, 9}}},
    {kFormatPeriodicGrid, K::Volumetric, "periodic binary grid", {{"pgrid", M::Extension}},
     {"pgrid"}, kNoReader, kNoPhaseReader, kNoReader, false, false,
     {{"*.pgrid", 13, 0, 10}}},
};

// The rows of the file dialogs' filters, in the order shown. A row carries
// the label and patterns of the combined filter and says in which of the
// other two it stands; where a filter shows the row with other words, they
// are given here next to the row they vary, so a change to a row is made
// once and its variants stay in sight. A combined row (kCombined) stands
// first in its one filter and takes its patterns from the file types' rows.
enum : unsigned { kAll = 1, kStructure = 2, kVolumetric = 4, kCombined = 8 };

// One entry of a file dialog's list. FileFilterText starts from label and patterns and then puts
// the non-null variants in their place. Variants exist just where the filters differ: there is
// none for the combined filter, which shows the label itself, and none for the structure filter's
// patterns, so a row that needs other patterns there has to be split in two.
struct FilterRow {
  // Bits of the enum above, joined. kAll | kStructure is 3 and puts the row in two filters;
  // kStructure | kCombined is 10 and puts it in the structure filter with gathered patterns. A row
  // without any of the first three bits would be shown nowhere.
  unsigned filters;
  // Must not be null and must not hold a "|", which separates the fields of the finished text. The
  // patterns named in brackets are plain wording and select nothing.
  const char *label;
  // Patterns joined by ";", again without "|". Never null, since a std::string is made from it: a
  // combined row that adds nothing gives "". In a combined row this text is appended to the
  // gathered patterns instead of standing alone.
  const char *patterns;
  const char *structureLabel;      // null: the label above
  const char *volumetricLabel;     // null: the label above
  // Replaces the whole list rather than adding to it, so patterns that still apply are repeated
  // here, as "*.?ed" is in "*.?ed;*.lned".
  const char *volumetricPatterns;  // null: the patterns above
};

// The order of the rows is the order in the dialog, and the combined rows come first so that each
// filter opens with its own. Patterns of the other rows are written by hand and are not checked
// against kFileTypes: a new extension needs an entry in its file type's row for the combined list
// and a row or pattern here for its own line. The two need not match: GEOMETRY.OUT has a row here,
// while its file type gives no combined pattern.
const FilterRow kFilterRows[] = {
    // The combined rows: their patterns are gathered from the file types'
    // rows; the text here follows them (the structure filter's list has
    // always ended in ";").
    {kAll | kCombined, "All Supported Files (*.*)", "", nullptr, nullptr, nullptr},
    {kStructure | kCombined, "All supported files (*.*)", ";", nullptr, nullptr, nullptr},
    {kVolumetric | kCombined, "All Supported Files (*.*)", "", nullptr, nullptr, nullptr},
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

// With FileTypesEnd, the way into the table for code outside this file, which cannot name
// kFileTypes. Walking from here meets the rows in the order in which the name rules are to be
// tried. The pointers lead into a constant table that lasts as long as the program, so nobody
// frees them.
const FileType *FileTypesBegin() { return kFileTypes; }

// One past the last row, to be compared with and not read. The count comes from the size of the
// array, so a row can be added or removed without changing a number elsewhere.
const FileType *FileTypesEnd() { return kFileTypes + sizeof kFileTypes / sizeof kFileTypes[0]; }

// Looks through the table from the top and returns the first row with the code. Each code should
// therefore stand in one row: with two, the later would never be found here. Several name rules
// can share a code, as "mmp" and "inp" do in the GAMESS row.
const FileType *FindFileType(int code) {
  for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t)
    if (t->code == code) return t;
  // A code without a row gives null, which the caller has to test before using the result.
  return nullptr;
}

// Picks the place a pattern has in one filter's combined list. Places count from 1, which leaves 0
// to mean "not in this list". "*.cub" with 63, 0, 12 stands 63rd in the full list, is absent from
// the structure filter and stands 12th in the volumetric one. A filter that is neither All nor
// Structure is taken as volumetric, as in FileFilterText.
unsigned CombinedPlace(const CombinedPattern &pattern, FileFilter filter) {
  return filter == FileFilter::All         ? pattern.all
         : filter == FileFilter::Structure ? pattern.structure
                                           : pattern.volumetric;
}

// Gathers the patterns of one combined filter from all file types, puts them in order of their
// places and joins them with ";". For the volumetric filter the places 1 to 8 give
// "CHG;CHGCAR;PARCHG;LOCPOT;ELFCAR;*.dor;*.dorf;*.den" as the beginning. The result has no ";" at
// its end and is empty when no pattern has a place.
std::string CombinedPatterns(FileFilter filter) {
  // Place and text of each pattern taken. The texts are literals of the constant table, so keeping
  // the pointers is enough.
  std::vector<std::pair<unsigned, const char *>> placed;
  for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t)
    for (const CombinedPattern &p : t->combined) {
      // A null text ends the patterns of a row, and a row with {} has none at all. Entries after a
      // null are not looked at, so a row has to list its patterns without a gap.
      if (!p.text) break;
      // Place 0 leaves the pattern out of this filter: "*.cell" with 23, 0, 0 is taken for the
      // full list alone, "CHG" with 0, 0, 1 for the volumetric one alone.
      if (const unsigned place = CombinedPlace(p, filter)) placed.emplace_back(place, p.text);
    }
  // The table stands in the order of the name rules, not of the dialog: "f01" has place 1 in the
  // full list, yet its row comes long after that of "*.dor" with place 10. Only the order of the
  // places counts, so gaps do no harm, but std::sort does not keep equal places in table order, so
  // each place should be given once per filter. The highest in use are 67, 45 and 28; a pattern
  // added at the end takes the next number.
  std::sort(placed.begin(), placed.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
  std::string text;
  for (const auto &p : placed) {
    // The separator goes before every pattern but the first. FileFilterText relies on there being
    // none at the end: the ";" that closes the structure filter's list comes from its row and
    // would otherwise be doubled.
    if (!text.empty()) text += ";";
    text += p.second;
  }
  return text;
}

// Builds a dialog's whole filter as "label|patterns|label|patterns", one pair for each row with
// the filter's bit. The structure filter begins "All supported files
// (*.*)|f01;CONFIG;REVCON;*POSCARS;" and, after the rest of its patterns, goes on with "|NORIX
// Files (*.norix)|*.norix". The text is put together afresh on each call.
std::string FileFilterText(FileFilter filter) {
  // Turns the filter into its bit in FilterRow::filters. CombinedPlace makes the same choice for
  // the patterns, so a new FileFilter value has to be added in both, or it would be treated as
  // volumetric.
  const unsigned bit = filter == FileFilter::All         ? kAll
                       : filter == FileFilter::Structure ? kStructure
                                                         : kVolumetric;
  std::string text;
  for (const FilterRow &row : kFilterRows) {
    // The bit is never kCombined, so that mark alone does not select a row: the volumetric
    // combined row, with bits 12, passes for kVolumetric (4) and is skipped for kAll (1).
    if (!(row.filters & bit)) continue;
    const char *label = row.label;
    std::string patterns = row.patterns;
    // The gathered patterns come first and the row's own text after them: "" for the full and
    // volumetric filters, ";" for the structure filter. This has to precede the variants below,
    // which replace the result.
    if (row.filters & kCombined) patterns = CombinedPatterns(filter) + patterns;
    // The asse row reads "asse Files (*.asse)" in the full filter and "Asse Files (*.asse)" here.
    // A null variant leaves the common label.
    if (bit == kStructure && row.structureLabel) label = row.structureLabel;
    if (bit == kVolumetric && row.volumetricLabel) label = row.volumetricLabel;
    // Takes the place of the patterns set so far, so a combined row has to keep this field null,
    // or its gathered list would be lost.
    if (bit == kVolumetric && row.volumetricPatterns) patterns = row.volumetricPatterns;
    // A bar stands between pairs and not after the last, so n rows give 2n - 1 bars.
    if (!text.empty()) text += "|";
    text += label;
    // The same bar also parts a label from its patterns, so the text can be split only by
    // counting: fields 1, 3, 5 are labels and 2, 4, 6 their patterns. A stray "|" in a row would
    // shift every field after it.
    text += "|";
    text += patterns;
  }
  return text;
}
