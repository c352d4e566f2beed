#include "Launcher.h"

#include <cstring>

LaunchPlan MakeLaunchPlan(const std::string &folder, int argc,
                          const char *const *argv, const char *ldLibraryPath) {
  std::string dir = folder;
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  if (dir.empty()) dir = "/";

  bool nogui = false;
  for (int i = 1; i < argc; i++)
    if (std::strncmp(argv[i], "-nogui", 6) == 0) nogui = true;

  LaunchPlan plan;
  plan.program = (dir == "/" ? std::string("/") : dir + "/") +
                 (nogui ? "NORIX-core" : "NORIX-gui");
  plan.args.push_back(plan.program);
  for (int i = 1; i < argc; i++) plan.args.push_back(argv[i]);
  if (ldLibraryPath && *ldLibraryPath)
    plan.libraryPath = dir + ":" + ldLibraryPath;
  else
    plan.libraryPath = dir;
  return plan;
}
