// Reading a file of any supported kind into a scene: the format code of a
// file name, and the dispatch of structure files to their readers.
//
// Format codes (core/scene/FileFormat.h; what each is, core/document/
// FileTypes.h): the native file (0) and the structure formats are read by
// readdata, the volumetric formats by read_density_data, as the kind of the
// code's row says; -1 a name without an extension that no rule knows, -2
// an unknown extension. Reader results: 0 success, -1 invalid content, -2 unsupported
// type, -3 the file cannot be opened, -4 the file does not exist.
#pragma once

#include <string>

#include "core/document/FileTypes.h"

class Scene;

// The format code of a file name (a path or a bare name; only the text is
// looked at: the extension after the last ".", or the whole name when it has
// no ".").
int check_format(const char *name);

// The message for a file name that no rule knows: "not a known file type:
// <name>" with the names and extensions that are known.
std::string UnknownFileTypeText(const std::string &name);
// Reports a failed read of `path` with result `code`: a name that no rule
// knows gets the text above, every other result the message of
// IO::PrintIoError.
void PrintReadError(const std::string &path, int code);

// Reads a structure file of format `code` into the scene, after making sure
// that it can be opened; `phase` is passed on to the readers of multi-phase
// files (STRUCTURE TIDY results and KELMOR inputs) and is 0 elsewhere. After
// a successful read the scene's content flags, atom types and element
// numbers are refreshed, the fog takes the background colour, and (unless
// the file is native or CrystalMaker text, and only when the settings ask
// for it) each phase gets the default bond specifications that fit it.
[[nodiscard]] int readdata(int code, const std::string &path, int phase, Scene &scene);

// The readers are those of the file-type table. A slot is a format code,
// except for the second reader of ".dat" files, which has the slot of a
// grid code (no structure reader takes it); a test or a caller may put
// another reader into a slot. A code whose slot is empty is an unsupported
// type (-2).
enum {
  kHTensorReader = 41,  // ".dat" files whose path has "07.dat" (code 26 reads "06.dat")
};
// Each returns the reader the slot held before.
// Readers taking (path, scene); the SHELX reader goes into slot 18 and also
// reads the ".ins" files that hold a TITL or ZERR line (code 17); slot 3 also
// reads "POSCARS" files with CIF tags, slot 20 the others.
// Used by the tests only: they put a reader of their own into a slot.
StructureReader SetStructureReader(int slot, StructureReader reader);
// Readers taking a phase number: slot 40 (KELMOR input, also the ".ins" files
// of code 17 that are not SHELX), 33 (STRUCTURE TIDY result) and 29 (KELMOR
// result list, always given 0).
PhaseStructureReader SetPhaseStructureReader(int slot, PhaseStructureReader reader);

// ReadFile(Scene&) is declared in core/document/Document.h: it names the
// scene's file, stores its format code and calls readdata or
// read_density_data.
