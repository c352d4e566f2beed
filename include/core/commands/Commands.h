// The library's command interpreter: batch commands on one scene, run from a
// program's command line ("-nogui" runs) or, one line at a time, from the
// command scripts of the graphical program.
//
// A command is a word with a lead character (a hyphen on the command line)
// followed by its argument words, up to the next word that begins with a
// hyphen. The command words, from the second character on:
//   i path                 read a structure or volumetric file into the scene
//   o[N][cP][pO] path      save or export (N variant, P phase, O option)
//   calcf [key=value ...]  structure-factor table (source=, lambda=,
//                          resolution=, anomalous=, out=)
//   list bond|angle|poly   geometry reports
//   merge_split_site [tolerance | dmin=tolerance]
//   powder                 powder pattern of the scene's data set
//   rotate_x|rotate_y|rotate_z [degrees]
//   v2site                 vectors on single atoms become vectors on sites
#pragma once

#include <string>
#include <vector>

class Scene;

// A command: (its words, the command word first; the word count; the
// caller's scene pointer) -> 0 on success, -1 on failure. The handler prints
// its own messages through the output hooks.
typedef int (*CommandHandler)(char **argv, int argc, Scene *&scene);

// Runs a program's command line (argv[0] is the program and is skipped).
// "-i" commands are read into a working scene at once; without "-nogui"
// nothing else happens and the result is 1: the caller goes on starting up
// and opens the command-line words itself. With "-nogui" the scene read is
// built (without drawing), every other command runs in command-line order,
// a failing one not stopping the later ones, except that nothing is written
// once a command (a read included) has failed: the save and "-calcf"
// commands after it are not run and count as failed. A step that runs out
// of memory (a read, the build or a command) stops the run: no later step
// runs, and each counts as failed. The result is
//    0  when every command succeeded,
//   -1  when at least one failed (a file that could not be read, an output
//       type that is not known, a write that failed, ...).
// A caller ends a "-nogui" run whenever the result is not 1, with a failure
// exit status for -1. When `failures` is given, the words of each failed
// command are appended to it, one command a line ("-o out.abc\n"), so the
// caller can name them on its error stream; nothing is appended otherwise.
// Words before the first command word (paths to open) take no part. Command
// words without a handler are dropped without a message.
// A "-nogui" run with "-h", "-help" or "--help" among its command words
// prints the command list (print_cmd_help) and returns 0 at once.
int parse_cmd_line(char **argv, int argc, std::string *failures = nullptr);

// For a program that ends right after its batch run: the scene of that run
// is not taken apart at its end (freeing millions of small objects costs as
// much as building them; the system takes the memory back at exit at once).
// It stays reachable from a static, so leak checkers do not count it. Off by
// default; callers that go on after parse_cmd_line leave it off.
void KeepBatchSceneUntilExit(bool keep);

// Called as each step of a batch run begins, with the step's words ("-i
// path", "-o out.cif") or "building the structure"; a step is run within
// the memory check, so a hook that throws std::bad_alloc makes that step
// run out of memory. For tests; null (the default) calls nothing.
using BatchStepHook = void (*)(const char *step);
void SetBatchStepHook(BatchStepHook hook);

// Prints the batch commands through the output hooks, one a line.
void print_cmd_help();

// The handler of the command word argv[0], whose first character is not
// looked at ("-rotate_z" and "+rotate_z" are the same), or null. The read
// command is exactly "?i"; any word whose second character is "o" is the
// save command. `argc` is not used.
CommandHandler parse_cui_command(char **argv, int argc);

// The grouping step of parse_cmd_line with a chosen lead character: from
// argv[1] on, every word that begins with `lead` opens a group, which runs
// up to the next such word; a word that is a number ("-90", "-1.5e-3")
// does not open one but is an argument of the group before it. Appends per group a null handler slot, the
// address of its command word in argv (a char**) and its word count.
// Returns `lead`.
char split_command(char **argv, int argc, char lead, std::vector<void *> &handlers,
                   std::vector<void *> &words, std::vector<int> &counts);

// ---- the handlers
int NORIX_cmd_Read(char **argv, int argc, Scene *&scene);
int NORIX_cmd_Save(char **argv, int argc, Scene *&scene);
int NORIX_cmd_CalcF(char **argv, int argc, Scene *&scene);
int NORIX_cmd_ListGeom(char **argv, int argc, Scene *&scene);
int NORIX_cmd_MergeSplitSite(char **argv, int argc, Scene *&scene);
int NORIX_cmd_Powder(char **argv, int argc, Scene *&scene);
int NORIX_cmd_RotateX(char **argv, int argc, Scene *&scene);
int NORIX_cmd_RotateY(char **argv, int argc, Scene *&scene);
int NORIX_cmd_RotateZ(char **argv, int argc, Scene *&scene);
int NORIX_cmd_v2site(char **argv, int argc, Scene *&scene);

// The reports of one phase of a built scene, site by site: every bond of
// the site's atom in the home cell, every angle between two of its bonds,
// and its coordination polyhedra. Each returns the number of sites.
int NORIX_cmd_ListBonds(Scene *scene, int phase);
int NORIX_cmd_ListAngle(Scene *scene, int phase);
int NORIX_cmd_ListPoly(Scene *scene, int phase);

// A file name made from text found inside a file (a structure's title): path
// separators and characters that are not printable become "_", and leading
// dots and blanks are dropped, so the name stays in the folder it is written
// to. "structure" when nothing is left.
std::string SafeFileName(const std::string &text);

// The output name that -calcf uses when no "out=" is given. A scene path
// that contains a "." gives the path with the file name's extension replaced
// by ".txt" ("a/b.cif" -> "a/b.txt"). Any other path gives the first phase's
// title made safe by SafeFileName plus ".txt", in the current folder.
std::string DefaultTablePath(const Scene &scene);
