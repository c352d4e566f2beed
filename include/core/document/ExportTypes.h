// The table of the types a scene is written in: one row per export id with
// the extension its files carry, the file dialog's label and patterns, the
// rules that recognise a file name as the type, what its writer writes and
// the writer itself. The name detection of the batch road and of every
// export (check_format_out), the dispatch and its checks (export_data), the
// types of the Export Data dialog and the extensions of the picture exports
// are all read from it; the table of the types that are read is FileTypes.h.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Export ids: 0 the native file (written by its own writer); 1 to 24 the
// writers of the export dispatcher; 25 to 38 pictures, which the graphical
// program renders and writes itself (25 to 34 raster, 35 to 38 vector); -1
// a name no rule knows. The numbers stay as they are; a new type takes the
// next one, before EXPORT_TYPE_COUNT (row k of the table is id k).
enum ExportId {
  EXPORT_UNKNOWN = -1,
  EXPORT_NATIVE = 0,
  EXPORT_3ED = 1,
  EXPORT_GRD = 2,
  EXPORT_M3D = 3,
  EXPORT_DOR = 4,
  EXPORT_GGRID = 5,
  EXPORT_PGRID = 6,
  EXPORT_CIF = 7,
  EXPORT_PDB = 8,
  EXPORT_SHELX = 9,
  EXPORT_KELMOR = 10,
  EXPORT_XYZ = 11,
  EXPORT_CC1 = 12,
  EXPORT_STL = 13,
  EXPORT_VRML = 14,
  EXPORT_CONFIG = 15,
  EXPORT_PME = 16,
  EXPORT_STIN = 17,
  EXPORT_VASP_ALL = 18,
  EXPORT_VASP = 19,
  EXPORT_XTL = 20,
  EXPORT_TXT = 21,
  EXPORT_STRUC = 22,
  EXPORT_COORD = 23,
  EXPORT_COORD_CORE = 24,
  EXPORT_BMP = 25,
  EXPORT_EPS = 26,  // raster EPS; the vector one is its variant
  EXPORT_JPG = 27,
  EXPORT_JP2 = 28,
  EXPORT_PNG = 29,
  EXPORT_PPM = 30,
  EXPORT_RAW = 31,
  EXPORT_RGB = 32,
  EXPORT_TGA = 33,
  EXPORT_TIF = 34,
  EXPORT_EPS_VECTOR = 35,
  EXPORT_PDF = 36,
  EXPORT_PS = 37,
  EXPORT_SVG = 38,
  EXPORT_FIRST_IMAGE = EXPORT_BMP,
  EXPORT_FIRST_VECTOR_IMAGE = EXPORT_EPS_VECTOR,
  EXPORT_LAST_IMAGE = EXPORT_SVG,
  EXPORT_TYPE_COUNT = 39,
};

// A writer of the table, called by the export dispatcher with the
// temporary file that replaces the target on success: its name for the
// writers that open a path, its open stream for those that write into one
// (the dispatcher closes it). `option` and `phase` are those of
// export_data. Returns true when the file was written; a writer reports
// its own failures.
typedef bool (*ExportWriter)(const std::string &tempPath, FILE *stream, Scene &scene, int option,
                             int phase);

// What a type's writer writes, as bits of ExportType::writes. The dispatcher
// checks the scene against them before the file is touched, the batch road
// chooses the phase by them and the Export Data dialog offers a type by them.
enum ExportWrites : unsigned {
  // The phase that export_data is given, which must be one of the scene's.
  kWritesChosenPhase = 1u << 0,
  // Every phase (the drawn models: every phase shown). A type with neither
  // bit writes the first phase.
  kWritesEveryPhase = 1u << 1,
  // The phase's volumetric data, which it must hold; the dialog offers the
  // type for a scene with a grid.
  kWritesGrid = 1u << 2,
  // The sites of a structure: a phase without sites is refused (a type of
  // every phase needs one phase with sites). The dialog offers every type
  // that writes no grid (these and the drawn models) for a scene with sites.
  kWritesSites = 1u << 3,
  // The atoms the build generated rather than the sites, which a hidden
  // phase has none of.
  kWritesAtoms = 1u << 4,
  // ... gathered from every phase whose atoms fall in the cell written.
  kAtomsOfEveryPhase = 1u << 5,
  // A cell: a molecule (a phase without a lattice) is written in a P 1 box
  // of its own (MoleculeInBox).
  kWritesCell = 1u << 6,
  // Displacement values in a format without a mark for an unknown one: a
  // site whose file gave none is written with the stand-in, which the batch
  // road then names.
  kWritesStandInIso = 1u << 7,
};

// What the writer's `option` means, where the Export Data dialog asks for
// it; the dialog passes 0 to the others.
enum class ExportOption : unsigned char {
  None,
  CodeWidth,    // the compressed grid's normalisation (M3dFile.h)
  Coordinates,  // 0 fractional, 1 Cartesian coordinates (the dialog also
                // offers the Niggli-reduced cell)
  HiddenAtoms,  // 0 every atom, 1 the shown atoms only
};

struct ExportType {
  int id;
  // The extension the type's files carry and a chosen name is given (lower
  // case, no dot). A name is of the type when its extension contains this
  // text (or `alsoWord`), the rows tried in the detection order.
  const char *extension;
  // The file dialog's label and patterns; null where no dialog offers the
  // type by this table (the pictures have their own wildcards).
  const char *label;
  const char *patterns;
  const char *alsoWord;  // a second text that names the type, or null
  // The type a detected name stands for with variant 1: the second type
  // that writes files of the same extension (".ins" SHELX or KELMOR).
  int variantId;
  // The row's place in the order in which the rows are tried on an
  // extension, counted from 1, the first hit winning: a row whose extension
  // holds another's text ("stin" and "in") stands before it. 0 for the
  // second type of an extension, which is reached as the variant of the
  // first.
  int detectPlace;
  // The row's place among the Export Data dialog's types, counted from 0;
  // -1 where the dialog does not offer it. The dialog remembers the type
  // chosen last by its place (in the settings file), so a place, once
  // given, stays.
  int dialogPlace;
  unsigned writes;  // ExportWrites bits; 0 for the types the caller writes
  ExportOption option;
  // Null for the native file and the pictures, which the caller writes.
  ExportWriter writer;
};

// The row of export id `id` (row k is export id k), or null for an id
// without a row.
const ExportType *FindExportType(int id);
// The extension of export id `id`, "" for an id without a row.
const char *ExportExtension(int id);
// The id of the first row, in the detection order, whose extension or
// second word the lower-case extension `ext` contains; its variant with
// variant 1; EXPORT_UNKNOWN for none.
int ExportTypeOfExtension(const char *ext, int variant);
// The row at place `place` of the Export Data dialog, or null.
const ExportType *ExportTypeAtDialogPlace(int place);
