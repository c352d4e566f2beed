// Runs one line of a command script in the graphical program.
//
// A line is cut into words at blanks and tabs; the first word is the command
// with a one-character prefix (a hyphen in scripts) that is never looked at.
// "open", "close", "remove" and "reopen" are the main window's own commands;
// every other name goes to the library's command interpreter. All commands
// of the scripts that one window runs share that window's scene slot.
#pragma once

class Scene;

// A script command: (words, word count, the window's scene slot) -> status.
// argv[argc] is null; the words live only for the duration of the call.
typedef int (*ScriptCommand)(char **argv, int argc, Scene *&scene);

// Where the dispatcher finds its commands. The main window installs its four
// commands and the library's interpreter lookup once at start-up; a missing
// entry is a command that does not exist (the line does nothing).
struct ScriptCommands {
  ScriptCommand open = nullptr;
  ScriptCommand close = nullptr;
  ScriptCommand remove = nullptr;
  ScriptCommand reopen = nullptr;
  // The library's lookup of every other command word (null: not found).
  ScriptCommand (*lookup)(char **argv, int argc) = nullptr;
  // Whether a scene pointer still names a scene of an open document. The
  // library's commands work on the slot's scene without checking it, so a
  // line for them is skipped while the slot is empty or names a scene that
  // this test rejects (its document was closed since).
  bool (*sceneIsOpen)(Scene *scene) = nullptr;
};

void SetScriptCommands(const ScriptCommands &commands);
// Used by the tests only: the table the dispatcher runs, to check what it holds.
const ScriptCommands &GetScriptCommands();

// The longest line that is run; longer lines are refused whole rather than
// cut, so that a cut path can never name another file.
constexpr int kMaxCommandLine = 2047;

// Runs `line` with `scene` as the script's scene slot. Always returns 0: a
// failing command, an unknown name, an empty line or a refused one do
// nothing further.
int DispatchCommandString(const char *line, Scene *&scene);
