// Start-up and shut-down of the library: the settings folder, then the
// tables and settings read from the program folder and the settings folder.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/BlasThreads.h"
#include "core/document/Document.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroup.h"
#include "core/util/IO.h"

std::string prefdir;

namespace {

// An environment variable, with an empty value counted as unset: an empty
// NORIX_PREF or HOME would otherwise put the settings in the root folder.
const char *Env(const char *name) {
  const char *v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}

// The home folder that the user database gives for the running user.
std::string HomeFromUserDatabase() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw, *found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !pw.pw_dir)
    return std::string();
  return pw.pw_dir;
}

bool CanReadWrite(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "r+");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The settings, the styles and the files handed to outside programs are the
// user's own: folders are made for the user alone.
void MakeFolder(const std::string &path) {
  if (!IO::DirExists(path.c_str())) mkdir(path.c_str(), 0700);
}

// Seeds the settings file from the shipped defaults; nothing happens when
// either file cannot be opened.
void CopyDefaults(const std::string &defaults, const std::string &settings) {
  IO::copyFile(defaults.c_str(), settings.c_str());
}

}  // namespace

bool InitSettingsFolder() {
  const char *pref = Env("NORIX_PREF");
  std::string folder;
  if (pref) {
    folder = pref;
  } else {
    std::string home;
    if (const char *h = Env("HOME")) home = h;
    else home = HomeFromUserDatabase();
    if (home.empty()) {
      IO::PrintError("The settings folder could not be chosen.\n\n"
                     "Neither NORIX_PREF nor HOME is set, and the user has no home folder.\n");
      return false;
    }
    folder = home + "/.NORIX/";
  }
  if (folder.back() != '/') folder += '/';
  prefdir = folder;
  const std::string defaults = progvar + "NORIX_def.ini";
  std::string settings = prefdir + "NORIX.ini";

  if (pref) {
    MakeFolder(prefdir);
    if (!CanReadWrite(settings)) CopyDefaults(defaults, settings);
  } else if (!IO::DirExists(prefdir.c_str())) {
    if (CanReadWrite(defaults)) {
      // A writable program folder is a private installation: it keeps its
      // own settings.
      prefdir = progvar;
      settings = prefdir + "NORIX.ini";
      if (!CanReadWrite(settings)) CopyDefaults(defaults, settings);
    } else {
      MakeFolder(prefdir);
      CopyDefaults(defaults, settings);
    }
  } else if (!CanReadWrite(settings)) {
    CopyDefaults(defaults, settings);
  }
  MakeFolder(prefdir + "style/");
  MakeFolder(prefdir + "tmp/");
  return true;
}

bool Document::InitializeLibrary() {
  if (!ReserveBlasWorkspace()) {
    IO::PrintError("Not enough memory to start: the linear algebra needs %lu MB of address "
                   "space, which is not available%s.\n",
                   kBlasWorkspaceBytes >> 20, IO::MemoryLimitText().c_str());
    return false;
  }
  try {
    if (!InitSettingsFolder()) return false;
    // The tables are emptied first, so that a second start-up in one
    // process reads them afresh instead of doubling them.
    Element::dPar.clear();
    if (!Element::loadDefPar()) return false;
    if (!load_default_pref()) return false;
    _SpaceGroup::ClearTables();
    if (!_SpaceGroup::ReadSpaceGroupData()) return false;
    // The magnetic groups, the largest table, are read when the whole
    // table is first used; most runs never need them.
    return _SpaceGroup::StartReadingMagneticData();
  } catch (const std::bad_alloc &) {
    // What was read is given back, so that the message can be made.
    Element::dPar.clear();
    _SpaceGroup::ClearTables();
    IO::PrintError("Not enough memory to start: the settings and the crystallographic tables do "
                   "not fit in the memory left to the program%s.\n",
                   IO::MemoryLimitText().c_str());
    return false;
  }
}

bool Document::FinalizeLibrary() { return save_default_pref(); }
