// The table of file types: one row per format code with the rules that
// recognise its files by name, what kind of data it holds and its reader,
// and the rows of the file dialogs' filters. The name detection
// (check_format), the read dispatch (readdata, ReadFile) and the filters of
// the graphical program are all built from it, so a new format is a row
// here and one of the filters' rows (README, "Adding a format"). The
// readers are referenced by the table itself: nothing has to be installed
// before a file can be read.
#pragma once

#include <string>

#include "core/scene/FileFormat.h"

class Scene;

typedef int (*StructureReader)(const std::string &path, Scene &scene);
typedef int (*PhaseStructureReader)(const std::string &path, int phase, Scene &scene);

enum class FileKind {
  Native,      // the document's own file
  Structure,   // read by readdata
  Volumetric,  // read by read_density_data
  Script,      // a command script
  NameOnly,    // recognised by name but not read: such a file is refused
};

// Where a name rule looks.
enum class NameMatch {
  Extension,          // the extension (lower case) holds the text
  ExtensionPastFirst, // ... from its second character on ("3ed", not "ed")
  ExtensionOfFeff,    // ... and the name holds "feff" or "FEFF"
  ExtensionNotFeff,   // ... and the name holds neither
  Name,               // the whole name (case kept) holds the text
  BareName,           // a name without "." holds the text (case kept)
  Role,               // the base name, or the upper-case extension, holds the
                      // text wherever it stands (VASP names files by role)
  RoleWord,           // as Role, the text standing as a word of its own
};

struct NameRule {
  const char *text;
  NameMatch match;
};

// A pattern of the file dialogs' combined filters ("All Supported Files",
// the first row of each filter) that offers a row's files, with its place in
// the list of each of the three filters: counted from 1, 0 where that filter
// does not list it. The lists are built from the rows, in the order of the
// places; a new format takes the next free place of each list it joins.
struct CombinedPattern {
  const char *text;
  unsigned char all, structure, volumetric;
};

struct FileType {
  FileFormat code;
  FileKind kind;
  const char *name;  // a short name for messages
  // Rules tried in table order, the first hit over all rows deciding; a row
  // lists at most eight.
  NameRule rules[8];
  // The extensions the format's own files carry, exactly (lower case). A
  // name ending in one of them keeps that format even when it also holds a
  // VASP role name ("CONTCAR.cif").
  const char *ownExtensions[4];
  // The reader taking (path, scene), or the one taking a phase number.
  StructureReader reader;
  PhaseStructureReader phaseReader;
  // A second reader for files that share the format's name: ".dat" files
  // whose path holds "07.dat" (the reader above takes "06.dat").
  StructureReader secondReader;
  // The reader gives no result of its own: its read counts when it put
  // something into the scene.
  bool reportsNoResult;
  // The format carries no displacement parameters: the sites read from it
  // hold the stand-in value, marked as no value of the file.
  bool givesNoDisplacement;
  // The row's patterns in the combined filters; a row lists at most ten.
  CombinedPattern combined[10];
};

// The rows, in the order the name rules are tried.
const FileType *FileTypesBegin();
const FileType *FileTypesEnd();
// The row of `code`, or null.
const FileType *FindFileType(int code);

// The three file-type filters of the file dialogs.
enum class FileFilter {
  All,         // structure and volumetric files (File > Open, a phase)
  Structure,   // structure files (importing sites)
  Volumetric,  // volumetric files (importing grids)
};

// A filter's text: label and patterns of each row joined with "|", the row
// of all supported types first, its patterns gathered from the table's rows
// (CombinedPattern). Which reader a chosen file goes to is
// decided from its name, never from the chosen filter.
std::string FileFilterText(FileFilter filter);
// The place of a pattern in the combined row of `filter` (0: not there).
unsigned CombinedPlace(const CombinedPattern &pattern, FileFilter filter);
// The patterns of a filter's combined row alone: those of the rows'
// CombinedPattern lists that stand in the filter, in the order of their
// places, joined with ";".
std::string CombinedPatterns(FileFilter filter);
