// The table of export types: which type each extension names (with both
// variants), the extension each type's files are given, and the labels and
// patterns the Export Data dialog shows. The expected values are written out
// here, not read from the table, so that a change to a row shows.
#include <gtest/gtest.h>

#include <string>

#include "core/document/ExportTypes.h"

TEST(ExportTypes, EveryExtensionNamesItsType) {
  struct Case {
    const char *ext;  // lower case, as the name detection hands it over
    int id;           // variant 0
    int variantId;    // variant 1
  } cases[] = {
      {"norix", 0, 0},   {"3ed", 1, 1},     {"grd", 2, 2},       {"m3d", 3, 3},
      {"dor", 4, 4},     {"ggrid", 5, 5},   {"pgrid", 6, 6},     {"cif", 7, 7},
      {"pdb", 8, 8},     {"ins", 9, 10},    {"xyz", 11, 11},     {"cc1", 12, 12},
      {"stl", 13, 13},   {"wrl", 14, 14},   {"config", 15, 15},  {"pme", 16, 16},
      {"stin", 17, 17},  {"p1", 18, 18},    {"poscar", 19, 19},  {"vasp", 19, 19},
      {"xtl", 20, 20},   {"gin", 24, 24},   {"in", 23, 23},      {"txt", 21, 22},
      {"bmp", 25, 25},   {"eps", 26, 35},   {"jpg", 27, 27},     {"jp2", 28, 28},
      {"png", 29, 29},   {"ppm", 30, 30},   {"raw", 31, 31},     {"rgb", 32, 32},
      {"tga", 33, 33},   {"tif", 34, 34},   {"pdf", 36, 36},     {"ps", 37, 37},
      {"svg", 38, 38},
      // An extension holding the texts of several rows: the first row of the
      // detection order wins.
      {"mcif", 7, 7},    {"tiff", 34, 34},  {"cifpdb", 7, 7},    {"txtin", 23, 23},
      {"ginx", 24, 24},  {"pins", 9, 10},   {"epsf", 26, 35},    {"vasp4", 19, 19},
      {"inp", 23, 23},   {"png.ps", 29, 29}, {"tin", 23, 23},
      // No row.
      {"", -1, -1},      {"abc", -1, -1},   {"CIF", -1, -1},     {"jpeg", -1, -1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ExportTypeOfExtension(c.ext, 0), c.id) << c.ext;
    EXPECT_EQ(ExportTypeOfExtension(c.ext, 1), c.variantId) << c.ext;
    // Other variants are the first type.
    EXPECT_EQ(ExportTypeOfExtension(c.ext, 2), c.id) << c.ext;
  }
}

TEST(ExportTypes, EachTypeKeepsItsExtensionAndDialogRow) {
  struct Case {
    int id;
    const char *extension;
    const char *label;  // null: no row of the Export Data dialog
    const char *patterns;
  } cases[] = {
      {0, "norix", nullptr, nullptr},
      {1, "3ed", "General-grid volumetric data (text) (*.3ed)", "*.3ed"},
      {2, "grd", "Periodic-grid volumetric data (text) (*.grd)", "*.grd"},
      {3, "m3d", "Compressed binary format (*.m3d)", "*.m3d"},
      {4, "dor", "DORFA binary format (*.dor)", "*.dor"},
      {5, "ggrid", "General-grid volumetric data (binary) (*.ggrid)", "*.ggrid"},
      {6, "pgrid", "Periodic-grid volumetric data (binary) (*.pgrid)", "*.pgrid"},
      {7, "cif", "CIF file (*.cif)", "*.cif"},
      {8, "pdb", "PDB file (*.pdb)", "*.pdb"},
      {9, "ins", "SHELX (*.ins)", "*.ins"},
      {10, "ins", "KELMOR (*.ins)", "*.ins"},
      {11, "xyz", "XYZ file (*.xyz)", "*.xyz"},
      {12, "cc1", "Chem3D file (*.cc1)", "*.cc1"},
      {13, "stl", "STL file (*.stl)", "*.stl"},
      {14, "wrl", "VRML file (*.wrl)", "*.wrl"},
      {15, "config", "DL_POLY CONFIG file", "CONFIG;*.CONFIG"},
      {16, "pme", "TORVE input file (*.pme)", "*.pme"},
      {17, "stin", "STRUCTURE TIDY input file (*.stin)", "*.stin"},
      {18, "p1", "P1 Structure (*.p1)", "*.p1"},
      {19, "vasp", "VASP (POSCAR;*.vasp)", "POSCAR;*.vasp"},
      {20, "xtl", "Fractional Coordinate (*.xtl)", "*.xtl"},
      {21, "txt", nullptr, nullptr},
      {22, "txt", nullptr, nullptr},
      {23, "in", nullptr, nullptr},
      {24, "gin", nullptr, nullptr},
      // The raster pictures in the order of their dialog, then the vector
      // ones in theirs.
      {25, "bmp", nullptr, nullptr},
      {26, "eps", nullptr, nullptr},
      {27, "jpg", nullptr, nullptr},
      {28, "jp2", nullptr, nullptr},
      {29, "png", nullptr, nullptr},
      {30, "ppm", nullptr, nullptr},
      {31, "raw", nullptr, nullptr},
      {32, "rgb", nullptr, nullptr},
      {33, "tga", nullptr, nullptr},
      {34, "tif", nullptr, nullptr},
      {35, "eps", nullptr, nullptr},
      {36, "pdf", nullptr, nullptr},
      {37, "ps", nullptr, nullptr},
      {38, "svg", nullptr, nullptr},
  };
  ASSERT_EQ(static_cast<int>(sizeof cases / sizeof cases[0]), EXPORT_TYPE_COUNT);
  for (const Case &c : cases) {
    const ExportType *t = FindExportType(c.id);
    ASSERT_NE(t, nullptr) << c.id;
    EXPECT_EQ(t->id, c.id);
    EXPECT_STREQ(t->extension, c.extension) << c.id;
    EXPECT_STREQ(ExportExtension(c.id), c.extension) << c.id;
    if (c.label) {
      EXPECT_STREQ(t->label, c.label) << c.id;
      EXPECT_STREQ(t->patterns, c.patterns) << c.id;
    } else {
      EXPECT_EQ(t->label, nullptr) << c.id;
    }
    // A file written as a type is named as that type again (or as the first
    // type of its extension, whose variant it is).
    const int named = ExportTypeOfExtension(c.extension, 0);
    EXPECT_TRUE(named == c.id || FindExportType(named)->variantId == c.id) << c.id;
  }
  EXPECT_EQ(FindExportType(-1), nullptr);
  EXPECT_EQ(FindExportType(EXPORT_TYPE_COUNT), nullptr);
  EXPECT_STREQ(ExportExtension(EXPORT_TYPE_COUNT), "");
}
