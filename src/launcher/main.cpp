// NORIX: starts the graphical program, or the command-line program when an
// argument begins with "-nogui" and that program is installed (else the
// graphical program, which runs batch command lines too), from the
// launcher's own folder, with that folder first in the library search path.
// No shell sees the arguments. The child is told the launcher's name, so
// that its messages name the program the user ran.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Launcher.h"
#include "base/OutOfMemoryEnd.h"
#include "core/util/IO.h"

extern char **environ;

namespace {

int Launch(int argc, char **argv) {
  std::string folder = IO::FindProgramFolder(argc > 0 ? argv[0] : "");
  LaunchPlan plan = MakeLaunchPlan(folder, argc, argv, std::getenv("LD_LIBRARY_PATH"));

  // The child's environment: ours, with LD_LIBRARY_PATH replaced and the
  // name the user ran added, which the child's messages go under.
  const std::string named = std::string(kLauncherNameVariable) + "=";
  std::vector<std::string> env;
  for (char **e = environ; e && *e; e++)
    if (std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0 &&
        std::strncmp(*e, named.c_str(), named.size()) != 0)
      env.push_back(*e);
  env.push_back("LD_LIBRARY_PATH=" + plan.libraryPath);
  env.push_back(named + plan.name);

  std::vector<char *> cargs, cenv;
  for (auto &a : plan.args) cargs.push_back(const_cast<char *>(a.c_str()));
  cargs.push_back(nullptr);
  for (auto &e : env) cenv.push_back(const_cast<char *>(e.c_str()));
  cenv.push_back(nullptr);

  pid_t pid;
  int err = posix_spawn(&pid, plan.program.c_str(), nullptr, nullptr,
                        cargs.data(), cenv.data());
  if (err == ENOMEM) EndForWantOfMemory("to start the program");
  if (err != 0) {
    std::fprintf(stderr, "NORIX: cannot start %s: %s\n", plan.program.c_str(),
                 std::strerror(err));
    return 127;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  // The launcher ends as its child did, so scripts see failures of a batch run.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

}  // namespace

// Running out of memory ends the launcher with status 1 and a message, as
// it ends the program it starts.
int main(int argc, char **argv) {
  SetOutOfMemoryName("NORIX");
  try {
    return Launch(argc, argv);
  } catch (const std::bad_alloc &) {
    EndForWantOfMemory("to start the program");
  }
}
