// Standardisation of a phase and its Niggli-reduced cell through the outside
// standardisation program.
//
// The program and this system exchange files in the settings folder's
// "tmp/": the input "data.stin", the program's output of the current run
// "data-tmp.sto" and the output kept after the run, "data.sto". The program
// is started, without a shell and with the input path as its one argument,
// through the script "STRUCTURE_TIDY.sh" of the program folder; success is
// judged by the output file alone.
#pragma once

#include <cstdio>
#include <string>

class NorixFrame;

// The script's name in the program folder, and the three files.
extern const char kStructureTidyScript[];
struct StructureTidyFiles {
  std::string input;   // prefdir + "tmp/data.stin"
  std::string output;  // prefdir + "tmp/data-tmp.sto"
  std::string kept;    // prefdir + "tmp/data.sto"
};
StructureTidyFiles StructureTidyPaths();

// The command of the main window: `commandId` 160 (NorixFrame::
// ID_STANDARDIZE) replaces the chosen phase of the current scene by its
// standardised description and rebuilds the scene (no undo entry, the
// modified flag untouched); any other id prints the transformation to a
// Niggli-reduced cell in the output page. With two or more phases the user
// is asked for the phase first. Returns false when nothing was run
// (no document, the question cancelled, volumetric data in the phase).
bool RunStructureTidy(NorixFrame &frame, int commandId);

// Reads the program's output for the Niggli-reduced cell from `file` and
// prints it: after the line holding "Results:" the next line is skipped,
// a header and a rule are printed and then every further line. An output
// that holds "Go on with next structure" (before any "Results:") gets the
// note that no reduced cell was found, with the path `kept`. Returns 1 when
// something was printed, 0 or -1 when the output has no result.
int PrintNiggliTransformation(FILE *file, const std::string &kept);
