// File-type detection by name and the dispatch of a file to its reader.
#include "core/document/ReadFile.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/model/CellAngles.h"
#include "core/model/CellEdges.h"
#include "core/model/IsoNotGiven.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"

namespace {

bool Has(const std::string &text, const char *key) { return text.find(key) != std::string::npos; }

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// `word` stands in `text` with no letter on either side ("x.CHG", "CHG_up").
bool HasWord(const std::string &text, const char *word) {
  const size_t n = std::strlen(word);
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool before = at == 0 || !IsLetter(text[at - 1]);
    const bool after = at + n >= text.size() || !IsLetter(text[at + n]);
    if (before && after) return true;
  }
  return false;
}

bool IsFeffName(const std::string &name) { return Has(name, "feff") || Has(name, "FEFF"); }

// What a name rule looks at: the name (path or bare name, case kept) and its
// extension in lower case.
struct NameParts {
  const std::string &name;
  const std::string &ext;
};

bool ExtensionRuleHits(const NameRule &rule, const NameParts &parts) {
  switch (rule.match) {
    case NameMatch::Extension: return Has(parts.ext, rule.text);
    case NameMatch::ExtensionPastFirst:
      return parts.ext.size() > 1 && Has(parts.ext.substr(1), rule.text);
    case NameMatch::ExtensionOfFeff: return Has(parts.ext, rule.text) && IsFeffName(parts.name);
    case NameMatch::ExtensionNotFeff: return Has(parts.ext, rule.text) && !IsFeffName(parts.name);
    case NameMatch::Name: return Has(parts.name, rule.text);
    default: return false;
  }
}

bool RoleRuleHits(const NameRule &rule, const std::string &text) {
  if (rule.match == NameMatch::Role) return Has(text, rule.text);
  if (rule.match == NameMatch::RoleWord) return HasWord(text, rule.text);
  return false;
}

template <class Hit>
int FirstCodeWhere(Hit hit) {
  for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t)
    for (const NameRule &rule : t->rules)
      if (rule.text && hit(rule)) return t->code;
  return 0;
}

// The extension rules, tried in table order; the first hit decides.
int CodeOfExtension(const std::string &ext, const std::string &name) {
  const NameParts parts{name, ext};
  for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t)
    for (const NameRule &rule : t->rules)
      if (rule.text && ExtensionRuleHits(rule, parts)) return t->code;
  return kFormatUnknown;
}

// VASP names its files by their role (POSCAR, CHGCAR, ...) and users add a
// prefix or an extension ("Fe3O4.POSCAR", "run1.LOCPOT"): such names are
// VASP files wherever the name stands, before the extension rules (which
// would take "POSCAR" for a ".sca" grid). A name is looked at with its case
// kept and, as an extension, in upper case. "CHG" counts only as a word of
// its own ("x.CHG", "CHG_up"), so that names merely holding the letters do
// not become VASP files. 0 when the name holds none of them.
int CodeOfRoleName(const std::string &name, const std::string &ext) {
  std::string upper = ext;
  for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string *texts[] = {&name, &upper};
  for (const std::string *text : texts) {
    const int code = FirstCodeWhere([&](const NameRule &rule) { return RoleRuleHits(rule, *text); });
    if (code) return code;
  }
  return 0;
}

// The rules for a name without an extension (case kept): the bare names and
// the role names, in table order.
int CodeOfBareName(const std::string &name) {
  const int code = FirstCodeWhere([&](const NameRule &rule) {
    return (rule.match == NameMatch::BareName && Has(name, rule.text)) || RoleRuleHits(rule, name);
  });
  return code ? code : kFormatUnnamed;
}

// The extensions that the formats' own files carry, exactly.
bool IsOwnExtension(const std::string &ext) {
  for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t)
    for (const char *own : t->ownExtensions)
      if (own && ext == own) return true;
  return false;
}

// Whether files of `code` go to readdata: the native file, the structure
// formats and the names known without a reader (which readdata refuses), as
// the code's row says. The grids and the command scripts do not.
bool ReadByReaddata(int code) {
  const FileType *type = FindFileType(code);
  return type && (type->kind == FileKind::Native || type->kind == FileKind::Structure ||
                  type->kind == FileKind::NameOnly);
}

// The readers by slot (see ReadFile.h), filled from the file-type table on
// first use; SetStructureReader and SetPhaseStructureReader replace them.
// There is a slot for every code of the table and the second reader's.
struct ReaderSlots {
  std::vector<StructureReader> readers;
  std::vector<PhaseStructureReader> phaseReaders;

  ReaderSlots() {
    int slots = kHTensorReader + 1;
    for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t)
      slots = std::max(slots, t->code + 1);
    readers.assign(static_cast<size_t>(slots), nullptr);
    phaseReaders.assign(static_cast<size_t>(slots), nullptr);
    for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t) {
      if (t->kind != FileKind::Structure) continue;
      readers[t->code] = t->reader;
      phaseReaders[t->code] = t->phaseReader;
      if (t->secondReader) readers[kHTensorReader] = t->secondReader;
    }
  }
  int Count() const { return static_cast<int>(readers.size()); }
};

ReaderSlots &Slots() {
  static ReaderSlots slots;
  return slots;
}

int Call(int slot, const std::string &path, Scene &scene) {
  if (slot == kFormatNative) return readNativeFile(path, scene);
  StructureReader reader = slot >= 0 && slot < Slots().Count() ? Slots().readers[slot] : nullptr;
  return reader ? reader(path, scene) : -2;
}

int CallWithPhase(int slot, const std::string &path, int phase, Scene &scene) {
  PhaseStructureReader reader =
      slot >= 0 && slot < Slots().Count() ? Slots().phaseReaders[slot] : nullptr;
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
// the first value that is wrong. A file of another program must also give
// cell edges that a structure can have; a native file keeps what was saved.
bool ModelIsSound(const Scene &scene, bool foreign) {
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
    const int edge = molecule || !foreign ? -1 : UnusableCellEdge(p);
    if (edge >= 0) {
      IO::SetReadProblem("The %s is %g A, outside %s.", kNames[edge], static_cast<double>(p[edge]),
                         kCellEdgeRange);
      return false;
    }
    // A foreign file's cell must be a crystal's; a native file keeps any
    // cell that spans a volume.
    std::string shape = molecule ? std::string() : CellShapeProblem(p);
    if (!shape.empty() && (foreign || !AnglesMakeACell(p + 3))) {
      shape[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shape[0])));
      IO::SetReadProblem("%s", shape.c_str());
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
  const FileType *type = FindFileType(code);
  return type && type->reportsNoResult;
}

// Calls the reader of `code`, with the looks into the content where one name
// stands for two formats. `noResult` is set when the reader that ran gives
// no result of its own; `reader` is the format it read the file as.
int Dispatch(int code, const std::string &path, int phase, Scene &scene, bool &noResult, int &reader) {
  noResult = ReportsNoResult(code);
  reader = code;
  switch (code) {
    case kFormatIns: {
      // SHELX when a line begins with TITL or ZERR (in any case, as SHELX
      // takes its instructions), else KELMOR.
      bool shelx = AnyFirstWord(path, 150, 149, [](const std::string &w) {
        return strcasecmp(w.c_str(), "TITL") == 0 || strcasecmp(w.c_str(), "ZERR") == 0;
      });
      return shelx ? Call(kFormatShelx, path, scene)
                   : CallWithPhase(kFormatDorfa, path, phase, scene);
    }
    case kFormatGamess:
    case kFormatFeff: {
      const char *ext = std::strrchr(path.c_str(), '.');
      if (ext && std::strstr(ext + 1, "mmp")) {
        std::string inp = path.substr(0, static_cast<size_t>(ext - path.c_str())) + ".inp";
        noResult = false;
        return Call(kFormatGamess, inp, scene);
      }
      if (scene.formatCode_ == kFormatFeff &&
          AnyFirstWord(path, 120, 10,
                       [](const std::string &w) { return strcasecmp(w.c_str(), "ATOMS") == 0; })) {
        noResult = true;
        return Call(kFormatFeff, path, scene);
      }
      scene.formatCode_ = kFormatGamess;
      noResult = false;
      return Call(kFormatGamess, path, scene);
    }
    case kFormatMxdorto:
      if (Has(path, "06.dat")) return Call(kFormatMxdorto, path, scene);
      if (Has(path, "07.dat")) return Call(kHTensorReader, path, scene);
      return -1;
    case kFormatKelmorList:
      return CallWithPhase(kFormatKelmorList, path, 0, scene);
    case kFormatTidy:
    case kFormatDorfa:
      return CallWithPhase(code, path, phase, scene);
    case kFormatPoscars: {
      bool cif = AnyFirstWord(path, 150, 149, [](const std::string &w) {
        return Has(w, "_atom_site_");
      });
      reader = cif ? kFormatCif : kFormatVasp;
      if (cif) return Call(kFormatCif, path, scene);
      noResult = true;
      return Call(kFormatVasp, path, scene);
    }
    default:
      return Call(code, path, scene);
  }
}

}  // namespace

StructureReader SetStructureReader(int slot, StructureReader reader) {
  if (slot <= 0 || slot >= Slots().Count()) return nullptr;
  StructureReader &held = Slots().readers[slot];
  StructureReader old = held;
  held = reader;
  return old;
}

PhaseStructureReader SetPhaseStructureReader(int slot, PhaseStructureReader reader) {
  if (slot <= 0 || slot >= Slots().Count()) return nullptr;
  PhaseStructureReader &held = Slots().phaseReaders[slot];
  PhaseStructureReader old = held;
  held = reader;
  return old;
}

int check_format(const char *name) {
  if (!name) return kFormatUnnamed;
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
    if (const int vasp = CodeOfRoleName(base, ext)) return vasp;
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

namespace {

// A site label holds ten bytes: the readers cut longer ones (SetLabel),
// which can make two labels one. Said once per file, naming the first few
// cut labels; the marks go again.
void ReportCutLabels(Scene &scene, const std::vector<unsigned long> &sitesBefore) {
  const size_t kShown = 5;
  size_t count = 0;
  std::string shown;
  for (unsigned long k = 0; k < scene.phases_.size(); k++) {
    ObjVector<XSite> &sites = scene.phases_[k]->sites_;
    for (unsigned long i = k < sitesBefore.size() ? sitesBefore[k] : 0; i < sites.size(); i++) {
      XSite &s = *sites[i];
      if (!(s.flags_ & XSite::LABEL_CUT)) continue;
      s.flags_ = static_cast<unsigned short>(s.flags_ & ~XSite::LABEL_CUT);
      if (++count <= kShown) shown += std::string(count > 1 ? ", " : "") + s.label_;
    }
  }
  if (count == 0) return;
  IO::Printf("%zu site label%s of the file %s longer than the %d characters a label holds and %s cut to: %s%s.\n",
             count, count == 1 ? "" : "s", count == 1 ? "is" : "are", static_cast<int>(XSite::LABEL_LEN),
             count == 1 ? "was" : "were", shown.c_str(), count > kShown ? " and more" : "");
}

int ReadStructure(int code, const std::string &path, int phase, Scene &scene) {
  FILE *f = std::fopen(path.c_str(), "r");
  if (!f) return IO::FileExists(path.c_str()) ? -3 : -4;
  std::fclose(f);
  // Only structure codes come here; a name known without a reader is
  // refused as it stands, and so is a code of another kind or without a row.
  const FileType *type = FindFileType(code);
  if (!type || (type->kind != FileKind::Native && type->kind != FileKind::Structure)) return -1;

  bool noResult = false;
  int reader = code;
  std::vector<unsigned long> sitesBefore;
  for (unsigned long k = 0; k < scene.phases_.size(); k++) sitesBefore.push_back(scene.phases_[k]->sites_.size());
  int result = Dispatch(code, path, phase, scene, noResult, reader);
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
  if (code != kFormatNative && !ReadSomething(scene)) {
    IO::SetReadProblem("It holds no atom sites.");
    return -1;
  }
  if (!ModelIsSound(scene, code != kFormatNative)) return -1;
  // The sites the file gave hold no displacement value of the file: they
  // are marked as such, as a CIF's "?" is, so that no writer passes the
  // stand-in on as a value.
  const FileType *read = FindFileType(reader);
  if (read && read->givesNoDisplacement)
    for (unsigned long k = 0; k < scene.phases_.size(); k++) {
      ObjVector<XSite> &sites = scene.phases_[k]->sites_;
      for (unsigned long i = k < sitesBefore.size() ? sitesBefore[k] : 0; i < sites.size(); i++)
        sites[i]->flags_ |= kSiteIsoNotGiven;
    }

  ReportCutLabels(scene, sitesBefore);

  scene.ResetDataFlag();
  scene.update_atom_type(false);
  scene.CheckElementNo();
  std::memcpy(scene.style_.fogColour_, scene.style_.background_, 3);
  scene.style_.fogColour_[3] = 1;
  if (code != kFormatNative && code != kFormatCrystalMaker && defParam.startupBondSearch_ == 1)
    for (unsigned long i = 0; i < scene.phases_.size(); i++) scene.phases_[i]->AddDefaultBonds();
  return 0;
}

// Runs `read` on `scene`. A read that runs out of memory is refused like a
// damaged file: the phases it added go again, so that nothing half-read is
// kept and the memory they took is free for the message and what follows.
int ReadWithinMemory(const std::string &path, Scene &scene, const std::function<int()> &read) {
  const unsigned long phasesBefore = scene.phases_.size();
  try {
    return read();
  } catch (const std::bad_alloc &) {
    while (scene.phases_.size() > phasesBefore) scene.phases_.remove(scene.phases_.size() - 1);
    struct stat st;
    const double mb = ::stat(path.c_str(), &st) == 0 ? st.st_size / 1048576.0 : 0.0;
    char size[64] = "";
    if (mb > 0.0) std::snprintf(size, sizeof size, " (%.1f MB)", mb);
    IO::SetMemoryProblem("What the file" + std::string(size) +
                         " holds does not fit in the memory left to the program" +
                         IO::MemoryLimitText() + ".");
    return -1;
  }
}

}  // namespace

int readdata(int code, const std::string &path, int phase, Scene &scene) {
  IO::ClearReadProblem();
  return ReadWithinMemory(path, scene, [&] { return ReadStructure(code, path, phase, scene); });
}

int ReadFile(Scene &scene) {
  IO::ClearReadProblem();
  IO::getFileName(scene.filePath_, scene.fileName_);
  const int code = check_format(scene.fileName_.c_str());
  scene.formatCode_ = code;
  if (code < 0) return -2;
  if (ReadByReaddata(code)) return readdata(code, scene.filePath_, 0, scene);
  return ReadWithinMemory(scene.filePath_, scene, [&] {
    return read_density_data(code, scene.filePath_, scene, 0, false);
  });
}
