// The table of export types: the extensions, the dialog rows, what each
// writer writes, and the writers, with the detection of a type from an
// extension.
#include "core/document/ExportTypes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/formats/Chem3dFile.h"
#include "core/formats/CifWrite.h"
#include "core/formats/CoordinateList.h"
#include "core/formats/DlpolyConfig.h"
#include "core/formats/KelmorWrite.h"
#include "core/formats/ModelExport.h"
#include "core/formats/PdbFile.h"
#include "core/formats/ShelxWrite.h"
#include "core/formats/SiteLists.h"
#include "core/formats/TidyFiles.h"
#include "core/formats/VaspWrite.h"
#include "core/formats/XtlFile.h"
#include "core/formats/XyzFile.h"
#include "core/model/Crystal.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "core/volume/DorfaFile.h"
#include "core/volume/GridFile.h"
#include "core/volume/M3dFile.h"
#include "core/volume/TextGrid.h"

namespace {

// The writers of the rows: each calls its format's writer with the
// arguments that writer takes. The dispatcher has checked the phase before
// (kWritesChosenPhase), and that the scene has phases.
bool WriteCif(const std::string &tempPath, FILE *, Scene &scene, int, int) {
  return exportCIFfile(tempPath, scene) == 0;
}

// One POSCAR block of the chosen phase.
bool WriteVasp(const std::string &, FILE *f, Scene &scene, int option, int phase) {
  exportVASPfile(f, scene, option, phase, false);
  return !std::ferror(f);
}

// A block with the long atom lines for every phase that holds sites, each
// followed by an empty line. A phase without sites (a grid of its own) has
// no structure to write.
bool WriteVaspAll(const std::string &, FILE *f, Scene &scene, int option, int) {
  for (unsigned long k = 0; k < scene.phases_.size(); k++) {
    if (scene.phases_[k]->sites_.empty()) continue;
    exportVASPfile(f, scene, option, static_cast<int>(k), true);
    std::fprintf(f, "\n");
  }
  return !std::ferror(f);
}

bool WriteConfig(const std::string &tempPath, FILE *, Scene &scene, int option, int phase) {
  return exportCONFIGfile(tempPath, scene, option, phase) == 0;
}

bool WritePdb(const std::string &tempPath, FILE *, Scene &scene, int, int) {
  return exportPDBfile(tempPath, scene) == 0;
}

bool WriteShelx(const std::string &tempPath, FILE *, Scene &scene, int, int phase) {
  return exportSHELXfile(tempPath, scene, phase) == 0;
}

// A missing template is reported by the writer and fails the export.
bool WriteKelmor(const std::string &tempPath, FILE *, Scene &scene, int option, int phase) {
  return exportKELMORfile(tempPath, scene, option, phase) == 0;
}

bool Write3ed(const std::string &, FILE *f, Scene &scene, int, int phase) {
  return WriteGridText(f, *scene.phases_[phase], true);
}

bool WriteGrd(const std::string &, FILE *f, Scene &scene, int, int phase) {
  return WriteGridText(f, *scene.phases_[phase], false);
}

bool WriteDor(const std::string &, FILE *f, Scene &scene, int, int phase) {
  return WriteDORfile(f, *scene.phases_[phase]);
}

bool WriteGgrid(const std::string &, FILE *f, Scene &scene, int, int phase) {
  return WriteGridFile(f, *scene.phases_[phase], 0);
}

bool WritePgrid(const std::string &, FILE *f, Scene &scene, int, int phase) {
  return WriteGridFile(f, *scene.phases_[phase], 1);
}

// The coordinate lists of the first phase, with the core word after the
// symbol for ".gin".
bool WriteCoord(const std::string &, FILE *f, Scene &scene, int, int) {
  return WriteCoordinateList(f, *scene.phases_[0], false);
}

bool WriteCoordCore(const std::string &, FILE *f, Scene &scene, int, int) {
  return WriteCoordinateList(f, *scene.phases_[0], true);
}

// The option is the code width of the compressed grid file (see M3dFile.h).
bool WriteM3d(const std::string &tempPath, FILE *, Scene &scene, int option, int phase) {
  return exportM3Dfile(tempPath, *scene.phases_[phase], option) == 0;
}

bool WriteXyz(const std::string &tempPath, FILE *, Scene &scene, int option, int) {
  return exportXYZfile(tempPath, scene, option) == 0;
}

bool WriteChem3d(const std::string &tempPath, FILE *, Scene &scene, int, int) {
  return exportCHEM3Dfile(tempPath, scene) == 0;
}

bool WriteXtl(const std::string &tempPath, FILE *, Scene &scene, int, int) {
  return exportXTLfile(tempPath, scene) == 0;
}

bool WriteStin(const std::string &tempPath, FILE *, Scene &scene, int option, int phase) {
  return exportSTINfile(tempPath, scene, option, phase) == 1;
}

// The drawn model: all shown phases.
bool WriteStl(const std::string &, FILE *f, Scene &scene, int, int) { return WriteSTL(f, scene); }

bool WriteVrml(const std::string &, FILE *f, Scene &scene, int, int) {
  return WriteVRML(f, scene);
}

// The site lists write the first phase; the lattice-energy input the chosen
// one, refusing a phase with too many sites.
bool WriteStruc(const std::string &tempPath, FILE *, Scene &scene, int, int) {
  return exportSTRUCfile(tempPath, scene);
}

bool WriteSiteText(const std::string &tempPath, FILE *, Scene &scene, int, int) {
  return exportTXTfile(tempPath, scene);
}

bool WritePme(const std::string &tempPath, FILE *, Scene &scene, int, int phase) {
  return exportPMEfile(tempPath, scene, phase) == 1;
}

constexpr unsigned kChosen = kWritesChosenPhase;
constexpr unsigned kEvery = kWritesEveryPhase;
constexpr unsigned kGrid = kWritesGrid;
constexpr unsigned kSites = kWritesSites;
constexpr unsigned kAtoms = kWritesAtoms;
constexpr unsigned kCell = kWritesCell;
constexpr unsigned kStandIn = kWritesStandInIso;
using O = ExportOption;
constexpr ExportWriter kCallerWrites = nullptr;

}  // namespace

// Row k is export id k. Each row: id, extension, the dialog's label and
// patterns, a second word of the name, the variant, the place in the
// detection order, the place in the Export Data dialog, what it writes, the
// option the dialog asks, the writer.
const ExportType kExportTypes[] = {
    {EXPORT_NATIVE, "norix", nullptr, nullptr, nullptr, EXPORT_NATIVE, 1, -1, 0, O::None,
     kCallerWrites},
    {EXPORT_3ED, "3ed", "General-grid volumetric data (text) (*.3ed)", "*.3ed", nullptr,
     EXPORT_3ED, 2, 0, kChosen | kGrid, O::None, Write3ed},
    {EXPORT_GRD, "grd", "Periodic-grid volumetric data (text) (*.grd)", "*.grd", nullptr,
     EXPORT_GRD, 3, 1, kChosen | kGrid, O::None, WriteGrd},
    {EXPORT_M3D, "m3d", "Compressed binary format (*.m3d)", "*.m3d", nullptr, EXPORT_M3D, 4, 2,
     kChosen | kGrid, O::CodeWidth, WriteM3d},
    {EXPORT_DOR, "dor", "DORFA binary format (*.dor)", "*.dor", nullptr, EXPORT_DOR, 5, 3,
     kChosen | kGrid, O::None, WriteDor},
    {EXPORT_GGRID, "ggrid", "General-grid volumetric data (binary) (*.ggrid)", "*.ggrid", nullptr,
     EXPORT_GGRID, 6, 4, kChosen | kGrid, O::None, WriteGgrid},
    {EXPORT_PGRID, "pgrid", "Periodic-grid volumetric data (binary) (*.pgrid)", "*.pgrid",
     nullptr, EXPORT_PGRID, 7, 5, kChosen | kGrid, O::None, WritePgrid},
    {EXPORT_CIF, "cif", "CIF file (*.cif)", "*.cif", nullptr, EXPORT_CIF, 8, 6, kSites | kCell,
     O::None, WriteCif},
    {EXPORT_PDB, "pdb", "PDB file (*.pdb)", "*.pdb", nullptr, EXPORT_PDB, 9, 7,
     kSites | kAtoms | kStandIn, O::None, WritePdb},
    {EXPORT_SHELX, "ins", "SHELX (*.ins)", "*.ins", nullptr, EXPORT_KELMOR, 10, 8,
     kChosen | kSites | kCell, O::None, WriteShelx},
    {EXPORT_KELMOR, "ins", "KELMOR (*.ins)", "*.ins", nullptr, EXPORT_KELMOR, 0, 9,
     kChosen | kSites | kCell, O::None, WriteKelmor},
    {EXPORT_XYZ, "xyz", "XYZ file (*.xyz)", "*.xyz", nullptr, EXPORT_XYZ, 11, 10,
     kEvery | kSites | kAtoms, O::HiddenAtoms, WriteXyz},
    {EXPORT_CC1, "cc1", "Chem3D file (*.cc1)", "*.cc1", nullptr, EXPORT_CC1, 12, 11,
     kSites | kAtoms, O::None, WriteChem3d},
    {EXPORT_STL, "stl", "STL file (*.stl)", "*.stl", nullptr, EXPORT_STL, 13, 12, kEvery,
     O::None, WriteStl},
    {EXPORT_VRML, "wrl", "VRML file (*.wrl)", "*.wrl", nullptr, EXPORT_VRML, 14, 13, kEvery,
     O::None, WriteVrml},
    {EXPORT_CONFIG, "config", "DL_POLY CONFIG file", "CONFIG;*.CONFIG", nullptr, EXPORT_CONFIG,
     15, 14, kChosen | kSites | kAtoms | kCell, O::HiddenAtoms, WriteConfig},
    {EXPORT_PME, "pme", "TORVE input file (*.pme)", "*.pme", nullptr, EXPORT_PME, 16, 15,
     kChosen | kSites | kCell, O::None, WritePme},
    {EXPORT_STIN, "stin", "STRUCTURE TIDY input file (*.stin)", "*.stin", nullptr, EXPORT_STIN,
     17, 16, kChosen | kSites | kCell, O::None, WriteStin},
    {EXPORT_VASP_ALL, "p1", "P1 Structure (*.p1)", "*.p1", nullptr, EXPORT_VASP_ALL, 18, 17,
     kEvery | kSites | kAtoms | kAtomsOfEveryPhase | kCell | kStandIn, O::Coordinates,
     WriteVaspAll},
    {EXPORT_VASP, "vasp", "VASP (POSCAR;*.vasp)", "POSCAR;*.vasp", "poscar", EXPORT_VASP, 19, 18,
     kChosen | kSites | kAtoms | kAtomsOfEveryPhase | kCell, O::Coordinates, WriteVasp},
    {EXPORT_XTL, "xtl", "Fractional Coordinate (*.xtl)", "*.xtl", nullptr, EXPORT_XTL, 20, 19,
     kSites | kAtoms | kCell, O::None, WriteXtl},
    // The site lists and the coordinate lists are written by the outside
    // programs' commands and the batch road only.
    {EXPORT_TXT, "txt", nullptr, nullptr, nullptr, EXPORT_STRUC, 23, -1, kSites, O::None,
     WriteSiteText},
    {EXPORT_STRUC, "txt", nullptr, nullptr, nullptr, EXPORT_STRUC, 0, -1, kSites | kAtoms,
     O::None, WriteStruc},
    {EXPORT_COORD, "in", nullptr, nullptr, nullptr, EXPORT_COORD, 22, -1, kSites | kCell,
     O::None, WriteCoord},
    {EXPORT_COORD_CORE, "gin", nullptr, nullptr, nullptr, EXPORT_COORD_CORE, 21, -1,
     kSites | kCell, O::None, WriteCoordCore},
    // The pictures: the raster types in the order of their dialog, then
    // the vector ones in theirs. EPS is raster or, with variant 1, vector.
    {EXPORT_BMP, "bmp", nullptr, nullptr, nullptr, EXPORT_BMP, 24, -1, 0, O::None, kCallerWrites},
    {EXPORT_EPS, "eps", nullptr, nullptr, nullptr, EXPORT_EPS_VECTOR, 25, -1, 0, O::None,
     kCallerWrites},
    {EXPORT_JPG, "jpg", nullptr, nullptr, nullptr, EXPORT_JPG, 26, -1, 0, O::None, kCallerWrites},
    {EXPORT_JP2, "jp2", nullptr, nullptr, nullptr, EXPORT_JP2, 27, -1, 0, O::None, kCallerWrites},
    {EXPORT_PNG, "png", nullptr, nullptr, nullptr, EXPORT_PNG, 28, -1, 0, O::None, kCallerWrites},
    {EXPORT_PPM, "ppm", nullptr, nullptr, nullptr, EXPORT_PPM, 29, -1, 0, O::None, kCallerWrites},
    {EXPORT_RAW, "raw", nullptr, nullptr, nullptr, EXPORT_RAW, 30, -1, 0, O::None, kCallerWrites},
    {EXPORT_RGB, "rgb", nullptr, nullptr, nullptr, EXPORT_RGB, 31, -1, 0, O::None, kCallerWrites},
    {EXPORT_TGA, "tga", nullptr, nullptr, nullptr, EXPORT_TGA, 32, -1, 0, O::None, kCallerWrites},
    {EXPORT_TIF, "tif", nullptr, nullptr, nullptr, EXPORT_TIF, 33, -1, 0, O::None, kCallerWrites},
    {EXPORT_EPS_VECTOR, "eps", nullptr, nullptr, nullptr, EXPORT_EPS_VECTOR, 0, -1, 0, O::None,
     kCallerWrites},
    {EXPORT_PDF, "pdf", nullptr, nullptr, nullptr, EXPORT_PDF, 34, -1, 0, O::None, kCallerWrites},
    {EXPORT_PS, "ps", nullptr, nullptr, nullptr, EXPORT_PS, 35, -1, 0, O::None, kCallerWrites},
    {EXPORT_SVG, "svg", nullptr, nullptr, nullptr, EXPORT_SVG, 36, -1, 0, O::None, kCallerWrites},
};
static_assert(sizeof kExportTypes / sizeof kExportTypes[0] == EXPORT_TYPE_COUNT,
              "one row per export id");

namespace {

// The rows that are tried on an extension, in their detection order.
const std::vector<const ExportType *> &DetectionOrder() {
  static const std::vector<const ExportType *> order = [] {
    std::vector<const ExportType *> rows;
    for (const ExportType &t : kExportTypes)
      if (t.detectPlace > 0) rows.push_back(&t);
    std::sort(rows.begin(), rows.end(), [](const ExportType *a, const ExportType *b) {
      return a->detectPlace < b->detectPlace;
    });
    return rows;
  }();
  return order;
}

}  // namespace

const ExportType *FindExportType(int id) {
  return id >= 0 && id < EXPORT_TYPE_COUNT ? &kExportTypes[id] : nullptr;
}

const char *ExportExtension(int id) {
  const ExportType *t = FindExportType(id);
  return t ? t->extension : "";
}

int ExportTypeOfExtension(const char *ext, int variant) {
  for (const ExportType *t : DetectionOrder())
    if (std::strstr(ext, t->extension) || (t->alsoWord && std::strstr(ext, t->alsoWord)))
      return variant == 1 ? t->variantId : t->id;
  return EXPORT_UNKNOWN;
}

const ExportType *ExportTypeAtDialogPlace(int place) {
  if (place < 0) return nullptr;
  for (const ExportType &t : kExportTypes)
    if (t.dialogPlace == place) return &t;
  return nullptr;
}
