// The table of the types a scene is written in: one row per export id with
// the extension its files carry, the file dialog's label and patterns, and
// the rules that recognise a file name as the type. The name detection of
// the batch road and of every export (check_format_out), the types of the
// Export Data dialog and the extensions of the picture exports are all read
// from it; the table of the types that are read is FileTypes.h.
#pragma once

// Export ids: 0 the native file (written by its own writer); 1 to 24 the
// writers of the export dispatcher (1 to 20 offered by Export Data, in its
// order); 25 to 38 pictures, which the graphical program renders and writes
// itself (25 to 34 raster, 35 to 38 vector); -1 a name no rule knows.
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
  EXPORT_FIRST_IMAGE = 25,
  EXPORT_FIRST_VECTOR_IMAGE = 35,
  EXPORT_LAST_IMAGE = 38,
  EXPORT_TYPE_COUNT = 39,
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
};

// The rows, indexed by id.
extern const ExportType kExportTypes[EXPORT_TYPE_COUNT];
// The row of export id `id`, or null outside 0 to 38.
const ExportType *FindExportType(int id);
// The extension of export id `id`, "" outside 0 to 38.
const char *ExportExtension(int id);
// The id of the first row, in the detection order, whose extension or
// second word the lower-case extension `ext` contains; its variant with
// variant 1; EXPORT_UNKNOWN for none.
int ExportTypeOfExtension(const char *ext, int variant);
