// The table of export types and the detection of a type from an extension.
#include "core/document/ExportTypes.h"

#include <cstring>

// Row k is export id k.
const ExportType kExportTypes[EXPORT_TYPE_COUNT] = {
    {EXPORT_NATIVE, "norix", nullptr, nullptr, nullptr, EXPORT_NATIVE},
    {EXPORT_3ED, "3ed", "General-grid volumetric data (text) (*.3ed)", "*.3ed", nullptr,
     EXPORT_3ED},
    {EXPORT_GRD, "grd", "Periodic-grid volumetric data (text) (*.grd)", "*.grd", nullptr,
     EXPORT_GRD},
    {EXPORT_M3D, "m3d", "Compressed binary format (*.m3d)", "*.m3d", nullptr, EXPORT_M3D},
    {EXPORT_DOR, "dor", "DORFA binary format (*.dor)", "*.dor", nullptr, EXPORT_DOR},
    {EXPORT_GGRID, "ggrid", "General-grid volumetric data (binary) (*.ggrid)", "*.ggrid", nullptr,
     EXPORT_GGRID},
    {EXPORT_PGRID, "pgrid", "Periodic-grid volumetric data (binary) (*.pgrid)", "*.pgrid",
     nullptr, EXPORT_PGRID},
    {EXPORT_CIF, "cif", "CIF file (*.cif)", "*.cif", nullptr, EXPORT_CIF},
    {EXPORT_PDB, "pdb", "PDB file (*.pdb)", "*.pdb", nullptr, EXPORT_PDB},
    {EXPORT_SHELX, "ins", "SHELX (*.ins)", "*.ins", nullptr, EXPORT_KELMOR},
    {EXPORT_KELMOR, "ins", "KELMOR (*.ins)", "*.ins", nullptr, EXPORT_KELMOR},
    {EXPORT_XYZ, "xyz", "XYZ file (*.xyz)", "*.xyz", nullptr, EXPORT_XYZ},
    {EXPORT_CC1, "cc1", "Chem3D file (*.cc1)", "*.cc1", nullptr, EXPORT_CC1},
    {EXPORT_STL, "stl", "STL file (*.stl)", "*.stl", nullptr, EXPORT_STL},
    {EXPORT_VRML, "wrl", "VRML file (*.wrl)", "*.wrl", nullptr, EXPORT_VRML},
    {EXPORT_CONFIG, "config", "DL_POLY CONFIG file", "CONFIG;*.CONFIG", nullptr, EXPORT_CONFIG},
    {EXPORT_PME, "pme", "TORVE input file (*.pme)", "*.pme", nullptr, EXPORT_PME},
    {EXPORT_STIN, "stin", "STRUCTURE TIDY input file (*.stin)", "*.stin", nullptr, EXPORT_STIN},
    {EXPORT_VASP_ALL, "p1", "P1 Structure (*.p1)", "*.p1", nullptr, EXPORT_VASP_ALL},
    {EXPORT_VASP, "vasp", "VASP (POSCAR;*.vasp)", "POSCAR;*.vasp", "poscar", EXPORT_VASP},
    {EXPORT_XTL, "xtl", "Fractional Coordinate (*.xtl)", "*.xtl", nullptr, EXPORT_XTL},
    {EXPORT_TXT, "txt", nullptr, nullptr, nullptr, EXPORT_STRUC},
    {EXPORT_STRUC, "txt", nullptr, nullptr, nullptr, EXPORT_STRUC},
    {EXPORT_COORD, "in", nullptr, nullptr, nullptr, EXPORT_COORD},
    {EXPORT_COORD_CORE, "gin", nullptr, nullptr, nullptr, EXPORT_COORD_CORE},
    {25, "bmp", nullptr, nullptr, nullptr, 25},
    {26, "eps", nullptr, nullptr, nullptr, 35},
    {27, "jpg", nullptr, nullptr, nullptr, 27},
    {28, "jp2", nullptr, nullptr, nullptr, 28},
    {29, "png", nullptr, nullptr, nullptr, 29},
    {30, "ppm", nullptr, nullptr, nullptr, 30},
    {31, "raw", nullptr, nullptr, nullptr, 31},
    {32, "rgb", nullptr, nullptr, nullptr, 32},
    {33, "tga", nullptr, nullptr, nullptr, 33},
    {34, "tif", nullptr, nullptr, nullptr, 34},
    {35, "eps", nullptr, nullptr, nullptr, 35},
    {36, "pdf", nullptr, nullptr, nullptr, 36},
    {37, "ps", nullptr, nullptr, nullptr, 37},
    {38, "svg", nullptr, nullptr, nullptr, 38},
};

namespace {

// The order in which the rows are tried on an extension, first hit
// winning: it settles the extensions that contain the text of more than
// one row ("stin" before "in", "gin" before "in", "eps" before "ps"). The
// second type of an extension (KELMOR, the STRUC list, vector EPS) is not
// tried: its extension always meets its first type earlier.
const int kDetectionOrder[] = {
    EXPORT_NATIVE, EXPORT_3ED,  EXPORT_GRD,    EXPORT_M3D, EXPORT_DOR,  EXPORT_GGRID,
    EXPORT_PGRID,  EXPORT_CIF,  EXPORT_PDB,    EXPORT_SHELX, EXPORT_XYZ, EXPORT_CC1,
    EXPORT_STL,    EXPORT_VRML, EXPORT_CONFIG, EXPORT_PME, EXPORT_STIN, EXPORT_VASP_ALL,
    EXPORT_VASP,   EXPORT_XTL,  EXPORT_COORD_CORE, EXPORT_COORD, EXPORT_TXT,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38,
};

}  // namespace

const ExportType *FindExportType(int id) {
  return id >= 0 && id < EXPORT_TYPE_COUNT ? &kExportTypes[id] : nullptr;
}

const char *ExportExtension(int id) {
  const ExportType *t = FindExportType(id);
  return t ? t->extension : "";
}

int ExportTypeOfExtension(const char *ext, int variant) {
  for (int id : kDetectionOrder) {
    const ExportType &t = kExportTypes[id];
    if (std::strstr(ext, t.extension) || (t.alsoWord && std::strstr(ext, t.alsoWord)))
      return variant == 1 ? t.variantId : t.id;
  }
  return EXPORT_UNKNOWN;
}
