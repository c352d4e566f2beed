// Starts outside programs from tests: by path with an argument vector, never
// through a shell, standard input from /dev/null. POSIX only.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// Changes to the test's own environment for a child: a variable with an
// empty value is removed, any other is set.
using EnvironmentChanges = std::map<std::string, std::string>;

struct ProgramRun {
  // Exit status; -1 when the program was ended by a signal or ran out of
  // time. A program that cannot be started ends with 127, as in a shell.
  int status = -1;
  std::string out, err;  // what it wrote to its standard output and error
};

// Starts argv[0] with the arguments argv (argv[0] is handed on as given). A
// name without '/' is looked up in the PATH of the child's environment, as a
// shell does; anything else is a path. The child runs in `workdir` (the
// test's own folder when empty) with its standard output and error on the
// descriptors given. Returns the child's process id, -1 when it could not be
// made.
pid_t StartProgram(const std::vector<std::string> &argv, const EnvironmentChanges &env,
                   const std::string &workdir, int outFd, int errFd);

// Runs the program to its end and keeps what it wrote. One still running
// after `ms` milliseconds is killed.
ProgramRun RunProgram(const std::vector<std::string> &argv, const EnvironmentChanges &env = {},
                      const std::string &workdir = {}, int ms = 120000);
