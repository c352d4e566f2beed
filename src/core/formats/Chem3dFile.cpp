#include "core/formats/Chem3dFile.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/formats/CountedMoleculeFile.h"
#include "core/formats/SmallFormats.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/KeptDigits.h"
#include "core/util/TextSource.h"

namespace {

// Lines longer than this are cut (the rest of the line is not read).
const size_t kLineSize = 90;

// A coordinate field that holds one plain decimal number; false (value
// kept) for any other field ("0x1p0", "0.9abc") and a value that is not
// finite.
bool Coordinate(const std::string &field, float &v) {
  double d = 0.0;
  if (!ReadNumberWord(field.data(), field.size(), d)) return false;
  const float x = static_cast<float>(d);
  if (!std::isfinite(x)) return false;
  v = x;
  return true;
}

// Whether the line separates its fields by blanks or tabs (it has the five
// of symbol, serial and coordinates so) and one of its coordinate words
// holds a comma between two digits; `word` gets that word.
bool DecimalCommaCoordinate(const std::string &line, std::string &word) {
  const std::vector<std::string> words = SplitFields(line, " \t\r\n");
  if (words.size() < 5) return false;
  for (size_t k = 2; k < 5; k++) {
    const std::string &w = words[k];
    for (size_t c = w.find(','); c != std::string::npos; c = w.find(',', c + 1))
      if (c > 0 && c + 1 < w.size() && std::isdigit(static_cast<unsigned char>(w[c - 1])) &&
          std::isdigit(static_cast<unsigned char>(w[c + 1]))) {
        word = w;
        return true;
      }
  }
  return false;
}

}  // namespace

int readChem3Dfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readChem3Dstream(file, scene); });
}

int readChem3Dstream(FILE *file, Scene &scene) {
  CountedMoleculeFile in(file, kLineSize);
  if (in.error()) return in.error();
  const long count = in.count();

  Crystal &phase = structtext::PhaseAt(scene, 0);
  structtext::MarkMolecule(phase);
  phase.title_ = "Chem3D_File";
  // Bonds are kept as read and checked once the number of atoms is known.
  std::vector<long> partners;  // pairs: atom index, partner serial
  std::string line;
  if (!in.CountNamesAtoms()) return -1;
  for (long i = 0; i < count; i++) {
    // The count must be filled, each atom with its three coordinates: a file
    // that ends early was cut.
    if (!in.AtomLine(line, i)) return -1;
    std::unique_ptr<XSite> site(new XSite);
    // Blanks, tabs and commas separate the fields.
    const std::vector<std::string> fields = SplitFields(line, " \t\r\n,");
    // A line whose fields blanks or tabs separate holds no comma inside a
    // coordinate: "0,764150" there is a number written with a decimal
    // comma, not two fields.
    std::string comma;
    if (DecimalCommaCoordinate(line, comma)) {
      IO::SetLineProblem(in.LastLineNumber(), "the coordinate \"%.40s\" of atom %ld is written with a decimal comma.",
                         comma.c_str(), i + 1);
      return -1;
    }
    // The symbol field holds five characters; a longer first field is cut.
    if (!fields.empty()) site->SetSymbol(fields[0].c_str());
    int coordinates = 0;
    for (size_t k = 2; k < 5 && k < fields.size(); k++)
      coordinates += Coordinate(fields[k], site->xyz_[k - 2]);
    if (coordinates < 3) {
      IO::SetLineProblem(in.LastLineNumber(), "atom %ld does not have three coordinates (finite numbers).", i + 1);
      return -1;
    }
    // The symbol, the serial, x, y, z and the atom type come first, the
    // serial and the type whole numbers: a line that lacks one of them
    // (the serial, a coordinate) would be read one field off.
    long whole = 0;
    if (fields.size() < 6 || !ReadIntegerWord(fields[1].data(), fields[1].size(), whole) ||
        !ReadIntegerWord(fields[5].data(), fields[5].size(), whole)) {
      IO::SetLineProblem(in.LastLineNumber(),
                         "atom %ld is no line of a symbol, a serial number, three coordinates and an atom type.",
                         i + 1);
      return -1;
    }
    for (size_t k = 6; k < fields.size(); k++) {
      // A serial is a decimal integer and nothing more ("2abc", "2.5",
      // "0x2" and "-" name no atom).
      long serial = 0;
      if (!ReadIntegerWord(fields[k].data(), fields[k].size(), serial)) {
        IO::SetLineProblem(in.LastLineNumber(), "the bond partner \"%.40s\" of atom %ld is no atom serial.",
                           fields[k].c_str(), i + 1);
        return -1;
      }
      partners.push_back(i);
      partners.push_back(serial);
    }
    phase.sites_.add(site.release());
  }
  // A serial outside the atoms of the file names no atom: the row is dropped.
  const long n = static_cast<long>(phase.sites_.size());
  for (size_t k = 0; k + 1 < partners.size(); k += 2) {
    const long serial = partners[k + 1];
    if (serial < 1 || serial > n) continue;
    const int row[2] = {static_cast<int>(partners[k]), static_cast<int>(serial - 1)};
    phase.connections_.add(row);
  }
  CountLabels(phase.sites_);
  BoxPointMolecule(phase);
  return 0;
}

int exportCHEM3Dfile(const std::string &path, Scene &scene) {
  if (scene.phases_.empty()) return -1;
  const Crystal &phase = *scene.phases_[0];
  FileHandle f(std::fopen(path.c_str(), "w"));
  if (!f) return -3;
  FILE *out = f.get();
  const unsigned long n = phase.atoms_.size();
  // The partners of each atom in bond-list order, gathered in one pass so
  // that writing stays linear in atoms and bonds.
  std::vector<std::vector<long>> partners(n);
  for (unsigned long b = 0; b < phase.bonds_.size(); b++) {
    const Bond &bond = *phase.bonds_[b];
    if (bond.atom1_ < 0 || bond.atom2_ < 0 || (unsigned long)bond.atom1_ >= n ||
        (unsigned long)bond.atom2_ >= n)
      continue;
    partners[(unsigned long)bond.atom1_].push_back(bond.atom2_);
    if (bond.atom2_ != bond.atom1_) partners[(unsigned long)bond.atom2_].push_back(bond.atom1_);
  }
  std::fprintf(out, "%lu\n", n);
  for (unsigned long i = 0; i < n; i++) {
    const XAtom &atom = *phase.atoms_[i];
    const char *symbol = "";
    if (atom.site_ >= 0 && (unsigned long)atom.site_ < phase.sites_.size())
      symbol = phase.sites_[(unsigned long)atom.site_]->symbol_;
    // The atom-type code (0, no type) keeps the partners in the columns
    // where readers look for them, after the type.
    std::fprintf(out, "%s\t%lu\t%8.5f%10.5f%10.5f%5i", symbol, i + 1, StoredValue(atom.xyz_[0], 5),
                 StoredValue(atom.xyz_[1], 5), StoredValue(atom.xyz_[2], 5), 0);
    for (long p : partners[i]) std::fprintf(out, "%5li", p + 1);
    std::fprintf(out, "\n");
  }
  const bool failed = std::ferror(out) != 0;
  return std::fclose(f.release()) != 0 || failed ? -3 : 0;
}
