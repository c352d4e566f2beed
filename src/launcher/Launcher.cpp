/*
 * Turns the launcher's folder and arguments into a complete plan without starting anything; the
 * program check is passed in, so the choice can be made without touching the disk.
 */
#include "Launcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

const char *const kLauncherNameVariable = "NORIX_LAUNCHER_NAME";

bool IsStartableProgram(const std::string &path) {
  // The regular-file test matters because a searchable directory also passes X_OK.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

LaunchPlan MakeLaunchPlan(const std::string &folder, int argc, const char *const *argv,
                          const char *ldLibraryPath,
                          const std::function<bool(const std::string &)> &startable) {
  std::string dir = folder;
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  if (dir.empty()) dir = "/";

  bool nogui = false;
  for (int i = 1; i < argc; i++)
    if (std::strncmp(argv[i], "-nogui", 6) == 0) nogui = true;

  const std::string prefix = dir == "/" ? std::string("/") : dir + "/";
  LaunchPlan plan;
  plan.program = prefix + "NORIX-gui";
  if (nogui && startable(prefix + "NORIX-core")) plan.program = prefix + "NORIX-core";
  plan.args.push_back(plan.program);
  for (int i = 1; i < argc; i++) plan.args.push_back(argv[i]);
  // The colon is added only before a non-empty value, since the loader reads an empty entry as the
  // current directory.
  if (ldLibraryPath && *ldLibraryPath)
    plan.libraryPath = dir + ":" + ldLibraryPath;
  else
    plan.libraryPath = dir;
  const std::string self = argc > 0 && argv[0] ? argv[0] : "";
  // Without a slash, rfind gives npos, and npos + 1 wraps to 0, keeping the whole name.
  plan.name = self.substr(self.rfind('/') + 1);
  if (plan.name.empty()) plan.name = "NORIX";
  return plan;
}
