// The table of export types: which type each extension names (with both
// variants), the extension each type's files are given, and the labels,
// patterns and places the Export Data dialog shows. The expected values are
// written out here, not read from the table, so that a change to a row
// shows; the last test checks each row by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
    // The place in the Export Data dialog, which the settings file keeps
    // for the type chosen last: a place never moves.
    int dialogPlace;
  } cases[] = {
      {0, "norix", nullptr, nullptr, -1},
      {1, "3ed", "General-grid volumetric data (text) (*.3ed)", "*.3ed", 0},
      {2, "grd", "Periodic-grid volumetric data (text) (*.grd)", "*.grd", 1},
      {3, "m3d", "Compressed binary format (*.m3d)", "*.m3d", 2},
      {4, "dor", "DORFA binary format (*.dor)", "*.dor", 3},
      {5, "ggrid", "General-grid volumetric data (binary) (*.ggrid)", "*.ggrid", 4},
      {6, "pgrid", "Periodic-grid volumetric data (binary) (*.pgrid)", "*.pgrid", 5},
      {7, "cif", "CIF file (*.cif)", "*.cif", 6},
      {8, "pdb", "PDB file (*.pdb)", "*.pdb", 7},
      {9, "ins", "SHELX (*.ins)", "*.ins", 8},
      {10, "ins", "KELMOR (*.ins)", "*.ins", 9},
      {11, "xyz", "XYZ file (*.xyz)", "*.xyz", 10},
      {12, "cc1", "Chem3D file (*.cc1)", "*.cc1", 11},
      {13, "stl", "STL file (*.stl)", "*.stl", 12},
      {14, "wrl", "VRML file (*.wrl)", "*.wrl", 13},
      {15, "config", "DL_POLY CONFIG file", "CONFIG;*.CONFIG", 14},
      {16, "pme", "TORVE input file (*.pme)", "*.pme", 15},
      {17, "stin", "STRUCTURE TIDY input file (*.stin)", "*.stin", 16},
      {18, "p1", "P1 Structure (*.p1)", "*.p1", 17},
      {19, "vasp", "VASP (POSCAR;*.vasp)", "POSCAR;*.vasp", 18},
      {20, "xtl", "Fractional Coordinate (*.xtl)", "*.xtl", 19},
      {21, "txt", nullptr, nullptr, -1},
      {22, "txt", nullptr, nullptr, -1},
      {23, "in", nullptr, nullptr, -1},
      {24, "gin", nullptr, nullptr, -1},
      // The raster pictures in the order of their dialog, then the vector
      // ones in theirs.
      {25, "bmp", nullptr, nullptr, -1},
      {26, "eps", nullptr, nullptr, -1},
      {27, "jpg", nullptr, nullptr, -1},
      {28, "jp2", nullptr, nullptr, -1},
      {29, "png", nullptr, nullptr, -1},
      {30, "ppm", nullptr, nullptr, -1},
      {31, "raw", nullptr, nullptr, -1},
      {32, "rgb", nullptr, nullptr, -1},
      {33, "tga", nullptr, nullptr, -1},
      {34, "tif", nullptr, nullptr, -1},
      {35, "eps", nullptr, nullptr, -1},
      {36, "pdf", nullptr, nullptr, -1},
      {37, "ps", nullptr, nullptr, -1},
      {38, "svg", nullptr, nullptr, -1},
  };
  // The shipped types; a type added later is checked by the rows' own test
  // below.
  ASSERT_LE(static_cast<int>(sizeof cases / sizeof cases[0]), EXPORT_TYPE_COUNT);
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
    EXPECT_EQ(t->dialogPlace, c.dialogPlace) << c.id;
    if (c.dialogPlace >= 0) {
      EXPECT_EQ(ExportTypeAtDialogPlace(c.dialogPlace), t) << c.id;
    }
  }
  EXPECT_EQ(FindExportType(-1), nullptr);
  EXPECT_EQ(FindExportType(EXPORT_TYPE_COUNT), nullptr);
  EXPECT_STREQ(ExportExtension(EXPORT_TYPE_COUNT), "");
  EXPECT_EQ(ExportTypeAtDialogPlace(-1), nullptr);
}

// What the shipped writers write, by id: the phase argument is taken by the
// grid writers, SHELX, KELMOR, CONFIG, TORVE, STRUCTURE TIDY and POSCAR;
// XYZ, the drawn models and ".p1" write every phase; the structure writers
// run from CIF to the coordinate lists but for the drawn models.
TEST(ExportTypes, EachWriterSaysWhatItWrites) {
  struct Fact {
    unsigned bit;
    std::vector<int> ids;
  } facts[] = {
      {kWritesChosenPhase, {1, 2, 3, 4, 5, 6, 9, 10, 15, 16, 17, 19}},
      {kWritesEveryPhase, {11, 13, 14, 18}},
      {kWritesGrid, {1, 2, 3, 4, 5, 6}},
      {kWritesSites, {7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
      {kWritesAtoms, {8, 11, 12, 15, 18, 19, 20, 22}},
      {kAtomsOfEveryPhase, {18, 19}},
      {kWritesCell, {7, 9, 10, 15, 16, 17, 18, 19, 20, 23, 24}},
  };
  for (const Fact &f : facts) {
    std::vector<int> having;
    for (int id = 0; id <= EXPORT_LAST_IMAGE; id++)
      if (FindExportType(id)->writes & f.bit) having.push_back(id);
    EXPECT_EQ(having, f.ids) << "bit " << f.bit;
  }
  struct Option {
    int id;
    ExportOption option;
  } options[] = {{EXPORT_M3D, ExportOption::CodeWidth},
                 {EXPORT_XYZ, ExportOption::HiddenAtoms},
                 {EXPORT_CONFIG, ExportOption::HiddenAtoms},
                 {EXPORT_VASP_ALL, ExportOption::Coordinates},
                 {EXPORT_VASP, ExportOption::Coordinates}};
  int asked = 0;
  for (int id = 0; id <= EXPORT_LAST_IMAGE; id++)
    asked += FindExportType(id)->option != ExportOption::None;
  EXPECT_EQ(asked, 5);
  for (const Option &o : options) EXPECT_EQ(FindExportType(o.id)->option, o.option) << o.id;
  // The writers are the dispatcher's (1 to 24); the caller writes the rest.
  for (int id = 0; id <= EXPORT_LAST_IMAGE; id++)
    EXPECT_EQ(FindExportType(id)->writer != nullptr, id >= EXPORT_3ED && id <= EXPORT_COORD_CORE)
        << id;
}

// What every row must hold, a row added later included: the dispatcher, the
// batch road and the dialog read nothing else of a type.
TEST(ExportTypes, EveryRowIsComplete) {
  std::vector<int> detectPlaces, dialogPlaces;
  for (int id = 0; id < EXPORT_TYPE_COUNT; id++) {
    SCOPED_TRACE(id);
    const ExportType *t = FindExportType(id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->id, id);
    ASSERT_NE(t->extension, nullptr);
    // A file written as the type is named as the type again, or as the
    // first type of its extension, whose variant it is.
    const int named = ExportTypeOfExtension(t->extension, 0);
    ASSERT_NE(named, EXPORT_UNKNOWN) << t->extension;
    EXPECT_TRUE(named == id || FindExportType(named)->variantId == id) << t->extension;
    EXPECT_EQ(t->detectPlace == 0, named != id) << t->extension;
    if (t->detectPlace > 0) detectPlaces.push_back(t->detectPlace);
    if (t->dialogPlace >= 0) {
      dialogPlaces.push_back(t->dialogPlace);
      EXPECT_NE(t->label, nullptr);
      EXPECT_NE(t->patterns, nullptr);
      EXPECT_NE(t->writer, nullptr) << "the dialog offers only what the dispatcher writes";
    } else {
      EXPECT_EQ(t->option, ExportOption::None) << "only the dialog asks for an option";
    }
    const unsigned w = t->writes;
    if (!t->writer) {
      EXPECT_EQ(w, 0u) << "a type the caller writes is not checked by the dispatcher";
      continue;
    }
    EXPECT_FALSE((w & kWritesChosenPhase) && (w & kWritesEveryPhase));
    // A grid is the chosen phase's; atoms and cells are written of sites.
    EXPECT_TRUE(!(w & kWritesGrid) || (w & kWritesChosenPhase));
    EXPECT_FALSE((w & kWritesGrid) && (w & kWritesSites));
    EXPECT_TRUE(!(w & (kWritesAtoms | kWritesCell)) || (w & kWritesSites));
    EXPECT_TRUE(!(w & kAtomsOfEveryPhase) || (w & kWritesAtoms));
  }
  // The places count from 1 (detection) and from 0 (dialog) without a gap
  // or a repeat, so that a new row takes the next free one.
  std::sort(detectPlaces.begin(), detectPlaces.end());
  for (size_t k = 0; k < detectPlaces.size(); k++)
    EXPECT_EQ(detectPlaces[k], static_cast<int>(k) + 1);
  std::sort(dialogPlaces.begin(), dialogPlaces.end());
  for (size_t k = 0; k < dialogPlaces.size(); k++)
    EXPECT_EQ(dialogPlaces[k], static_cast<int>(k));
}
