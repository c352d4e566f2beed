// What the launcher starts, worked out from its folder and arguments.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct LaunchPlan {
  std::string program;            // absolute path of the program to start
  std::vector<std::string> args;  // argv of the child, program path first
  std::string libraryPath;        // LD_LIBRARY_PATH of the child
  // The launcher's own name (argv[0] without its folder, "NORIX" when
  // empty), which the child names itself by in its messages (given in the
  // environment variable kLauncherNameVariable).
  std::string name;
};

extern const char *const kLauncherNameVariable;

// Whether `path` is a regular file this process may execute.
bool IsStartableProgram(const std::string &path);

// `folder` is the program folder as IO::FindProgramFolder gives it (ending
// with "/", empty for the root folder). `ldLibraryPath` may be null.
// Any argument that begins with "-nogui" selects the command-line program
// NORIX-core when `startable` says it is there; without it the graphical
// program is started with the same arguments, since it runs "-nogui"
// command lines without a window. Every argument is handed on unchanged and
// in order.
LaunchPlan MakeLaunchPlan(const std::string &folder, int argc, const char *const *argv,
                          const char *ldLibraryPath,
                          const std::function<bool(const std::string &)> &startable =
                              IsStartableProgram);
