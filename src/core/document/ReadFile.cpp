// File-type detection by name and the dispatch of a file to its reader.
#include "core/document/ReadFile.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/model/CellAngles.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"

namespace {

bool Has(const std::string &text, const char *key) { return text.find(key) != std::string::npos; }

// Rules for an extension (lower case), tried in order; the first hit decides.
int CodeOfExtension(const std::string &ext, const std::string &name) {
  if (Has(ext, "nrxt")) return 57;
  if (Has(ext, "dor")) return 40;
  if (Has(ext, "den")) return 41;
  if (Has(ext, "sca")) return 42;
  // "3ed", "red", "lned": "ed" after the first character, so "ed" alone is no hit.
  if (ext.size() > 1 && Has(ext.substr(1), "ed")) return 43;
  if (Has(ext, "rho")) return 44;
  if (Has(ext, "eb")) return 45;
  if (Has(ext, "grd")) return 46;
  if (Has(ext, "fou")) return 47;
  if (Has(ext, "xplor")) return 48;
  if (Has(ext, "m3d")) return 49;
  if (Has(ext, "tqs") || Has(ext, "norix")) return 0;
  if (Has(ext, "amc")) return 1;
  if (Has(ext, "cell")) return 34;
  if (Has(ext, "charg_frm")) return 35;
  if (Has(ext, "cc1")) return 2;
  if (Has(ext, "mcif")) return 4;
  if (Has(ext, "cif")) return 3;
  if (Has(ext, "cmt")) return 5;
  if (Has(ext, "cry")) return 6;
  if (Has(ext, "css")) return 7;
  if (Has(ext, "exp")) return 8;
  if (Has(ext, "fdt") || Has(ext, "csd")) return 9;
  if (Has(ext, "mmp")) return 10;
  if (Has(ext, "inp")) return (Has(name, "feff") || Has(name, "FEFF")) ? 27 : 10;
  if (Has(ext, "cub")) return 11;
  if (Has(ext, "ics")) return 12;
  if (Has(ext, "mol")) return 13;
  if (Has(ext, "min")) return 14;
  if (Has(ext, "mld")) return 15;
  if (Has(ext, "brk") || Has(ext, "ent") || Has(ext, "pdb")) return 16;
  if (Has(ext, "ins")) return 17;
  if (Has(ext, "res")) return 18;
  if (Has(ext, "in")) return 19;
  if (Has(ext, "vas") || Has(ext, "allk") || Has(ext, "chgcar")) return 20;
  if (Has(ext, "str")) return 21;
  if (Has(ext, "xsf")) return 22;
  if (Has(ext, "xyz")) return 23;
  if (Has(ext, "ass")) return 24;
  if (Has(ext, "dat")) return 26;
  if (Has(ext, "xtl")) return 28;
  if (Has(ext, "lst")) return 29;
  if (Has(ext, "config")) return 30;
  if (Has(name, "GEOMETRY.OUT") || Has(name, "geometry.out")) return 32;
  if (Has(ext, "out")) return 39;
  if (Has(ext, "sto")) return 33;
  if (Has(ext, "xr")) return 31;
  if (Has(ext, "ggrid")) return 50;
  if (Has(ext, "pgrid")) return 51;
  return -2;
}

// VASP names its files by their role (POSCAR, CHGCAR, ...) and users add a
// prefix or an extension ("Fe3O4.POSCAR", "run1.LOCPOT"): such names are
// VASP files wherever the name stands, before the extension rules (which
// would take "POSCAR" for a ".sca" grid). A name is looked at with its case
// kept and, as an extension, in lower case. "CHG" counts only as a word of
// its own ("x.CHG", "CHG_up"), so that names merely holding the letters do
// not become VASP files. 0 when the name holds none of them.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool HasWord(const std::string &text, const char *word) {
  const size_t n = std::strlen(word);
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool before = at == 0 || !IsLetter(text[at - 1]);
    const bool after = at + n >= text.size() || !IsLetter(text[at + n]);
    if (before && after) return true;
  }
  return false;
}

int CodeOfVaspName(const std::string &name, const std::string &ext) {
  std::string upper = ext;
  for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string *texts[] = {&name, &upper};
  for (const std::string *text : texts) {
    if (Has(*text, "POSCARS")) return 37;
    if (Has(*text, "POSCAR") || Has(*text, "CONTCAR")) return 36;
    if (Has(*text, "CHGCAR") || Has(*text, "PARCHG") || Has(*text, "LOCPOT") ||
        Has(*text, "ELFCAR") || Has(*text, "AECCAR") || HasWord(*text, "CHG"))
      return 20;
  }
  return 0;
}

// Rules for a name without an extension, case kept.
int CodeOfBareName(const std::string &name) {
  if (Has(name, "f01") || Has(name, "F01")) return 25;
  if (name == "CHG") return 20;
  if (const int vasp = CodeOfVaspName(name, std::string())) return vasp;
  if (Has(name, "CONFIG") || Has(name, "REVCON")) return 30;
  return -1;
}

// The extensions that the formats' own files carry, exactly.
bool IsOwnExtension(const std::string &ext) {
  static const char *const kOwn[] = {
      "norix", "tqs", "nrxt", "amc", "cell", "charg_frm", "cc1", "mcif", "cif", "cmt", "cmtx",
      "cry", "cssr", "exp", "fdt", "csd", "mmp", "inp", "cub", "cube", "ics", "mol", "min",
      "mld", "brk", "ent", "pdb", "ins", "res", "in", "vasp", "allk", "struct", "xsf", "xyz",
      "ass", "dat", "xtl", "lst", "out", "sto", "dor", "den", "sca", "3ed", "lned", "rho",
      "eb", "grd", "fou", "xplor", "m3d", "ggrid", "pgrid"};
  for (const char *own : kOwn)
    if (ext == own) return true;
  return false;
}

// The installed readers, by format code (see ReadFile.h); empty slots are
// formats that cannot be read.
StructureReader readers[kReaderSlots];
PhaseStructureReader phaseReaders[kReaderSlots];

int Call(int slot, const std::string &path, Scene &scene) {
  if (slot == 0) return readNativeFile(path, scene);
  StructureReader reader = slot >= 0 && slot < kReaderSlots ? readers[slot] : nullptr;
  return reader ? reader(path, scene) : -2;
}

int CallWithPhase(int slot, const std::string &path, int phase, Scene &scene) {
  PhaseStructureReader reader = slot >= 0 && slot < kReaderSlots ? phaseReaders[slot] : nullptr;
  return reader ? reader(path, phase, scene) : -2;
}

// The first word (at most maxWord characters) of each line of the file, up
// to lines of lineSize - 1 characters; true as soon as `test` accepts one.
template <class Test>
bool AnyFirstWord(const std::string &path, int lineSize, int maxWord, Test test) {
  FILE *f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  std::string buffer(static_cast<size_t>(lineSize), '\0');
  bool found = false;
  while (!found && more_lines(f)) {
    get_line(&buffer[0], lineSize, f);
    const char *p = buffer.c_str();
    while (*p == ' ' || *p == '\t') p++;
    size_t n = 0;
    while (p[n] && p[n] != ' ' && p[n] != '\t' && static_cast<int>(n) < maxWord) n++;
    found = test(std::string(p, n));
  }
  std::fclose(f);
  return found;
}

// True when some phase holds a site or a grid: a reader that reports no
// result of its own has read something.
bool ReadSomething(const Scene &scene) {
  for (unsigned long i = 0; i < scene.phases_.size(); i++) {
    const Crystal &phase = *scene.phases_[i];
    if (!phase.sites_.empty()) return true;
    if (phase.volData_.get() && phase.volData_.get()->HasData()) return true;
  }
  return false;
}

// The model a reader made holds only numbers that make a structure: cell
// lengths that are positive and finite, angles between 0 and 180 degrees
// that make a cell, and finite coordinates. A damaged file (numbers that
// overflow, "nan") that a reader took as it stood is refused here, with
// the first value that is wrong.
bool ModelIsSound(const Scene &scene) {
  static const char *const kNames[6] = {"cell length a",    "cell length b",   "cell length c",
                                        "cell angle alpha", "cell angle beta", "cell angle gamma"};
  for (unsigned long i = 0; i < scene.phases_.size(); i++) {
    const Crystal &phase = *scene.phases_[i];
    const float *p = phase.cell_.cellParam_;
    // A molecule has no lattice: only its coordinates count.
    const bool molecule = phase.cell_.latticeId_ == -1;
    for (int k = 0; k < 6 && !molecule; k++) {
      const bool ok = std::isfinite(p[k]) && p[k] > 0.0f && (k < 3 || p[k] < 180.0f);
      if (!ok) {
        IO::SetReadProblem("The %s is %g, not %s.", kNames[k], static_cast<double>(p[k]),
                           k < 3 ? "a positive length" : "an angle between 0 and 180 degrees");
        return false;
      }
    }
    if (!molecule && !AnglesMakeACell(p + 3)) {
      IO::SetReadProblem("The cell angles %g, %g and %g make no cell.", static_cast<double>(p[3]),
                         static_cast<double>(p[4]), static_cast<double>(p[5]));
      return false;
    }
    for (unsigned long s = 0; s < phase.sites_.size(); s++) {
      const XSite &site = *phase.sites_[s];
      for (int k = 0; k < 3; k++)
        if (!std::isfinite(site.xyz_[k])) {
          IO::SetReadProblem("The coordinates of site %lu (%s) are not finite numbers.", s + 1,
                             site.label_);
          return false;
        }
    }
  }
  return true;
}

// The readers of these codes give no result of their own; their read counts
// when it put something into the scene.
bool ReportsNoResult(int code) {
  switch (code) {
    case 19: case 20: case 24: case 26: case 27: case 30: case 32: case 36: return true;
    default: return false;
  }
}

// Calls the reader of `code`, with the looks into the content where one name
// stands for two formats. `noResult` is set when the reader that ran gives
// no result of its own.
int Dispatch(int code, const std::string &path, int phase, Scene &scene, bool &noResult) {
  noResult = ReportsNoResult(code);
  switch (code) {
    case 17: {
      // SHELX when a line begins with TITL or ZERR, else KELMOR.
      bool shelx = AnyFirstWord(path, 150, 149, [](const std::string &w) {
        return w == "TITL" || w == "ZERR";
      });
      return shelx ? Call(18, path, scene) : CallWithPhase(40, path, phase, scene);
    }
    case 10:
    case 27: {
      const char *ext = std::strrchr(path.c_str(), '.');
      if (ext && std::strstr(ext + 1, "mmp")) {
        std::string inp = path.substr(0, static_cast<size_t>(ext - path.c_str())) + ".inp";
        noResult = false;
        return Call(10, inp, scene);
      }
      if (scene.formatCode_ == 27 &&
          AnyFirstWord(path, 120, 10, [](const std::string &w) { return w == "ATOMS"; })) {
        noResult = true;
        return Call(27, path, scene);
      }
      scene.formatCode_ = 10;
      noResult = false;
      return Call(10, path, scene);
    }
    case 26:
      if (Has(path, "06.dat")) return Call(26, path, scene);
      if (Has(path, "07.dat")) return Call(kHTensorReader, path, scene);
      return -1;
    case 29:
      return CallWithPhase(29, path, 0, scene);
    case 33:
    case 40:
      return CallWithPhase(code, path, phase, scene);
    case 37: {
      bool cif = AnyFirstWord(path, 150, 149, [](const std::string &w) {
        return Has(w, "_atom_site_");
      });
      if (cif) return Call(3, path, scene);
      noResult = true;
      return Call(20, path, scene);
    }
    default:
      return Call(code, path, scene);
  }
}

}  // namespace

StructureReader SetStructureReader(int slot, StructureReader reader) {
  if (slot <= 0 || slot >= kReaderSlots) return nullptr;
  StructureReader old = readers[slot];
  readers[slot] = reader;
  return old;
}

PhaseStructureReader SetPhaseStructureReader(int slot, PhaseStructureReader reader) {
  if (slot <= 0 || slot >= kReaderSlots) return nullptr;
  PhaseStructureReader old = phaseReaders[slot];
  phaseReaders[slot] = reader;
  return old;
}

int check_format(const char *name) {
  if (!name) return -1;
  const std::string text(name);
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos) return CodeOfBareName(text);
  std::string ext = text.substr(dot + 1, 127);
  for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // An extension that is exactly one of the formats' own ("CONTCAR.cif",
  // "POSCAR.norix", written from a VASP file) decides; otherwise a VASP
  // name in the file name does ("Fe3O4.POSCAR", "POSCAR.relaxed").
  if (!IsOwnExtension(ext)) {
    const size_t slash = text.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? text : text.substr(slash + 1);
    if (const int vasp = CodeOfVaspName(base, ext)) return vasp;
  }
  return CodeOfExtension(ext, text);
}

std::string UnknownFileTypeText(const std::string &name) {
  return "not a known file type: " + name +
         "\n\nKnown names (anywhere in the file name): POSCAR, CONTCAR, POSCARS, CHGCAR, CHG,"
         "\n  LOCPOT, ELFCAR, PARCHG, AECCAR, CONFIG, REVCON, GEOMETRY.OUT, ...f01"
         "\nKnown extensions: norix, cif, mcif, cmt, cmtx, cell, charg_frm, cc1, amc, cry,"
         "\n  cssr, exp, fdt, csd, inp, mmp, cube, ics, mol, min, mld, pdb, ent, brk, ins,"
         "\n  res, in, vasp, allk, struct, xsf, xyz, ass, dat, xtl, lst, config, out, sto,"
         "\n  dor, den, sca, 3ed, lned, rho, eb, grd, fou, xplor, m3d, ggrid, pgrid, nrxt\n";
}

void PrintReadError(const std::string &path, int code) {
  std::string name;
  IO::getFileName(path, name);
  if (code == -2 && check_format(name.c_str()) < 0) {
    IO::PrintError("%s", UnknownFileTypeText(name).c_str());
    return;
  }
  IO::PrintIoError(path, code);
}

int readdata(int code, const std::string &path, int phase, Scene &scene) {
  IO::ClearReadProblem();
  FILE *f = std::fopen(path.c_str(), "r");
  if (!f) return IO::FileExists(path.c_str()) ? -3 : -4;
  std::fclose(f);
  if (code < 0 || code > 40 || code == 31 || code == 39) return -1;

  bool noResult = false;
  int result = Dispatch(code, path, phase, scene, noResult);
  if (result == -1 && IO::ReadProblem().empty()) {
    // The reader refused the file without saying why: say what can be said.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
      IO::SetReadProblem("The file is empty.");
    else
      IO::SetReadProblem("Nothing in it could be read as a structure of this file type.");
  }
  if (noResult && result > 0) {
    // These readers need not tell a successful read: the test below
    // refuses what put nothing into the scene. A failure they report
    // (a damaged file, a format that cannot be read) stands.
    result = 0;
  }
  if (result != 0) return result;
  // A structure without a single site (or grid) is no structure: an empty,
  // cut or unrelated file that a reader took without complaint.
  if (code != 0 && !ReadSomething(scene)) {
    IO::SetReadProblem("It holds no atom sites.");
    return -1;
  }
  if (code != 0 && !ModelIsSound(scene)) return -1;

  scene.ResetDataFlag();
  scene.update_atom_type(false);
  scene.CheckElementNo();
  std::memcpy(scene.style_.fogColour_, scene.style_.background_, 3);
  scene.style_.fogColour_[3] = 1;
  if (code != 0 && code != 5 && defParam.startupBondSearch_ == 1)
    for (unsigned long i = 0; i < scene.phases_.size(); i++) scene.phases_[i]->AddDefaultBonds();
  return 0;
}

int ReadFile(Scene &scene) {
  IO::ClearReadProblem();
  IO::getFileName(scene.filePath_, scene.fileName_);
  const int code = check_format(scene.fileName_.c_str());
  scene.formatCode_ = code;
  if (code < 0) return -2;
  if (code <= 40) return readdata(code, scene.filePath_, 0, scene);
  return read_density_data(code, scene.filePath_, scene, 0, false);
}
