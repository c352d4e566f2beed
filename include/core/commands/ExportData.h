// The export dispatcher: the output type of a file name, and the writing of
// a scene (or one of its phases) in that type.
//
// Export ids: 0 the native file (written by its own writer, not here); 1 to
// 24 the writers dispatched by export_data; 25 to 38 pictures, which the
// graphical program renders and writes itself; -1 a name no rule knows.
#pragma once

#include <string>

class Scene;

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
  EXPORT_LAST_IMAGE = 38,
};

// The export id of an output file name. The extension (text after the last
// ".", compared in lower case, at most 128 characters) is tested against the
// rules in a fixed order, a rule matching when the extension contains its
// word ("stin" is 17 although it contains "in", "mcif" is 7). `variant` 1
// picks the second type of an extension that has two: ".ins" 10 instead of
// 9, ".txt" 22 instead of 21, ".eps" 35 instead of 26. A name that no rule
// knows is 19 when it contains "POSCAR" (case kept), else -1.
int check_format_out(const char *name, int variant);

// Writes `scene` to `path` in export type `id`; `phase` is the index of the
// phase that the per-phase writers take, and `option` is handed to the
// writers that have one. True when the file was written.
//
// The arguments are checked before anything is written: a phase that is not
// an index of the scene's phase list (for the writers that take one), a
// scene without phases, or a type whose writer this build does not have
// gives false with a message, and `path` is not touched. A writer writes
// into a temporary file beside `path`, which replaces `path` only when the
// writer reports success; a failed export leaves an existing file as it was.
//
// A molecule (a phase without a lattice, its sites in Cartesian
// coordinates) is written into a file that holds a cell (CIF, SHELX,
// KELMOR, CONFIG, POSCAR and the other cell formats, ExportNeedsCell) in a
// cubic P 1 box around it (MoleculeInBox), on a copy: the scene keeps its
// coordinates.
//
// For id 0 and the picture ids nothing is written here: the call only checks
// that `path` can be written (an existing file keeps its content) and
// returns true, the caller writing the file itself. Other ids give false.
bool export_data(int id, int option, const std::string &path, Scene &scene, int phase);

// Whether export type `id` writes a cell, so that a molecule is written in
// a box of its own.
bool ExportNeedsCell(int id);

// A copy of `scene` (held once; the caller releases it) whose phase `phase`,
// a molecule, has its sites moved into a cubic P 1 cell around them, the
// molecule filling at most 80 % of the edge and leaving the longest bond of
// its rules (of the style's rules when it has none) free on every side, so
// that read as a crystal no atom comes near an image; built without
// drawing. Null when that phase is no molecule or not in the scene.
Scene *MoleculeInBox(Scene &scene, int phase);

// Writes the native file of the scene as export_data writes the other types:
// into a temporary file that replaces `path` only when it was written
// completely. True when written.
bool save_native(const std::string &path, Scene &scene);
